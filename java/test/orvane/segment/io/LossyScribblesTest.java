package orvane.segment.io;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.Color;
import java.awt.Graphics2D;
import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Path;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import orvane.segment.algorithm.ByteMaps;

/** Colour drawings saved as JPEG: the lossy colours are named, and a tolerance reads them. */
class LossyScribblesTest {
    @TempDir Path dir;

    private static final int W = 96;
    private static final int H = 64;

    /** A green block, a red block, and thin lines of both, on black. */
    private static BufferedImage drawing() {
        BufferedImage image = new BufferedImage(W, H, BufferedImage.TYPE_INT_RGB);
        Graphics2D g = image.createGraphics();
        g.setColor(Color.GREEN);
        g.fillRect(8, 8, 24, 24);
        g.drawLine(8, 50, 40, 50);
        g.setColor(Color.RED);
        g.fillRect(56, 8, 24, 24);
        g.drawLine(56, 50, 88, 50);
        g.dispose();
        return image;
    }

    private static boolean inGreen(int x, int y) { return x >= 8 && x < 32 && y >= 8 && y < 32; }

    private static boolean inRed(int x, int y) { return x >= 56 && x < 80 && y >= 8 && y < 32; }

    private static RgbImage photo() { return new RgbImage(W, H, new byte[3 * W * H]); }

    @Test
    void aJpegDrawingReadExactlySaysWhyAndHowToSaveIt() throws IOException {
        Path jpeg = dir.resolve("strokes.jpg");
        ImageIO.write(drawing(), "jpeg", jpeg.toFile());
        Scribbles exact = Scribbles.read(jpeg, photo());
        String hint = "the file is a JPEG, whose lossy compression changes the exact scribble"
            + " colours: save scribbles in a lossless format such as PNG, or let near colours"
            + " count with --scribble-tolerance N";
        int drawn = 2 * (24 * 24 + 33);
        assertTrue(exact.foreground() + exact.background() < drawn / 2,
            "most colours changed: " + exact.foreground() + " + " + exact.background());
        if (exact.foreground() == 0 || exact.background() == 0) {
            ImageFileException e = assertThrows(ImageFileException.class, exact::requireBothKinds);
            assertTrue(e.getMessage().contains(hint), e.getMessage());
        }
        assertTrue(exact.lossyWarning().contains(hint), exact.lossyWarning());

        Scribbles tolerant = Scribbles.read(jpeg, photo(), 60);
        assertNull(tolerant.lossyWarning());
        int[] found = new int[4]; // green inside, red inside, anything outside the blocks
        for (int y = 0; y < H; y++) {
            for (int x = 0; x < W; x++) {
                byte code = tolerant.codes()[y * W + x];
                if (inGreen(x, y)) {
                    found[0] += code == ByteMaps.FOREGROUND ? 1 : 0;
                } else if (inRed(x, y)) {
                    found[1] += code == ByteMaps.BACKGROUND ? 1 : 0;
                } else if (y < 45 && code != ByteMaps.NO_SCRIBBLE) {
                    found[2]++;
                }
            }
        }
        assertTrue(found[0] >= 24 * 24 * 9 / 10, "green read: " + found[0]);
        assertTrue(found[1] >= 24 * 24 * 9 / 10, "red read: " + found[1]);
        assertTrue(found[2] <= 24 * 4, "ground read as strokes: " + found[2]);
    }

    @Test
    void aPngDrawingNeedsNoWarning() throws IOException {
        Path png = dir.resolve("strokes.png");
        ImageIO.write(drawing(), "png", png.toFile());
        Scribbles s = Scribbles.read(png, photo());
        assertNull(s.lossyWarning());
        assertEquals(24 * 24 + 33, s.foreground());
    }

    @ParameterizedTest(name = "{0} within {1}: {2}")
    @CsvSource({
        "0x00FF00, 0, 1",
        "0x01FF00, 0, 0",
        "0x3CC33C, 60, 1",
        "0x3DC300, 60, 0",
        "0xFF0000, 0, 2",
        "0xC03C3C, 60, 0",
        "0xC33C3C, 60, 2",
        "0x7F807F, 127, 1",
        "0x808080, 127, 0",
        "0x000000, 127, 0",
    })
    void
    eachChannelIsWithinTheTolerance(String colour, int tolerance, int code) {
        BufferedImage image = new BufferedImage(1, 1, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, Integer.decode(colour));
        assertEquals(code, ByteMaps.scribbles(image, tolerance)[0]);
    }

    @Test
    void aToleranceBeyondTheRangeIsRefused() {
        BufferedImage image = new BufferedImage(1, 1, BufferedImage.TYPE_INT_RGB);
        assertThrows(IllegalArgumentException.class, () -> ByteMaps.scribbles(image, 128));
        assertThrows(IllegalArgumentException.class, () -> ByteMaps.scribbles(image, -1));
    }
}
