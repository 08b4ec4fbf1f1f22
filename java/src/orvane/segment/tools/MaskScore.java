package orvane.segment.tools;

import orvane.segment.algorithm.ByteMaps;

/**
 * A mask against a ground-truth mask: the truth's 255 is foreground, 0 background, and every
 * other value (such as the 128 band some datasets draw along outlines) is not scored.
 */
final class MaskScore {
    static final int TRUTH_FOREGROUND = 255;
    static final int TRUTH_BACKGROUND = 0;

    /** Intersection over union of the foregrounds; 1 when both are empty. */
    final double iou;
    /** Share of the scored pixels whose decision is not the truth's (undecided counts). */
    final double error;
    /** Pixels scored. */
    final long scored;

    private MaskScore(double iou, double error, long scored) {
        this.iou = iou;
        this.error = error;
        this.scored = scored;
    }

    /**
     * @param mask the library's codes: 1 foreground, 2 background, 0 undecided
     * @param truth grey values, one per pixel
     */
    static MaskScore of(byte[] mask, int[] truth) {
        long both = 0;
        long either = 0;
        long wrong = 0;
        long scored = 0;
        for (int i = 0; i < mask.length; i++) {
            int t = truth[i];
            if (t != TRUTH_FOREGROUND && t != TRUTH_BACKGROUND) {
                continue;
            }
            scored++;
            boolean truthFg = t == TRUTH_FOREGROUND;
            boolean maskFg = mask[i] == ByteMaps.FOREGROUND;
            both += truthFg && maskFg ? 1 : 0;
            either += truthFg || maskFg ? 1 : 0;
            byte expected = truthFg ? ByteMaps.FOREGROUND : ByteMaps.BACKGROUND;
            wrong += mask[i] != expected ? 1 : 0;
        }
        double iou = either == 0 ? 1.0 : (double) both / either;
        double error = scored == 0 ? Double.NaN : (double) wrong / scored;
        return new MaskScore(scored == 0 ? Double.NaN : iou, error, scored);
    }
}
