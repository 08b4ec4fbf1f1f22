package orvane.segment.gui;

import java.awt.color.ColorSpace;
import java.awt.image.BufferedImage;
import java.awt.image.ColorModel;
import java.awt.image.ComponentColorModel;
import java.awt.image.Raster;
import java.io.File;
import java.io.IOException;
import javax.imageio.ImageIO;

/** Reading photos and scribble files, writing masks, cut-outs, scribbles and screenshots. */
public final class ImageFiles {
    private ImageFiles() {}

    /** Reads a photo in any format the JDK decodes, as 8-bit RGB; alpha is ignored. */
    public static RgbImage readRgb(File file) throws IOException {
        BufferedImage image = read(file);
        int width = image.getWidth();
        int height = image.getHeight();
        if (3L * width * height > Integer.MAX_VALUE - 8) {
            throw new IOException(file + ": image of " + width + " x " + height
                + " pixels is too large for a Java array");
        }
        byte[] rgb = new byte[3 * width * height];
        int[] row = new int[width];
        boolean grey = isGrey(image);
        int bits = image.getColorModel().getComponentSize(0);
        int max = (1 << bits) - 1;
        for (int y = 0; y < height; y++) {
            if (grey) {
                image.getRaster().getSamples(0, y, width, 1, 0, row);
            } else {
                image.getRGB(0, y, width, 1, row, 0, width);
            }
            for (int x = 0; x < width; x++) {
                int i = 3 * (y * width + x);
                if (grey) {
                    int v = bits == 8 ? row[x] : (row[x] * 255 + max / 2) / max;
                    rgb[i] = rgb[i + 1] = rgb[i + 2] = (byte) v;
                } else {
                    rgb[i] = (byte) (row[x] >> 16);
                    rgb[i + 1] = (byte) (row[x] >> 8);
                    rgb[i + 2] = (byte) row[x];
                }
            }
        }
        return new RgbImage(width, height, rgb);
    }

    /**
     * Reads a scribble file of the given size as a scribble map, the way the command-line tool
     * does. A grey file (8 or 16 bits, with or without alpha) holds the library's codes: 1
     * foreground, 2 background, anything else none. Any other file is a colour drawing: pure green
     * (0, 255, 0) is foreground, pure red (255, 0, 0) background, everything else none. In both, a
     * fully transparent pixel is none.
     */
    public static byte[] readScribbles(File file, int width, int height) throws IOException {
        BufferedImage image = read(file);
        if (image.getWidth() != width || image.getHeight() != height) {
            throw new IOException(file + ": the scribbles are " + image.getWidth() + " x "
                + image.getHeight() + " pixels, the image " + width + " x " + height);
        }
        boolean grey = isGrey(image);
        boolean alpha = image.getColorModel().hasAlpha();
        Raster raster = image.getRaster();
        byte[] codes = new byte[width * height];
        int[] row = new int[width];
        int[] opacity = new int[width];
        for (int y = 0; y < height; y++) {
            if (grey) {
                raster.getSamples(0, y, width, 1, 0, row);
                if (alpha) {
                    raster.getSamples(0, y, width, 1, raster.getNumBands() - 1, opacity);
                }
            } else {
                image.getRGB(0, y, width, 1, row, 0, width);
            }
            for (int x = 0; x < width; x++) {
                byte code;
                if (grey) {
                    code = alpha && opacity[x] == 0 ? 0 : greyCode(row[x]);
                } else {
                    code = colourCode(row[x]);
                }
                codes[y * width + x] = code;
            }
        }
        return codes;
    }

    /** Writes the mask (codes 1, 2, 0) as an 8-bit grey PNG: 255, 0, 128. */
    public static void writeMask(File file, byte[] mask, int width, int height) throws IOException {
        writeGrey(file, MaskCodes.maskToGrey(mask), width, height);
    }

    /** Writes the scribble map as an 8-bit grey PNG holding the codes themselves. */
    public static void writeScribbles(File file, byte[] codes, int width, int height)
        throws IOException {
        writeGrey(file, codes, width, height);
    }

    /** Writes the photo with the mask as alpha (see {@link MaskCodes#cutout}) as an RGBA PNG. */
    public static void writeCutout(File file, RgbImage photo, byte[] mask) throws IOException {
        int w = photo.width();
        int h = photo.height();
        BufferedImage image = new BufferedImage(w, h, BufferedImage.TYPE_INT_ARGB);
        image.setRGB(0, 0, w, h, MaskCodes.cutout(photo.rgb(), mask, w, h), 0, w);
        writePng(file, image);
    }

    public static void writePng(File file, BufferedImage image) throws IOException {
        if (!ImageIO.write(image, "png", file)) {
            throw new IOException(file + ": no PNG writer available");
        }
    }

    private static void writeGrey(File file, byte[] grey, int width, int height)
        throws IOException {
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_BYTE_GRAY);
        image.getRaster().setDataElements(0, 0, width, height, grey);
        writePng(file, image);
    }

    private static BufferedImage read(File file) throws IOException {
        if (!file.isFile()) {
            throw new IOException(file + ": no such file");
        }
        BufferedImage image = ImageIO.read(file);
        if (image == null) {
            throw new IOException(file + ": not an image the JDK can read");
        }
        return image;
    }

    /**
     * One grey sample per pixel, with or without alpha. Such samples are taken as stored: the
     * JDK's own conversion would treat them as linear light and brighten them.
     */
    private static boolean isGrey(BufferedImage image) {
        ColorModel model = image.getColorModel();
        return model instanceof ComponentColorModel
            && model.getColorSpace().getType() == ColorSpace.TYPE_GRAY;
    }

    private static byte greyCode(int sample) {
        return sample == 1 || sample == 2 ? (byte) sample : 0;
    }

    private static byte colourCode(int argb) {
        if ((argb >>> 24) == 0) {
            return 0;
        }
        switch (argb & 0xffffff) {
            case 0x00ff00:
                return StrokeKind.FOREGROUND.code();
            case 0xff0000:
                return StrokeKind.BACKGROUND.code();
            default:
                return 0;
        }
    }
}
