package orvane.segment.io;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.function.DoubleUnaryOperator;
import org.junit.jupiter.api.Test;

class TimeLeftTest {
    private static final long SECOND = 1_000_000_000L;

    /** Feeds fraction(t) every 20 ms up to the given second; returns the estimate then. */
    private static long feed(
        TimeLeft estimate, DoubleUnaryOperator fraction, double from, double to) {
        for (double t = from; t <= to + 1e-9; t += 0.02) {
            estimate.add(fraction.applyAsDouble(t), Math.round(t * SECOND));
        }
        return estimate.leftNanos();
    }

    @Test
    void aSteadyBuildIsEstimatedOnceTheWindowHasPassed() {
        TimeLeft estimate = new TimeLeft();
        DoubleUnaryOperator steady = t -> t / 100;
        assertEquals(-1, feed(estimate, steady, 0, 1.5), "estimating at first");
        long left = feed(estimate, steady, 1.52, 10);
        assertEquals(90.0, left / 1e9, 0.5);
        assertEquals(20.0, feed(estimate, steady, 10.02, 80) / 1e9, 0.5);
        estimate.add(1, 100 * SECOND);
        assertEquals(0, estimate.leftNanos());
    }

    /**
     * The slow regime: a quarter in the first five seconds, then a rate fifty times lower. The
     * estimate of the first seconds must not be shown once the fall is seen (within an eighth of
     * the window): the tool says it is estimating until the new rate has held over the window,
     * and then it is right.
     */
    @Test
    void aRateThatFallsIsNotPromisedButEstimatedAgain() {
        double fast = 0.05;
        double slow = fast / 50;
        DoubleUnaryOperator fraction = t -> t <= 5 ? fast * t : 0.25 + slow * (t - 5);
        TimeLeft estimate = new TimeLeft();
        long early = feed(estimate, fraction, 0, 4.9);
        assertEquals(15.0, early / 1e9, 0.5, "the first seconds' rate");
        // The fall shows in the latest half of the window within a quarter of that half.
        feed(estimate, fraction, 4.92, 5.25);
        for (double t = 5.26; t < 8; t += 0.02) {
            estimate.add(fraction.applyAsDouble(t), Math.round(t * SECOND));
            long left = estimate.leftNanos();
            double truth = (1 - fraction.applyAsDouble(t)) / slow;
            assertTrue(left < 0 || Math.abs(left / 1e9 - truth) < 0.3 * truth,
                "at " + t + " s: " + left / 1e9 + " s shown, " + truth + " s left");
        }
        long later = feed(estimate, fraction, 8, 60);
        double truth = (1 - fraction.applyAsDouble(60)) / slow;
        assertEquals(truth, later / 1e9, 0.05 * truth, "the new rate, once it held");
    }

    @Test
    void aStallOrARateThatKeepsChangingIsNotEstimated() {
        TimeLeft stalled = new TimeLeft();
        assertEquals(-1, feed(stalled, t -> Math.min(t, 3) / 10, 0, 10));
        TimeLeft changing = new TimeLeft();
        // Alternating bursts, a second fast, a second still: the halves never agree.
        assertEquals(-1, feed(changing, t -> (Math.floor(t / 2) + Math.min(1, t % 2)) / 100, 0, 9));
    }

    @Test
    void theTimeIsSaidInSecondsMinutesOrHours() {
        assertNull(TimeLeft.describe(-1));
        assertEquals("about 1 s", TimeLeft.describe(0));
        assertEquals("about 8 s", TimeLeft.describe(8 * SECOND));
        assertEquals("about 12 min 05 s", TimeLeft.describe(725 * SECOND));
        assertEquals("about 2 h 03 min", TimeLeft.describe((2 * 3600 + 180) * SECOND));
    }
}
