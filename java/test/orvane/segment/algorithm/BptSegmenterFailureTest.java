package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/**
 * A query is answered whatever number of zones it makes: a chess board of scribbles makes a zone
 * of every pixel, far more than a fixed zone table of 15000 records once held (that query failed
 * and took the hierarchy with it). The only failure left to a query is running out of memory
 * (BptSegmenterOutOfMemoryTest).
 */
class BptSegmenterFailureTest {
    private static final int W = 160;
    private static final int H = 160;

    @Test
    void aZoneForEveryPixelIsAnsweredAndTheHierarchyStays() {
        TestPhotos.Rgb image = TestPhotos.twoHalves(W, H, 21);
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(image.pixels, W, H);
            long peer = TestPhotos.peer(segmenter);

            // Every pixel is scribbled, and every pixel is a zone of its own: each keeps its
            // own scribble.
            byte[] board = TestPhotos.checkerboard(W, H);
            byte[] mask = new byte[W * H];
            segmenter.segment(board, mask);
            assertArrayEquals(board, mask);
            assertEquals(peer, TestPhotos.peer(segmenter));
            assertTrue(segmenter.hasTree());

            // The next query on the same hierarchy answers as usual.
            segmenter.segment(TestPhotos.twoStrokes(W, H), mask);
            assertEquals(TestPhotos.FOREGROUND, mask[80 * W + 10]);
            assertEquals(TestPhotos.BACKGROUND, mask[80 * W + 150]);
        }
    }
}
