package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import org.junit.jupiter.api.Test;

class BptSegmenterLifecycleTest {
    private static final int W = 48;
    private static final int H = 36;

    private static final TestPhotos.Rgb IMAGE = TestPhotos.twoHalves(W, H, 11);

    @Test
    void segmentBeforeInitLeavesTheMaskUntouched() {
        try (BptSegmenter segmenter = new BptSegmenter()) {
            byte[] mask = new byte[W * H];
            Arrays.fill(mask, (byte) 77);
            segmenter.segment(TestPhotos.twoStrokes(W, H), mask);
            byte[] expected = new byte[W * H];
            Arrays.fill(expected, (byte) 77);
            assertArrayEquals(expected, mask);
            assertEquals(0, TestPhotos.peer(segmenter));
        }
    }

    @Test
    void hasTreeFollowsInitAndFinish() {
        TestPhotos.Rgb small = TestPhotos.twoHalves(4, 9, 3);
        BptSegmenter segmenter = new BptSegmenter();
        assertFalse(segmenter.hasTree(), "before init");
        segmenter.init(IMAGE.pixels, W, H);
        assertTrue(segmenter.hasTree(), "after init");
        segmenter.segment(TestPhotos.twoStrokes(W, H), new byte[W * H]);
        assertTrue(segmenter.hasTree(), "after a query");
        segmenter.finish();
        assertFalse(segmenter.hasTree(), "after finish");
        // An image too small for merging still gets an (empty) hierarchy that answers.
        segmenter.init(small.pixels, 4, 9);
        assertTrue(segmenter.hasTree(), "after init on a tiny image");
        segmenter.close();
        assertFalse(segmenter.hasTree(), "after close");
    }

    @Test
    void oddLastRowAndColumnFollowTheInsideWhateverCameBefore() {
        int w = W + 1;
        int h = H + 1;
        TestPhotos.Rgb odd = TestPhotos.twoHalves(w, h, 7);
        byte[] strokes = TestPhotos.twoStrokes(w, h);
        byte[] oneKind = new byte[w * h];
        oneKind[5 * w + 5] = TestPhotos.FOREGROUND;
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(odd.pixels, w, h);
            byte[] first = new byte[w * h];
            segmenter.segment(strokes, first);
            for (int r = 0; r < h; r++) {
                int inside = Math.min(r, h - 2);
                assertEquals(first[inside * w + w - 2], first[r * w + w - 1], "row " + r);
            }
            for (int c = 0; c < w; c++) {
                int inside = Math.min(c, w - 2);
                assertEquals(first[(h - 2) * w + inside], first[(h - 1) * w + c], "column " + c);
            }
            byte[] mask = new byte[w * h];
            segmenter.segment(oneKind, mask);
            assertArrayEquals(new byte[w * h], mask, "one kind decides nothing, edges included");
            segmenter.segment(strokes, mask);
            assertArrayEquals(first, mask, "the same answer after a one-kind query");
        }
    }

    @Test
    void finishTwiceReturnsTrueTwice() {
        BptSegmenter segmenter = new BptSegmenter();
        segmenter.init(IMAGE.pixels, W, H);
        assertNotEquals(0, TestPhotos.peer(segmenter));
        assertTrue(segmenter.finish());
        assertEquals(0, TestPhotos.peer(segmenter));
        assertTrue(segmenter.finish());
        assertEquals(0, TestPhotos.peer(segmenter));
    }

    @Test
    void finishWithoutInitReturnsTrue() {
        assertTrue(new BptSegmenter().finish());
    }

    @Test
    void segmentAfterFinishDoesNothing() {
        BptSegmenter segmenter = new BptSegmenter();
        segmenter.init(IMAGE.pixels, W, H);
        segmenter.close();
        byte[] mask = new byte[W * H];
        Arrays.fill(mask, (byte) 9);
        segmenter.segment(TestPhotos.twoStrokes(W, H), mask);
        for (byte b : mask) {
            assertEquals(9, b);
        }
    }

    @Test
    void manyQueriesOnOneHierarchyAgree() {
        byte[] strokes = TestPhotos.twoStrokes(W, H);
        byte[] oneKind = new byte[W * H];
        oneKind[5 * W + 5] = TestPhotos.FOREGROUND;
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(IMAGE.pixels, W, H);
            byte[] first = new byte[W * H];
            segmenter.segment(strokes, first);
            assertSeparatesTheHalves(first);
            for (int i = 0; i < 50; i++) {
                byte[] mask = new byte[W * H];
                segmenter.segment(i % 5 == 4 ? oneKind : strokes, mask);
                if (i % 5 == 4) {
                    assertArrayEquals(
                        new byte[W * H], mask, "one kind of scribble decides nothing");
                } else {
                    assertArrayEquals(first, mask, "query " + i);
                }
            }
        }
    }

    @Test
    void initAgainReplacesTheHierarchy() {
        TestPhotos.Rgb other = TestPhotos.twoHalves(30, 20, 5);
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(IMAGE.pixels, W, H);
            segmenter.init(other.pixels, 30, 20);
            byte[] mask = new byte[30 * 20];
            segmenter.segment(TestPhotos.twoStrokes(30, 20), mask);
            assertEquals(TestPhotos.FOREGROUND, mask[10 * 30 + 2]);
            assertEquals(TestPhotos.BACKGROUND, mask[10 * 30 + 27]);
        }
    }

    @Test
    void tooSmallImageGivesAnUndecidedMask() {
        TestPhotos.Rgb small = TestPhotos.twoHalves(4, 9, 3);
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(small.pixels, 4, 9);
            byte[] scribbles = new byte[4 * 9];
            scribbles[0] = TestPhotos.FOREGROUND;
            scribbles[3] = TestPhotos.BACKGROUND;
            byte[] mask = new byte[4 * 9];
            Arrays.fill(mask, (byte) 5);
            segmenter.segment(scribbles, mask);
            assertArrayEquals(new byte[4 * 9], mask);
        }
    }

    /** Left half foreground, right half background. */
    private static void assertSeparatesTheHalves(byte[] mask) {
        for (int r = 0; r < H; r++) {
            for (int c = 0; c < W; c++) {
                byte expected = c < W / 2 ? TestPhotos.FOREGROUND : TestPhotos.BACKGROUND;
                assertEquals(expected, mask[r * W + c], "pixel (" + r + ", " + c + ")");
            }
        }
    }
}
