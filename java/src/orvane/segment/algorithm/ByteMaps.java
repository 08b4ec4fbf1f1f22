package orvane.segment.algorithm;

import java.awt.color.ColorSpace;
import java.awt.image.BufferedImage;
import java.awt.image.ColorModel;
import java.awt.image.ComponentColorModel;
import java.awt.image.DataBufferByte;
import java.awt.image.DataBufferInt;
import java.awt.image.IndexColorModel;
import java.awt.image.Raster;

/**
 * Conversions between {@link BufferedImage}s and the byte maps that {@link BptSegmenter} takes
 * and gives: a photo of any image type to RGB bytes, a scribble picture to scribble codes, and a
 * mask to the pictures an application shows or saves (a grey mask, an overlay on the photo, a
 * cut-out with alpha).
 *
 * <p>All maps run row after row, {@code width} pixels per row, as {@link BptSegmenter}
 * describes. Arrays may be longer than the image needs; a shorter one raises {@link
 * IllegalArgumentException}, a null one {@link NullPointerException}.
 *
 * <h2>Scribble pictures</h2>
 *
 * A scribble picture comes in one of two encodings, told apart by its type (see {@link
 * #scribbleEncoding}):
 *
 * <ul>
 *   <li>{@link ScribbleEncoding#GREY_CODES}: a greyscale picture (1 to 16 bits, with or without
 *       alpha) whose stored grey value is the code itself: 1 foreground, 2 background, any other
 *       value no scribble;
 *   <li>{@link ScribbleEncoding#COLOUR_DRAWING}: any other picture (RGB, RGBA, palette), strokes
 *       painted in pure green (0, 255, 0) for foreground and pure red (255, 0, 0) for
 *       background; every other colour is no scribble.
 * </ul>
 *
 * In both, a fully transparent pixel is no scribble.
 *
 * <p>This class needs no native library: it never initialises {@link BptSegmenter}.
 */
public final class ByteMaps {
    /** The largest width and the largest height {@link BptSegmenter#init} accepts. */
    public static final int MAX_SIDE = 32767;

    /**
     * The most pixels {@link BptSegmenter#init} accepts, counted after the image is cut to an even
     * number of rows and of columns: the engine counts its per-image memory in {@code int} bytes,
     * {@code (2^31 - 1)} divided by its 72-byte region record. Images with fewer than 5 rows or
     * columns are never refused for their pixel count.
     */
    public static final int MAX_PIXELS = 29_826_161;

    /** Scribble code of a pixel without scribble (any code but 1 and 2 means the same). */
    public static final byte NO_SCRIBBLE = 0;
    /** Scribble and mask code of foreground. */
    public static final byte FOREGROUND = 1;
    /** Scribble and mask code of background. */
    public static final byte BACKGROUND = 2;
    /** Mask code of an undecided pixel. */
    public static final byte UNDECIDED = 0;

    /** Grey value of a foreground pixel in a mask picture. */
    public static final int MASK_FOREGROUND_GREY = 255;
    /** Grey value of a background pixel in a mask picture. */
    public static final int MASK_BACKGROUND_GREY = 0;
    /** Grey value of an undecided pixel in a mask picture. */
    public static final int MASK_UNDECIDED_GREY = 128;

    /** Colour (0xRRGGBB) of the foreground's boundary in an {@link #overlay}: yellow. */
    public static final int BOUNDARY_RGB = 0xFFFF00;

    /**
     * The largest colour tolerance of {@link #scribbles(BufferedImage, int)}: up to it, the
     * colours near green and near red stay apart.
     */
    public static final int MAX_COLOUR_TOLERANCE = 127;

    /** How a scribble picture encodes its strokes. */
    public enum ScribbleEncoding {
        /** A greyscale picture holding the codes themselves: 1 foreground, 2 background. */
        GREY_CODES,
        /** A colour drawing: pure green foreground, pure red background. */
        COLOUR_DRAWING
    }

    private ByteMaps() {}

