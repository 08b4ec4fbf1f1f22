package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/**
 * Runs in a JVM of its own with the classes but no native library anywhere: loading fails with
 * an error that names every place tried.
 */
@Tag("standalone")
class MissingLibraryTest {
    @Test
    void unsatisfiedLinkErrorSaysWhatWasTried() {
        String explicit = System.getProperty(NativeLoader.PATH_PROPERTY);
        UnsatisfiedLinkError e = assertThrows(UnsatisfiedLinkError.class, BptSegmenter::new);
        String message = e.getMessage();
        assertTrue(message.contains(explicit), message);
        assertTrue(message.contains("System.loadLibrary(\"bptseg\")"), message);
        assertTrue(message.contains("java.library.path"), message);
        assertTrue(message.contains(NativeLoader.resourcePath() + " (not in the jar)"), message);
    }
}
