package orvane.segment.tools;

import java.awt.color.ColorSpace;
import java.awt.image.BufferedImage;
import java.awt.image.ColorModel;
import java.awt.image.ComponentColorModel;
import java.awt.image.Raster;
import java.nio.file.Path;

/** A photo as the library takes it: 8-bit RGB, three bytes per pixel, row after row. */
final class RgbImage {
    final int width;
    final int height;
    final byte[] rgb;

    private RgbImage(int width, int height, byte[] rgb) {
        this.width = width;
        this.height = height;
        this.rgb = rgb;
    }

    /** Reads a photo of any colour type; alpha is ignored. */
    static RgbImage read(Path file) throws ToolException { return of(ImageFiles.read(file)); }

    static RgbImage of(BufferedImage image) {
        int width = image.getWidth();
        int height = image.getHeight();
        byte[] rgb = new byte[3 * width * height];
        int[] row = new int[width];
        boolean grey = isGrey(image.getColorModel());
        int at = 0;
        for (int y = 0; y < height; y++) {
            if (grey) {
                greyRow(image.getRaster(), image.getColorModel().getComponentSize(0), y, row);
            } else {
                image.getRGB(0, y, width, 1, row, 0, width);
            }
            for (int x = 0; x < width; x++) {
                rgb[at++] = (byte) (row[x] >> 16);
                rgb[at++] = (byte) (row[x] >> 8);
                rgb[at++] = (byte) row[x];
            }
        }
        return new RgbImage(width, height, rgb);
    }

    /**
     * Whether the image stores one grey sample per pixel (with or without alpha). Such samples
     * are taken as they are: the JDK's own conversion would treat them as linear light and
     * brighten them, while the grey values of image files are already display values.
     */
    static boolean isGrey(ColorModel model) {
        return model instanceof ComponentColorModel
            && model.getColorSpace().getType() == ColorSpace.TYPE_GRAY;
    }

    /** One row of grey samples scaled to 8 bits and packed as 0xRRGGBB. */
    private static void greyRow(Raster raster, int bits, int y, int[] row) {
        raster.getSamples(0, y, row.length, 1, 0, row);
        int max = (1 << bits) - 1;
        for (int x = 0; x < row.length; x++) {
            int v = bits == 8 ? row[x] : (row[x] * 255 + max / 2) / max;
            row[x] = v << 16 | v << 8 | v;
        }
    }
}
