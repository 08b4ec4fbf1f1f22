package orvane.segment.algorithm;

/**
 * The reduced copy of a photo that a preview hierarchy is built on, and the translation of
 * scribbles and masks between the two sizes. Every block of {@code factor x factor} pixels of the
 * photo (smaller at the right and bottom edges) becomes one pixel of the copy.
 */
final class PreviewScale {
    final int factor;
    final int width;
    final int height;
    private final int fullWidth;
    private final int fullHeight;

    private PreviewScale(int factor, int fullWidth, int fullHeight) {
        this.factor = factor;
        this.fullWidth = fullWidth;
        this.fullHeight = fullHeight;
        this.width = (fullWidth + factor - 1) / factor;
        this.height = (fullHeight + factor - 1) / factor;
    }

    /** The smallest whole factor that brings the photo to at most {@code pixels} pixels. */
    static PreviewScale toAtMost(int width, int height, long pixels) {
        int factor = (int) Math.ceil(Math.sqrt((double) width * height / pixels));
        factor = Math.max(1, factor);
        while ((long) ((width + factor - 1) / factor) * ((height + factor - 1) / factor) > pixels) {
            factor++;
        }
        return new PreviewScale(factor, width, height);
    }

    /** The photo reduced by averaging each block, rounded to the nearest value. */
    byte[] reduceImage(byte[] rgb) {
        byte[] out = new byte[3 * width * height];
        int[] sums = new int[3 * width];
        for (int by = 0; by < height; by++) {
            java.util.Arrays.fill(sums, 0);
            int y0 = by * factor;
            int y1 = Math.min(fullHeight, y0 + factor);
            for (int y = y0; y < y1; y++) {
                int row = 3 * y * fullWidth;
                for (int x = 0; x < fullWidth; x++) {
                    int b = 3 * (x / factor);
                    int i = row + 3 * x;
                    sums[b] += rgb[i] & 0xff;
                    sums[b + 1] += rgb[i + 1] & 0xff;
                    sums[b + 2] += rgb[i + 2] & 0xff;
                }
            }
            for (int bx = 0; bx < width; bx++) {
                int count = (Math.min(fullWidth, (bx + 1) * factor) - bx * factor) * (y1 - y0);
                for (int c = 0; c < 3; c++) {
                    out[3 * (by * width + bx) + c] =
                        (byte) ((sums[3 * bx + c] + count / 2) / count);
                }
            }
        }
        return out;
    }

    /**
     * The scribbles reduced so that no label is lost: a block holding scribbles of one kind
     * gets that kind, however few of its pixels carry it (a thin stroke survives any factor);
     * a block holding both kinds gets the one with more pixels (none on a tie).
     */
    byte[] reduceScribbles(byte[] scribbles) {
        byte[] out = new byte[width * height];
        int[] foreground = new int[width];
        int[] background = new int[width];
        for (int by = 0; by < height; by++) {
            java.util.Arrays.fill(foreground, 0);
            java.util.Arrays.fill(background, 0);
            int y1 = Math.min(fullHeight, (by + 1) * factor);
            for (int y = by * factor; y < y1; y++) {
                int row = y * fullWidth;
                for (int x = 0; x < fullWidth; x++) {
                    byte code = scribbles[row + x];
                    if (code == 1) {
                        foreground[x / factor]++;
                    } else if (code == 2) {
                        background[x / factor]++;
                    }
                }
            }
            for (int bx = 0; bx < width; bx++) {
                int f = foreground[bx];
                int b = background[bx];
                out[by * width + bx] = (byte) (f > b ? 1 : b > f ? 2 : 0);
            }
        }
        return out;
    }

    /** A mask of the reduced copy enlarged to the photo: each pixel takes its block's code. */
    void enlargeMask(byte[] small, byte[] mask) {
        for (int y = 0; y < fullHeight; y++) {
            int from = (y / factor) * width;
            int to = y * fullWidth;
            for (int x = 0; x < fullWidth; x++) {
                mask[to + x] = small[from + x / factor];
            }
        }
    }
}
