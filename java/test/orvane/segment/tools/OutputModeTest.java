package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.List;
import java.util.Set;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/**
 * The tools' outputs have the modes of files written in place, so that results on a shared
 * volume can be read by others: a new file the default mode less the umask, a rewritten file
 * the mode it had.
 */
class OutputModeTest {
    @TempDir Path dir;

    private static final Path PHOTO = ToolRun.samples().resolve("coffee.png");
    private static final Path SCRIBBLES = ToolRun.samples().resolve("coffee-scribbles.png");

    /** Runs the tool; returns the files it wrote. */
    private List<Path> run(String tool) throws IOException {
        Path out = dir.resolve("out");
        if (tool.equals("segment")) {
            ToolRun run = ToolRun.of(
                PHOTO.toString(), SCRIBBLES.toString(), "--overlay", "-o", out.toString());
            assertEquals(0, run.status, run.toString());
            return List.of(out.resolve("coffee-scribbles-mask.png"),
                out.resolve("coffee-scribbles-overlay.png"));
        }
        Path images = Files.createDirectories(dir.resolve("images"));
        Path set = Files.createDirectories(dir.resolve("set"));
        if (!Files.exists(images.resolve("coffee.png"))) {
            Files.copy(PHOTO, images.resolve("coffee.png"));
            Files.copy(SCRIBBLES, set.resolve("coffee.png"));
        }
        Path trees = dir.resolve("trees");
        BatchCommandTest.Run run =
            BatchCommandTest.batch(images, set, out, "--trees", trees, "--redo");
        assertEquals(0, run.status(), run.toString());
        return List.of(out.resolve("set").resolve("coffee.png"), out.resolve("summary.csv"),
            trees.resolve("coffee.bpt"));
    }

    @ParameterizedTest
    @ValueSource(strings = {"segment", "batch"})
    void outputsHaveTheModesOfFilesWrittenInPlace(String tool) throws IOException {
        Path probe = Files.createFile(dir.resolve("probe"));
        Set<PosixFilePermission> fresh = Files.getPosixFilePermissions(probe);
        List<Path> outputs = run(tool);
        for (Path file : outputs) {
            assertEquals(fresh, Files.getPosixFilePermissions(file), file + " when new");
        }
        Set<PosixFilePermission> unusual = PosixFilePermissions.fromString("rw----r--");
        for (Path file : outputs) {
            Files.setPosixFilePermissions(file, unusual);
        }
        // The tree file is loaded instead of built the second time; it is then not rewritten,
        // and keeps its mode all the more.
        run(tool);
        for (Path file : outputs) {
            assertEquals(unusual, Files.getPosixFilePermissions(file), file + " when rewritten");
        }
    }
}
