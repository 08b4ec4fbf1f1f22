package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.lang.management.GarbageCollectorMXBean;
import java.lang.management.ManagementFactory;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicBoolean;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * Queries hold no Java array in a critical region, so the collector runs while the tree is
 * walked: a child JVM with a small heap and its GC log answers queries in a loop while another
 * thread allocates; the log must show collections and none of them held up by the GC locker.
 */
class BptSegmenterCollectorTest {
    private static final int W = 640;
    private static final int H = 480;

    @Test
    void collectionsRunDuringQueriesWithoutGcLockerStalls(@TempDir Path dir)
        throws IOException, InterruptedException {
        Path log = dir.resolve("gc.log");
        List<String> command = new ArrayList<>();
        command.add(Paths.get(System.getProperty("java.home"), "bin", "java").toString());
        command.add("-Xmx128m");
        command.add("-Xmn8m");
        command.add("-Xlog:gc*:file=" + log);
        for (String name : System.getProperties().stringPropertyNames()) {
            if (name.startsWith("bptseg.")) {
                command.add("-D" + name + "=" + System.getProperty(name));
            }
        }
        command.add("-cp");
        command.add(locationOf(BptSegmenterCollectorTest.class) + java.io.File.pathSeparator
            + locationOf(BptSegmenter.class));
        command.add(BptSegmenterCollectorTest.class.getName());
        Process child = new ProcessBuilder(command).redirectErrorStream(true).start();
        String output = new String(child.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertTrue(child.waitFor(120, TimeUnit.SECONDS), "child JVM did not finish");
        assertEquals(0, child.exitValue(), output);

        String gcLog = Files.readString(log);
        long collections =
            Long.parseLong(output.replaceAll("(?s).*collections during queries: (\\d+).*", "$1"));
        assertTrue(collections >= 5, "too few collections to tell anything: " + output);
        assertTrue(gcLog.contains("Pause"), "no collection in the GC log");
        assertTrue(!gcLog.contains("GCLocker"), "a collection waited for the GC locker:\n" + gcLog);
    }

    /** The child: one hierarchy, queries for a while, an allocating thread beside them. */
    public static void main(String[] args) throws InterruptedException {
        TestPhotos.Rgb image = TestPhotos.twoHalves(W, H, 3);
        byte[] strokes = TestPhotos.twoStrokes(W, H);
        byte[] mask = new byte[W * H];
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(image.pixels, W, H);
            AtomicBoolean querying = new AtomicBoolean(true);
            Thread allocator = new Thread(() -> {
                long sum = 0;
                while (querying.get()) {
                    byte[] garbage = new byte[64 * 1024];
                    sum += garbage.length;
                }
                if (sum == 42) {
                    System.out.println();
                }
            });
            long before = collectionCount();
            allocator.start();
            long end = System.nanoTime() + TimeUnit.SECONDS.toNanos(2);
            int queries = 0;
            while (System.nanoTime() < end || queries < 5) {
                segmenter.segment(strokes, mask);
                queries++;
            }
            querying.set(false);
            allocator.join();
            long during = collectionCount() - before;
            System.out.println("queries: " + queries);
            System.out.println("collections during queries: " + during);
            if (mask[H / 2 * W + 2] != TestPhotos.FOREGROUND
                || mask[H / 2 * W + W - 3] != TestPhotos.BACKGROUND) {
                System.out.println("wrong answer");
                System.exit(1);
            }
        }
    }

    /** The jar or folder a class was loaded from (the launcher loads tests from its own path). */
    private static String locationOf(Class<?> type) {
        try {
            return Paths.get(type.getProtectionDomain().getCodeSource().getLocation().toURI())
                .toString();
        } catch (java.net.URISyntaxException e) {
            throw new IllegalStateException(e);
        }
    }

    private static long collectionCount() {
        long count = 0;
        for (GarbageCollectorMXBean bean : ManagementFactory.getGarbageCollectorMXBeans()) {
            count += Math.max(0, bean.getCollectionCount());
        }
        return count;
    }
}
