package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeTrue;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermission;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.List;
import java.util.Set;
import java.util.stream.Stream;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * What {@link BptSegmenter#saveTree(Path)} does with what stands at the path: a regular file is
 * replaced keeping its mode, a new file gets the mode any new file gets, a symbolic link is
 * followed to its regular file, and anything else is refused and left as it is.
 */
class SaveTreeTargetTest {
    @TempDir Path dir;

    private byte[] tree;
    private BptSegmenter segmenter;

    @BeforeEach
    void build() throws IOException {
        TestPhotos.Rgb image = TestPhotos.twoHalves(24, 16, 3);
        segmenter = new BptSegmenter();
        segmenter.init(image.pixels, image.width, image.height);
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        segmenter.saveTree(out);
        tree = out.toByteArray();
    }

    @org.junit.jupiter.api.AfterEach
    void close() {
        segmenter.close();
    }

    /** The mode this process gives a new file: the default less the umask. */
    private Set<PosixFilePermission> newFileMode() throws IOException {
        Path probe = Files.createFile(dir.resolve("probe"));
        Set<PosixFilePermission> mode = Files.getPosixFilePermissions(probe);
        Files.delete(probe);
        return mode;
    }

    @Test
    void aNewFileGetsTheUsualModeAndAReplacedOneKeepsItsMode() throws IOException {
        Path file = dir.resolve("new.bpt");
        segmenter.saveTree(file);
        assertArrayEquals(tree, Files.readAllBytes(file));
        assertEquals(newFileMode(), Files.getPosixFilePermissions(file));

        Set<PosixFilePermission> unusual = PosixFilePermissions.fromString("rw----r--");
        Files.setPosixFilePermissions(file, unusual);
        segmenter.saveTree(file);
        assertEquals(unusual, Files.getPosixFilePermissions(file));
        assertArrayEquals(tree, Files.readAllBytes(file));
        try (Stream<Path> files = Files.list(dir)) {
            assertEquals(List.of(file), files.toList(), "no temporary file left");
        }
    }

    @Test
    void aSymbolicLinkIsFollowedToTheFileItNames() throws IOException {
        Path real = Files.writeString(
            Files.createDirectory(dir.resolve("real")).resolve("t.bpt"), "old contents");
        Set<PosixFilePermission> mode = PosixFilePermissions.fromString("rw-r-----");
        Files.setPosixFilePermissions(real, mode);
        Path link = Files.createSymbolicLink(dir.resolve("link.bpt"), real);
        segmenter.saveTree(link);
        assertTrue(Files.isSymbolicLink(link), "the link stays a link");
        assertArrayEquals(tree, Files.readAllBytes(real));
        assertEquals(mode, Files.getPosixFilePermissions(real));
    }

    /** Makes something that is not a regular file at the path. */
    interface Obstacle {
        void make(Path at) throws Exception;
    }

    static Stream<Arguments> obstacles() {
        return Stream.of(Arguments.of("a folder", (Obstacle) Files::createDirectory),
            Arguments.of("a FIFO",
                (Obstacle) at -> {
                    Process p = new ProcessBuilder("mkfifo", at.toString()).start();
                    assumeTrue(p.waitFor() == 0, "mkfifo is not available");
                }),
            Arguments.of("a link to nothing",
                (Obstacle) at -> Files.createSymbolicLink(at, at.resolveSibling("absent"))),
            Arguments.of("a link to a folder",
                (Obstacle) at
                -> Files.createSymbolicLink(
                    at, Files.createDirectory(at.resolveSibling("folder")))));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("obstacles")
    void anythingButARegularFileIsRefusedAndLeftAsItIs(String name, Obstacle obstacle)
        throws Exception {
        Path target = dir.resolve("t.bpt");
        obstacle.make(target);
        boolean link = Files.isSymbolicLink(target);
        boolean folder = Files.isDirectory(target);
        FileSystemException e =
            assertThrows(FileSystemException.class, () -> segmenter.saveTree(target));
        assertTrue(e.getMessage().contains("it is not replaced"), e.getMessage());
        assertEquals(link, Files.isSymbolicLink(target));
        assertEquals(folder, Files.isDirectory(target));
        assertFalse(Files.isRegularFile(target, LinkOption.NOFOLLOW_LINKS), "still no file");
        try (Stream<Path> files = Files.list(dir)) {
            assertTrue(files.noneMatch(p -> p.getFileName().toString().endsWith(".part")));
        }
    }
}
