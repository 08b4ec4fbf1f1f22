package orvane.segment.io;

import java.awt.color.ColorSpace;
import java.awt.image.BufferedImage;
import java.awt.image.SampleModel;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Iterator;
import java.util.Locale;
import javax.imageio.ImageIO;
import javax.imageio.ImageReader;
import javax.imageio.ImageTypeSpecifier;
import javax.imageio.metadata.IIOMetadata;
import javax.imageio.stream.ImageInputStream;
import org.w3c.dom.Node;
import orvane.segment.algorithm.ByteMaps;

/**
 * Reading photos and scribble files and writing the tools' pictures, with one-line errors.
 *
 * <p>Every read takes the size from the file's header and checks it before a pixel is decoded:
 * against the library's limits for a photo, against the photo's size for a scribble file, and
 * the memory the decoded picture will take against the Java heap. A refused file thus costs no
 * more than its header. Four-component (CMYK, YCCK) pictures are refused too: the JDK's readers
 * turn them into RGB by guesswork, often all black.
 */
public final class ImageFiles {
    private static final String JPEG_METADATA = "javax_imageio_jpeg_image_1.0";

    private ImageFiles() {}

    /** What a caller requires of a picture's size, checked from the header. */
    private interface SizeCheck {
        void check(Path file, int width, int height) throws ImageFileException;
    }

    /**
     * Reads a photo: any picture type of PNG, JPEG, BMP (and the other formats the JDK reads)
     * whose size the library accepts.
     *
     * @param file the photo
     * @return its 8-bit RGB pixels
     * @throws ImageFileException when the file is missing, unreadable, of another kind, too large
     *     for the library or the heap, four-component, or cannot be decoded
     */
    public static RgbImage readRgb(Path file) throws ImageFileException {
        return readRgb(file, true);
    }

    /**
     * Reads a photo, turned upright by its EXIF orientation (see {@link Orientation}) as viewers
     * show it, or with its pixels as stored.
     *
     * @param file the photo
     * @param upright true to apply the file's orientation, false to keep the stored pixels
     * @return its 8-bit RGB pixels, with the file's orientation and whether it was applied
     * @throws ImageFileException as {@link #readRgb(Path)}
     */
    public static RgbImage readRgb(Path file, boolean upright) throws ImageFileException {
        checkReadable(file);
        int orientation = orientationOf(file);
        boolean turn = upright && orientation != Orientation.UPRIGHT;
        BufferedImage image = read(file, ImageFiles::checkLibraryLimits, turn ? 6 : 3);
        int w = image.getWidth();
        int h = image.getHeight();
        try {
            byte[] rgb = Orientation.upright(ByteMaps.rgb(image), w, h, 3, turn ? orientation : 1);
            boolean swap = turn && Orientation.swapsSides(orientation);
            return new RgbImage(swap ? h : w, swap ? w : h, rgb, orientation, upright);
        } catch (OutOfMemoryError e) {
            throw notEnoughMemory(file, w, h, -1);
        }
    }

    /**
     * A picture as stored and the orientation that turns it the way a photo was read.
     *
     * @param stored the decoded picture, as stored
     * @param orientation what turns it (see {@link Orientation#upright}); 1 for none
     */
    public record OrientedPicture(BufferedImage stored, int orientation) {}

    /**
     * Reads a picture that goes with a photo (scribbles, a truth, a mask), turned as the photo
     * was: by its own EXIF orientation when the photo was turned upright, as stored when the
     * photo was read as stored. A picture of another size is refused before it is decoded; when
     * it has the photo's size the other way round, the message says which way it fits.
     *
     * @param file the picture
     * @param photo the photo
     * @return the decoded picture and the orientation that makes it fit the photo
     * @throws ImageFileException as {@link #readRgb}, or when the size differs from the photo's
     */
    public static OrientedPicture readScribblePicture(Path file, RgbImage photo)
        throws ImageFileException {
        checkReadable(file);
        int own = photo.upright() ? orientationOf(file) : Orientation.UPRIGHT;
        BufferedImage image =
            read(file, (f, w, h) -> checkFits(f, w, h, own, photo), own == 1 ? 1 : 2);
        return new OrientedPicture(image, own);
    }

