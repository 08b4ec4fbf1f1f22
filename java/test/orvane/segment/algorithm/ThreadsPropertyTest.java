package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/** Runs in a JVM of its own started with -Dbptseg.threads=3. */
@Tag("standalone")
class ThreadsPropertyTest {
    @Test
    void thePropertySetsTheThreadCountWhenTheClassLoads() {
        assertEquals("3", System.getProperty(BptSegmenter.THREADS_PROPERTY));
        assertEquals(3, BptSegmenter.getThreads());
    }
}
