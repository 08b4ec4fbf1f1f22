package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.nio.file.Path;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/**
 * Runs in a JVM of its own whose first place to look (the property, or java.library.path) holds
 * a libbptseg.so reporting version 0.0.0-fake: the loader refuses it, naming both versions, and
 * keeps refusing, since the virtual machine cannot unload it.
 */
@Tag("standalone")
class ForeignVersionTest {
    @Test
    void refusesALibraryOfAnotherVersionAndKeepsRefusing() {
        UnsatisfiedLinkError e = assertThrows(UnsatisfiedLinkError.class, BptSegmenter::new);
        String message = e.getMessage();
        assertTrue(message.contains("its version is 0.0.0-fake"), message);
        assertTrue(message.contains("the classes' version is " + NativeLoader.version()), message);
        assertTrue(message.contains(System.getProperty("bptseg.test.refused.from")), message);
        assertFalse(NativeLoader.isLoaded());

        UnsatisfiedLinkError again = assertThrows(UnsatisfiedLinkError.class, BptSegmenter::new);
        assertEquals(message, again.getMessage());
        Path good = Path.of(System.getProperty("bptseg.test.good.library"));
        UnsatisfiedLinkError explicit =
            assertThrows(UnsatisfiedLinkError.class, () -> NativeLoader.load(good));
        assertEquals(message, explicit.getMessage());
        assertFalse(NativeLoader.isLoaded());
    }
}
