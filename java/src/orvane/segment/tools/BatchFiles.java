package orvane.segment.tools;

import java.awt.image.BufferedImage;
import java.awt.image.Raster;
import java.nio.file.Path;
import orvane.segment.algorithm.ByteMaps;
import orvane.segment.io.ImageFileException;
import orvane.segment.io.ImageFiles;
import orvane.segment.io.Orientation;
import orvane.segment.io.RgbImage;
import orvane.segment.io.Scribbles;

/** The picture files of a batch besides the photos: scribbles, truth and masks. */
final class BatchFiles {
    private BatchFiles() {}

    /** The scribbles of a file that fits the photo, with both kinds of strokes. */
    static Scribbles scribbles(Path file, RgbImage photo, int tolerance) throws ImageFileException {
        return Scribbles.read(file, photo, tolerance).requireBothKinds();
    }

    /**
     * The grey values of a picture that fits the photo (a truth or an earlier mask), scaled to 8
     * bits, turned as the photo was read; of a colour picture, the first band.
     */
    static int[] grey(Path file, RgbImage photo) throws ImageFileException {
        ImageFiles.OrientedPicture picture = ImageFiles.readScribblePicture(file, photo);
        BufferedImage image = picture.stored();
        int width = image.getWidth();
        int height = image.getHeight();
        Raster raster = image.getRaster();
        int shift = Math.max(0, raster.getSampleModel().getSampleSize(0) - 8);
        int[] values = new int[width * height];
        int[] row = new int[width];
        for (int y = 0; y < height; y++) {
            raster.getSamples(0, y, width, 1, 0, row);
            for (int x = 0; x < width; x++) {
                values[y * width + x] = row[x] >> shift;
            }
        }
        return Orientation.upright(values, width, height, picture.orientation());
    }

    /** The library's mask codes of the grey values of a mask file this batch wrote. */
    static byte[] maskCodes(int[] grey) {
        byte[] mask = new byte[grey.length];
        for (int i = 0; i < grey.length; i++) {
            mask[i] = grey[i] == ByteMaps.MASK_FOREGROUND_GREY ? ByteMaps.FOREGROUND
                : grey[i] == ByteMaps.MASK_BACKGROUND_GREY     ? ByteMaps.BACKGROUND
                                                               : ByteMaps.UNDECIDED;
        }
        return mask;
    }

    /** Writes a mask file (foreground 255, background 0, undecided 128) atomically. */
    static void writeMask(Path file, byte[] mask, int width, int height)
        throws java.io.IOException {
        BatchOutputs.writeAtomically(file, temp -> ImageFiles.writeMask(temp, mask, width, height));
    }
}
