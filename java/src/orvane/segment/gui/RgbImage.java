package orvane.segment.gui;

/**
 * An 8-bit RGB image as {@code BptSegmenter.init} takes it: three bytes per pixel (red, green,
 * blue), row after row.
 */
public final class RgbImage {
    private final int width;
    private final int height;
    private final byte[] rgb;

    public RgbImage(int width, int height, byte[] rgb) {
        if (width <= 0 || height <= 0 || rgb.length != 3L * width * height) {
            throw new IllegalArgumentException("RgbImage: need 3 x width x height bytes");
        }
        this.width = width;
        this.height = height;
        this.rgb = rgb;
    }

    public int width() { return width; }

    public int height() { return height; }

    /** The pixel bytes themselves, not a copy; nobody writes them after construction. */
    public byte[] rgb() { return rgb; }
}
