package orvane.segment.io;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.awt.image.IndexColorModel;
import java.io.EOFException;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import javax.imageio.IIOException;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import orvane.segment.algorithm.ByteMaps.ScribbleEncoding;

/** What the reader checks from a file's header before decoding, and how it says why it failed. */
class ImageReadChecksTest {
    @TempDir Path dir;

    @ParameterizedTest(name = "{0} x {1}")
    @CsvSource({"20000, 20000", "60000, 60000", "32768, 6", "6000, 4972"})
    void photosTooLargeForTheLibraryAreRefusedFromTheHeader(int width, int height)
        throws IOException {
        // The file holds a few rows at most: decoding it would fail with another message.
        Path png = TestFiles.pngDeclaring(dir.resolve("huge.png"), width, height);
        assertTrue(Files.size(png) < 2000, "a small file: " + Files.size(png));
        ImageFileException e =
            assertThrows(ImageFileException.class, () -> ImageFiles.readRgb(png));
        assertEquals(png + ": " + width + " x " + height + " pixels is too large for the library:"
                + " at most 32767 pixels per side and 29,826,161 pixels after the cut to an even"
                + " number of rows and columns",
            e.getMessage());
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource({"bmp, 20000, 20000", "jpeg, 60000, 60000", "jpeg, 40000, 5"})
    void bmpAndJpegHeadersAreCheckedToo(String format, int width, int height) throws IOException {
        Path file = dir.resolve("declared." + format);
        if (format.equals("bmp")) {
            TestFiles.bmpDeclaring(file, width, height);
        } else {
            TestFiles.jpegDeclaring(file, width, height);
        }
        ImageFileException e =
            assertThrows(ImageFileException.class, () -> ImageFiles.readRgb(file));
        assertTrue(e.getMessage().startsWith(file + ": " + width + " x " + height
                       + " pixels is too large for the library"),
            e.getMessage());
    }

    @Test
    void scribblesOfAnotherSizeAreRefusedFromTheHeader() throws IOException {
        Path png = TestFiles.pngDeclaring(dir.resolve("big-scribbles.png"), 3000, 2000);
        ImageFileException e =
            assertThrows(ImageFileException.class, () -> Scribbles.read(png, 600, 400));
        assertEquals(
            png + ": the scribbles are 3000 x 2000 pixels, the image 600 x 400", e.getMessage());
    }

    @ParameterizedTest(name = "Adobe transform {0}")
    @CsvSource({"-1", "0", "1", "2"})
    void fourComponentJpegsAreRefused(int adobeTransform) throws IOException {
        Path jpeg = TestFiles.fourComponentJpeg(dir.resolve("four.jpg"), adobeTransform);
        ImageFileException e =
            assertThrows(ImageFileException.class, () -> ImageFiles.readRgb(jpeg));
        assertEquals(jpeg + ": a four-component (CMYK or YCCK) image, whose colours cannot be"
                + " turned into RGB faithfully; save it as an RGB image first",
            e.getMessage());
        assertThrows(ImageFileException.class, () -> Scribbles.read(jpeg, 16, 8));
    }

    @Test
    void threeComponentJpegsAreRead() throws IOException {
        BufferedImage photo = new BufferedImage(16, 8, BufferedImage.TYPE_INT_RGB);
        for (int x = 0; x < 16; x++) {
            for (int y = 0; y < 8; y++) {
                photo.setRGB(x, y, 0xC08040);
            }
        }
        Path jpeg = dir.resolve("rgb.jpg");
        assertTrue(ImageIO.write(photo, "jpeg", jpeg.toFile()));
        byte[] rgb = ImageFiles.readRgb(jpeg).rgb();
        assertEquals(3 * 16 * 8, rgb.length);
        assertTrue(Math.abs((rgb[0] & 0xFF) - 0xC0) < 8, "red " + (rgb[0] & 0xFF));
    }

    @Test
    void aTruncatedFileSaysWhyItCannotBeDecoded() throws IOException {
        BufferedImage photo = new BufferedImage(300, 200, BufferedImage.TYPE_INT_RGB);
        for (int x = 0; x < 300; x++) {
            photo.setRGB(x, x % 200, 0xFFFFFF * x / 300);
        }
        Path whole = dir.resolve("whole.png");
        assertTrue(ImageIO.write(photo, "png", whole.toFile()));
        byte[] bytes = Files.readAllBytes(whole);
        Path cut = Files.write(dir.resolve("cut.png"), Arrays.copyOf(bytes, bytes.length / 2));
        ImageFileException e =
            assertThrows(ImageFileException.class, () -> ImageFiles.readRgb(cut));
        String prefix = cut + ": cannot be decoded: ";
        assertTrue(e.getMessage().startsWith(prefix), e.getMessage());
        String why = e.getMessage().substring(prefix.length());
        assertFalse(why.isBlank() || why.endsWith(":"), "a reason: " + e.getMessage());
    }

    @Test
    void theReasonComesFromTheWholeChainOfCauses() {
        // What the PNG reader raises when the heap runs out while decoding.
        assertEquals("Caught exception during read: OutOfMemoryError: Java heap space",
            ImageFiles.describe(new IIOException(
                "Caught exception during read: ", new OutOfMemoryError("Java heap space"))));
        assertEquals("Error reading PNG image data: Unexpected end of ZLIB input stream",
            ImageFiles.describe(new IIOException("Error reading PNG image data",
                new EOFException("Unexpected end of ZLIB input stream"))));
        assertEquals("Caught exception during read: ArrayIndexOutOfBoundsException",
            ImageFiles.describe(new IIOException(
                "Caught exception during read: ", new ArrayIndexOutOfBoundsException())));
        assertEquals("Error reading PNG image data: the file ends before its pixel data does",
            ImageFiles.describe(
                new IIOException("Error reading PNG image data", new EOFException())));
        // A wrapper that repeats its cause's text adds nothing.
        IOException cause = new IOException("broken pipe");
        assertEquals("broken pipe", ImageFiles.describe(new IOException(cause)));
    }

    @Test
    void oneBitGreyScribblesAreGreyCodes() throws IOException {
        IndexColorModel blackWhite = new IndexColorModel(1, 2, new byte[] {0, (byte) 255},
            new byte[] {0, (byte) 255}, new byte[] {0, (byte) 255});
        BufferedImage image = new BufferedImage(4, 2, BufferedImage.TYPE_BYTE_BINARY, blackWhite);
        image.getRaster().setSample(1, 0, 0, 1);
        Path png = dir.resolve("one-bit.png");
        assertTrue(ImageIO.write(image, "png", png.toFile()));
        assertEquals(0, Files.readAllBytes(png)[25], "IHDR colour type: grey");
        Scribbles s = Scribbles.read(png, 4, 2);
        assertEquals(ScribbleEncoding.GREY_CODES, s.encoding());
        assertArrayEquals(new byte[] {0, 1, 0, 0, 0, 0, 0, 0}, s.codes());
        assertEquals(1, s.foreground());
        ImageFileException e = assertThrows(ImageFileException.class, s::requireBothKinds);
        assertEquals(png + ": no background scribble (grey codes: foreground 1, background 2);"
                + " the library needs both and would leave every pixel undecided",
            e.getMessage());
    }
}
