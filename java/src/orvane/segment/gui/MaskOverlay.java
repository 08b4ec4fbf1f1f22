package orvane.segment.gui;

import java.util.stream.IntStream;
import orvane.segment.algorithm.ByteMaps;

/**
 * Renders a mask over its photo: foreground pixels keep their colour, background pixels are
 * dimmed to 30 %, undecided pixels are half tinted magenta, and the foreground's boundary is drawn
 * in yellow over all of it. Pixels are 0xRRGGBB ints, row after row, as {@code
 * BufferedImage.TYPE_INT_RGB} stores them.
 */
public final class MaskOverlay {
    /** Background brightness as a fraction of 256. */
    static final int DIM = 77;
    static final int UNDECIDED_TINT = 0xff00ff;
    static final int BOUNDARY = 0xffe000;

    private MaskOverlay() {}

    /** The photo alone, before any mask exists. */
    public static int[] photo(byte[] rgb, int width, int height) {
        int n = checkedSize(rgb, null, width, height);
        int[] out = new int[n];
        for (int i = 0; i < n; i++) {
            out[i] = pixel(rgb, i);
        }
        return out;
    }

    /**
     * The photo with the mask's decisions shown (mask codes 1 foreground, 2 background, 0 none).
     * Rows are rendered in parallel: on a large photo this runs after every query.
     */
    public static int[] compose(byte[] rgb, byte[] mask, int width, int height) {
        checkedSize(rgb, mask, width, height);
        int[] out = new int[width * height];
        IntStream.range(0, height).parallel().forEach(
            y -> composeRow(rgb, mask, width, height, y, out));
        return out;
    }

    private static void composeRow(
        byte[] rgb, byte[] mask, int width, int height, int y, int[] out) {
        boolean innerRow = y > 0 && y + 1 < height;
        for (int x = 0; x < width; x++) {
            int i = y * width + x;
            byte m = mask[i];
            boolean boundary;
            if (innerRow && x > 0 && x + 1 < width && m == mask[i - 1] && m == mask[i + 1]
                && m == mask[i - width] && m == mask[i + width]
                && (m != 1
                    || (mask[i - width - 1] == 1 && mask[i - width + 1] == 1
                        && mask[i + width - 1] == 1 && mask[i + width + 1] == 1))) {
                // Inside a uniform patch, the common case: no need for the general test.
                boundary = false;
            } else {
                boundary = ByteMaps.onBoundary(mask, width, height, x, y);
            }
            out[i] = shade(pixel(rgb, i), m, boundary);
        }
    }

    static int shade(int colour, byte code, boolean boundary) {
        if (boundary) {
            return BOUNDARY;
        }
        switch (code) {
            case 1:
                return colour;
            case 2:
                return scale(colour, DIM);
            default:
                return blend(colour, UNDECIDED_TINT);
        }
    }

    private static int pixel(byte[] rgb, int i) {
        return (rgb[3 * i] & 0xff) << 16 | (rgb[3 * i + 1] & 0xff) << 8 | (rgb[3 * i + 2] & 0xff);
    }

    private static int scale(int colour, int factor) {
        int r = ((colour >> 16) & 0xff) * factor >> 8;
        int g = ((colour >> 8) & 0xff) * factor >> 8;
        int b = (colour & 0xff) * factor >> 8;
        return r << 16 | g << 8 | b;
    }

    /** The average of two colours, channel by channel. */
    private static int blend(int a, int b) { return ((a & 0xfefefe) >> 1) + ((b & 0xfefefe) >> 1); }

    static int checkedSize(byte[] rgb, byte[] mask, int width, int height) {
        long n = (long) width * height;
        if (width <= 0 || height <= 0 || rgb.length < 3 * n || (mask != null && mask.length < n)) {
            throw new IllegalArgumentException("MaskOverlay: arrays smaller than the image");
        }
        return (int) n;
    }
}
