import java.awt.image.BufferedImage;
import java.awt.image.Raster;
import java.io.File;
import java.io.IOException;
import javax.imageio.ImageIO;

/**
 * Writes a small batch data set made of crops of the bundled samples: PHOTOS/NAME.png with
 * its scribbles in STROKES/NAME.png, only crops that keep both foreground and background
 * strokes, so that every photo of the set segments. Enough photos for every shard of a
 * 16-task array to get one or two.
 *
 * <p>Run as a single-file program: {@code java ShardInputs.java SAMPLES PHOTOS STROKES}.
 */
public final class ShardInputs {
    private ShardInputs() {}

    public static void main(String[] args) throws IOException {
        if (args.length != 3) {
            System.err.println("usage: java ShardInputs.java SAMPLES PHOTOS STROKES");
            System.exit(2);
        }
        File samples = new File(args[0]);
        File photos = new File(args[1]);
        File strokes = new File(args[2]);
        if (!photos.mkdirs() || !strokes.mkdirs()) {
            throw new IOException("cannot create " + photos + " and " + strokes);
        }
        int written = crops(samples, "coffee", 360, 240, 120, 80, photos, strokes)
            + crops(samples, "astronaut", 320, 320, 96, 96, photos, strokes);
        System.out.println(written + " photos");
    }

    /** The crops of one sample on a 3 x 3 grid of offsets; returns how many were kept. */
    private static int crops(File samples, String name, int width, int height, int stepX, int stepY,
        File photos, File strokes) throws IOException {
        BufferedImage photo = ImageIO.read(new File(samples, name + ".png"));
        BufferedImage scribbles = ImageIO.read(new File(samples, name + "-scribbles.png"));
        int kept = 0;
        for (int i = 0; i < 9; i++) {
            int x = stepX * (i % 3);
            int y = stepY * (i / 3);
            BufferedImage strokeCrop = scribbles.getSubimage(x, y, width, height);
            if (!hasBothKinds(strokeCrop.getData())) {
                continue;
            }
            String file = String.format("%s-%d.png", name, i + 1);
            ImageIO.write(
                copy(photo.getSubimage(x, y, width, height)), "png", new File(photos, file));
            ImageIO.write(copy(strokeCrop), "png", new File(strokes, file));
            kept++;
        }
        return kept;
    }

    /** Whether a scribble raster holds both foreground (1) and background (2) strokes. */
    private static boolean hasBothKinds(Raster raster) {
        boolean foreground = false;
        boolean background = false;
        for (int y = raster.getMinY(); y < raster.getMinY() + raster.getHeight(); y++) {
            for (int x = raster.getMinX(); x < raster.getMinX() + raster.getWidth(); x++) {
                int value = raster.getSample(x, y, 0);
                foreground |= value == 1;
                background |= value == 2;
            }
        }
        return foreground && background;
    }

    /** A crop as an image of its own (a sub-image shares, and writes, its parent's pixels). */
    private static BufferedImage copy(BufferedImage crop) {
        BufferedImage out = new BufferedImage(crop.getWidth(), crop.getHeight(), crop.getType());
        out.setData(crop.getData());
        return out;
    }
}
