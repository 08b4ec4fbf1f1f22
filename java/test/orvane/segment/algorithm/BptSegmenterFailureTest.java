package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import org.junit.jupiter.api.Test;

/** A failure inside the library reaches Java as an exception and releases the hierarchy. */
class BptSegmenterFailureTest {
    // 25600 pixels: scribbled like a chess board, each is a zone of its own, far more than the
    // zone table holds.
    private static final int W = 160;
    private static final int H = 160;

    @Test
    void tooManyZonesRaisesTheLibraryTextAndReleasesTheObject() {
        TestPhotos.Rgb image = TestPhotos.twoHalves(W, H, 21);
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(image.pixels, W, H);
            assertNotEquals(0, TestPhotos.peer(segmenter));

            byte[] mask = new byte[W * H];
            RuntimeException e = assertThrows(RuntimeException.class,
                () -> segmenter.segment(TestPhotos.checkerboard(W, H), mask));
            assertEquals(RuntimeException.class, e.getClass());
            assertEquals("neighbourhoods_ExtractReg -> TOO MANY REGIONS!", e.getMessage());
            assertEquals(0, TestPhotos.peer(segmenter));
            assertFalse(segmenter.hasTree());

            // Without a hierarchy the next query does nothing.
            byte[] untouched = new byte[W * H];
            Arrays.fill(untouched, (byte) 3);
            byte[] after = untouched.clone();
            segmenter.segment(TestPhotos.twoStrokes(W, H), after);
            assertArrayEquals(untouched, after);

            // A new init brings the object back.
            segmenter.init(image.pixels, W, H);
            assertTrue(segmenter.hasTree());
            segmenter.segment(TestPhotos.twoStrokes(W, H), after);
            assertEquals(TestPhotos.FOREGROUND, after[80 * W + 10]);
            assertEquals(TestPhotos.BACKGROUND, after[80 * W + 150]);
        }
    }
}