    /** Refuses a picture whose size, turned by orientation, is not the photo's. */
    private static void checkFits(Path file, int width, int height, int orientation, RgbImage photo)
        throws ImageFileException {
        boolean swap = Orientation.swapsSides(orientation);
        int w = swap ? height : width;
        int h = swap ? width : height;
        if (w == photo.width() && h == photo.height()) {
            return;
        }
        String message = file + ": the scribbles are " + w + " x " + h + " pixels, the image "
            + photo.width() + " x " + photo.height();
        int turn = photo.orientation();
        if (Orientation.swapsSides(turn) && w == photo.height() && h == photo.width()) {
            String how = "EXIF orientation " + turn + ", " + Orientation.describe(turn);
            message += photo.upright()
                ? " as displayed (turned upright by its " + how
                    + "); the scribbles fit the photo's pixels as stored: read them so with"
                    + " --stored-orientation"
                : " as stored; the scribbles fit the photo as displayed (turned upright by its "
                    + how + "): leave out --stored-orientation";
        }
        throw new ImageFileException(message);
    }

    /**
     * Whether a file is a JPEG, from its first bytes: a lossy format, which changes exact
     * colours.
     *
     * @param file a picture file
     * @return true for a JPEG; false for any other file, or one that cannot be read
     */
    public static boolean isJpeg(Path file) {
        try (InputStream in = Files.newInputStream(file)) {
            byte[] start = in.readNBytes(3);
            return start.length == 3 && (start[0] & 0xFF) == 0xFF && (start[1] & 0xFF) == 0xD8
                && (start[2] & 0xFF) == 0xFF;
        } catch (IOException e) {
            return false;
        }
    }

    private static int orientationOf(Path file) throws ImageFileException {
        try {
            return Orientation.of(file);
        } catch (IOException e) {
            throw new ImageFileException(file + ": cannot be read: " + describe(e));
        }
    }

    /**
     * Reads a scribble picture for a photo of the given size, refusing any other size before
     * decoding.
     *
     * @param file the scribble file
     * @param width the photo's width
     * @param height the photo's height
     * @return the decoded picture
     * @throws ImageFileException as {@link #readRgb}, or when the size differs from the photo's
     */
    public static BufferedImage readScribblePicture(Path file, int width, int height)
        throws ImageFileException {
        return read(file, (f, w, h) -> {
            if (w != width || h != height) {
                throw new ImageFileException(f + ": the scribbles are " + w + " x " + h
                    + " pixels, the image " + width + " x " + height);
            }
        }, 1);
    }

    /**
     * Writes a mask as an 8-bit grey PNG: foreground 255, background 0, undecided 128.
     *
     * @param file the PNG to write
     * @param mask mask codes (1 foreground, 2 background, 0 undecided)
     * @param width pixels per row
     * @param height number of rows
     * @throws ImageFileException when the file cannot be written
     */
    public static void writeMask(Path file, byte[] mask, int width, int height)
        throws ImageFileException {
        writePng(ByteMaps.maskImage(mask, width, height), file);
    }

    /**
     * Writes the photo with the mask drawn over it (see {@link ByteMaps#overlay}) as an RGB PNG.
     *
     * @param file the PNG to write
     * @param photo the photo
     * @param mask its mask codes
     * @throws ImageFileException when the file cannot be written
     */
    public static void writeOverlay(Path file, RgbImage photo, byte[] mask)
        throws ImageFileException {
        writePng(ByteMaps.overlay(photo.rgb(), mask, photo.width(), photo.height()), file);
    }

    /**
     * Writes the photo with the mask as alpha (see {@link ByteMaps#cutout}) as an RGBA PNG.
     *
     * @param file the PNG to write
     * @param photo the photo
     * @param mask its mask codes
     * @throws ImageFileException when the file cannot be written
     */
    public static void writeCutout(Path file, RgbImage photo, byte[] mask)
        throws ImageFileException {
        writePng(ByteMaps.cutout(photo.rgb(), mask, photo.width(), photo.height()), file);
    }

    /**
     * Writes scribble codes as an 8-bit grey PNG holding the codes, which reads back the same.
     *
     * @param file the PNG to write
     * @param codes scribble codes (1 foreground, 2 background, 0 none)
     * @param width pixels per row
     * @param height number of rows
     * @throws ImageFileException when the file cannot be written
     */
    public static void writeScribbles(Path file, byte[] codes, int width, int height)
        throws ImageFileException {
        writePng(ByteMaps.scribbleImage(codes, width, height), file);
    }

