package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;

import java.awt.image.BufferedImage;
import java.awt.image.IndexColorModel;
import org.junit.jupiter.api.Test;

/** Every colour type of a photo becomes the same 8-bit RGB bytes. */
class RgbImageTest {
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
                RgbImage.of(image).rgb, "image type " + type);
        }
    }

    @Test
    void greyValuesAreCopiedUnchanged() {
        // The JDK's own grey-to-sRGB conversion would turn 100 into about 170.
        BufferedImage image = new BufferedImage(3, 1, BufferedImage.TYPE_BYTE_GRAY);
        image.getRaster().setSamples(0, 0, 3, 1, 0, new int[] {0, 100, 255});
        assertArrayEquals(new byte[] {0, 0, 0, 100, 100, 100, (byte) 255, (byte) 255, (byte) 255},
            RgbImage.of(image).rgb);
    }

    @Test
    void sixteenBitGreyIsRoundedToEightBits() {
        BufferedImage image = new BufferedImage(3, 1, BufferedImage.TYPE_USHORT_GRAY);
        image.getRaster().setSamples(0, 0, 3, 1, 0, new int[] {0, 0x6464, 0xFFFF});
        assertArrayEquals(new byte[] {0, 0, 0, 100, 100, 100, (byte) 255, (byte) 255, (byte) 255},
            RgbImage.of(image).rgb);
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
            RgbImage.of(image).rgb);
    }
}
