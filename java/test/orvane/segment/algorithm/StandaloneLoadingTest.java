package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNotNull;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.io.InputStream;
import java.lang.ref.WeakReference;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.attribute.BasicFileAttributes;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.time.Duration;
import java.time.Instant;
import java.util.Arrays;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.MethodOrderer;
import org.junit.jupiter.api.Order;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.TestMethodOrder;

/**
 * Runs in a JVM of its own with bptseg.jar, no explicit library path and a java.library.path
 * without the library: the class must load the copy inside the jar, extracted under a name of
 * its version and contents that later starts reuse, with stale copies of other versions removed;
 * class loaders of their own get copies of their own and unload them again.
 */
@Tag("standalone")
@TestMethodOrder(MethodOrderer.OrderAnnotation.class)
class StandaloneLoadingTest {
    private static final Path TMP = Paths.get(System.getProperty(NativeLoader.TMPDIR_PROPERTY));
    private static final Path TASKS = Paths.get("/proc/self/task");

    @Test
    @Order(1)
    void extractsOnceUnderAStableNameAndRemovesStaleCopies() throws Exception {
        assertNull(System.getProperty(NativeLoader.PATH_PROPERTY));
        Files.createDirectories(TMP);
        Instant old = Instant.now().minus(Duration.ofDays(2));
        Path staleSo = file("libbptseg-0.0.9-0123456789abcdef.so", old);
        Path staleDll = file("bptseg-0.0.9-0123456789abcdef-1.dll", old);
        Path recent = file("libbptseg-0.0.8-fedcba9876543210.so", Instant.now());
        Path unrelated = file("libbptseg-helper.so", old);

        assertEquals(TestPhotos.FOREGROUND, TestPhotos.segmentSmallImage());

        String from = NativeLoader.loadedFrom();
        assertTrue(
            from.startsWith("the jar's " + NativeLoader.resourcePath() + " extracted to "), from);
        Path copy = Paths.get(from.substring(from.indexOf(" extracted to ") + 14));
        assertEquals(TMP.toAbsolutePath(), copy.getParent());
        assertTrue(copy.getFileName().toString().matches(
                       "libbptseg-" + NativeLoader.version() + "-[0-9a-f]{16}\\.so"),
            copy.toString());
        assertTrue(Arrays.equals(jarsCopy(), Files.readAllBytes(copy)));
        assertFalse(Files.exists(staleSo), "a stale copy stays: " + staleSo);
        assertFalse(Files.exists(staleDll), "a stale copy stays: " + staleDll);
        assertTrue(Files.exists(recent), "a copy that may be in use was removed");
        assertTrue(Files.exists(unrelated), "a file of another name was removed");
        Files.delete(recent);
        Files.delete(unrelated);

        // A later start loads the same file as it is.
        Object key = Files.readAttributes(copy, BasicFileAttributes.class).fileKey();
        List<Path> before = list();
        List<String> childOptions = List.of("-D" + NativeLoader.TMPDIR_PROPERTY + "=" + TMP,
            "-Djava.library.path=" + System.getProperty("java.library.path"));
        ChildJvm child = ChildJvm.run(StandaloneLoadingTest.class, childOptions);
        assertEquals(0, child.status, child.output);
        assertTrue(child.hasLine("loaded from " + from), child.output);
        assertEquals(key, Files.readAttributes(copy, BasicFileAttributes.class).fileKey());
        assertEquals(before, list());

        // A copy that others may write could be changed between the check and the load: it is
        // written afresh instead.
        Files.setPosixFilePermissions(copy, PosixFilePermissions.fromString("rw-rw-rw-"));
        child = ChildJvm.run(StandaloneLoadingTest.class, childOptions);
        assertEquals(0, child.status, child.output);
        assertTrue(child.hasLine("loaded from " + from), child.output);
        assertFalse(key.equals(Files.readAttributes(copy, BasicFileAttributes.class).fileKey()));
        assertFalse(Files.getPosixFilePermissions(copy).contains(PosixFilePermission.OTHERS_WRITE));
        assertEquals(before, list());
    }

