package orvane.segment.algorithm;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.io.UncheckedIOException;
import java.lang.reflect.Field;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.Random;
import javax.imageio.ImageIO;

/** Images, scribbles and probes shared by the binding's tests. */
final class TestPhotos {
    static final byte FOREGROUND = 1;
    static final byte BACKGROUND = 2;

    private TestPhotos() {}

    /** An RGB image with its extents. */
    static final class Rgb {
        final byte[] pixels;
        final int width;
        final int height;

        Rgb(byte[] pixels, int width, int height) {
            this.pixels = pixels;
            this.width = width;
            this.height = height;
        }
    }

    /**
     * A reddish left half and a bluish right half, both with noise from the given seed, so
     * that link costs rarely tie and the halves separate clearly.
     */
    static Rgb twoHalves(int width, int height, long seed) {
        Random random = new Random(seed);
        byte[] pixels = new byte[3 * width * height];
        for (int r = 0; r < height; r++) {
            for (int c = 0; c < width; c++) {
                int i = 3 * (r * width + c);
                boolean left = c < width / 2;
                pixels[i] = (byte) ((left ? 200 : 40) + random.nextInt(24));
                pixels[i + 1] = (byte) (60 + random.nextInt(24));
                pixels[i + 2] = (byte) ((left ? 40 : 200) + random.nextInt(24));
            }
        }
        return new Rgb(pixels, width, height);
    }

    /** A vertical foreground stroke in the left half and a background stroke in the right. */
    static byte[] twoStrokes(int width, int height) {
        byte[] scribbles = new byte[width * height];
        for (int r = 1; r < height - 1; r++) {
            scribbles[r * width + width / 4] = FOREGROUND;
            scribbles[r * width + 3 * width / 4] = BACKGROUND;
        }
        return scribbles;
    }

    /** Foreground and background alternating like a chess board: every pixel its own zone. */
    /**
     * The foreground of a small two-halves image after one query: shows that a loaded native
     * library actually works.
     */
    static byte segmentSmallImage() {
        Rgb image = twoHalves(20, 16, 4);
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(image.pixels, 20, 16);
            byte[] mask = new byte[20 * 16];
            segmenter.segment(twoStrokes(20, 16), mask);
            return mask[8 * 20 + 2];
        }
    }

    static byte[] checkerboard(int width, int height) {
        byte[] scribbles = new byte[width * height];
        for (int r = 0; r < height; r++) {
            for (int c = 0; c < width; c++) {
                scribbles[r * width + c] = ((r + c) % 2 == 0) ? FOREGROUND : BACKGROUND;
            }
        }
        return scribbles;
    }

    static Path samplesFolder() {
        String folder = System.getProperty("bptseg.samples");
        if (folder == null) {
            throw new IllegalStateException("system property bptseg.samples is not set");
        }
        return Paths.get(folder);
    }

    /** A sample photograph as interleaved RGB bytes. */
    static Rgb readSample(String name) {
        BufferedImage image = read(samplesFolder().resolve(name));
        int width = image.getWidth();
        int height = image.getHeight();
        byte[] pixels = new byte[3 * width * height];
        for (int r = 0; r < height; r++) {
            for (int c = 0; c < width; c++) {
                int argb = image.getRGB(c, r);
                int i = 3 * (r * width + c);
                pixels[i] = (byte) (argb >> 16);
                pixels[i + 1] = (byte) (argb >> 8);
                pixels[i + 2] = (byte) argb;
            }
        }
        return new Rgb(pixels, width, height);
    }

    /** A greyscale scribble file holding the library's byte codes. */
    static byte[] readScribbles(String name, int width, int height) {
        BufferedImage image = read(samplesFolder().resolve(name));
        if (image.getWidth() != width || image.getHeight() != height) {
            throw new IllegalStateException(name + " does not match its photograph's size");
        }
        byte[] scribbles = new byte[width * height];
        image.getRaster().getDataElements(0, 0, width, height, scribbles);
        return scribbles;
    }

    private static BufferedImage read(Path file) {
        try {
            BufferedImage image = ImageIO.read(file.toFile());
            if (image == null) {
                throw new IllegalStateException("not an image: " + file);
            }
            return image;
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
    }

    /** The native address the object holds. */
    static long peer(BptSegmenter segmenter) {
        try {
            Field field = BptSegmenter.class.getDeclaredField("peer");
            field.setAccessible(true);
            return field.getLong(segmenter);
        } catch (ReflectiveOperationException e) {
            throw new AssertionError(e);
        }
    }

    /** The resident memory of this process in kilobytes. */
    static long residentKilobytes() {
        try {
            for (String line : Files.readAllLines(new File("/proc/self/status").toPath())) {
                if (line.startsWith("VmRSS:")) {
                    return Long.parseLong(line.replaceAll("[^0-9]", ""));
                }
            }
        } catch (IOException e) {
            throw new UncheckedIOException(e);
        }
        throw new IllegalStateException("no VmRSS in /proc/self/status");
    }
}
