package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.Transparency;
import java.awt.color.ColorSpace;
import java.awt.image.BufferedImage;
import java.awt.image.ComponentColorModel;
import java.awt.image.DataBuffer;
import java.awt.image.DataBufferByte;
import java.awt.image.IndexColorModel;
import java.awt.image.WritableRaster;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.Random;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import orvane.segment.algorithm.ByteMaps.ScribbleEncoding;

/** Pictures to byte maps and back, on small fixtures. */
class ByteMapsTest {
    @TempDir Path dir;

    @Test
    void rgbTypesGiveTheirChannelsAndIgnoreAlpha() {
        int[] types = {BufferedImage.TYPE_INT_RGB, BufferedImage.TYPE_3BYTE_BGR,
            BufferedImage.TYPE_INT_ARGB, BufferedImage.TYPE_4BYTE_ABGR};
        for (int type : types) {
            BufferedImage image = new BufferedImage(2, 1, type);
            image.setRGB(0, 0, 0xFF102030);
            image.setRGB(1, 0, 0xFFC0B0A0);
            if (image.getColorModel().hasAlpha()) {
                image.getAlphaRaster().setSample(1, 0, 0, 0); // fully transparent, colour kept
            }
            assertArrayEquals(new byte[] {0x10, 0x20, 0x30, (byte) 0xC0, (byte) 0xB0, (byte) 0xA0},
                ByteMaps.rgb(image), "image type " + type);
        }
    }

    @Test
    void directlyCopiedTypesGiveWhatGetRgbGives() {
        // Random pixels in the types copied without colour conversion, whole and as a
        // sub-image (whose raster starts inside a larger buffer), against the generic path.
        Random random = new Random(7);
        int[] types = {BufferedImage.TYPE_3BYTE_BGR, BufferedImage.TYPE_4BYTE_ABGR,
            BufferedImage.TYPE_INT_RGB, BufferedImage.TYPE_INT_ARGB};
        for (int type : types) {
            BufferedImage whole = new BufferedImage(7, 5, type);
            for (int y = 0; y < 5; y++) {
                for (int x = 0; x < 7; x++) {
                    whole.setRGB(x, y, random.nextInt());
                }
            }
            for (BufferedImage image : new BufferedImage[] {whole, whole.getSubimage(2, 1, 4, 3)}) {
                byte[] expected = new byte[3 * image.getWidth() * image.getHeight()];
                int at = 0;
                for (int y = 0; y < image.getHeight(); y++) {
                    for (int x = 0; x < image.getWidth(); x++) {
                        int argb = image.getRGB(x, y);
                        expected[at++] = (byte) (argb >> 16);
                        expected[at++] = (byte) (argb >> 8);
                        expected[at++] = (byte) argb;
                    }
                }
                assertArrayEquals(expected, ByteMaps.rgb(image),
                    "type " + type + ", " + image.getWidth() + " x " + image.getHeight());
            }
        }
    }

    @Test
    void greyValuesAreCopiedUnchanged() {
        // The JDK's own grey-to-sRGB conversion would turn 100 into about 170.
        BufferedImage image = new BufferedImage(3, 1, BufferedImage.TYPE_BYTE_GRAY);
        image.getRaster().setSamples(0, 0, 3, 1, 0, new int[] {0, 100, 255});
        assertArrayEquals(new byte[] {0, 0, 0, 100, 100, 100, (byte) 255, (byte) 255, (byte) 255},
            ByteMaps.rgb(image));
    }

    @Test
    void sixteenBitGreyIsRoundedToEightBits() {
        BufferedImage image = new BufferedImage(3, 1, BufferedImage.TYPE_USHORT_GRAY);
        image.getRaster().setSamples(0, 0, 3, 1, 0, new int[] {0, 0x6464, 0xFFFF});
        assertArrayEquals(new byte[] {0, 0, 0, 100, 100, 100, (byte) 255, (byte) 255, (byte) 255},
            ByteMaps.rgb(image));
    }

