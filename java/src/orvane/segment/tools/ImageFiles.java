package orvane.segment.tools;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Iterator;
import javax.imageio.ImageIO;
import javax.imageio.ImageReader;
import javax.imageio.stream.ImageInputStream;

/** Reading and writing image files through javax.imageio, with one-line errors. */
final class ImageFiles {
    /** The most elements a Java array may hold on common virtual machines. */
    static final long MAX_ARRAY = Integer.MAX_VALUE - 8;

    private ImageFiles() {}

    /**
     * Decodes the first image of a file. The size is read from the header first, so that an
     * image whose RGB bytes cannot fit one Java array is refused before it is decoded.
     */
    static BufferedImage read(Path file) throws ToolException {
        checkReadable(file);
        try (ImageInputStream in = ImageIO.createImageInputStream(file.toFile())) {
            Iterator<ImageReader> readers = in == null ? null : ImageIO.getImageReaders(in);
            if (readers == null || !readers.hasNext()) {
                throw new ToolException(file + ": not an image this tool reads (PNG, JPEG, BMP)");
            }
            ImageReader reader = readers.next();
            try {
                reader.setInput(in, true, true);
                long width = reader.getWidth(0);
                long height = reader.getHeight(0);
                if (3 * width * height > MAX_ARRAY) {
                    throw new ToolException(file + ": " + width + " x " + height
                        + " pixels is too large, its RGB bytes do not fit a Java array");
                }
                return decode(reader, file, width, height);
            } finally {
                reader.dispose();
            }
        } catch (IOException e) {
            throw new ToolException(file + ": cannot be decoded: " + e.getMessage());
        }
    }

    /** Writes a PNG file. */
    static void writePng(BufferedImage image, Path file) throws ToolException {
        try {
            if (!ImageIO.write(image, "png", file.toFile())) {
                throw new ToolException(file + ": no PNG writer for this image");
            }
        } catch (IOException e) {
            throw new ToolException(file + ": cannot be written: " + e.getMessage());
        }
    }

    private static BufferedImage decode(ImageReader reader, Path file, long width, long height)
        throws IOException, ToolException {
        try {
            return reader.read(0);
        } catch (OutOfMemoryError e) {
            throw new ToolException(file + ": not enough memory to decode " + width + " x " + height
                + " pixels (raise the Java heap with -Xmx)");
        }
    }

    private static void checkReadable(Path file) throws ToolException {
        if (!Files.exists(file)) {
            throw new ToolException(file + ": no such file");
        }
        if (Files.isDirectory(file)) {
            throw new ToolException(file + ": is a folder, not an image");
        }
        if (!Files.isReadable(file)) {
            throw new ToolException(file + ": not readable (permission denied)");
        }
    }
}
