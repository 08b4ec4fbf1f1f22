package orvane.segment.algorithm;

/**
 * Follows a {@link BptSegmenter#init(byte[], int, int, ProgressListener) build} of a hierarchy
 * and can stop it.
 *
 * <p>The listener is called on the thread that runs {@code init}, first with 0 and last with 1
 * (when the build completes), with fractions that never decrease: at least once for every 1 % of
 * the work, and otherwise once the work has grown by another half per cent or about 10 ms have
 * passed since the last call, whichever comes first (about 100 calls a second; each costs the
 * build about a microsecond besides what the listener does). The work is counted in the steps
 * the library knows in advance (pixels converted, links made, merges done out of the total a
 * hierarchy always needs), weighted by the share of time they usually take; the merges of the
 * exact build's first stage, whose cost may change a hundredfold from one stretch to the next,
 * are weighted by the work they do, estimated as they go. So the fraction grows about evenly
 * with time.
 *
 * <p>Returning false stops the build: {@code init} then frees what it had built and throws
 * {@link java.util.concurrent.CancellationException}, within about 10 to 15 ms on a 12 MP photo
 * (up to about 60 ms while the photo is being stored). An exception the listener throws stops the
 * build in the same way and reaches the caller of {@code init} unchanged. Either way the object
 * is left without a hierarchy.
 */
@FunctionalInterface
public interface ProgressListener {
    /**
     * Reports how much of the build is done.
     *
     * @param fractionDone 0 to 1, never less than in the previous call of the same build
     * @return true to go on, false to stop the build
     */
    boolean progress(double fractionDone);
}
