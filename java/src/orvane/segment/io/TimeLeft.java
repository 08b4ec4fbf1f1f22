package orvane.segment.io;

import java.util.ArrayDeque;

/**
 * Estimates the time left of a build from the fractions its progress reports, for the tools'
 * progress displays. The estimate is the fraction left over the recent rate (the fraction gained
 * per second over the latest window, a quarter of the time so far and at least {@link
 * #MIN_WINDOW_NANOS}); it is only given once it is sound, which means: the window has passed,
 * the fraction has grown in it, and the rates of the window's two halves agree within {@link
 * #STABLE_RATIO}. Before that, and whenever the rate changes again, {@link #leftNanos} answers
 * -1, which the displays show as "estimating".
 *
 * <p>Why: the exact build's rate is not steady on every photo. Where many pixels have the same
 * colour its first stage can take minutes after a start of seconds, and a time left taken from
 * the first seconds promised seconds with minutes to go. The progress fraction is revised as the
 * build learns its work, so that its rate changes when the work does, and an estimate is only
 * given from a rate that held over the latest quarter of the build (bench/results/progress.md
 * measures how far off it was).
 */
public final class TimeLeft {
    /** The shortest window the rate is measured over. */
    public static final long MIN_WINDOW_NANOS = 2_000_000_000L;

    /** The most the rates of the window's two halves may differ by, as a ratio. */
    public static final double STABLE_RATIO = 1.3;

    /** Samples closer than this to the one before are not kept. */
    private static final long SAMPLE_NANOS = 10_000_000L;

    /** Samples {elapsed nanoseconds, fraction}, oldest first, from just before the window. */
    private final ArrayDeque<double[]> samples = new ArrayDeque<>();
    private double fraction;
    private long elapsed;

    /**
     * The build reported {@code fraction} (0 to 1, never decreasing) after {@code elapsedNanos}
     * since it began.
     */
    public void add(double fraction, long elapsedNanos) {
        this.fraction = fraction;
        this.elapsed = elapsedNanos;
        if (samples.isEmpty() || elapsedNanos - samples.peekLast()[0] >= SAMPLE_NANOS) {
            samples.addLast(new double[] {elapsedNanos, fraction});
        }
        // Samples older than the window are dropped, all but the latest of them, which is
        // where the window's rate starts.
        long from = elapsedNanos - window(elapsedNanos);
        while (samples.size() > 2 && secondTime() <= from) {
            samples.removeFirst();
        }
    }

    /** Nanoseconds left by the estimate, 0 once done, or -1 while it is not sound. */
    public long leftNanos() {
        if (fraction >= 1) {
            return 0;
        }
        long window = window(elapsed);
        if (elapsed < window || samples.isEmpty()) {
            return -1;
        }
        long from = elapsed - window;
        long middle = elapsed - window / 2;
        double atFrom = fractionAt(from);
        double atMiddle = fractionAt(middle);
        double first = (atMiddle - atFrom) / (middle - from);
        double second = (fraction - atMiddle) / (elapsed - middle);
        if (!(first > 0 && second > 0)
            || Math.max(first, second) > STABLE_RATIO * Math.min(first, second)) {
            return -1;
        }
        double rate = (fraction - atFrom) / window;
        return (long) Math.ceil((1 - fraction) / rate);
    }

    /**
     * How the tools say it: "about 8 s", "about 12 min 05 s", "about 2 h 03 min"; null for
     * a negative time (not known yet).
     */
    public static String describe(long nanos) {
        if (nanos < 0) {
            return null;
        }
        long seconds = Math.max(1, Math.round(nanos / 1e9));
        if (seconds < 60) {
            return "about " + seconds + " s";
        }
        if (seconds < 3600) {
            return String.format("about %d min %02d s", seconds / 60, seconds % 60);
        }
        return String.format("about %d h %02d min", seconds / 3600, seconds / 60 % 60);
    }

    private static long window(long elapsedNanos) {
        return Math.max(MIN_WINDOW_NANOS, elapsedNanos / 4);
    }

    private double secondTime() {
        var it = samples.iterator();
        it.next();
        return it.next()[0];
    }

    /** The fraction at a time within the samples, linear between the samples around it. */
    private double fractionAt(long t) {
        double[] before = null;
        for (double[] sample : samples) {
            if (t <= sample[0]) {
                return before == null ? sample[1]
                                      : before[1]
                        + (sample[1] - before[1]) * (t - before[0]) / (sample[0] - before[0]);
            }
            before = sample;
        }
        return before[1];
    }
}
