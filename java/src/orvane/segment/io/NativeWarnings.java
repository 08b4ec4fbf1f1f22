package orvane.segment.io;

import java.io.PrintStream;

/**
 * The one warning the native library writes to standard error itself: a photo of 4 rows or 4
 * columns or fewer has no hierarchy (every query leaves it undecided), and the library says so
 * with a line it leaves open. The tools end that line, so that their next output starts a line
 * of its own.
 */
public final class NativeWarnings {
    private NativeWarnings() {}

    /**
     * Whether init of a photo of this size writes the warning.
     *
     * @param width pixels per row
     * @param height number of rows
     * @return true for 4 rows or columns or fewer
     */
    public static boolean tooSmall(int width, int height) { return width <= 4 || height <= 4; }

    /**
     * Ends the warning's line after init of a photo of this size; does nothing for other sizes.
     *
     * @param err standard error
     * @param width pixels per row
     * @param height number of rows
     */
    public static void endLine(PrintStream err, int width, int height) {
        if (tooSmall(width, height)) {
            err.println();
        }
    }
}