    @Test
    @Order(2)
    void classLoadersOfTheirOwnLoadAndUnloadCopiesOfTheirOwn() throws Exception {
        NativeLoader.load();
        int threadsBefore = poolThreads();
        for (int round = 1; round <= 2; round++) {
            WeakReference<ClassLoader> loader = segmentInOwnLoader();
            if (Runtime.getRuntime().availableProcessors() > 1 && Files.isDirectory(TASKS)) {
                assertTrue(poolThreads() > threadsBefore, "the photograph ran on the pool");
            }
            // The JVM unloads the library once the loader is collected; its unload hook stops
            // the library's threads.
            long until = System.nanoTime() + Duration.ofSeconds(60).toNanos();
            while ((loader.get() != null || poolThreads() != threadsBefore)
                && System.nanoTime() < until) {
                System.gc();
                Thread.sleep(50);
            }
            assertNull(loader.get(), "round " + round + ": the class loader is not collected");
            assertEquals(threadsBefore, poolThreads(),
                "round " + round + ": the unloaded library's threads still run");
        }
    }

    /** For the child JVM: loads the library and says from where. */
    public static void main(String[] args) {
        if (TestPhotos.segmentSmallImage() == TestPhotos.FOREGROUND) {
            System.out.println("loaded from " + NativeLoader.loadedFrom());
        }
    }

    /**
     * Loads the library jar's classes into a class loader of their own, segments a photograph
     * large enough for the library's worker pool with them, and lets go of everything.
     */
    private static WeakReference<ClassLoader> segmentInOwnLoader() throws Exception {
        URL jar = BptSegmenter.class.getProtectionDomain().getCodeSource().getLocation();
        try (URLClassLoader loader =
                 new URLClassLoader(new URL[] {jar}, ClassLoader.getPlatformClassLoader())) {
            Class<?> loaderClass = Class.forName(NativeLoader.class.getName(), true, loader);
            loaderClass.getMethod("load").invoke(null);
            String from = (String) loaderClass.getMethod("loadedFrom").invoke(null);
            assertTrue(from.matches(".* extracted to .*-[0-9a-f]{16}-[0-9]+\\.so"), from);

            Class<?> segmenterClass = Class.forName(BptSegmenter.class.getName(), true, loader);
            int side = 1024;
            TestPhotos.Rgb image = TestPhotos.twoHalves(side, side, 9);
            byte[] mask = new byte[side * side];
            try (AutoCloseable segmenter =
                     (AutoCloseable) segmenterClass.getConstructor().newInstance()) {
                Method init = segmenterClass.getMethod("init", byte[].class, int.class, int.class);
                Method segment = segmenterClass.getMethod("segment", byte[].class, byte[].class);
                init.invoke(segmenter, image.pixels, side, side);
                segment.invoke(segmenter, TestPhotos.twoStrokes(side, side), mask);
            }
            assertEquals(TestPhotos.FOREGROUND, mask[side * side / 2 + 2]);
            assertEquals(TestPhotos.BACKGROUND, mask[side * side / 2 + side - 3]);
            return new WeakReference<>(loader);
        }
    }

    /** The library's worker threads in this process, where the system lists them (Linux). */
    private static int poolThreads() throws IOException {
        if (!Files.isDirectory(TASKS)) {
            return 0;
        }
        try (Stream<Path> all = Files.list(TASKS)) {
            return (int) all
                .filter(task -> {
                    try {
                        return Files.readString(task.resolve("comm")).trim().equals("bptseg-pool");
                    } catch (IOException e) {
                        return false; // a thread that ended meanwhile
                    }
                })
                .count();
        }
    }

    private static byte[] jarsCopy() throws IOException {
        try (InputStream in = NativeLoader.class.getResourceAsStream(NativeLoader.resourcePath())) {
            assertNotNull(in, NativeLoader.resourcePath());
            return in.readAllBytes();
        }
    }

    private static Path file(String name, Instant modified) throws IOException {
        Path file = TMP.resolve(name);
        Files.write(file, new byte[] {1, 2, 3});
        Files.setLastModifiedTime(file, FileTime.from(modified));
        return file;
    }

    private static List<Path> list() throws IOException {
        try (Stream<Path> files = Files.list(TMP)) {
            return files.sorted().collect(Collectors.toList());
        }
    }
}
