import orvane.segment.algorithm.BptSegmenter;
import orvane.segment.algorithm.NativeLoader;

/**
 * A program that uses bptseg as a dependency would: only the installed library jar on its class
 * path. Segments a 64 x 48 image whose left half is dark red and right half light blue from one
 * stroke in each half, and prints the version, where the library came from and the result.
 */
public final class Consumer {
    public static void main(String[] args) {
        final int width = 64;
        final int height = 48;
        byte[] rgb = new byte[3 * width * height];
        byte[] scribbles = new byte[width * height];
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                int p = y * width + x;
                boolean left = x < width / 2;
                rgb[3 * p] = (byte) (left ? 150 : 40);
                rgb[3 * p + 1] = (byte) (left ? 20 : 120);
                rgb[3 * p + 2] = (byte) (left ? 30 : 220);
            }
            scribbles[y * width + 8] = 1;
            scribbles[y * width + width - 8] = 2;
        }
        byte[] mask = new byte[width * height];
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(rgb, width, height);
            segmenter.segment(scribbles, mask);
        }
        int[] counts = new int[3];
        for (byte m : mask) {
            counts[m]++;
        }
        System.out.println(
            "bptseg " + NativeLoader.version() + " loaded: " + NativeLoader.isLoaded());
        System.out.println("from " + NativeLoader.loadedFrom());
        System.out.println("foreground " + counts[1] + " background " + counts[2] + " undecided "
            + counts[0] + " left-top " + mask[0] + " right-bottom " + mask[width * height - 1]);
    }
}
