package orvane.segment.tools;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.concurrent.Semaphore;

/**
 * The native memory the photos in progress may take together, handed out in mebibytes. A photo
 * takes its estimate before its tree is built or loaded and gives it back when its segmenter is
 * closed, so that however many threads run, concurrent builds stay within the budget. A photo
 * whose estimate exceeds the whole budget runs alone.
 */
final class MemoryBudget {
    /** Native bytes per pixel at the peak of a build (measured: 250 to 400). */
    static final long BUILD_BYTES_PER_PIXEL = 400;
    /** Native bytes per pixel while a loaded tree is answered (tree, image, file). */
    static final long LOAD_BYTES_PER_PIXEL = 100;
    private static final long MIB = 1 << 20;

    private final Semaphore permits;
    private final int total;

    MemoryBudget(long bytes) {
        total = (int) Math.max(1, Math.min(Integer.MAX_VALUE, bytes / MIB));
        permits = new Semaphore(total, true);
    }

    long bytes() { return total * MIB; }

    /** Estimated native bytes of a photo: built, or loaded from a tree file. */
    static long estimate(long pixels, boolean build) {
        return pixels * (build ? BUILD_BYTES_PER_PIXEL : LOAD_BYTES_PER_PIXEL);
    }

    /** Takes `bytes` of the budget (at most all of it), waiting while others hold it. */
    Grant take(long bytes) throws InterruptedException {
        int n = (int) Math.min(total, Math.max(1, (bytes + MIB - 1) / MIB));
        permits.acquire(n);
        return new Grant(n);
    }

    /** A share of the budget, given back on close. */
    final class Grant implements AutoCloseable {
        private int held;

        private Grant(int held) { this.held = held; }

        @Override
        public void close() {
            permits.release(held);
            held = 0;
        }
    }

    /**
     * The default budget: three quarters of the memory the system has available now (MemAvailable
     * of /proc/meminfo), or 2 GiB where that cannot be read.
     */
    static long defaultBytes() {
        try {
            for (String line : Files.readAllLines(Path.of("/proc/meminfo"))) {
                if (line.startsWith("MemAvailable:")) {
                    String kb = line.replaceAll("[^0-9]", "");
                    return Long.parseLong(kb) * 1024 / 4 * 3;
                }
            }
        } catch (IOException | NumberFormatException e) {
            // fall through to the fixed default
        }
        return 2L << 30;
    }
}
