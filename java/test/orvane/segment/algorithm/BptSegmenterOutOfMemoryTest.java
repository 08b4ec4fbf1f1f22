package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Paths;
import java.util.List;
import java.util.Map;
import org.junit.jupiter.api.Test;

/**
 * Native memory running out inside init, or inside a query: an OutOfMemoryError (with the
 * library's own message for a checked allocation), no tree left, and the same object usable once
 * memory is there again. Run in a child JVM whose address space is capped just above what it
 * uses before the large init, or before the query.
 */
class BptSegmenterOutOfMemoryTest {
    /** The library's texts for a checked allocation that found no memory. */
    static final List<String> ALLOCATION_TEXTS =
        List.of("M_RSST::rsst_emalloc(n) -> memory allocation error.",
            "CBinaryTree::allocateTree, Memory allocation error!",
            "T_array::allocateArray( short int width, short int heigth ), Memory"
                + " allocation error!",
            "M_RSST::allocateLUVMOdels(...), Memory allocation error!",
            "M_RSST::allocateContours(...), Memory allocation error!");

    @Test
    void exhaustedNativeMemoryRaisesOutOfMemoryErrorAndTheObjectRecovers() throws Exception {
        ChildJvm child = ChildJvm.run(
            Child.class, List.of("-Xms64m", "-Xmx64m", "-XX:+UseSerialGC", "-Xss512k"), "0");
        assertEquals(0, child.status, child.toString());
        assertTrue(child.hasLine("large init: java.lang.OutOfMemoryError"), child.toString());
        String message = line(child, "message: ");
        assertTrue(ALLOCATION_TEXTS.contains(message), "the library's own text\n" + child);
        assertTrue(child.hasLine("peer after the failure: 0"), child.toString());
        assertTrue(
            child.hasLine("small init after it: foreground and background"), child.toString());
    }

    @Test
    void aQueryWithoutMemoryRaisesOutOfMemoryErrorAndReleasesTheTree() throws Exception {
        // Every query is answered whatever its zones; only memory can fail one, and the
        // failure then takes the hierarchy, as a failure of any native call does. The child's
        // C library keeps one heap for all threads and maps every block above 128 KB afresh
        // (unmapping it when freed) instead of reusing room reserved or freed by the build, so
        // that the query's scratch meets the cap.
        ChildJvm child = ChildJvm.run(QueryChild.class,
            List.of("-Xms64m", "-Xmx64m", "-XX:+UseSerialGC", "-Xss512k"),
            Map.of("MALLOC_ARENA_MAX", "1", "MALLOC_MMAP_THRESHOLD_", "131072",
                "MALLOC_TRIM_THRESHOLD_", "131072"));
        assertEquals(0, child.status, child.toString());
        assertTrue(
            child.hasLine("query under the cap: java.lang.OutOfMemoryError"), child.toString());
        assertTrue(child.hasLine("peer after the failed query: 0"), child.toString());
        assertTrue(child.hasLine("cleaner record after the failed query: 0"), child.toString());
        assertTrue(
            child.hasLine("small init after it: foreground and background"), child.toString());
    }

    private static String line(ChildJvm child, String prefix) {
        for (String line : child.output.split("\n")) {
            if (line.startsWith(prefix)) {
                return line.substring(prefix.length());
            }
        }
        throw new AssertionError("no line '" + prefix + "...'\n" + child);
    }

    /**
     * The child: caps its own address space, then asks for a tree far larger than the room left.
     */
    static final class Child {
        private static final int SMALL = 160;
        private static final int LARGE = 2000;
        // Room above the current size: ample for the JVM, a fraction of what the engine needs
        // for the large image (about 1.5 GB).
        private static final long HEADROOM = 256L << 20;

