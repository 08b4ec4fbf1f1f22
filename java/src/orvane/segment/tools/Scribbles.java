package orvane.segment.tools;

import java.awt.image.BufferedImage;
import java.awt.image.Raster;
import java.nio.file.Path;

/**
 * One scribble file turned into the library's scribble bytes: 1 foreground, 2 background, 0 none.
 *
 * <p>The encoding follows from the image type. A greyscale image (8 or 16 bits, with or without
 * alpha) holds the codes themselves: grey value 1 is foreground, 2 background, anything else
 * none. Every other image (RGB, RGBA, palette) is a colour drawing: pure green (0,255,0) is
 * foreground, pure red (255,0,0) background, every other colour none. In both encodings a fully
 * transparent pixel is none.
 */
final class Scribbles {
    static final byte NONE = 0;
    static final byte FOREGROUND = 1;
    static final byte BACKGROUND = 2;

    /** How a scribble file encodes its strokes. */
    enum Encoding {
        CODES("grey codes", "grey codes: foreground 1, background 2"),
        COLOUR("colour drawing",
            "colour drawing: foreground pure green (0,255,0), background pure red (255,0,0)");

        final String label;
        final String description;

        Encoding(String label, String description) {
            this.label = label;
            this.description = description;
        }
    }

    final Path file;
    final Encoding encoding;
    final byte[] codes;
    final int foreground;
    final int background;

    private Scribbles(Path file, Encoding encoding, byte[] codes) {
        this.file = file;
        this.encoding = encoding;
        this.codes = codes;
        int fg = 0;
        int bg = 0;
        for (byte code : codes) {
            fg += code == FOREGROUND ? 1 : 0;
            bg += code == BACKGROUND ? 1 : 0;
        }
        this.foreground = fg;
        this.background = bg;
    }

    /**
     * Reads a scribble file for a photo of the given size and refuses it unless it is of that
     * size and holds both kinds of strokes: with one kind missing the library decides nothing.
     */
    static Scribbles read(Path file, int width, int height) throws ToolException {
        BufferedImage image = ImageFiles.read(file);
        if (image.getWidth() != width || image.getHeight() != height) {
            throw new ToolException(file + ": the scribbles are " + image.getWidth() + " x "
                + image.getHeight() + " pixels, the image " + width + " x " + height);
        }
        Scribbles s = of(file, image);
        if (s.foreground == 0 || s.background == 0) {
            throw new ToolException(file + ": no "
                + (s.foreground == 0 ? "foreground" : "background") + " scribble ("
                + s.encoding.description
                + "); the library needs both and would leave every pixel undecided");
        }
        return s;
    }

    static Scribbles of(Path file, BufferedImage image) {
        boolean codes = RgbImage.isGrey(image.getColorModel());
        byte[] out = codes ? decodeCodes(image) : decodeColours(image);
        return new Scribbles(file, codes ? Encoding.CODES : Encoding.COLOUR, out);
    }

    private static byte[] decodeCodes(BufferedImage image) {
        int width = image.getWidth();
        int height = image.getHeight();
        Raster raster = image.getRaster();
        boolean alpha = image.getColorModel().hasAlpha();
        int[] grey = new int[width];
        int[] opacity = new int[width];
        byte[] out = new byte[width * height];
        for (int y = 0; y < height; y++) {
            raster.getSamples(0, y, width, 1, 0, grey);
            if (alpha) {
                raster.getSamples(0, y, width, 1, raster.getNumBands() - 1, opacity);
            }
            for (int x = 0; x < width; x++) {
                boolean transparent = alpha && opacity[x] == 0;
                out[y * width + x] = transparent ? NONE : codeOfGrey(grey[x]);
            }
        }
        return out;
    }

    private static byte[] decodeColours(BufferedImage image) {
        int width = image.getWidth();
        int height = image.getHeight();
        int[] row = new int[width];
        byte[] out = new byte[width * height];
        for (int y = 0; y < height; y++) {
            image.getRGB(0, y, width, 1, row, 0, width);
            for (int x = 0; x < width; x++) {
                out[y * width + x] = codeOfColour(row[x]);
            }
        }
        return out;
    }

    private static byte codeOfGrey(int grey) {
        return grey == 1 ? FOREGROUND : grey == 2 ? BACKGROUND : NONE;
    }

    private static byte codeOfColour(int argb) {
        if ((argb >>> 24) == 0) {
            return NONE;
        }
        int rgb = argb & 0xFFFFFF;
        return rgb == 0x00FF00 ? FOREGROUND : rgb == 0xFF0000 ? BACKGROUND : NONE;
    }
}
