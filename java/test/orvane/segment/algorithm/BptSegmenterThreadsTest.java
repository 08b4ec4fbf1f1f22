package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.jupiter.api.Test;

/** Separate objects on separate threads do not disturb each other. */
class BptSegmenterThreadsTest {
    private static final int W = 120;
    private static final int H = 90;
    private static final int QUERIES = 5;

    private static byte[][] run(TestImages.Rgb image, byte[][] scribbles, CyclicBarrier start)
            throws Exception {
        byte[][] masks = new byte[scribbles.length][];
        try (BptSegmenter segmenter = new BptSegmenter()) {
            if (start != null) {
                start.await();
            }
            segmenter.init(image.pixels, image.width, image.height);
            for (int i = 0; i < scribbles.length; i++) {
                masks[i] = new byte[W * H];
                segmenter.segment(scribbles[i], masks[i]);
            }
        }
        return masks;
    }

    @Test
    void twoThreadsGiveTheSequentialMasks() throws Exception {
        TestImages.Rgb[] images = {TestImages.twoHalves(W, H, 1), TestImages.twoHalves(W, H, 2)};
        byte[][] scribbles = new byte[QUERIES][];
        for (int i = 0; i < QUERIES; i++) {
            scribbles[i] = TestImages.twoStrokes(W, H);
            // Vary the queries: a background dot moving along the left half.
            scribbles[i][(10 + 15 * i) * W + 5] = TestImages.BACKGROUND;
        }
        List<byte[][]> sequential = new ArrayList<>();
        for (TestImages.Rgb image : images) {
            sequential.add(run(image, scribbles, null));
        }

        ExecutorService pool = Executors.newFixedThreadPool(2);
        try {
            CyclicBarrier start = new CyclicBarrier(2);
            List<Future<byte[][]>> parallel = new ArrayList<>();
            for (TestImages.Rgb image : images) {
                parallel.add(pool.submit(() -> run(image, scribbles, start)));
            }
            for (int k = 0; k < images.length; k++) {
                byte[][] masks = parallel.get(k).get();
                for (int i = 0; i < QUERIES; i++) {
                    assertArrayEquals(sequential.get(k)[i], masks[i], "image " + k + ", query " + i);
                }
            }
        } finally {
            pool.shutdownNow();
        }
    }
}