    /**
     * Writes a picture as PNG.
     *
     * @param image the picture
     * @param file the PNG to write
     * @throws ImageFileException when the file cannot be written
     */
    public static void writePng(BufferedImage image, Path file) throws ImageFileException {
        try {
            // Through a stream: ImageIO's File overload deletes whatever is at the path first,
            // an empty folder included; a stream refuses to replace anything but a file.
            boolean written;
            try (OutputStream out = Files.newOutputStream(file)) {
                written = ImageIO.write(image, "png", out);
            }
            if (!written) {
                throw new ImageFileException(file + ": no PNG writer for this image");
            }
        } catch (ImageFileException e) {
            throw e;
        } catch (IOException e) {
            throw new ImageFileException(file + ": cannot be written: " + describe(e));
        }
    }

    /**
     * The picture's size in a one-line refusal when the library cannot take it, naming its
     * limits.
     */
    private static void checkLibraryLimits(Path file, int width, int height)
        throws ImageFileException {
        if (!ByteMaps.fitsLibrary(width, height)) {
            throw new ImageFileException(String.format(Locale.ROOT,
                "%s: %d x %d pixels is too large for the library: at most %d pixels per side"
                    + " and %,d pixels after the cut to an even number of rows and columns",
                file, width, height, ByteMaps.MAX_SIDE, ByteMaps.MAX_PIXELS));
        }
    }

    /**
     * Decodes the first picture of a file after checking its header: the size, the number of
     * colour components, and the memory of the decoded picture plus bytesPerPixel more per pixel
     * that the caller will take.
     */
    private static BufferedImage read(Path file, SizeCheck sizeCheck, int bytesPerPixel)
        throws ImageFileException {
        checkReadable(file);
        try (ImageInputStream in = ImageIO.createImageInputStream(file.toFile())) {
            Iterator<ImageReader> readers = in == null ? null : ImageIO.getImageReaders(in);
            if (readers == null || !readers.hasNext()) {
                throw new ImageFileException(
                    file + ": not an image this tool reads (PNG, JPEG, BMP)");
            }
            ImageReader reader = readers.next();
            try {
                // Only the JPEG frame header is needed from the metadata; other formats skip
                // theirs, which may hold compressed text of any size.
                reader.setInput(in, true, !isJpeg(reader));
                int width = reader.getWidth(0);
                int height = reader.getHeight(0);
                sizeCheck.check(file, width, height);
                refuseFourComponents(file, reader);
                long needed =
                    decodedBytes(reader, width, height) + (long) bytesPerPixel * width * height;
                if (needed > Runtime.getRuntime().maxMemory()) {
                    throw notEnoughMemory(file, width, height, needed);
                }
                return decode(file, reader, width, height);
            } finally {
                reader.dispose();
            }
        } catch (ImageFileException e) {
            throw e;
        } catch (IOException | RuntimeException e) {
            throw new ImageFileException(file + ": cannot be decoded: " + describe(e));
        }
    }

    private static BufferedImage decode(Path file, ImageReader reader, int width, int height)
        throws ImageFileException {
        try {
            return reader.read(0);
        } catch (OutOfMemoryError e) {
            throw notEnoughMemory(file, width, height, -1);
        } catch (IOException | RuntimeException e) {
            // Some readers wrap the heap's exhaustion in an exception of their own.
            if (causedByMemory(e)) {
                throw notEnoughMemory(file, width, height, -1);
            }
            throw new ImageFileException(file + ": cannot be decoded: " + describe(e));
        }
    }

    /**
     * Refuses CMYK and YCCK pictures: the JPEG reader has no colour profile to turn them into
     * RGB with and guesses at the inversion and the transform (depending on the writer, a photo
     * comes out all black or in false colours); other formats mark them by their colour space.
     */
    private static void refuseFourComponents(Path file, ImageReader reader) throws IOException {
        if (jpegComponents(reader) == 4 || isCmyk(reader)) {
            throw new ImageFileException(file + ": a four-component (CMYK or YCCK) image, whose"
                + " colours cannot be turned into RGB faithfully; save it as an RGB image first");
        }
    }

