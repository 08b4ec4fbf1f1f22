package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/** One Java object reused for image after image keeps only the latest hierarchy. */
class BptSegmenterReuseTest {
    private static final int W = 64;
    private static final int H = 64;
    private static final int INITS = 300;
    // Each hierarchy with its zone table takes well over a megabyte; leaking them all would
    // add hundreds of megabytes. The bound leaves room for the allocator and the JVM.
    private static final long BOUND_KILOBYTES = 64 * 1024;

    @Test
    void initOverALiveObjectReleasesTheOldHierarchy() {
        TestPhotos.Rgb image = TestPhotos.twoHalves(W, H, 17);
        byte[] strokes = TestPhotos.twoStrokes(W, H);
        try (BptSegmenter segmenter = new BptSegmenter()) {
            for (int i = 0; i < 20; i++) {
                segmenter.init(image.pixels, W, H);
            }
            byte[] first = new byte[W * H];
            segmenter.segment(strokes, first);
            long before = TestPhotos.residentKilobytes();
            for (int i = 0; i < INITS; i++) {
                segmenter.init(image.pixels, W, H);
            }
            long after = TestPhotos.residentKilobytes();
            System.out.printf(
                "resident memory over %d inits: %d kB -> %d kB%n", INITS, before, after);
            assertTrue(after - before < BOUND_KILOBYTES,
                "resident memory grew by " + (after - before) + " kB over " + INITS + " inits");

            byte[] last = new byte[W * H];
            segmenter.segment(strokes, last);
            assertArrayEquals(first, last);
        }
    }
}
