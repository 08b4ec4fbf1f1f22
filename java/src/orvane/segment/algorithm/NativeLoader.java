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
import java.util.Map;
import java.util.TreeSet;

/**
 * Loads the native library behind {@link BptSegmenter}, once per class loader.
 *
 * <p>{@link BptSegmenter}'s constructor calls {@link #load()}, so most programs never use this
 * class. Call it yourself to load the library ahead of time, from a file of your choice ({@link
 * #load(Path)}), or to find out whether and from where it was loaded.
 *
 * <p>{@link #load()} tries in this order:
 *
 * <ol>
 *   <li>the file named by the system property {@value #PATH_PROPERTY};
 *   <li>{@code System.loadLibrary("bptseg")}, which searches {@code java.library.path} for {@code
 *       libbptseg.so};
 *   <li>the copy inside the jar for this platform, {@code
 *       /native/linux-<arch>/libbptseg-<version>.so} with {@code <arch>} {@code x86-64} or {@code
 *       aarch64}, extracted to a uniquely named file in the folder named by {@value
 *       #TMPDIR_PROPERTY} (default {@code java.io.tmpdir}) and deleted as soon as it is loaded. Set
 *       that property when the default temporary folder is mounted {@code noexec}.
 * </ol>
 *
 * <p>A library found through the property or on {@code java.library.path} must be of the same
 * version as these classes ({@link #version()}); one of another version is refused with an
 * {@link UnsatisfiedLinkError} naming both versions. Since the virtual machine cannot unload a
 * library, a refused library stays refused: later calls raise the same error.
 *
 * <p>When nothing can be loaded, an {@link UnsatisfiedLinkError} names every place tried and why
 * each failed. Such a failure is not remembered: a later call tries again (after the caller has,
 * for instance, set the property or installed the library), and raises a fresh error saying what
 * was tried if it fails again.
 */
public final class NativeLoader {
    /** System property naming the library file to load instead of searching for it. */
    public static final String PATH_PROPERTY = "bptseg.library.path";

    /** System property naming the folder the jar's copy of the library is extracted to. */
    public static final String TMPDIR_PROPERTY = "bptseg.library.tmpdir";

    private static final String LIBRARY_NAME = "bptseg";

    /** os.arch values and the folder of the jar that holds their library. */
    private static final Map<String, String> ARCH_FOLDERS =
        Map.of("amd64", "x86-64", "x86_64", "x86-64", "aarch64", "aarch64", "arm64", "aarch64");

    private static volatile boolean loaded;

    private static String loadedFrom;

    /** Set once a library of another version was loaded: the virtual machine keeps it. */
    private static String refusal;

    private NativeLoader() {}

    /**
     * The version of these classes; the native library loaded must report the same.
     *
     * @return the version, for instance {@code "1.2.0"}
     */
    public static String version() { return LibraryVersion.VERSION; }

    /**
     * Whether the native library has been loaded into this class loader.
     *
     * @return true once {@link #load()} or {@link #load(Path)} has succeeded
     */
    public static boolean isLoaded() { return loaded; }

    /**
     * Where the native library was loaded from.
     *
     * @return a description of the place (a file, or the jar's copy and the file it was extracted
     *     to), or null while the library is not loaded
     */
    public static synchronized String loadedFrom() { return loadedFrom; }

    /**
     * Loads the native library from the places listed above, unless it is loaded already.
     *
     * @throws UnsatisfiedLinkError if no place holds a loadable library of this version; the
     *     message lists what was tried
     */
    public static void load() {
        if (loaded) {
            return;
        }
        synchronized (NativeLoader.class) {
            if (loaded) {
                return;
            }
            checkNotRefused();
            List<String> tried = new ArrayList<>();
            String explicit = System.getProperty(PATH_PROPERTY);
            if (explicit != null && !explicit.isEmpty()) {
                String file = new File(explicit).getAbsolutePath();
                if (tryLoad(tried, PATH_PROPERTY + "=" + file, () -> System.load(file))) {
                    return;
                }
            }
            String where = "System.loadLibrary(\"" + LIBRARY_NAME
                + "\") on java.library.path=" + System.getProperty("java.library.path");
            if (tryLoad(tried, where, () -> System.loadLibrary(LIBRARY_NAME))) {
                return;
            }
            loadFromJar(tried);
            if (!loaded) {
                throw new UnsatisfiedLinkError("bptseg " + version()
                    + ": could not load the native library; tried " + String.join("; ", tried));
            }
        }
    }

