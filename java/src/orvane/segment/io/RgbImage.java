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
    private final int orientation;
    private final boolean upright;

    /**
     * Wraps pixel bytes without copying them.
     *
     * @param width pixels per row, at least 1
     * @param height number of rows, at least 1
     * @param rgb exactly 3 x width x height bytes
     */
    public RgbImage(int width, int height, byte[] rgb) {
        this(width, height, rgb, Orientation.UPRIGHT, true);
    }

    /**
     * Wraps pixel bytes read from a file with an EXIF orientation.
     *
     * @param width pixels per row, at least 1
     * @param height number of rows, at least 1
     * @param rgb exactly 3 x width x height bytes
     * @param orientation the file's EXIF orientation, 1 to 8 (see {@link Orientation})
     * @param upright whether the pixels were turned by it (false: as stored)
     */
    public RgbImage(int width, int height, byte[] rgb, int orientation, boolean upright) {
        if (width <= 0 || height <= 0 || rgb.length != 3L * width * height) {
            throw new IllegalArgumentException("RgbImage: need 3 x width x height bytes");
        }
        this.width = width;
        this.height = height;
        this.rgb = rgb;
        this.orientation = orientation;
        this.upright = upright;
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

    /** @return the EXIF orientation of the file the pixels came from (1 when it has none) */
    public int orientation() { return orientation; }

    /** @return whether the pixels were turned upright by that orientation, as viewers show them */
    public boolean upright() { return upright; }

    /** @return the pixel bytes themselves, not a copy; nobody writes them after construction */
    public byte[] rgb() { return rgb; }
}
