package orvane.segment.algorithm;

import java.io.File;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.nio.file.StandardCopyOption;
import java.nio.file.attribute.FileTime;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFileAttributes;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.UserPrincipal;
import java.security.MessageDigest;
import java.security.NoSuchAlgorithmException;
import java.time.Duration;
import java.time.Instant;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import java.util.regex.Pattern;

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
 *       libbptseg.so} ({@code bptseg.dll} on Windows);
 *   <li>the copy inside the jar for this platform, {@code /native/<platform>/<file>}: {@code
 *       linux-x86-64} and {@code linux-aarch64} with {@code libbptseg-<version>.so}, {@code
 *       windows-x86-64} with {@code bptseg-<version>.dll}. It is extracted into the folder named by
 *       {@value #TMPDIR_PROPERTY} (default {@code java.io.tmpdir}) under a name made of the version
 *       and a hash of its contents, for instance {@code libbptseg-1.2.0-0123456789abcdef.so}, and
 *       kept there: later starts load the same file instead of writing it again (a file of that
 *       name with other contents is replaced). Copies of other versions or contents that have not
 *       been used for a day are removed, unless the system keeps them (Windows does while a
 *       process has the library loaded). Set the property when the default temporary folder is
 *       mounted {@code noexec}, or is not the user's own.
 * </ol>
 *
 * <p>The virtual machine loads one library file into one class loader only: when class loaders of
 * their own in one virtual machine (applications in one server, say) each load these classes,
 * each gets a copy of its own, numbered after the first ({@code ...-0123456789abcdef-1.so}).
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

    /** The platforms the jar is built with, and how each names a library file. */
    private static final Map<String, String> PLATFORM_FILES =
        Map.of("linux-x86-64", "lib%s.so", "linux-aarch64", "lib%s.so", "windows-x86-64", "%s.dll");

    /** Class loaders of their own that load these classes at once get numbered copies. */
    private static final int MAX_COPIES = 16;

    /** Extracted copies of other versions or contents unused for this long are removed. */
    private static final Duration STALE_AFTER = Duration.ofDays(1);

    /** The names extracted copies of any version have ({@code lib} and {@code .so} or not). */
    private static final Pattern EXTRACTED_NAME = Pattern.compile(
        "(lib)?" + LIBRARY_NAME + "-[0-9][0-9A-Za-z.+_-]*-[0-9a-f]{16}(-[0-9]+)?\\.(so|dll|dylib)");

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
        return "/native/" + platform(System.getProperty("os.name"), System.getProperty("os.arch"))
            + "/" + System.mapLibraryName(LIBRARY_NAME + "-" + version());
    }

    /**
     * The folder of the jar for a platform, from the virtual machine's os.name and os.arch: for
     * instance {@code linux-x86-64} or {@code windows-x86-64}.
     */
    static String platform(String osName, String osArch) {
        String os = osName.toLowerCase(Locale.ROOT);
        String arch = osArch.toLowerCase(Locale.ROOT);
        if (os.startsWith("linux")) {
            os = "linux";
        } else if (os.startsWith("windows")) {
            os = "windows";
        } else if (os.startsWith("mac") || os.startsWith("darwin")) {
            os = "macos";
        } else {
            os = os.replace(' ', '_');
        }
        return os + "-" + ARCH_FOLDERS.getOrDefault(arch, arch);
    }

    /** Which of the known platforms the jar holds a library for, as a phrase. */
    private static String platformsInJar() {
        List<String> found = new ArrayList<>();
        for (Map.Entry<String, String> platform : PLATFORM_FILES.entrySet()) {
            String file = String.format(platform.getValue(), LIBRARY_NAME + "-" + version());
            if (NativeLoader.class.getResource("/native/" + platform.getKey() + "/" + file)
                != null) {
                found.add(platform.getKey());
            }
        }
        found.sort(null);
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
        byte[] contents;
        try (InputStream in = NativeLoader.class.getResourceAsStream(resource)) {
            if (in == null) {
                tried.add(where + " (not in the jar; " + platformsInJar() + ")");
                return;
            }
            contents = in.readAllBytes();
        } catch (IOException e) {
            tried.add(where + " (reading it failed: " + e + ")");
            return;
        }
        Path folder =
            Paths.get(System.getProperty(TMPDIR_PROPERTY, System.getProperty("java.io.tmpdir")))
                .toAbsolutePath();
        if (!Files.isDirectory(folder)) {
            tried.add(where + " (no folder " + folder + " to extract it to)");
            return;
        }
        String stem = LIBRARY_NAME + "-" + version() + "-" + contentHash(contents);
        removeStaleCopies(folder, stem);
        UserPrincipal user;
        try {
            user = currentUser(folder);
        } catch (IOException | SecurityException e) {
            tried.add(where + " (cannot write to " + folder + ": " + e + ")");
            return;
        }
        for (int copy = 0; copy < MAX_COPIES; copy++) {
            Path file = folder.resolve(System.mapLibraryName(copy == 0 ? stem : stem + "-" + copy));
            try {
                extract(contents, file, user);
            } catch (IOException | SecurityException e) {
                // Another user's file of that name, or a copy the system keeps locked
                // with other contents: the next name may do.
                tried.add(where + " (extraction to " + file + " failed: " + e + ")");
                continue;
            }
            String extracted = where + " extracted to " + file;
            try {
                System.load(file.toString());
            } catch (UnsatisfiedLinkError e) {
                String message = String.valueOf(e.getMessage());
                tried.add(extracted + " (" + message + ")");
                if (message.contains("another classloader")) {
                    continue;
                }
                return;
            } catch (SecurityException e) {
                tried.add(extracted + " (" + e + ")");
                return;
            }
            tryLoad(tried, extracted, () -> {}); // loaded above: the version check alone
            return;
        }
    }

    /** The first 64 bits of the SHA-256 of the bytes, as 16 hexadecimal digits. */
    private static String contentHash(byte[] contents) {
        try {
            byte[] digest = MessageDigest.getInstance("SHA-256").digest(contents);
            StringBuilder hex = new StringBuilder();
            for (int i = 0; i < 8; i++) {
                hex.append(String.format("%02x", digest[i] & 0xff));
            }
            return hex.toString();
        } catch (NoSuchAlgorithmException e) {
            throw new IllegalStateException("every Java platform has SHA-256", e);
        }
    }

    /**
     * The owner of the files this process writes into the folder where the file system knows
     * owners and permissions (POSIX), else null.
     */
    private static UserPrincipal currentUser(Path folder) throws IOException {
        if (Files.getFileAttributeView(folder, PosixFileAttributeView.class) == null) {
            return null;
        }
        Path probe = Files.createTempFile(folder, "." + LIBRARY_NAME + "-", ".owner");
        try {
            return Files.getOwner(probe);
        } finally {
            Files.deleteIfExists(probe);
        }
    }

    /**
     * Makes the file hold the contents: kept if it does already (its time of modification set to
     * now, so that no other start removes it as stale meanwhile), else written to a file beside it
     * and moved into place in one step, so that no process ever loads a half-written copy. In a
     * folder shared by several users, only a plain file of this user that no one else may write
     * is loaded (anyone else could change its contents between the check and the load): another
     * user's file of the name is left alone, a file of this user that others may write replaced.
     */
    private static void extract(byte[] contents, Path file, UserPrincipal user) throws IOException {
        if (user != null && Files.exists(file, LinkOption.NOFOLLOW_LINKS)) {
            PosixFileAttributes attributes =
                Files.readAttributes(file, PosixFileAttributes.class, LinkOption.NOFOLLOW_LINKS);
            if (!attributes.owner().equals(user)) {
                throw new IOException(file + " belongs to " + attributes.owner().getName());
            }
            if (attributes.permissions().contains(PosixFilePermission.GROUP_WRITE)
                || attributes.permissions().contains(PosixFilePermission.OTHERS_WRITE)) {
                write(contents, file);
                return;
            }
        }
        if (holds(file, contents)) {
            try {
                Files.setLastModifiedTime(file, FileTime.from(Instant.now()));
            } catch (IOException e) {
                // A copy in use that the system keeps as it is; it is not stale either.
            }
            return;
        }
        write(contents, file);
    }

    private static void write(byte[] contents, Path file) throws IOException {
        Path part = Files.createTempFile(file.getParent(), file.getFileName() + ".", ".part");
        try {
            Files.write(part, contents);
            try {
                Files.move(part, file, StandardCopyOption.ATOMIC_MOVE,
                    StandardCopyOption.REPLACE_EXISTING);
            } catch (IOException e) {
                // Another start may have put the same copy there meanwhile.
                if (!holds(file, contents)) {
                    throw e;
                }
            }
        } finally {
            Files.deleteIfExists(part);
        }
    }

    private static boolean holds(Path file, byte[] contents) throws IOException {
        return Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS)
            && Files.size(file) == contents.length
            && Arrays.equals(Files.readAllBytes(file), contents);
    }

    /**
     * Removes extracted copies of other versions or contents than {@code stem} names that have not
     * been used for {@link #STALE_AFTER}. A copy that the system keeps (Windows, while a process
     * has it loaded) or that cannot be removed for any other reason stays.
     */
    private static void removeStaleCopies(Path folder, String stem) {
        Instant before = Instant.now().minus(STALE_AFTER);
        try (DirectoryStream<Path> files = Files.newDirectoryStream(folder)) {
            for (Path file : files) {
                String name = file.getFileName().toString();
                if (!EXTRACTED_NAME.matcher(name).matches() || name.contains(stem)) {
                    continue;
                }
                try {
                    if (Files.getLastModifiedTime(file).toInstant().isBefore(before)) {
                        Files.deleteIfExists(file);
                    }
                } catch (IOException | SecurityException e) {
                    // In use, or not ours: left alone.
                }
            }
        } catch (IOException | SecurityException e) {
            // An unreadable folder: the extraction below reports what fails.
        }
    }
}
