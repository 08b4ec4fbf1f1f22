package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CyclicBarrier;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;

/**
 * Separate objects on separate threads do not disturb each other, and the process-wide thread
 * count of the build changes nothing in the results.
 */
class BptSegmenterThreadsTest {
    private static final int W = 120;
    private static final int H = 90;
    private static final int QUERIES = 5;

    private static byte[][] run(TestPhotos.Rgb image, byte[][] scribbles, CyclicBarrier start)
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
        TestPhotos.Rgb[] images = {TestPhotos.twoHalves(W, H, 1), TestPhotos.twoHalves(W, H, 2)};
        byte[][] scribbles = new byte[QUERIES][];
        for (int i = 0; i < QUERIES; i++) {
            scribbles[i] = TestPhotos.twoStrokes(W, H);
            // Vary the queries: a background dot moving along the left half.
            scribbles[i][(10 + 15 * i) * W + 5] = TestPhotos.BACKGROUND;
        }
        List<byte[][]> sequential = new ArrayList<>();
        for (TestPhotos.Rgb image : images) {
            sequential.add(run(image, scribbles, null));
        }

        ExecutorService pool = Executors.newFixedThreadPool(2);
        try {
            CyclicBarrier start = new CyclicBarrier(2);
            List<Future<byte[][]>> parallel = new ArrayList<>();
            for (TestPhotos.Rgb image : images) {
                parallel.add(pool.submit(() -> run(image, scribbles, start)));
            }
            for (int k = 0; k < images.length; k++) {
                byte[][] masks = parallel.get(k).get();
                for (int i = 0; i < QUERIES; i++) {
                    assertArrayEquals(
                        sequential.get(k)[i], masks[i], "image " + k + ", query " + i);
                }
            }
        } finally {
            pool.shutdownNow();
        }
    }

    @AfterEach
    void restoreDefaultThreads() {
        BptSegmenter.setThreads(0);
    }

    @Test
    void threadCountIsClampedAndZeroRestoresTheDefault() {
        BptSegmenter.setThreads(0);
        int byDefault = BptSegmenter.getThreads();
        assertTrue(byDefault >= 1 && byDefault <= BptSegmenter.MAX_THREADS, "" + byDefault);
        int[][] cases = {{1, 1}, {3, 3}, {8, 8}, {9, 8}, {Integer.MAX_VALUE, 8}, {0, byDefault}};
        for (int[] c : cases) {
            BptSegmenter.setThreads(c[0]);
            assertEquals(c[1], BptSegmenter.getThreads(), "setThreads(" + c[0] + ")");
        }
        BptSegmenter.setThreads(2);
        assertThrows(IllegalArgumentException.class, () -> BptSegmenter.setThreads(-1));
        assertEquals(2, BptSegmenter.getThreads(), "a refused count changes nothing");
    }

    @Test
    void aPropertyValueThatIsNoCountIsIgnored() {
        BptSegmenter.setThreads(3);
        for (String value : new String[] {"many", "-2", "", " ", "2.5"}) {
            BptSegmenter.applyThreadsProperty(value);
            assertEquals(3, BptSegmenter.getThreads(), "'" + value + "'");
        }
        BptSegmenter.applyThreadsProperty(" 5 ");
        assertEquals(5, BptSegmenter.getThreads());
    }

    @Test
    void everyThreadCountGivesTheSameMasks() {
        TestPhotos.Rgb image = TestPhotos.readSample("coffee.png");
        byte[] scribbles =
            TestPhotos.readScribbles("coffee-scribbles.png", image.width, image.height);
        byte[] reference = null;
        for (int threads : new int[] {1, 2, 8}) {
            BptSegmenter.setThreads(threads);
            byte[] mask = new byte[image.width * image.height];
            try (BptSegmenter segmenter = new BptSegmenter()) {
                segmenter.init(image.pixels, image.width, image.height);
                segmenter.segment(scribbles, mask);
            }
            if (reference == null) {
                reference = mask;
            } else {
                assertArrayEquals(reference, mask, threads + " threads");
            }
        }
    }
}
