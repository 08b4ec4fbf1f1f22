package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Outputs in the way are found before a photo's tree is built, the rows of failures keep the
 * photo's size and scribble set, and a rerun's closing line counts the photos it skipped.
 */
class BatchOutputCheckTest {
    @TempDir Path dir;

    private Path images;
    private Path set;
    private Path out;
    private Path trees;

    @BeforeEach
    void folders() throws IOException {
        images = Files.createDirectories(dir.resolve("images"));
        set = Files.createDirectories(dir.resolve("set"));
        Files.copy(ToolRun.samples().resolve("coffee.png"), images.resolve("coffee.png"));
        Files.copy(ToolRun.samples().resolve("coffee-scribbles.png"), set.resolve("coffee.png"));
        out = dir.resolve("out");
        trees = dir.resolve("trees");
    }

    /** Puts something that is no output to replace at a path. */
    interface Obstacle {
        void put(Path at, Path photo) throws Exception;
    }

    static Stream<Arguments> obstacles() {
        return Stream.of(Arguments.of("a folder at the mask", "mask",
                             (Obstacle) (at, photo) -> Files.createDirectories(at), "a folder"),
            Arguments.of("a FIFO at the mask", "mask",
                (Obstacle) (at, photo)
                    -> {
                    Files.createDirectories(at.getParent());
                    Process p = new ProcessBuilder("mkfifo", at.toString()).start();
                    assumeTrue(p.waitFor() == 0, "mkfifo is not available");
                },
                "not a regular file"),
            Arguments.of("the mask a link to the photo", "mask",
                (Obstacle) (at, photo)
                    -> {
                    Files.createDirectories(at.getParent());
                    Files.createSymbolicLink(at, photo);
                },
                "would overwrite the input"),
            Arguments.of("a folder at the tree file", "tree",
                (Obstacle) (at, photo) -> Files.createDirectories(at), "a folder"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("obstacles")
    void anOutputInTheWayCostsNoBuild(String name, String which, Obstacle obstacle, String says)
        throws Exception {
        Path mask = out.resolve("set").resolve("coffee.png");
        Path tree = trees.resolve("coffee.bpt");
        obstacle.put(which.equals("mask") ? mask : tree, images.resolve("coffee.png"));
        BatchCommandTest.Run run = BatchCommandTest.batch(images, set, out, "--trees", trees);
        assertEquals(1, run.status(), run.toString());
        String summary = Files.readString(out.resolve("summary.csv"));
        assertTrue(summary.contains(says), summary);
        assertFalse(summary.contains("(-o)"), summary);
        assertTrue(summary.contains(",600,400,,,,"), "size kept, nothing built: " + summary);
        assertTrue(run.out().contains("0 trees built"), run.out());
        assertFalse(Files.isRegularFile(tree), "no tree was built and saved");
    }

    @Test
    void aRerunCountsThePhotosItSkipped() {
        BatchCommandTest.Run first = BatchCommandTest.batch(images, set, out);
        assertEquals(0, first.status(), first.toString());
        assertTrue(
            first.out().contains("1 trees built, 0 loaded, 0 photos done before"), first.out());
        BatchCommandTest.Run again = BatchCommandTest.batch(images, set, out);
        assertEquals(0, again.status(), again.toString());
        assertTrue(
            again.out().contains("0 trees built, 0 loaded, 1 photos done before"), again.out());
    }

    @Test
    void aSummaryFileInTheWayIsFoundBeforeAnyBuild() throws IOException {
        Files.createDirectories(out.resolve("summary.csv"));
        BatchCommandTest.Run run = BatchCommandTest.batch(images, set, out);
        assertEquals(1, run.status(), run.toString());
        assertTrue(run.err().contains("summary.csv: an output goes here, but this is a folder"),
            run.err());
        assertFalse(run.err().contains("[1/1]"), "no photo was processed: " + run.err());
    }
}
