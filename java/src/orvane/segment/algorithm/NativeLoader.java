package orvane.segment.algorithm;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;

/**
 * Loads the native library {@code libbptseg.so} once per class loader, trying in this order:
 *
 * <ol>
 *   <li>the file named by the system property {@value #PATH_PROPERTY} (an absolute path);
 *   <li>{@code System.loadLibrary("bptseg")}, which searches {@code java.library.path};
 *   <li>the copy inside the jar at {@code /native/<os>-<arch>/libbptseg.so}, extracted to a
 *       uniquely named file in the folder named by {@value #TMPDIR_PROPERTY} (default {@code
 *       java.io.tmpdir}) and deleted as soon as it is loaded. Set that property when the default
 *       temporary folder is mounted {@code noexec}.
 * </ol>
 *
 * <p>When all fail, an {@link UnsatisfiedLinkError} names every place tried and why each failed.
 */
final class NativeLoader {
    /** System property naming the library file to load instead of searching for it. */
    static final String PATH_PROPERTY = "bptseg.library.path";

    /** System property naming the folder the jar's copy of the library is extracted to. */
    static final String TMPDIR_PROPERTY = "bptseg.library.tmpdir";

    private static final String LIBRARY_NAME = "bptseg";

    private static String loadedFrom;

    private NativeLoader() {}

    /** Loads the library unless this class has already loaded it. */
    static synchronized void load() {
        if (loadedFrom != null) {
            return;
        }
        List<String> tried = new ArrayList<>();
        String explicit = System.getProperty(PATH_PROPERTY);
        if (explicit != null && !explicit.isEmpty()) {
            if (tryLoad(tried, explicit, () -> System.load(new File(explicit).getAbsolutePath()))) {
                return;
            }
        }
        if (tryLoad(
                tried,
                "System.loadLibrary(\"" + LIBRARY_NAME + "\") on java.library.path="
                        + System.getProperty("java.library.path"),
                () -> System.loadLibrary(LIBRARY_NAME))) {
            return;
        }
        loadFromJar(tried);
        if (loadedFrom == null) {
            throw new UnsatisfiedLinkError(
                    "bptseg: could not load the native library; tried " + String.join("; ", tried));
        }
    }

    /** Where the library was loaded from, or null before it was loaded. */
    static synchronized String loadedFrom() {
        return loadedFrom;
    }

    /** The resource path of the jar's copy of the library for this platform. */
    static String resourcePath() {
        return "/native/" + platform() + "/" + System.mapLibraryName(LIBRARY_NAME);
    }

    private static String platform() {
        String os = System.getProperty("os.name").toLowerCase(Locale.ROOT);
        String arch = System.getProperty("os.arch").toLowerCase(Locale.ROOT);
        if (os.startsWith("linux")) {
            os = "linux";
        }
        if (arch.equals("amd64") || arch.equals("x86_64")) {
            arch = "x86-64";
        }
        return os + "-" + arch;
    }

    private interface Loading {
        void run();
    }

    private static boolean tryLoad(List<String> tried, String where, Loading loading) {
        try {
            loading.run();
            loadedFrom = where;
            return true;
        } catch (UnsatisfiedLinkError | SecurityException e) {
            tried.add(where + " (" + e.getMessage() + ")");
            return false;
        }
    }

    private static void loadFromJar(List<String> tried) {
        String resource = resourcePath();
        String where = "the jar's " + resource;
        try (InputStream in = NativeLoader.class.getResourceAsStream(resource)) {
            if (in == null) {
                tried.add(where + " (not in the jar)");
                return;
            }
            Path folder = Paths.get(System.getProperty(TMPDIR_PROPERTY, System.getProperty("java.io.tmpdir")));
            Path file = Files.createTempFile(folder, "libbptseg-", ".so");
            try {
                Files.copy(in, file, StandardCopyOption.REPLACE_EXISTING);
                tryLoad(tried, where + " extracted to " + file, () -> System.load(file.toString()));
            } finally {
                // Once loaded, the mapping stays valid without the file.
                Files.deleteIfExists(file);
            }
        } catch (IOException | SecurityException e) {
            tried.add(where + " (extraction failed: " + e + ")");
        }
    }
}