    /**
     * Whether {@link BptSegmenter#init} accepts an image of this size: each side within 0 to
     * {@link #MAX_SIDE}, and at most {@link #MAX_PIXELS} pixels after the cut to even rows and
     * columns.
     *
     * @param width pixels per row
     * @param height number of rows
     * @return true when the size is within the library's limits
     */
    public static boolean fitsLibrary(long width, long height) {
        if (width < 0 || height < 0 || width > MAX_SIDE || height > MAX_SIDE) {
            return false;
        }
        if (width <= 4 || height <= 4) {
            return true; // too small for a hierarchy: nothing is allocated
        }
        return (width - width % 2) * (height - height % 2) <= MAX_PIXELS;
    }

    /**
     * The photo's pixels as {@link BptSegmenter#init} takes them: red, green, blue, three bytes per
     * pixel; alpha is ignored. Grey pictures give their stored grey value (scaled to 8 bits) in all
     * three channels: the JDK's own conversion would take them for linear light and brighten them.
     *
     * @param image a picture of any type
     * @return 3 x width x height bytes
     * @throws IllegalArgumentException when the bytes would not fit one Java array
     */
    public static byte[] rgb(BufferedImage image) {
        int width = image.getWidth();
        int height = image.getHeight();
        byte[] rgb = new byte[checkedLength(3L * width * height)];
        if (copiedDirectly(image, rgb)) {
            return rgb;
        }
        int[] row = new int[width];
        ColorModel model = image.getColorModel();
        boolean grey = isComponentGrey(model);
        int bits = model.getComponentSize(0);
        int at = 0;
        for (int y = 0; y < height; y++) {
            if (grey) {
                greyRow(image.getRaster(), bits, y, row);
            } else {
                image.getRGB(0, y, width, 1, row, 0, width);
            }
            for (int x = 0; x < width; x++) {
                rgb[at++] = (byte) (row[x] >> 16);
                rgb[at++] = (byte) (row[x] >> 8);
                rgb[at++] = (byte) row[x];
            }
        }
        return rgb;
    }

    /**
     * Copies the pixels of the types the JDK's PNG and JPEG readers decode photos to without a
     * colour conversion per pixel (several times faster on large photos); the bytes are those
     * {@link BufferedImage#getRGB} gives. False, with nothing written, for other types.
     */
    private static boolean copiedDirectly(BufferedImage image, byte[] rgb) {
        int width = image.getWidth();
        Raster raster = image.getRaster();
        int type = image.getType();
        if (type == BufferedImage.TYPE_3BYTE_BGR || type == BufferedImage.TYPE_4BYTE_ABGR) {
            // Data elements come in band order, red, green, blue (then alpha), whatever the
            // order in memory.
            int step = type == BufferedImage.TYPE_3BYTE_BGR ? 3 : 4;
            byte[] row = new byte[step * width];
            int at = 0;
            for (int y = 0; y < image.getHeight(); y++) {
                raster.getDataElements(0, y, width, 1, row);
                if (step == 3) {
                    System.arraycopy(row, 0, rgb, at, row.length);
                    at += row.length;
                    continue;
                }
                for (int i = 0; i < row.length; i += step) {
                    rgb[at++] = row[i];
                    rgb[at++] = row[i + 1];
                    rgb[at++] = row[i + 2];
                }
            }
            return true;
        }
        if (type == BufferedImage.TYPE_INT_RGB || type == BufferedImage.TYPE_INT_ARGB) {
            int[] row = new int[width];
            int at = 0;
            for (int y = 0; y < image.getHeight(); y++) {
                raster.getDataElements(0, y, width, 1, row);
                for (int x = 0; x < width; x++) {
                    rgb[at++] = (byte) (row[x] >> 16);
                    rgb[at++] = (byte) (row[x] >> 8);
                    rgb[at++] = (byte) row[x];
                }
            }
            return true;
        }
        return false;
    }