    /** The number of components in a JPEG's frame header, 0 for other formats. */
    private static int jpegComponents(ImageReader reader) throws IOException {
        if (!isJpeg(reader)) {
            return 0;
        }
        IIOMetadata metadata;
        try {
            metadata = reader.getImageMetadata(0);
        } catch (IOException | RuntimeException e) {
            // Markers the metadata parser objects to need not stop the decoder; the colour
            // space check still sees a CMYK frame.
            return 0;
        }
        if (metadata == null) {
            return 0;
        }
        Node sof = find(metadata.getAsTree(JPEG_METADATA), "sof");
        Node count = sof == null ? null : sof.getAttributes().getNamedItem("numFrameComponents");
        return count == null ? 0 : Integer.parseInt(count.getNodeValue());
    }

    private static boolean isJpeg(ImageReader reader) throws IOException {
        return reader.getFormatName().equalsIgnoreCase("jpeg");
    }

    private static Node find(Node node, String name) {
        if (node.getNodeName().equals(name)) {
            return node;
        }
        for (Node child = node.getFirstChild(); child != null; child = child.getNextSibling()) {
            Node found = find(child, name);
            if (found != null) {
                return found;
            }
        }
        return null;
    }

    private static boolean isCmyk(ImageReader reader) throws IOException {
        ImageTypeSpecifier type = firstType(reader);
        return type != null
            && type.getColorModel().getColorSpace().getType() == ColorSpace.TYPE_CMYK;
    }

    /** The first picture type the reader offers, or null when it names none. */
    private static ImageTypeSpecifier firstType(ImageReader reader) throws IOException {
        Iterator<ImageTypeSpecifier> types = reader.getImageTypes(0);
        return types != null && types.hasNext() ? types.next() : null;
    }

    /** The bytes of the decoded picture's pixels, from the type the reader will decode to. */
    private static long decodedBytes(ImageReader reader, int width, int height) throws IOException {
        ImageTypeSpecifier type = firstType(reader);
        long bits = 32; // a reader that names no type: assume four 8-bit samples
        if (type != null) {
            SampleModel model = type.getSampleModel();
            bits = 0;
            for (int size : model.getSampleSize()) {
                bits += size;
            }
        }
        return (width * bits + 7) / 8 * height;
    }

    private static ImageFileException notEnoughMemory(
        Path file, int width, int height, long needed) {
        long heap = Runtime.getRuntime().maxMemory();
        String need =
            needed < 0 ? "" : String.format(Locale.ROOT, "about %d MB needed, ", mb(needed));
        return new ImageFileException(String.format(Locale.ROOT,
            "%s: not enough memory to decode %d x %d pixels (%sthe Java heap holds at most %d MB;"
                + " raise it with -Xmx)",
            file, width, height, need, mb(heap)));
    }

    private static long mb(long bytes) { return (bytes + (1 << 20) - 1) >> 20; }

    private static boolean causedByMemory(Throwable e) {
        for (Throwable t = e; t != null; t = t.getCause()) {
            if (t instanceof OutOfMemoryError) {
                return true;
            }
        }
        return false;
    }

    /**
     * Why a read failed, from the whole chain of causes: readers often wrap the real reason in a
     * message of their own that says nothing ("Caught exception during read: ").
     */
    static String describe(Throwable e) {
        StringBuilder text = new StringBuilder();
        for (Throwable t = e; t != null; t = t.getCause()) {
            if (t.getCause() != null && t.getCause().toString().equals(t.getMessage())) {
                continue; // a wrapper whose text is its cause's
            }
            String part = t.getMessage() == null ? "" : t.getMessage().strip();
            if (part.isEmpty() && t instanceof EOFException) {
                part = "the file ends before its pixel data does";
            }
            while (part.endsWith(":")) {
                part = part.substring(0, part.length() - 1).strip();
            }
            if (part.isEmpty() || t instanceof Error || t instanceof RuntimeException) {
                // The kind says what a bare "Java heap space" or index does not.
                String name = t.getClass().getSimpleName();
                part = part.isEmpty() ? name : name + ": " + part;
            }
            if (text.indexOf(part) >= 0) {
                continue; // a cause already quoted by its wrapper
            }
            text.append(text.length() == 0 ? "" : ": ").append(part);
        }
        return text.toString();
    }

    private static void checkReadable(Path file) throws ImageFileException {
        if (!Files.exists(file)) {
            throw new ImageFileException(file + ": no such file");
        }
        if (Files.isDirectory(file)) {
            throw new ImageFileException(file + ": is a folder, not an image");
        }
        if (!Files.isReadable(file)) {
            throw new ImageFileException(file + ": not readable (permission denied)");
        }
    }
}
