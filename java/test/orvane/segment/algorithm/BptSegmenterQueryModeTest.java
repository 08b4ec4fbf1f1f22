package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/** The query modes through the JNI path, on the coffee sample. */
class BptSegmenterQueryModeTest {
    private static final TestPhotos.Rgb IMAGE = TestPhotos.readSample("coffee.png");
    private static final byte[] SCRIBBLES =
        TestPhotos.readScribbles("coffee-scribbles.png", IMAGE.width, IMAGE.height);

    @Test
    void exactModeIsTheTwoArgumentQueryAndRefinedKeepsEveryScribble() {
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(IMAGE.pixels, IMAGE.width, IMAGE.height);
            byte[] plain = new byte[SCRIBBLES.length];
            byte[] exact = new byte[SCRIBBLES.length];
            byte[] refined = new byte[SCRIBBLES.length];
            segmenter.segment(SCRIBBLES, plain);
            segmenter.segment(SCRIBBLES, exact, QueryMode.EXACT);
            segmenter.segment(SCRIBBLES, refined, QueryMode.REFINED);
            assertArrayEquals(plain, exact);
            for (int i = 0; i < refined.length; i++) {
                byte d = refined[i];
                assertTrue(d == TestPhotos.FOREGROUND || d == TestPhotos.BACKGROUND, "pixel " + i);
                if (SCRIBBLES[i] == TestPhotos.FOREGROUND
                    || SCRIBBLES[i] == TestPhotos.BACKGROUND) {
                    assertEquals(SCRIBBLES[i], d, "scribbled pixel " + i);
                }
            }
            // One kind of scribbles: both modes give the same (all undecided) mask.
            byte[] foregroundOnly = SCRIBBLES.clone();
            for (int i = 0; i < foregroundOnly.length; i++) {
                if (foregroundOnly[i] == TestPhotos.BACKGROUND) {
                    foregroundOnly[i] = 0;
                }
            }
            segmenter.segment(foregroundOnly, exact, QueryMode.EXACT);
            segmenter.segment(foregroundOnly, refined, QueryMode.REFINED);
            assertArrayEquals(exact, refined);
        }
    }

    @Test
    void nullModeIsRefusedAndNoTreeMeansNoAnswer() {
        try (BptSegmenter segmenter = new BptSegmenter()) {
            byte[] mask = {7, 7, 7};
            segmenter.segment(new byte[3], mask, QueryMode.REFINED);
            assertArrayEquals(new byte[] {7, 7, 7}, mask, "no hierarchy: the mask is untouched");
            assertThrows(NullPointerException.class,
                () -> segmenter.segment(new byte[3], mask, (QueryMode) null));
        }
        try (ProgressiveSegmenter progressive = new ProgressiveSegmenter()) {
            assertNull(progressive.segment(new byte[3], new byte[3], QueryMode.REFINED));
            assertThrows(NullPointerException.class,
                () -> progressive.segment(new byte[3], new byte[3], null));
        }
    }
}