    @Test
    void paletteImagesGiveThePaletteColours() {
        byte[] r = {0x11, (byte) 0xEE};
        byte[] g = {0x22, (byte) 0xDD};
        byte[] b = {0x33, (byte) 0xCC};
        IndexColorModel palette = new IndexColorModel(1, 2, r, g, b);
        BufferedImage image = new BufferedImage(2, 1, BufferedImage.TYPE_BYTE_BINARY, palette);
        image.getRaster().setSample(0, 0, 0, 1);
        image.getRaster().setSample(1, 0, 0, 0);
        assertArrayEquals(new byte[] {(byte) 0xEE, (byte) 0xDD, (byte) 0xCC, 0x11, 0x22, 0x33},
            ByteMaps.rgb(image));
        assertEquals(ScribbleEncoding.COLOUR_DRAWING, ByteMaps.scribbleEncoding(image));
    }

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
        BufferedImage image = new BufferedImage(argb.length, 1, BufferedImage.TYPE_INT_ARGB);
        image.setRGB(0, 0, argb.length, 1, argb, 0, argb.length);
        assertEquals(ScribbleEncoding.COLOUR_DRAWING, ByteMaps.scribbleEncoding(image));
        assertArrayEquals(new byte[] {1, 2, 0, 0, 0, 0, 2, 0}, ByteMaps.scribbles(image));
    }

    @Test
    void greyPicturesHoldTheCodes() {
        BufferedImage eight = new BufferedImage(6, 1, BufferedImage.TYPE_BYTE_GRAY);
        eight.getRaster().setSamples(0, 0, 6, 1, 0, new int[] {0, 1, 2, 3, 128, 255});
        assertEquals(ScribbleEncoding.GREY_CODES, ByteMaps.scribbleEncoding(eight));
        assertArrayEquals(new byte[] {0, 1, 2, 0, 0, 0}, ByteMaps.scribbles(eight));

        // Sixteen bits: the stored value is the code, not its 8-bit rounding.
        BufferedImage sixteen = new BufferedImage(4, 1, BufferedImage.TYPE_USHORT_GRAY);
        sixteen.getRaster().setSamples(0, 0, 4, 1, 0, new int[] {1, 2, 257, 514});
        assertArrayEquals(new byte[] {1, 2, 0, 0}, ByteMaps.scribbles(sixteen));
    }

    @Test
    void rgbPictureOfGreyCodesIsAColourDrawing() {
        // Codes saved as RGB are not taken for codes: the type decides, not the values.
        BufferedImage image = new BufferedImage(2, 1, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, 0x010101);
        image.setRGB(1, 0, 0x020202);
        assertEquals(ScribbleEncoding.COLOUR_DRAWING, ByteMaps.scribbleEncoding(image));
        assertArrayEquals(new byte[] {0, 0}, ByteMaps.scribbles(image));
    }

    @ParameterizedTest(name = "{0}-bit grey PNG")
    @CsvSource({"1", "2", "4"})
    void lowBitGreyPngIsReadAsCodes(int bits) throws IOException {
        // The JDK reads such files as a palette of evenly spaced greys; the stored grey value
        // must still be the code.
        int levels = 1 << bits;
        byte[] ramp = new byte[levels];
        for (int i = 0; i < levels; i++) {
            ramp[i] = (byte) (i * 255 / (levels - 1));
        }
        IndexColorModel greys = new IndexColorModel(bits, levels, ramp, ramp, ramp);
        BufferedImage image = new BufferedImage(4, 1, BufferedImage.TYPE_BYTE_BINARY, greys);
        int[] stored = {1, 0, bits == 1 ? 1 : 2, bits == 1 ? 0 : levels - 1};
        image.getRaster().setSamples(0, 0, 4, 1, 0, stored);
        File file = dir.resolve("grey" + bits + ".png").toFile();
        assertTrue(ImageIO.write(image, "png", file));
        byte[] header = Files.readAllBytes(file.toPath());
        assertEquals(bits, header[24], "IHDR bit depth");
        assertEquals(0, header[25], "IHDR colour type: grey");

        BufferedImage read = ImageIO.read(file);
        assertEquals(ScribbleEncoding.GREY_CODES, ByteMaps.scribbleEncoding(read));
        byte[] expected = {1, 0, (byte) (bits == 1 ? 1 : 2), 0};
        assertArrayEquals(expected, ByteMaps.scribbles(read));
    }

    @Test
    void transparentPixelsAreNoScribbleInBothEncodings() {
        BufferedImage grey = greyWithAlpha(new int[] {1, 2, 1}, new int[] {255, 0, 1});
        assertEquals(ScribbleEncoding.GREY_CODES, ByteMaps.scribbleEncoding(grey));
        assertArrayEquals(new byte[] {1, 0, 1}, ByteMaps.scribbles(grey));
    }

    @ParameterizedTest(name = "mask code {0} is grey {1}")
    @CsvSource({"1, 255", "2, 0", "0, 128", "3, 128", "-1, 128"})
    void maskCodesBecomeTheMaskGreys(byte code, int grey) {
        assertEquals(grey, ByteMaps.maskGrey(code));
        BufferedImage picture = ByteMaps.maskImage(new byte[] {code}, 1, 1);
        assertEquals(grey, picture.getRaster().getSample(0, 0, 0));
        BufferedImage cutout = ByteMaps.cutout(new byte[] {10, 20, 30}, new byte[] {code}, 1, 1);
        assertEquals(grey << 24 | 0x0a141e, cutout.getRGB(0, 0));
    }

    @Test
    void maskPictureAndCutoutUseTheMaskGreys() {
        byte[] mask = {1, 2, 0, 7};
        BufferedImage picture = ByteMaps.maskImage(mask, 2, 2);
        assertEquals(BufferedImage.TYPE_BYTE_GRAY, picture.getType());
        assertArrayEquals(new byte[] {(byte) 255, 0, (byte) 128, (byte) 128},
            ((DataBufferByte) picture.getRaster().getDataBuffer()).getData());

        byte[] rgb = {10, 20, 30, 40, 50, 60, 70, 80, 90, 1, 2, 3};
        BufferedImage cutout = ByteMaps.cutout(rgb, mask, 2, 2);
        assertEquals(BufferedImage.TYPE_INT_ARGB, cutout.getType());
        assertEquals(0xFF0A141E, cutout.getRGB(0, 0));
        assertEquals(0x0028323C, cutout.getRGB(1, 0));
        assertEquals(0x8046505A, cutout.getRGB(0, 1));
        assertEquals(0x80010203, cutout.getRGB(1, 1));
    }

    @Test
    void overlayDimsByDecisionAndDrawsTheBoundaryInYellow() {
        // A 4 x 3 photo of one colour; the left column foreground, the middle undecided, the
        // rest background.
        int w = 4;
        int h = 3;
        byte[] rgb = new byte[3 * w * h];
        for (int i = 0; i < w * h; i++) {
            rgb[3 * i] = (byte) 90;
            rgb[3 * i + 1] = (byte) 150;
            rgb[3 * i + 2] = (byte) 240;
        }
        byte[] mask = {1, 0, 2, 2, 1, 0, 2, 2, 1, 0, 2, 2};
        BufferedImage overlay = ByteMaps.overlay(rgb, mask, w, h);
        assertEquals(BufferedImage.TYPE_INT_RGB, overlay.getType());
        StringBuilder map = new StringBuilder();
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                int c = overlay.getRGB(x, y) & 0xFFFFFF;
                map.append(c == ByteMaps.BOUNDARY_RGB ? '#'
                        : c == 0x5A96F0               ? 'F'
                        : c == 0x1E3250               ? 'B'
                                                      : '?');
            }
            map.append('\n');
        }
        // Foreground pixels next to the undecided column and the undecided pixels next to them
        // form the line; background keeps a third of its brightness.
        assertEquals("##BB\n##BB\n##BB\n", map.toString());
        byte[] allUndecided = new byte[w * h];
        assertEquals(0x3C64A0, ByteMaps.overlay(rgb, allUndecided, w, h).getRGB(1, 1) & 0xFFFFFF);
        byte[] allForeground = new byte[w * h];
        Arrays.fill(allForeground, (byte) 1);
        assertEquals(0x5A96F0, ByteMaps.overlay(rgb, allForeground, w, h).getRGB(1, 1) & 0xFFFFFF);
    }

    @Test
    void boundaryUsesEightNeighboursInsideAndFourOutside() {
        byte[] mask = {0, 0, 0, 0, 1, 0, 0, 0, 0};
        assertTrue(ByteMaps.onBoundary(mask, 3, 3, 1, 1));
        assertEquals(false, ByteMaps.onBoundary(mask, 3, 3, 0, 0), "diagonal, outside");
        assertTrue(ByteMaps.onBoundary(mask, 3, 3, 1, 0), "four-neighbour, outside");
        byte[] corner = {1, 1, 1, 1, 1, 1, 1, 1, 0};
        assertTrue(ByteMaps.onBoundary(corner, 3, 3, 1, 1), "diagonal, inside");
    }

    @Test
    void scribbleImageReadsBackToTheSameCodes() throws IOException {
        byte[] codes = {1, 2, 0, 0, 2, 1};
        File file = dir.resolve("codes.png").toFile();
        assertTrue(ImageIO.write(ByteMaps.scribbleImage(codes, 3, 2), "png", file));
        BufferedImage read = ImageIO.read(file);
        assertEquals(ScribbleEncoding.GREY_CODES, ByteMaps.scribbleEncoding(read));
        assertArrayEquals(codes, ByteMaps.scribbles(read));
    }

    @Test
    void shortOrMissingArraysAreRefused() {
        assertThrows(IllegalArgumentException.class, () -> ByteMaps.maskImage(new byte[3], 2, 2));
        assertThrows(IllegalArgumentException.class,
            () -> ByteMaps.overlay(new byte[11], new byte[4], 2, 2));
        assertThrows(
            IllegalArgumentException.class, () -> ByteMaps.cutout(new byte[12], new byte[3], 2, 2));
        assertThrows(IllegalArgumentException.class, () -> ByteMaps.maskImage(new byte[1], 0, 1));
        assertThrows(NullPointerException.class, () -> ByteMaps.scribbleImage(null, 1, 1));
        // Longer arrays are fine.
        assertEquals(1, ByteMaps.maskImage(new byte[9], 1, 1).getWidth());
    }

    /**
     * The limits agree with the library's own check: a size the constants accept gets past it to
     * the array-length check, a size they refuse is refused as too large.
     */
    @ParameterizedTest(name = "{0} x {1}")
    @CsvSource({"6266, 4760", "6267, 4761", "3254, 9166", "6000, 4970", "6000, 4972", "5461, 5461",
        "5462, 5462", "32767, 910", "32767, 912", "32767, 4", "32768, 4", "4, 32767", "-1, 5",
        "5, 32768"})
    void
    limitsMatchTheLibrary(int width, int height) {
        boolean fits = ByteMaps.fitsLibrary(width, height);
        try (BptSegmenter segmenter = new BptSegmenter()) {
            IllegalArgumentException e = assertThrows(
                IllegalArgumentException.class, () -> segmenter.init(new byte[0], width, height));
            assertEquals(fits, e.getMessage().contains("array holds"), e.getMessage());
        }
    }

    private static BufferedImage greyWithAlpha(int[] grey, int[] alpha) {
        ColorSpace space = ColorSpace.getInstance(ColorSpace.CS_GRAY);
        ComponentColorModel model = new ComponentColorModel(
            space, true, false, Transparency.TRANSLUCENT, DataBuffer.TYPE_BYTE);
        WritableRaster raster = model.createCompatibleWritableRaster(grey.length, 1);
        raster.setSamples(0, 0, grey.length, 1, 0, grey);
        raster.setSamples(0, 0, grey.length, 1, 1, alpha);
        return new BufferedImage(model, raster, false, null);
    }
}
