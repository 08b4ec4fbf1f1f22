package orvane.segment.tools;

import java.util.Arrays;
import java.util.Locale;

/** Wall-clock durations of repeated calls, summarised in milliseconds. */
final class Timings {
    private final long[] nanos;
    private int count;

    Timings(int capacity) { nanos = new long[capacity]; }

    /** Runs the action once and records how long it took. */
    <E extends Exception> void time(Action<E> action) throws E {
        long start = System.nanoTime();
        action.run();
        nanos[count++] = System.nanoTime() - start;
    }

    /** "12.3 ms" for one call; fastest, median and slowest for several. */
    String summary() {
        if (count == 1) {
            return millis(nanos[0]);
        }
        long[] sorted = Arrays.copyOf(nanos, count);
        Arrays.sort(sorted);
        long median =
            count % 2 == 1 ? sorted[count / 2] : (sorted[count / 2 - 1] + sorted[count / 2]) / 2;
        return count + " times: fastest " + millis(sorted[0]) + ", median " + millis(median)
            + ", slowest " + millis(sorted[count - 1]);
    }

    static String millis(long nanos) { return String.format(Locale.ROOT, "%.1f ms", nanos / 1e6); }

    /** A timed call. */
    interface Action<E extends Exception> {
        void run() throws E;
    }
}
