package orvane.segment.gui;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import org.junit.jupiter.api.Test;
import orvane.segment.algorithm.ByteMaps;

class MaskOverlayTest {
    /** An image of one colour. */
    private static byte[] flat(int n, int r, int g, int b) {
        byte[] rgb = new byte[3 * n];
        for (int i = 0; i < n; i++) {
            rgb[3 * i] = (byte) r;
            rgb[3 * i + 1] = (byte) g;
            rgb[3 * i + 2] = (byte) b;
        }
        return rgb;
    }

    @Test
    void eachDecisionHasItsOwnLookAwayFromTheBoundary() {
        // Three uniform 3 x 3 patches far apart are not possible in a tiny image, so each
        // decision is rendered over a whole image of that decision (no boundary there).
        byte[] rgb = flat(9, 200, 100, 50);
        int[] fg = MaskOverlay.compose(rgb, filled(9, 1), 3, 3);
        int[] bg = MaskOverlay.compose(rgb, filled(9, 2), 3, 3);
        int[] undecided = MaskOverlay.compose(rgb, filled(9, 0), 3, 3);
        assertEquals(0xc86432, fg[4]);
        assertEquals((200 * 77 >> 8) << 16 | (100 * 77 >> 8) << 8 | (50 * 77 >> 8), bg[4]);
        // Half photo, half magenta.
        assertEquals(((200 + 254) / 2) << 16 | (100 / 2) << 8 | (50 + 254) / 2, undecided[4]);
        assertNotEquals(fg[4], undecided[4]);
        assertNotEquals(bg[4], undecided[4]);
    }

    @Test
    void undecidedStaysDistinctOnGrey() {
        for (int v : new int[] {0, 128, 255}) {
            byte[] rgb = flat(1, v, v, v);
            int undecided = MaskOverlay.compose(rgb, filled(1, 0), 1, 1)[0];
            int fg = MaskOverlay.compose(rgb, filled(1, 1), 1, 1)[0];
            int bg = MaskOverlay.compose(rgb, filled(1, 2), 1, 1)[0];
            int red = undecided >> 16 & 0xff;
            int green = undecided >> 8 & 0xff;
            assertNotEquals(red, green, "grey " + v + " tinted");
            assertNotEquals(fg, undecided);
            assertNotEquals(bg, undecided);
        }
    }

    @Test
    void theBoundaryStraddlesTheCutAndIsTwoPixelsWide() {
        // Columns 0-2 foreground, 3-5 background.
        int w = 6;
        int h = 3;
        byte[] mask = new byte[w * h];
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                mask[y * w + x] = (byte) (x < 3 ? 1 : 2);
            }
        }
        int[] out = MaskOverlay.compose(flat(w * h, 10, 20, 30), mask, w, h);
        String expected = "..##..";
        for (int y = 0; y < h; y++) {
            StringBuilder row = new StringBuilder();
            for (int x = 0; x < w; x++) {
                row.append(out[y * w + x] == MaskOverlay.BOUNDARY ? '#' : '.');
            }
            assertEquals(expected, row.toString(), "row " + y);
        }
    }

    @Test
    void aForegroundPixelTouchingUndecidedOnlyDiagonallyIsBoundary() {
        byte[] mask = {1, 1, 1, 1, 1, 1, 1, 1, 0};
        assertEquals(true, ByteMaps.onBoundary(mask, 3, 3, 1, 1));
        assertEquals(false, ByteMaps.onBoundary(mask, 3, 3, 0, 0));
        // The undecided pixel itself touches foreground in its 4-neighbourhood.
        assertEquals(true, ByteMaps.onBoundary(mask, 3, 3, 2, 2));
    }

    @Test
    void thePhotoAloneIsPackedRgb() {
        byte[] rgb = {1, 2, 3, (byte) 250, (byte) 251, (byte) 252};
        int[] out = MaskOverlay.photo(rgb, 2, 1);
        assertEquals(0x010203, out[0]);
        assertEquals(0xfafbfc, out[1]);
    }

    @Test
    void shortArraysAreRefused() {
        assertThrows(IllegalArgumentException.class,
            () -> MaskOverlay.compose(new byte[11], new byte[4], 2, 2));
        assertThrows(IllegalArgumentException.class,
            () -> MaskOverlay.compose(new byte[12], new byte[3], 2, 2));
    }

    private static byte[] filled(int n, int code) {
        byte[] mask = new byte[n];
        java.util.Arrays.fill(mask, (byte) code);
        return mask;
    }
}
