package orvane.segment.tools;

import java.io.PrintStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Locale;
import orvane.segment.algorithm.ProgressListener;
import orvane.segment.io.TimeLeft;

/**
 * Shows the progress of init on standard error: a bar redrawn in place when the stream is a
 * terminal, otherwise a line at every quarter, so that a log keeps a few lines and no control
 * characters. The bar shows the time left once its estimate is sound (see {@link TimeLeft}) and
 * says that it is estimating until then.
 */
final class InitProgress implements ProgressListener {
    private static final int BAR = 30;
    private static final long REDRAW_NANOS = 100_000_000L;

    private final PrintStream err;
    private final boolean terminal;
    private final long start = System.nanoTime();
    private final TimeLeft timeLeft = new TimeLeft();
    private long lastDraw;
    private int quartersShown;
    private boolean drawn;

    InitProgress(PrintStream err, boolean terminal) {
        this.err = err;
        this.terminal = terminal;
    }

    /**
     * Whether this process's standard error is a terminal. System.console() answers for standard
     * input and output only, so on Linux the descriptor's target is asked first: a terminal is a
     * /dev/pts or /dev/tty device.
     */
    static boolean standardErrorIsTerminal() {
        if ("dumb".equals(System.getenv("TERM"))) {
            return false;
        }
        try {
            String target = Files.readSymbolicLink(Path.of("/proc/self/fd/2")).toString();
            return target.startsWith("/dev/pts/") || target.startsWith("/dev/tty");
        } catch (Exception e) {
            return System.console() != null;
        }
    }

    @Override
    public boolean progress(double fractionDone) {
        long now = System.nanoTime();
        timeLeft.add(fractionDone, now - start);
        if (terminal) {
            if (fractionDone >= 1 || !drawn || now - lastDraw >= REDRAW_NANOS) {
                lastDraw = now;
                drawn = true;
                err.print("\r" + bar(fractionDone, now - start, timeLeft.leftNanos()));
                if (fractionDone >= 1) {
                    err.println();
                }
                err.flush();
            }
        } else {
            int quarters = (int) Math.floor(fractionDone * 4 + 1e-9);
            if (quarters > quartersShown) {
                quartersShown = quarters;
                err.println(String.format(
                    Locale.ROOT, "init: %d %% after %.1f s", 25 * quarters, (now - start) / 1e9));
            }
        }
        return true;
    }

    /** Ends a bar that was left unfinished (the build stopped), so the next line starts clean. */
    void abandon() {
        if (terminal && drawn && lastDraw >= 0) {
            err.println();
            err.flush();
        }
    }

    /**
     * The bar's line: the share done, the time so far and the time left, or that it is being
     * estimated ({@code leftNanos} negative) while the build runs.
     */
    static String bar(double fraction, long elapsedNanos, long leftNanos) {
        int filled = (int) Math.round(Math.max(0, Math.min(1, fraction)) * BAR);
        StringBuilder line = new StringBuilder("init [");
        for (int i = 0; i < BAR; i++) {
            line.append(i < filled ? '#' : '-');
        }
        double seconds = elapsedNanos / 1e9;
        line.append(
            String.format(Locale.ROOT, "] %3d %%  %.1f s", (int) (fraction * 100), seconds));
        if (fraction < 1) {
            String left = TimeLeft.describe(leftNanos);
            line.append(left == null ? ", estimating the time left" : ", " + left + " left");
        }
        // Blanks over the end of a longer line drawn before.
        line.append("      ");
        return line.toString();
    }
}
