package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import java.util.jar.Attributes;
import java.util.jar.JarFile;
import org.junit.jupiter.api.Test;

/**
 * The loader's public surface in the usual run: the library of this build, named by the property.
 */
class NativeLoaderTest {
    @Test
    void loadsTheNamedLibraryOnceAndReportsWhere() {
        new BptSegmenter().close();
        assertTrue(NativeLoader.isLoaded());
        String from = NativeLoader.loadedFrom();
        String named =
            Path.of(System.getProperty(NativeLoader.PATH_PROPERTY)).toAbsolutePath().toString();
        assertEquals(NativeLoader.PATH_PROPERTY + "=" + named, from);

        // Loaded is loaded: neither call loads a second copy.
        NativeLoader.load();
        NativeLoader.load(Path.of("no-such-library.so"));
        assertEquals(from, NativeLoader.loadedFrom());
    }

    @Test
    void versionIsTheJarsVersion() throws Exception {
        // The jar the class came from (the test jar shares its package, so not Package's view).
        Path jar =
            Path.of(BptSegmenter.class.getProtectionDomain().getCodeSource().getLocation().toURI());
        try (JarFile file = new JarFile(jar.toFile())) {
            Attributes main = file.getManifest().getMainAttributes();
            assertEquals(main.getValue("Implementation-Version"), NativeLoader.version());
        }
        assertTrue(NativeLoader.version().matches("\\d+\\.\\d+\\.\\d+.*"), NativeLoader.version());
    }

    @Test
    void platformFoldersFollowTheJvmsSystemAndProcessorNames() {
        String[][] cases = {
            {"Linux", "amd64", "linux-x86-64"},
            {"Linux", "aarch64", "linux-aarch64"},
            {"Windows 10", "amd64", "windows-x86-64"},
            {"Windows Server 2022", "x86_64", "windows-x86-64"},
            {"Windows 11", "aarch64", "windows-aarch64"},
            {"Mac OS X", "aarch64", "macos-aarch64"},
            {"FreeBSD", "amd64", "freebsd-x86-64"},
        };
        for (String[] c : cases) {
            assertEquals(c[2], NativeLoader.platform(c[0], c[1]), c[0] + " " + c[1]);
        }
        assertTrue(NativeLoader.resourcePath().endsWith(
                       "/" + System.mapLibraryName("bptseg-" + NativeLoader.version())),
            NativeLoader.resourcePath());
    }
}