    /**
     * The encoding of a scribble picture: {@link ScribbleEncoding#GREY_CODES} for one grey sample
     * per pixel (with or without alpha), including the 1-, 2- and 4-bit grey pictures that the
     * JDK's readers give as a palette of evenly spaced greys; {@link
     * ScribbleEncoding#COLOUR_DRAWING} for every other picture.
     *
     * @param image a scribble picture
     * @return its encoding
     */
    public static ScribbleEncoding scribbleEncoding(BufferedImage image) {
        ColorModel model = image.getColorModel();
        return isComponentGrey(model) || isGreyRamp(model) ? ScribbleEncoding.GREY_CODES
                                                           : ScribbleEncoding.COLOUR_DRAWING;
    }

    /**
     * A scribble picture in either encoding (see {@link #scribbleEncoding}) as the scribble codes
     * that {@link BptSegmenter#segment} takes: {@link #FOREGROUND}, {@link #BACKGROUND} or {@link
     * #NO_SCRIBBLE}, one byte per pixel.
     *
     * @param image a scribble picture
     * @return width x height codes
     */
    public static byte[] scribbles(BufferedImage image) { return scribbles(image, 0); }

    /**
     * The same, with near colours counting in a colour drawing: a pixel is foreground when each
     * of its channels is within the tolerance of pure green (0, 255, 0), background when within
     * the tolerance of pure red (255, 0, 0). This reads strokes from a drawing whose colours a
     * lossy format such as JPEG has changed; grey codes are read exactly whatever the tolerance.
     *
     * @param image a scribble picture
     * @param tolerance 0 (pure colours only, as {@link #scribbles(BufferedImage)}) to {@link
     *     #MAX_COLOUR_TOLERANCE}
     * @return width x height codes
     * @throws IllegalArgumentException when the tolerance is outside that range
     */
    public static byte[] scribbles(BufferedImage image, int tolerance) {
        if (tolerance < 0 || tolerance > MAX_COLOUR_TOLERANCE) {
            throw new IllegalArgumentException("ByteMaps.scribbles: tolerance " + tolerance
                + " outside 0.." + MAX_COLOUR_TOLERANCE);
        }
        int width = image.getWidth();
        int height = image.getHeight();
        byte[] codes = new byte[checkedLength((long) width * height)];
        ColorModel model = image.getColorModel();
        if (isComponentGrey(model)) {
            greyCodes(image.getRaster(), model.hasAlpha(), codes);
        } else if (isGreyRamp(model)) {
            rampCodes(image.getRaster(), (IndexColorModel) model, codes);
        } else {
            colourCodes(image, tolerance, codes);
        }
        return codes;
    }

