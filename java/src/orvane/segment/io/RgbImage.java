package orvane.segment.io;

import java.awt.image.BufferedImage;
import orvane.segment.algorithm.ByteMaps;

/**
 * A photo as {@code BptSegmenter.init} takes it: 8-bit RGB, three bytes per pixel (red, green,
 * blue), row after row.
 */
public final class RgbImage {
    private final int width;
    private final int height;
    private final byte[] rgb;

    /**
     * Wraps pixel bytes without copying them.
     *
     * @param width pixels per row, at least 1
     * @param height number of rows, at least 1
     * @param rgb exactly 3 x width x height bytes
     */
    public RgbImage(int width, int height, byte[] rgb) {
        if (width <= 0 || height <= 0 || rgb.length != 3L * width * height) {
            throw new IllegalArgumentException("RgbImage: need 3 x width x height bytes");
        }
        this.width = width;
        this.height = height;
        this.rgb = rgb;
    }

    /**
     * The pixels of a picture of any type; alpha is ignored (see {@link ByteMaps#rgb}).
     *
     * @param image the picture
     * @return its RGB bytes
     */
    public static RgbImage of(BufferedImage image) {
        return new RgbImage(image.getWidth(), image.getHeight(), ByteMaps.rgb(image));
    }

    /** @return pixels per row */
    public int width() { return width; }

    /** @return number of rows */
    public int height() { return height; }

    /** @return the pixel bytes themselves, not a copy; nobody writes them after construction */
    public byte[] rgb() { return rgb; }
}
