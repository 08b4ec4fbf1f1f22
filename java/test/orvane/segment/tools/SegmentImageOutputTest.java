package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeFalse;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.ArrayList;
import java.util.List;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Outputs that would destroy an input, or anything but a regular file, and output folders that
 * cannot be written are refused before the hierarchy is built: one line, exit status 1, every
 * file as it was.
 */
class SegmentImageOutputTest {
    @TempDir Path dir;

    private static final Path PHOTO = ToolRun.samples().resolve("coffee.png");
    private static final Path SCRIBBLES = ToolRun.samples().resolve("coffee-scribbles.png");

    /** A folder laid out for one case, and the command line run in it. */
    interface Setup {
        String[] prepare(Path dir) throws IOException;
    }

    static Stream<Arguments> overwrites() {
        return Stream.of(
            // The photo happens to be named like the mask of the scribble file.
            Arguments.of("photo named like the mask", "cup-mask.png",
                (Setup) d
                -> new String[] {copy(PHOTO, d, "cup-mask.png"), copy(SCRIBBLES, d, "cup.png"),
                    "-o", d.toString()}),
            // Another name for the same folder: compared as files, not as names.
            Arguments.of("photo reached through a linked folder", "cup-mask.png",
                (Setup) d
                -> new String[] {copy(PHOTO, d, "cup-mask.png"), copy(SCRIBBLES, d, "cup.png"),
                    "-o", Files.createSymbolicLink(d.resolve("link"), d).toString()}),
            Arguments.of("scribbles named like another's mask", "a-mask.png",
                (Setup) d
                -> new String[] {copy(PHOTO, d, "photo.png"), copy(SCRIBBLES, d, "a.png"),
                    copy(SCRIBBLES, d, "a-mask.png"), "-o", d.toString()}),
            Arguments.of("scribbles named like another's overlay", "b-overlay.png",
                (Setup) d
                -> new String[] {copy(PHOTO, d, "photo.png"), copy(SCRIBBLES, d, "b.png"),
                    copy(SCRIBBLES, d, "b-overlay.png"), "--overlay", "-o", d.toString()}));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("overwrites")
    void anOutputThatIsAnInputIsRefused(String name, String victim, Setup setup)
        throws IOException {
        String[] args = setup.prepare(dir);
        List<Path> before = listing(dir);
        byte[] victimBytes = Files.readAllBytes(dir.resolve(victim));
        ToolRun run = ToolRun.of(args);
        assertRefused(run, "would overwrite the input");
        assertArrayEquals(victimBytes, Files.readAllBytes(dir.resolve(victim)), "input intact");
        assertEquals(before, listing(dir), "nothing written");
    }

    @Test
    void anEmptyFolderWhereTheMaskGoesIsNotReplaced() throws IOException {
        Path out = Files.createDirectory(dir.resolve("out"));
        Path inTheWay = Files.createDirectory(out.resolve("coffee-scribbles-mask.png"));
        ToolRun run = ToolRun.of(PHOTO.toString(), SCRIBBLES.toString(), "-o", out.toString());
        assertRefused(run, inTheWay + ": an output goes here, but this is a folder");
        assertTrue(Files.isDirectory(inTheWay), "the folder is still there");
        assertEquals(List.of(inTheWay), listing(out));
    }

    @Test
    void aFileWhereTheOutputFolderShouldBeIsRefusedBeforeInit() throws IOException {
        // Fails for every user, root included.
        Path file = Files.write(dir.resolve("file"), new byte[] {1, 2, 3});
        Path out = file.resolve("results");
        ToolRun run = ToolRun.of(PHOTO.toString(), SCRIBBLES.toString(), "-o", out.toString());
        assertRefused(run, out + ": cannot be the output folder: " + file + " is a file");
        assertArrayEquals(new byte[] {1, 2, 3}, Files.readAllBytes(file));
    }

    @Test
    void aReadOnlyOutputFolderIsRefusedBeforeInit() throws IOException {
        Path out = Files.createDirectory(dir.resolve("read-only"));
        Files.setPosixFilePermissions(out, PosixFilePermissions.fromString("r-xr-xr-x"));
        try {
            assumeFalse(canCreateIn(out),
                "permissions do not bind this user (root); the file-in-the-way case covers"
                    + " the check for it");
            ToolRun run = ToolRun.of(PHOTO.toString(), SCRIBBLES.toString(), "-o", out.toString());
            assertRefused(run, out + ": cannot write to the output folder");
            assertEquals(List.of(), listing(out));
        } finally {
            Files.setPosixFilePermissions(out, PosixFilePermissions.fromString("rwxr-xr-x"));
        }
    }

    @Test
    void anExistingMaskOfAnEarlierRunIsReplaced() throws IOException {
        Path out = Files.createDirectory(dir.resolve("again"));
        Path mask = Files.write(out.resolve("coffee-scribbles-mask.png"), new byte[] {0});
        ToolRun run = ToolRun.of(PHOTO.toString(), SCRIBBLES.toString(), "-o", out.toString());
        assertEquals(0, run.status, run.toString());
        assertTrue(Files.size(mask) > 1, "rewritten with the new mask");
    }

    private static void assertRefused(ToolRun run, String message) {
        assertEquals(1, run.status, run.toString());
        assertTrue(run.err.startsWith("error: ") && run.err.contains(message), run.toString());
        assertEquals(run.err.length() - 1, run.err.indexOf('\n'), "a single line\n" + run);
        assertFalse(run.out.contains("init "), "refused before the hierarchy was built\n" + run);
    }

    private static String copy(Path from, Path folder, String name) throws IOException {
        return Files.copy(from, folder.resolve(name)).toString();
    }

    private static List<Path> listing(Path folder) throws IOException {
        List<Path> files = new ArrayList<>();
        try (Stream<Path> all = Files.list(folder)) {
            all.sorted().forEach(files::add);
        }
        return files;
    }

    private static boolean canCreateIn(Path folder) {
        try {
            Files.delete(Files.createTempFile(folder, "probe", ""));
            return true;
        } catch (IOException e) {
            return false;
        }
    }
}
