package orvane.segment.tools;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Path;
import javax.imageio.ImageIO;

/** Small helpers that read and write the images of the tool's tests. */
final class TestPictures {
    private TestPictures() {}

    static BufferedImage read(Path file) throws IOException {
        BufferedImage image = ImageIO.read(file.toFile());
        if (image == null) {
            throw new IOException(file + ": not an image");
        }
        return image;
    }

    static Path write(BufferedImage image, Path file) throws IOException {
        if (!ImageIO.write(image, "png", file.toFile())) {
            throw new IOException(file + ": no PNG writer");
        }
        return file;
    }

    /** The grey samples of an 8-bit grey image, row after row. */
    static int[] grey(BufferedImage image) {
        return image.getRaster().getSamples(
            0, 0, image.getWidth(), image.getHeight(), 0, (int[]) null);
    }

    /** A grey image of the library's scribble codes. */
    static BufferedImage codes(int width, int height, byte[] codes) {
        BufferedImage image = new BufferedImage(width, height, BufferedImage.TYPE_BYTE_GRAY);
        for (int i = 0; i < codes.length; i++) {
            image.getRaster().setSample(i % width, i / width, 0, codes[i]);
        }
        return image;
    }
}