    /**
     * Scribble codes as an 8-bit grey picture holding the codes themselves, the {@link
     * ScribbleEncoding#GREY_CODES} encoding: saved as PNG, it reads back to the same codes.
     *
     * @param scribbles at least width x height codes
     * @param width pixels per row, at least 1
     * @param height number of rows, at least 1
     * @return a {@link BufferedImage#TYPE_BYTE_GRAY} picture
     */
    public static BufferedImage scribbleImage(byte[] scribbles, int width, int height) {
        int n = pixels(width, height, scribbles, 1, "scribbles");
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_BYTE_GRAY);
        System.arraycopy(scribbles, 0, greyBytes(image), 0, n);
        return image;
    }

    /**
     * The grey value of a mask code in a mask picture.
     *
     * @param code a mask code
     * @return {@link #MASK_FOREGROUND_GREY}, {@link #MASK_BACKGROUND_GREY}, or {@link
     *     #MASK_UNDECIDED_GREY} for any other code
     */
    public static int maskGrey(byte code) {
        if (code == FOREGROUND) {
            return MASK_FOREGROUND_GREY;
        }
        return code == BACKGROUND ? MASK_BACKGROUND_GREY : MASK_UNDECIDED_GREY;
    }

    /**
     * A mask as an 8-bit grey picture: foreground 255, background 0, undecided 128.
     *
     * @param mask at least width x height mask codes
     * @param width pixels per row, at least 1
     * @param height number of rows, at least 1
     * @return a {@link BufferedImage#TYPE_BYTE_GRAY} picture
     */
    public static BufferedImage maskImage(byte[] mask, int width, int height) {
        int n = pixels(width, height, mask, 1, "mask");
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_BYTE_GRAY);
        byte[] grey = greyBytes(image);
        for (int i = 0; i < n; i++) {
            grey[i] = (byte) maskGrey(mask[i]);
        }
        return image;
    }

    /**
     * The photo with the mask drawn over it: foreground pixels as they are, undecided pixels at two
     * thirds of their brightness, background pixels at one third, and a two-pixel line in {@link
     * #BOUNDARY_RGB} where the foreground meets the rest (see {@link #onBoundary}).
     *
     * @param rgb at least 3 x width x height photo bytes
     * @param mask at least width x height mask codes
     * @param width pixels per row, at least 1
     * @param height number of rows, at least 1
     * @return a {@link BufferedImage#TYPE_INT_RGB} picture
     */
    public static BufferedImage overlay(byte[] rgb, byte[] mask, int width, int height) {
        pixels(width, height, rgb, 3, "rgb");
        pixels(width, height, mask, 1, "mask");
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        int[] out = ((DataBufferInt) image.getRaster().getDataBuffer()).getData();
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                int i = y * width + x;
                boolean boundary = onBoundary(mask, width, height, x, y);
                out[i] = boundary ? BOUNDARY_RGB : dimmed(rgb, i, thirdsOf(mask[i]));
            }
        }
        return image;
    }

    /**
     * The photo with the mask as alpha: foreground opaque, background fully transparent,
     * undecided pixels half transparent (alpha 128), the colours kept as they are.
     *
     * @param rgb at least 3 x width x height photo bytes
     * @param mask at least width x height mask codes
     * @param width pixels per row, at least 1
     * @param height number of rows, at least 1
     * @return a {@link BufferedImage#TYPE_INT_ARGB} picture (not premultiplied)
     */
    public static BufferedImage cutout(byte[] rgb, byte[] mask, int width, int height) {
        int n = pixels(width, height, rgb, 3, "rgb");
        pixels(width, height, mask, 1, "mask");
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_INT_ARGB);
        int[] out = ((DataBufferInt) image.getRaster().getDataBuffer()).getData();
        for (int i = 0; i < n; i++) {
            out[i] = maskGrey(mask[i]) << 24 | dimmed(rgb, i, 3);
        }
        return image;
    }

    /**
     * Whether a pixel lies on the two-pixel line that straddles the foreground's boundary: a
     * foreground pixel with a pixel that is not foreground among its eight neighbours, or another
     * pixel with a foreground pixel among its four. The image border is no boundary.
     *
     * @param mask at least width x height mask codes
     * @param width pixels per row
     * @param height number of rows
     * @param x column of the pixel, 0 to width - 1
     * @param y row of the pixel, 0 to height - 1
     * @return true on the boundary line
     */
    public static boolean onBoundary(byte[] mask, int width, int height, int x, int y) {
        boolean foreground = mask[y * width + x] == FOREGROUND;
        for (int dy = -1; dy <= 1; dy++) {
            for (int dx = -1; dx <= 1; dx++) {
                int nx = x + dx;
                int ny = y + dy;
                boolean inside = nx >= 0 && ny >= 0 && nx < width && ny < height;
                boolean diagonal = dx != 0 && dy != 0;
                if ((dx == 0 && dy == 0) || !inside || (!foreground && diagonal)) {
                    continue;
                }
                if ((mask[ny * width + nx] == FOREGROUND) != foreground) {
                    return true;
                }
            }
        }
        return false;
    }

    /** One grey sample per pixel in a component model: samples are taken as stored. */
    private static boolean isComponentGrey(ColorModel model) {
        return model instanceof ComponentColorModel
            && model.getColorSpace().getType() == ColorSpace.TYPE_GRAY;
    }

    /**
     * A palette of fewer than 8 bits whose entries are the evenly spaced greys 0 to 255: what the
     * JDK's readers make of a 1-, 2- or 4-bit grey file. The palette index is the stored grey
     * value. Such a palette holds neither pure green nor pure red, so taking it for codes loses no
     * colour drawing.
     */
    private static boolean isGreyRamp(ColorModel model) {
        if (!(model instanceof IndexColorModel) || model.getPixelSize() >= 8) {
            return false;
        }
        IndexColorModel palette = (IndexColorModel) model;
        int size = palette.getMapSize();
        if (size != 1 << model.getPixelSize()) {
            return false;
        }
        for (int i = 0; i < size; i++) {
            int grey = i * 255 / (size - 1);
            if (palette.getRed(i) != grey || palette.getGreen(i) != grey
                || palette.getBlue(i) != grey) {
                return false;
            }
        }
        return true;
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

    private static void greyCodes(Raster raster, boolean alpha, byte[] codes) {
        int width = raster.getWidth();
        int[] grey = new int[width];
        int[] opacity = new int[width];
        for (int y = 0; y < raster.getHeight(); y++) {
            raster.getSamples(0, y, width, 1, 0, grey);
            if (alpha) {
                raster.getSamples(0, y, width, 1, raster.getNumBands() - 1, opacity);
            }
            for (int x = 0; x < width; x++) {
                boolean transparent = alpha && opacity[x] == 0;
                codes[y * width + x] = transparent ? NO_SCRIBBLE : codeOfGrey(grey[x]);
            }
        }
    }

    private static void rampCodes(Raster raster, IndexColorModel palette, byte[] codes) {
        int width = raster.getWidth();
        int[] index = new int[width];
        for (int y = 0; y < raster.getHeight(); y++) {
            raster.getSamples(0, y, width, 1, 0, index);
            for (int x = 0; x < width; x++) {
                boolean transparent = palette.getAlpha(index[x]) == 0;
                codes[y * width + x] = transparent ? NO_SCRIBBLE : codeOfGrey(index[x]);
            }
        }
    }

    private static void colourCodes(BufferedImage image, int tolerance, byte[] codes) {
        int width = image.getWidth();
        int[] row = new int[width];
        for (int y = 0; y < image.getHeight(); y++) {
            image.getRGB(0, y, width, 1, row, 0, width);
            for (int x = 0; x < width; x++) {
                codes[y * width + x] = codeOfColour(row[x], tolerance);
            }
        }
    }

    private static byte codeOfGrey(int grey) {
        return grey == 1 ? FOREGROUND : grey == 2 ? BACKGROUND : NO_SCRIBBLE;
    }

    private static byte codeOfColour(int argb, int tolerance) {
        if ((argb >>> 24) == 0) {
            return NO_SCRIBBLE;
        }
        int r = (argb >> 16) & 0xFF;
        int g = (argb >> 8) & 0xFF;
        int b = argb & 0xFF;
        int high = 255 - tolerance;
        if (b > tolerance) {
            return NO_SCRIBBLE;
        }
        // Below 128 the two neighbourhoods cannot overlap.
        return r <= tolerance && g >= high ? FOREGROUND
            : r >= high && g <= tolerance  ? BACKGROUND
                                           : NO_SCRIBBLE;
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

    private static byte[] greyBytes(BufferedImage image) {
        return ((DataBufferByte) image.getRaster().getDataBuffer()).getData();
    }

    /** Width x height, after checking the sizes and that the array holds perPixel bytes each. */
    private static int pixels(int width, int height, byte[] array, int perPixel, String name) {
        if (array == null) {
            throw new NullPointerException("ByteMaps: " + name + " array is null");
        }
        if (width < 1 || height < 1) {
            throw new IllegalArgumentException(
                "ByteMaps: a picture needs at least 1 x 1 pixels, not " + width + " x " + height);
        }
        long n = (long) width * height;
        if (array.length < perPixel * n) {
            throw new IllegalArgumentException("ByteMaps: " + name + " array holds " + array.length
                + " bytes, " + perPixel * n + " needed for " + width + " x " + height + " pixels");
        }
        return (int) n;
    }

    private static int checkedLength(long length) {
        if (length > Integer.MAX_VALUE - 8) {
            throw new IllegalArgumentException(
                "ByteMaps: " + length + " bytes do not fit one Java array");
        }
        return (int) length;
    }
}
