package orvane.segment.io;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import org.junit.jupiter.params.provider.ValueSource;

/** Photos turned upright by their EXIF orientation, as viewers show them, or kept as stored. */
class OrientationTest {
    @TempDir Path dir;

    private static final int W = 5;
    private static final int H = 3;

    /** A stored picture whose every pixel has its own colour. */
    private static BufferedImage stored() {
        BufferedImage image = new BufferedImage(W, H, BufferedImage.TYPE_INT_RGB);
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                image.setRGB(x, y, (40 * x) << 16 | (80 * y) << 8 | (x + W * y));
            }
        }
        return image;
    }

    /** Where a viewer puts stored pixel (x, y) of a w x h picture: turns of 90° and mirrors. */
    private static int[] shown(int orientation, int x, int y, int w, int h) {
        switch (orientation) {
            case 1:
                return new int[] {x, y};
            case 2: // mirror left to right
                return new int[] {w - 1 - x, y};
            case 3: // two clockwise quarter turns
                return new int[] {w - 1 - x, h - 1 - y};
            case 4: // mirror, then two quarter turns
                return new int[] {x, h - 1 - y};
            case 5: // mirror, then a quarter turn anticlockwise
                return new int[] {y, x};
            case 6: // a quarter turn clockwise
                return new int[] {h - 1 - y, x};
            case 7: // mirror, then a quarter turn clockwise
                return new int[] {h - 1 - y, w - 1 - x};
            default: // 8: a quarter turn anticlockwise
                return new int[] {y, w - 1 - x};
        }
    }

    @ParameterizedTest(name = "orientation {0}")
    @ValueSource(ints = {1, 2, 3, 4, 5, 6, 7, 8})
    void pngIsTurnedUprightPixelByPixel(int orientation) throws IOException {
        BufferedImage picture = stored();
        Path png = TestFiles.pngWithOrientation(dir.resolve("p.png"), picture, orientation);
        assertEquals(orientation, Orientation.of(png));

        RgbImage upright = ImageFiles.readRgb(png);
        boolean swap = orientation >= 5;
        assertEquals(swap ? H : W, upright.width());
        assertEquals(swap ? W : H, upright.height());
        assertEquals(orientation, upright.orientation());
        assertTrue(upright.upright());
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                int[] at = shown(orientation, x, y, W, H);
                int i = 3 * (at[1] * upright.width() + at[0]);
                int rgb = picture.getRGB(x, y);
                assertArrayEquals(new byte[] {(byte) (rgb >> 16), (byte) (rgb >> 8), (byte) rgb},
                    Arrays.copyOfRange(upright.rgb(), i, i + 3), "stored pixel " + x + "," + y);
            }
        }

        RgbImage asStored = ImageFiles.readRgb(png, false);
        assertEquals(W, asStored.width());
        assertEquals(orientation, asStored.orientation());
        assertFalse(asStored.upright());
        assertArrayEquals(RgbImage.of(picture).rgb(), asStored.rgb());
    }

    @ParameterizedTest(name = "orientation {0}, little-endian {1}")
    @CsvSource({"1, true", "3, false", "5, true", "6, true", "6, false", "7, false", "8, true"})
    void jpegApp1IsRead(int orientation, boolean littleEndian) throws IOException {
        BufferedImage picture = new BufferedImage(32, 16, BufferedImage.TYPE_INT_RGB);
        Path jpeg =
            TestFiles.jpegWithOrientation(dir.resolve("p.jpg"), picture, orientation, littleEndian);
        assertEquals(orientation, Orientation.of(jpeg));
        RgbImage upright = ImageFiles.readRgb(jpeg);
        assertEquals(orientation >= 5 ? 16 : 32, upright.width());
        assertEquals(orientation >= 5 ? 32 : 16, upright.height());
    }

    @Test
    void missingOrDamagedTagsReadUpright() throws IOException {
        BufferedImage picture = stored();
        Path plain = dir.resolve("plain.png");
        ImageIO.write(picture, "png", plain.toFile());
        assertEquals(1, Orientation.of(plain));
        assertEquals(
            1, Orientation.of(TestFiles.pngWithOrientation(dir.resolve("9.png"), picture, 9)));
        assertEquals(
            1, Orientation.of(TestFiles.pngWithOrientation(dir.resolve("0.png"), picture, 0)));
        // An IFD offset beyond the data.
        Path cut = TestFiles.pngWithOrientation(dir.resolve("cut.png"), picture, 6);
        byte[] bytes = Files.readAllBytes(cut);
        int exif = indexOf(bytes, "eXIf".getBytes(java.nio.charset.StandardCharsets.US_ASCII));
        bytes[exif + 4 + 4] = 0x7F; // the offset's high byte (big-endian)
        Files.write(cut, bytes);
        assertEquals(1, Orientation.of(cut));
        assertEquals(1, Orientation.of(Files.writeString(dir.resolve("t.png"), "hello")));
    }

    private static int indexOf(byte[] bytes, byte[] part) {
        for (int i = 0; i + part.length <= bytes.length; i++) {
            if (Arrays.equals(bytes, i, i + part.length, part, 0, part.length)) {
                return i;
            }
        }
        throw new AssertionError("not found");
    }

    @Test
    void scribblesOfTheOtherOrientationAreToldSo() throws IOException {
        // A photo stored 6 x 4, shown 4 x 6.
        BufferedImage picture = new BufferedImage(6, 4, BufferedImage.TYPE_INT_RGB);
        Path photoFile = TestFiles.pngWithOrientation(dir.resolve("photo.png"), picture, 6);
        BufferedImage storedScribbles = new BufferedImage(6, 4, BufferedImage.TYPE_BYTE_GRAY);
        BufferedImage uprightScribbles = new BufferedImage(4, 6, BufferedImage.TYPE_BYTE_GRAY);
        uprightScribbles.getRaster().setSample(3, 0, 0, 1);
        Path storedFile = dir.resolve("stored.png");
        Path uprightFile = dir.resolve("upright.png");
        ImageIO.write(storedScribbles, "png", storedFile.toFile());
        ImageIO.write(uprightScribbles, "png", uprightFile.toFile());

        RgbImage upright = ImageFiles.readRgb(photoFile);
        byte[] codes = Scribbles.read(uprightFile, upright).codes();
        assertEquals(1, codes[3]);
        ImageFileException e =
            assertThrows(ImageFileException.class, () -> Scribbles.read(storedFile, upright));
        assertEquals(storedFile + ": the scribbles are 6 x 4 pixels, the image 4 x 6 as displayed"
                + " (turned upright by its EXIF orientation 6, turned 90° clockwise); the"
                + " scribbles fit the photo's pixels as stored: read them so with"
                + " --stored-orientation",
            e.getMessage());

        RgbImage asStored = ImageFiles.readRgb(photoFile, false);
        assertEquals(24, Scribbles.read(storedFile, asStored).codes().length);
        e = assertThrows(ImageFileException.class, () -> Scribbles.read(uprightFile, asStored));
        assertTrue(e.getMessage().startsWith(uprightFile
                       + ": the scribbles are 4 x 6 pixels, the image 6 x 4 as stored; the"
                       + " scribbles fit the photo as displayed"),
            e.getMessage());
        assertTrue(e.getMessage().endsWith("leave out --stored-orientation"), e.getMessage());

        // Scribbles that carry the photo's own orientation are turned with it.
        Path turned = TestFiles.pngWithOrientation(dir.resolve("turned.png"), storedScribbles, 6);
        assertEquals(24, Scribbles.read(turned, upright).codes().length);
    }
}