    /**
     * Loads the native library from the given file, unless a library is loaded already (from
     * wherever: the virtual machine keeps the first one; see {@link #loadedFrom()}).
     *
     * @param file the library, for instance {@code libbptseg.so} of a build of this version
     * @throws UnsatisfiedLinkError if the file cannot be loaded or is of another version
     */
    public static void load(Path file) {
        String path = file.toAbsolutePath().toString();
        synchronized (NativeLoader.class) {
            if (loaded) {
                return;
            }
            checkNotRefused();
            List<String> tried = new ArrayList<>();
            if (!tryLoad(tried, path, () -> System.load(path))) {
                throw new UnsatisfiedLinkError(
                    "bptseg " + version() + ": could not load the native library " + tried.get(0));
            }
        }
    }

    /** The resource path of the jar's copy of the library for this platform. */
    static String resourcePath() {
        return "/native/" + platform() + "/lib" + LIBRARY_NAME + "-" + version() + ".so";
    }

    private static String platform() {
        String os = System.getProperty("os.name").toLowerCase(Locale.ROOT);
        String arch = System.getProperty("os.arch").toLowerCase(Locale.ROOT);
        if (os.startsWith("linux")) {
            os = "linux";
        }
        return os + "-" + ARCH_FOLDERS.getOrDefault(arch, arch);
    }

    /** Which of the known platforms the jar holds a library for, as a phrase. */
    private static String platformsInJar() {
        List<String> found = new ArrayList<>();
        for (String arch : new TreeSet<>(ARCH_FOLDERS.values())) {
            String folder = "linux-" + arch;
            if (NativeLoader.class.getResource(
                    "/native/" + folder + "/lib" + LIBRARY_NAME + "-" + version() + ".so")
                != null) {
                found.add(folder);
            }
        }
        return found.isEmpty() ? "it holds no native library"
                               : "it holds " + String.join(", ", found);
    }

    /** The version the loaded library was built as. */
    private static native String libraryVersion();

    private interface Loading {
        void run();
    }

    private static void checkNotRefused() {
        if (refusal != null) {
            throw new UnsatisfiedLinkError(refusal);
        }
    }

    /** Runs one way of loading; true if it loaded a library of this version. */
    private static boolean tryLoad(List<String> tried, String where, Loading loading) {
        try {
            loading.run();
        } catch (UnsatisfiedLinkError | SecurityException e) {
            tried.add(where + " (" + e.getMessage() + ")");
            return false;
        }
        String found;
        try {
            found = libraryVersion();
        } catch (UnsatisfiedLinkError e) {
            found = "unknown (it reports none)";
        }
        if (!version().equals(found)) {
            refusal = "bptseg: refused the native library from " + where + ": its version is "
                + found + ", the classes' version is " + version()
                + " (use the library of the same build as the jar)";
            throw new UnsatisfiedLinkError(refusal);
        }
        loadedFrom = where;
        loaded = true;
        return true;
    }

    private static void loadFromJar(List<String> tried) {
        String resource = resourcePath();
        String where = "the jar's " + resource;
        try (InputStream in = NativeLoader.class.getResourceAsStream(resource)) {
            if (in == null) {
                tried.add(where + " (not in the jar; " + platformsInJar() + ")");
                return;
            }
            Path folder = Paths.get(
                System.getProperty(TMPDIR_PROPERTY, System.getProperty("java.io.tmpdir")));
            Path file =
                Files.createTempFile(folder, "lib" + LIBRARY_NAME + "-" + version() + "-", ".so");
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
