package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.nio.charset.StandardCharsets;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;

/**
 * Native memory of objects that are dropped without close() and of builds that are stopped,
 * measured as the resident memory of a JVM of its own with a 32 MB heap.
 */
@Timeout(300)
class BptSegmenterNativeMemoryTest {
    private static final int W = 300;
    private static final int H = 200;

    /** Runs the probe; returns its numbers. */
    private static long[] probe(String mode, int n, int width, int height) throws Exception {
        Path tests = Path.of(
            NativeMemoryProbe.class.getProtectionDomain().getCodeSource().getLocation().toURI());
        List<String> command = new ArrayList<>(
            List.of(Path.of(System.getProperty("java.home"), "bin", "java").toString(), "-Xmx32m",
                "-Dbptseg.library.path=" + System.getProperty("bptseg.library.path"), "-cp",
                tests + File.pathSeparator + System.getProperty("bptseg.jar"),
                NativeMemoryProbe.class.getName(), mode, "" + n, "" + width, "" + height));
        Process p = new ProcessBuilder(command).redirectErrorStream(true).start();
        String output = new String(p.getInputStream().readAllBytes(), StandardCharsets.UTF_8);
        assertTrue(p.waitFor(240, TimeUnit.SECONDS), "the probe did not end");
        assertEquals(0, p.exitValue(), output);
        String[] lines = output.trim().split("\n");
        String[] fields = lines[lines.length - 1].trim().split(" ");
        long[] numbers = new long[fields.length];
        for (int i = 0; i < fields.length; i++) {
            numbers[i] = Long.parseLong(fields[i]);
        }
        System.out.println(mode + ": " + output.trim());
        return numbers;
    }

    @Test
    void objectsDroppedWithoutCloseDoNotPileUpNativeMemory() throws Exception {
        int n = 60;
        long[] held = probe("held", 12, W, H);
        double perObject = (held[2] - held[0]) / 12.0;
        long[] dropped = probe("dropped", n, W, H);
        double growth = dropped[1] - dropped[0];
        System.out.printf("one hierarchy holds %.0f kB; %d dropped ones grew by %.0f kB at most%n",
            perObject, n, growth);
        assertTrue(perObject > 1000, "a hierarchy of this size holds megabytes: " + perObject);
        assertTrue(growth < 0.35 * n * perObject,
            "dropped objects grew the process by " + growth + " kB, " + n + " hierarchies are "
                + n * perObject + " kB");
    }

    @Test
    void stoppedBuildsLeaveNoNativeMemoryBehind() throws Exception {
        int n = 30;
        long[] cancelled = probe("cancelled", n, 500, 500);
        // One build of this size takes some 60 MB at its peak; its memory is freed by a thread
        // of the library after init returns, so two may overlap for a moment. The allocator
        // and the pool's threads settle during the first builds; after that, stopped builds
        // must not add up: compare the settled memory after a third and at the end.
        long growth = cancelled[2] - cancelled[4];
        // The allocator may keep the room of one overlap (up to one build); a leak of every
        // build, or of a tenth of each, would add 60 MB or 6 MB every time.
        assertTrue(growth < 96 * 1024,
            "the last " + (n - n / 3 - 1) + " stopped builds grew the process by " + growth
                + " kB");
        assertTrue(cancelled[1] - cancelled[0] < 192 * 1024,
            n + " stopped builds grew the process by " + (cancelled[1] - cancelled[0]) + " kB");
    }
}
