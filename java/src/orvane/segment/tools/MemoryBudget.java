package orvane.segment.tools;

import com.sun.management.OperatingSystemMXBean;
import java.io.IOException;
import java.lang.management.ManagementFactory;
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
     * of /proc/meminfo; where there is no such file, as on Windows, the free physical memory the
     * JVM reports, which there counts the standby cache as the system's own figure does), and of
     * the container's limit where one is set (cgroup v2 memory.max, as in a Kubernetes pod), or 2
     * GiB where none of them can be read.
     */
    static long defaultBytes() {
        long kb = readKb("/proc/meminfo", "MemAvailable:");
        long available = kb >= 0 ? kb * 1024 : jvmFreeBytes();
        return budgetOf(available, readNumber("/sys/fs/cgroup/memory.max"));
    }

    /**
     * Three quarters of the smaller of the memory available (negative: unknown) and the
     * container's limit (Long.MAX_VALUE: none), or 2 GiB when neither is known.
     */
    static long budgetOf(long available, long limit) {
        long smaller = Math.min(available < 0 ? Long.MAX_VALUE : available, limit);
        return smaller == Long.MAX_VALUE ? 2L << 30 : smaller / 4 * 3;
    }

    /** The free physical memory the JVM reports, or -1 where it reports none. */
    private static long jvmFreeBytes() {
        java.lang.management.OperatingSystemMXBean os =
            ManagementFactory.getOperatingSystemMXBean();
        if (os instanceof OperatingSystemMXBean) {
            long free = ((OperatingSystemMXBean) os).getFreeMemorySize();
            return free > 0 ? free : -1;
        }
        return -1;
    }

    /** The number after a line's label (in kB), or -1 when there is none. */
    private static long readKb(String file, String label) {
        try {
            for (String line : Files.readAllLines(Path.of(file))) {
                if (line.startsWith(label)) {
                    return Long.parseLong(line.replaceAll("[^0-9]", ""));
                }
            }
        } catch (IOException | NumberFormatException e) {
            // no such figure here
        }
        return -1;
    }

    /** The number a one-line file holds, or Long.MAX_VALUE (also for "max", no limit). */
    private static long readNumber(String file) {
        try {
            return Long.parseLong(Files.readString(Path.of(file)).trim());
        } catch (IOException | NumberFormatException e) {
            return Long.MAX_VALUE;
        }
    }
}