        public static void main(String[] args) throws IOException, InterruptedException {
            TestPhotos.Rgb small = TestPhotos.twoHalves(SMALL, SMALL, 5);
            TestPhotos.Rgb large = TestPhotos.twoHalves(LARGE, LARGE, 6);
            byte[] mask = new byte[SMALL * SMALL];
            byte[] scribbles = TestPhotos.twoStrokes(SMALL, SMALL);
            try (BptSegmenter segmenter = new BptSegmenter()) {
                // Everything the JVM needs for the calls below is loaded and compiled first.
                segmenter.init(small.pixels, SMALL, SMALL);
                segmenter.segment(scribbles, mask);
                capAddressSpace(virtualBytes() + HEADROOM);
                try {
                    segmenter.init(large.pixels, LARGE, LARGE);
                    System.out.println("large init: succeeded");
                } catch (OutOfMemoryError | RuntimeException e) {
                    System.out.println("large init: " + e.getClass().getName());
                    System.out.println("message: " + e.getMessage());
                }
                System.out.println("peer after the failure: " + TestPhotos.peer(segmenter));
                // The memory is back: the object must work again. Under the cap a
                // pool thread's first allocation (a new malloc arena reserves 64 MB
                // of address space) could still fail, which says nothing of it.
                capAddressSpace(-1);
                segmenter.init(small.pixels, SMALL, SMALL);
                java.util.Arrays.fill(mask, (byte) 0);
                segmenter.segment(scribbles, mask);
                boolean fg = mask[80 * SMALL + 10] == TestPhotos.FOREGROUND;
                boolean bg = mask[80 * SMALL + 150] == TestPhotos.BACKGROUND;
                System.out.println(
                    "small init after it: " + (fg && bg ? "foreground and background" : "wrong"));
            }
        }

        static long virtualBytes() throws IOException {
            for (String line : Files.readAllLines(Paths.get("/proc/self/status"))) {
                if (line.startsWith("VmSize:")) {
                    return Long.parseLong(line.replaceAll("[^0-9]", "")) * 1024;
                }
            }
            throw new IllegalStateException("no VmSize in /proc/self/status");
        }

        /**
         * Sets the soft address-space limit of this process with prlimit(1); a negative
         * count lifts it again.
         */
        static void capAddressSpace(long bytes) throws IOException, InterruptedException {
            long pid = ProcessHandle.current().pid();
            String limit = bytes < 0 ? "unlimited" : Long.toString(bytes);
            Process p =
                new ProcessBuilder("prlimit", "--pid", Long.toString(pid), "--as=" + limit + ":")
                    .inheritIO()
                    .start();
            if (p.waitFor() != 0) {
                throw new IllegalStateException("prlimit failed");
            }
        }
    }

    /** The child of the query case: a hierarchy built freely, then a query under a cap. */
    static final class QueryChild {
        private static final int SMALL = 160;
        // Its query needs tens of megabytes of scratch in blocks of megabytes.
        private static final int MEDIUM = 1600;
        private static final long HEADROOM = 4L << 20;

        public static void main(String[] args) throws Exception {
            TestPhotos.Rgb small = TestPhotos.twoHalves(SMALL, SMALL, 5);
            TestPhotos.Rgb medium = TestPhotos.twoHalves(MEDIUM, MEDIUM, 7);
            byte[] mask = new byte[SMALL * SMALL];
            byte[] scribbles = TestPhotos.twoStrokes(SMALL, SMALL);
            byte[] mediumScribbles = TestPhotos.twoStrokes(MEDIUM, MEDIUM);
            byte[] mediumMask = new byte[MEDIUM * MEDIUM];
            try (BptSegmenter segmenter = new BptSegmenter()) {
                segmenter.init(small.pixels, SMALL, SMALL);
                segmenter.segment(scribbles, mask);
                segmenter.init(medium.pixels, MEDIUM, MEDIUM);
                Child.capAddressSpace(Child.virtualBytes() + HEADROOM);
                try {
                    segmenter.segment(mediumScribbles, mediumMask);
                    System.out.println("query under the cap: succeeded");
                } catch (OutOfMemoryError | RuntimeException e) {
                    System.out.println("query under the cap: " + e.getClass().getName());
                }
                Child.capAddressSpace(-1);
                System.out.println("peer after the failed query: " + TestPhotos.peer(segmenter));
                System.out.println("cleaner record after the failed query: "
                    + BptSegmenterCleanerTest.registered(segmenter));
                segmenter.init(small.pixels, SMALL, SMALL);
                java.util.Arrays.fill(mask, (byte) 0);
                segmenter.segment(scribbles, mask);
                boolean fg = mask[80 * SMALL + 10] == TestPhotos.FOREGROUND;
                boolean bg = mask[80 * SMALL + 150] == TestPhotos.BACKGROUND;
                System.out.println(
                    "small init after it: " + (fg && bg ? "foreground and background" : "wrong"));
            }
        }
    }
}
