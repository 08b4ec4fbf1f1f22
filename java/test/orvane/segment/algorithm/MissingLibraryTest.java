package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/**
 * Runs in a JVM of its own with the classes but no native library anywhere: loading fails with
 * an error that names every place tried, fails the same way when tried again, and succeeds once
 * the caller names a file that holds the library.
 */
@Tag("standalone")
class MissingLibraryTest {
    @Test
    void failedLoadSaysWhatWasTriedAndCanBeRetried() {
        String explicit = System.getProperty(NativeLoader.PATH_PROPERTY);
        UnsatisfiedLinkError e = assertThrows(UnsatisfiedLinkError.class, BptSegmenter::new);
        String message = e.getMessage();
        assertTrue(message.contains(explicit), message);
        assertTrue(message.contains("System.loadLibrary(\"bptseg\")"), message);
        assertTrue(message.contains("java.library.path"), message);
        assertTrue(message.contains(NativeLoader.resourcePath()
                       + " (not in the jar; it holds no native library)"),
            message);
        assertFalse(NativeLoader.isLoaded());
        assertNull(NativeLoader.loadedFrom());

        // The class stays usable: the second attempt fails afresh, not with NoClassDefFoundError.
        UnsatisfiedLinkError again = assertThrows(UnsatisfiedLinkError.class, BptSegmenter::new);
        assertEquals(message, again.getMessage());

        Path absent = Path.of(explicit).resolveSibling("also-absent.so");
        UnsatisfiedLinkError noFile =
            assertThrows(UnsatisfiedLinkError.class, () -> NativeLoader.load(absent));
        assertTrue(noFile.getMessage().contains(absent.toString()), noFile.getMessage());
        assertFalse(NativeLoader.isLoaded());

        Path library = Path.of(System.getProperty("bptseg.test.good.library"));
        NativeLoader.load(library);
        assertTrue(NativeLoader.isLoaded());
        assertEquals(library.toAbsolutePath().toString(), NativeLoader.loadedFrom());
        assertEquals(TestPhotos.FOREGROUND, TestPhotos.segmentSmallImage());
    }
}
