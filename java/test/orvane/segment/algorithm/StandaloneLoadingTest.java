package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.List;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;

/**
 * Runs in a JVM of its own with bptseg.jar, no explicit library path and a java.library.path
 * without the library: the class must load the copy inside the jar and leave no extracted file
 * behind.
 */
@Tag("standalone")
class StandaloneLoadingTest {
    @Test
    void loadsTheJarsCopyAndLeavesNoFileBehind() throws IOException {
        assertNull(System.getProperty(NativeLoader.PATH_PROPERTY));
        Path tmp = Paths.get(System.getProperty(NativeLoader.TMPDIR_PROPERTY));
        Files.createDirectories(tmp);
        List<Path> before = list(tmp);

        assertEquals(TestPhotos.FOREGROUND, TestPhotos.segmentSmallImage());

        String from = NativeLoader.loadedFrom();
        assertTrue(from.startsWith("the jar's " + NativeLoader.resourcePath()), from);
        assertTrue(from.contains(tmp.toString()), from);
        assertEquals(before, list(tmp), "no extracted file is left in " + tmp);
    }

    private static List<Path> list(Path folder) throws IOException {
        try (Stream<Path> files = Files.list(folder)) {
            return files.sorted().collect(Collectors.toList());
        }
    }
}
