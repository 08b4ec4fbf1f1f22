package orvane.segment.io;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import orvane.segment.algorithm.AtomicFiles;

/** Writing the tools' pictures and reading them back. */
class ImageFilesTest {
    @TempDir Path dir;

    private static int[] greySamples(Path file) throws IOException {
        BufferedImage image = ImageIO.read(file.toFile());
        assertEquals(1, image.getRaster().getNumBands());
        return image.getRaster().getSamples(
            0, 0, image.getWidth(), image.getHeight(), 0, (int[]) null);
    }

    @Test
    void theMaskIsWrittenInTheCommandLineToolsGreys() throws IOException {
        Path file = dir.resolve("mask.png");
        ImageFiles.writeMask(file, new byte[] {1, 2, 0, 1, 0, 2}, 3, 2);
        assertArrayEquals(new int[] {255, 0, 128, 255, 128, 0}, greySamples(file));
    }

    @Test
    void aFolderInTheWayIsRefusedAndKept() throws IOException {
        Path folder = Files.createDirectory(dir.resolve("mask.png"));
        assertThrows(
            ImageFileException.class, () -> ImageFiles.writeMask(folder, new byte[] {1, 2}, 2, 1));
        assertTrue(Files.isDirectory(folder), "the folder is still there");
    }

    @Test
    void anAtomicWriteThatFailsKeepsTheOldFileAndLeavesNoTemporary() throws IOException {
        Path file = dir.resolve("mask.png");
        ImageFiles.writeMask(file, new byte[] {1, 2}, 2, 1);
        byte[] before = Files.readAllBytes(file);
        assertThrows(IOException.class, () -> AtomicFiles.write(file, temp -> {
            Files.write(temp, new byte[] {42});
            throw new IOException("stopped halfway");
        }));
        assertArrayEquals(before, Files.readAllBytes(file));
        try (var entries = Files.list(dir)) {
            assertEquals(1, entries.count(), "only the mask is left");
        }
        AtomicFiles.write(file, temp -> ImageFiles.writeMask(temp, new byte[] {2, 2}, 2, 1));
        assertArrayEquals(new int[] {0, 0}, greySamples(file));
    }

    @Test
    void savedScribblesReadBackAsTheSameCodes() throws IOException {
        Path file = dir.resolve("scribbles.png");
        byte[] codes = {0, 1, 2, 2, 1, 0};
        ImageFiles.writeScribbles(file, codes, 2, 3);
        assertArrayEquals(new int[] {0, 1, 2, 2, 1, 0}, greySamples(file));
        assertArrayEquals(codes, Scribbles.read(file, 2, 3).codes());
    }

    @Test
    void greyCodesOtherThanOneAndTwoMeanNone() throws IOException {
        Path file = dir.resolve("grey.png");
        BufferedImage grey = new BufferedImage(4, 1, BufferedImage.TYPE_BYTE_GRAY);
        grey.getRaster().setPixels(0, 0, 4, 1, new int[] {1, 2, 3, 255});
        ImageIO.write(grey, "png", file.toFile());
        assertArrayEquals(new byte[] {1, 2, 0, 0}, Scribbles.read(file, 4, 1).codes());
    }

    @Test
    void aColourDrawingUsesPureGreenAndPureRedOnly() throws IOException {
        Path file = dir.resolve("drawing.png");
        BufferedImage drawing = new BufferedImage(5, 1, BufferedImage.TYPE_INT_ARGB);
        drawing.setRGB(0, 0, 5, 1,
            new int[] {0xff00ff00, 0xffff0000, 0x0000ff00, 0xff01ff00, 0xff0000ff}, 0, 5);
        ImageIO.write(drawing, "png", file.toFile());
        assertArrayEquals(new byte[] {1, 2, 0, 0, 0}, Scribbles.read(file, 5, 1).codes());
    }

    @Test
    void scribblesOfAnotherSizeAreRefused() throws IOException {
        Path file = dir.resolve("small.png");
        ImageFiles.writeScribbles(file, new byte[4], 2, 2);
        IOException e = assertThrows(IOException.class, () -> Scribbles.read(file, 3, 2));
        assertTrue(e.getMessage().contains("2 x 2"), e.getMessage());
    }

    @Test
    void greyPhotosKeepTheirValuesAndColourPhotosTheirBytes() throws IOException {
        Path greyFile = dir.resolve("grey-photo.png");
        BufferedImage grey = new BufferedImage(2, 1, BufferedImage.TYPE_BYTE_GRAY);
        grey.getRaster().setPixels(0, 0, 2, 1, new int[] {100, 7});
        ImageIO.write(grey, "png", greyFile.toFile());
        assertArrayEquals(new byte[] {100, 100, 100, 7, 7, 7}, ImageFiles.readRgb(greyFile).rgb());

        Path colourFile = dir.resolve("photo.png");
        BufferedImage colour = new BufferedImage(2, 1, BufferedImage.TYPE_INT_ARGB);
        colour.setRGB(0, 0, 2, 1, new int[] {0x80102030, 0xffa0b0c0}, 0, 2);
        ImageIO.write(colour, "png", colourFile.toFile());
        RgbImage photo = ImageFiles.readRgb(colourFile);
        assertEquals(2, photo.width());
        assertArrayEquals(
            new byte[] {0x10, 0x20, 0x30, (byte) 0xa0, (byte) 0xb0, (byte) 0xc0}, photo.rgb());
    }

    @Test
    void theCutoutCarriesTheMaskAsAlpha() throws IOException {
        Path file = dir.resolve("cutout.png");
        RgbImage photo = new RgbImage(3, 1, new byte[] {1, 2, 3, 4, 5, 6, 7, 8, 9});
        ImageFiles.writeCutout(file, photo, new byte[] {1, 2, 0});
        BufferedImage image = ImageIO.read(file.toFile());
        assertTrue(image.getColorModel().hasAlpha());
        assertEquals(0xff010203, image.getRGB(0, 0));
        assertEquals(0x00, image.getRGB(1, 0) >>> 24);
        assertEquals(0x80070809, image.getRGB(2, 0));
    }

    @Test
    void missingFilesAndNonImagesGiveOneLineErrors() throws IOException {
        Path missing = dir.resolve("missing.png");
        IOException e = assertThrows(IOException.class, () -> ImageFiles.readRgb(missing));
        assertTrue(e.getMessage().endsWith("no such file"), e.getMessage());
        Path text = dir.resolve("text.png");
        Files.writeString(text, "not a picture");
        e = assertThrows(IOException.class, () -> ImageFiles.readRgb(text));
        assertTrue(e.getMessage().contains("not an image"), e.getMessage());
    }
}
