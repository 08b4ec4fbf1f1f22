package orvane.segment.tools;

import java.awt.image.BufferedImage;
import java.awt.image.DataBufferByte;
import java.awt.image.DataBufferInt;

/** Pictures of a mask in the library's codes: 1 foreground, 2 background, 0 undecided. */
final class MaskImages {
    static final byte FOREGROUND = 1;
    static final byte BACKGROUND = 2;

    /** Grey value of a foreground, background and undecided pixel in the mask picture. */
    static final int FOREGROUND_GREY = 255;
    static final int BACKGROUND_GREY = 0;
    static final int UNDECIDED_GREY = 128;

    /** Colour of the foreground's boundary in the overlay. */
    static final int BOUNDARY_RGB = 0xFFFF00;

    private MaskImages() {}

    /** The mask as an 8-bit grey picture. */
    static BufferedImage mask(byte[] mask, int width, int height) {
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_BYTE_GRAY);
        byte[] grey = ((DataBufferByte) image.getRaster().getDataBuffer()).getData();
        for (int i = 0; i < grey.length; i++) {
            grey[i] = (byte) greyOf(mask[i]);
        }
        return image;
    }

    /**
     * The photo with the background at a third of its brightness, undecided pixels at two
     * thirds, and a two-pixel line in yellow where the foreground meets the rest.
     */
    static BufferedImage overlay(RgbImage photo, byte[] mask) {
        int width = photo.width;
        int height = photo.height;
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        int[] out = ((DataBufferInt) image.getRaster().getDataBuffer()).getData();
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                int i = y * width + x;
                boolean boundary = onBoundary(mask, width, height, x, y);
                out[i] = boundary ? BOUNDARY_RGB : dimmed(photo.rgb, i, thirdsOf(mask[i]));
            }
        }
        return image;
    }

    private static int greyOf(byte code) {
        if (code == FOREGROUND) {
            return FOREGROUND_GREY;
        }
        return code == BACKGROUND ? BACKGROUND_GREY : UNDECIDED_GREY;
    }

    /** Brightness in the overlay, in thirds: foreground full, undecided 2/3, background 1/3. */
    private static int thirdsOf(byte code) {
        if (code == FOREGROUND) {
            return 3;
        }
        return code == BACKGROUND ? 1 : 2;
    }

    /** The pixel's colour at thirds/3 of its brightness, packed as 0xRRGGBB. */
    private static int dimmed(byte[] rgb, int pixel, int thirds) {
        int r = (rgb[3 * pixel] & 0xFF) * thirds / 3;
        int g = (rgb[3 * pixel + 1] & 0xFF) * thirds / 3;
        int b = (rgb[3 * pixel + 2] & 0xFF) * thirds / 3;
        return r << 16 | g << 8 | b;
    }

    /**
     * A foreground pixel with a non-foreground pixel among its eight neighbours, or a
     * non-foreground pixel with a foreground pixel among its four: the line straddles the cut.
     */
    private static boolean onBoundary(byte[] mask, int width, int height, int x, int y) {
        boolean fg = mask[y * width + x] == FOREGROUND;
        for (int dy = -1; dy <= 1; dy++) {
            for (int dx = -1; dx <= 1; dx++) {
                int nx = x + dx;
                int ny = y + dy;
                boolean inside = nx >= 0 && ny >= 0 && nx < width && ny < height;
                if ((dx == 0 && dy == 0) || !inside || (!fg && dx != 0 && dy != 0)) {
                    continue;
                }
                if ((mask[ny * width + nx] == FOREGROUND) != fg) {
                    return true;
                }
            }
        }
        return false;
    }
}
