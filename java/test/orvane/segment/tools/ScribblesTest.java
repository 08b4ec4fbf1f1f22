package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.awt.image.BufferedImage;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;

/** How the two scribble encodings turn into the library's codes. */
class ScribblesTest {
    private static final Path FILE = Path.of("s.png");

    @Test
    void colourDrawingTakesOnlyPureGreenAndPureRed() {
        int[] argb = {
            0xFF00FF00, // pure green: foreground
            0xFFFF0000, // pure red: background
            0xFF00FE00, // almost green: none
            0xFFFE0000, // almost red: none
            0xFFFFFFFF, // white: none
            0x0000FF00, // transparent green: none
            0x01FF0000, // red, barely opaque: background
            0xFF010101, // grey 1 in a colour image: none
        };
        byte[] expected = {1, 2, 0, 0, 0, 0, 2, 0};
        BufferedImage image = new BufferedImage(argb.length, 1, BufferedImage.TYPE_INT_ARGB);
        image.setRGB(0, 0, argb.length, 1, argb, 0, argb.length);
        Scribbles s = Scribbles.of(FILE, image);
        assertEquals(Scribbles.Encoding.COLOUR, s.encoding);
        assertArrayEquals(expected, s.codes);
        assertEquals(1, s.foreground);
        assertEquals(2, s.background);
    }

    @Test
    void greyImageHoldsTheCodes() {
        int[] grey = {0, 1, 2, 3, 128, 255};
        byte[] expected = {0, 1, 2, 0, 0, 0};
        BufferedImage image = new BufferedImage(grey.length, 1, BufferedImage.TYPE_BYTE_GRAY);
        image.getRaster().setSamples(0, 0, grey.length, 1, 0, grey);
        Scribbles s = Scribbles.of(FILE, image);
        assertEquals(Scribbles.Encoding.CODES, s.encoding);
        assertArrayEquals(expected, s.codes);
    }

    @Test
    void sixteenBitGreyUsesTheStoredValue() {
        int[] grey = {1, 2, 257, 514};
        byte[] expected = {1, 2, 0, 0};
        BufferedImage image = new BufferedImage(grey.length, 1, BufferedImage.TYPE_USHORT_GRAY);
        image.getRaster().setSamples(0, 0, grey.length, 1, 0, grey);
        assertArrayEquals(expected, Scribbles.of(FILE, image).codes);
    }

    @Test
    void rgbImageOfGreyCodesIsAColourDrawing() {
        // Codes saved as RGB are not taken for codes: the type decides, not the values.
        BufferedImage image = new BufferedImage(2, 1, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, 0x010101);
        image.setRGB(1, 0, 0x020202);
        Scribbles s = Scribbles.of(FILE, image);
        assertEquals(Scribbles.Encoding.COLOUR, s.encoding);
        assertArrayEquals(new byte[] {0, 0}, s.codes);
    }
}
