package orvane.segment.io;

import java.awt.image.BufferedImage;
import java.nio.file.Path;
import orvane.segment.algorithm.ByteMaps;
import orvane.segment.algorithm.ByteMaps.ScribbleEncoding;

/**
 * One scribble file as the library's scribble codes (1 foreground, 2 background, 0 none), in
 * either encoding that {@link ByteMaps#scribbleEncoding} tells apart.
 */
public final class Scribbles {
    private final Path file;
    private final ScribbleEncoding encoding;
    private final byte[] codes;
    private final int foreground;
    private final int background;
    /** Whether the file's format is lossy (JPEG), which changes the colours of a drawing. */
    private final boolean lossy;
    private final int tolerance;

    private Scribbles(Path file, ScribbleEncoding encoding, byte[] codes) {
        this(file, encoding, codes, false, 0);
    }

    private Scribbles(
        Path file, ScribbleEncoding encoding, byte[] codes, boolean lossy, int tolerance) {
        this.file = file;
        this.encoding = encoding;
        this.codes = codes;
        this.lossy = lossy;
        this.tolerance = tolerance;
        int fg = 0;
        int bg = 0;
        for (byte code : codes) {
            fg += code == ByteMaps.FOREGROUND ? 1 : 0;
            bg += code == ByteMaps.BACKGROUND ? 1 : 0;
        }
        this.foreground = fg;
        this.background = bg;
    }

    /**
     * Reads a scribble file for a photo of the given size; a file of another size is refused
     * from its header, before it is decoded.
     *
     * @param file the scribble file
     * @param width the photo's width
     * @param height the photo's height
     * @return its codes
     * @throws ImageFileException when the file cannot be read or has another size
     */
    public static Scribbles read(Path file, int width, int height) throws ImageFileException {
        return of(file, ImageFiles.readScribblePicture(file, width, height));
    }

    /**
     * Reads a scribble file for a photo, turned as the photo was read (see {@link
     * ImageFiles#readScribblePicture(Path, RgbImage)}).
     *
     * @param file the scribble file
     * @param photo the photo
     * @return its codes, one per pixel of the photo as read
     * @throws ImageFileException when the file cannot be read or does not fit the photo
     */
    public static Scribbles read(Path file, RgbImage photo) throws ImageFileException {
        return read(file, photo, 0);
    }

    /**
     * The same, with near colours counting in a colour drawing (see {@link
     * ByteMaps#scribbles(BufferedImage, int)}).
     *
     * @param file the scribble file
     * @param photo the photo
     * @param tolerance 0 to {@link ByteMaps#MAX_COLOUR_TOLERANCE}
     * @return its codes, one per pixel of the photo as read
     * @throws ImageFileException when the file cannot be read or does not fit the photo
     */
    public static Scribbles read(Path file, RgbImage photo, int tolerance)
        throws ImageFileException {
        ImageFiles.OrientedPicture picture = ImageFiles.readScribblePicture(file, photo);
        BufferedImage image = picture.stored();
        byte[] codes = Orientation.upright(ByteMaps.scribbles(image, tolerance), image.getWidth(),
            image.getHeight(), 1, picture.orientation());
        return new Scribbles(
            file, ByteMaps.scribbleEncoding(image), codes, ImageFiles.isJpeg(file), tolerance);
    }

    /**
     * The codes of a scribble picture.
     *
     * @param file where the picture came from, for messages
     * @param image the picture
     * @return its codes
     */
    public static Scribbles of(Path file, BufferedImage image) {
        return new Scribbles(file, ByteMaps.scribbleEncoding(image), ByteMaps.scribbles(image));
    }

    /**
     * Refuses scribbles without foreground or without background strokes: the library would
     * leave every pixel undecided.
     *
     * @return this
     * @throws ImageFileException when one kind of stroke is missing
     */
    public Scribbles requireBothKinds() throws ImageFileException {
        if (foreground == 0 || background == 0) {
            throw new ImageFileException(file + ": no "
                + (foreground == 0 ? "foreground" : "background") + " scribble ("
                + description(encoding)
                + "); the library needs both and would leave every pixel undecided"
                + (lossyDrawing() ? "; " + LOSSY : ""));
        }
        return this;
    }

    private static final String LOSSY = "the file is a JPEG, whose lossy compression changes"
        + " the exact scribble colours: save scribbles in a lossless format such as PNG, or let"
        + " near colours count with --scribble-tolerance N (such as 60)";

    /** A colour drawing read from a lossy file with pure colours only. */
    private boolean lossyDrawing() {
        return lossy && tolerance == 0 && encoding == ScribbleEncoding.COLOUR_DRAWING;
    }

    /**
     * A warning for scribbles that are a colour drawing read from a JPEG with pure colours only:
     * the few pixels whose colour survived the compression exactly are scattered over the
     * strokes, and a slightly different file would give others.
     *
     * @return the warning, or null when there is nothing to warn of
     */
    public String lossyWarning() {
        if (!lossyDrawing()) {
            return null;
        }
        return file + ": only the " + foreground + " foreground and " + background
            + " background pixels whose colour stayed exactly pure count; " + LOSSY;
    }

    /** @return the file the scribbles came from */
    public Path file() { return file; }

    /** @return how the file encoded them */
    public ScribbleEncoding encoding() { return encoding; }

    /** @return one code per pixel, row after row (the array itself, not a copy) */
    public byte[] codes() { return codes; }

    /** @return the number of foreground pixels */
    public int foreground() { return foreground; }

    /** @return the number of background pixels */
    public int background() { return background; }

    /**
     * A short name of an encoding for progress lines.
     *
     * @param encoding the encoding
     * @return "grey codes" or "colour drawing"
     */
    public static String label(ScribbleEncoding encoding) {
        return encoding == ScribbleEncoding.GREY_CODES ? "grey codes" : "colour drawing";
    }

    /**
     * An encoding with its codes, for messages.
     *
     * @param encoding the encoding
     * @return its label and what stands for foreground and background
     */
    public static String description(ScribbleEncoding encoding) {
        return encoding == ScribbleEncoding.GREY_CODES
            ? "grey codes: foreground 1, background 2"
            : "colour drawing: foreground pure green (0,255,0), background pure red (255,0,0)";
    }
}
