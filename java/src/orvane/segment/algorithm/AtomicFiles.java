package orvane.segment.algorithm;

import java.io.IOException;
import java.nio.channels.FileChannel;
import java.nio.file.AtomicMoveNotSupportedException;
import java.nio.file.FileAlreadyExistsException;
import java.nio.file.FileSystemException;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.NoSuchFileException;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.nio.file.attribute.PosixFileAttributeView;
import java.nio.file.attribute.PosixFilePermission;
import java.util.Set;
import java.util.concurrent.ThreadLocalRandom;

/**
 * Writes a file so that its name holds either the old contents or all of the new ones: the
 * content goes to a temporary file beside it, which is renamed over it once complete. A run
 * that is killed or fails halfway leaves no partial file under the final name. {@link
 * BptSegmenter#saveTree(Path)} writes tree files so, and the command-line tools their outputs.
 *
 * <p>The file written is like one written in place: a new file gets the default mode less the
 * process's umask, a replaced file keeps its mode. A symbolic link is followed to the regular
 * file it names, which is replaced while the link stays. Anything else that stands at the path
 * (a folder, a device, a FIFO, a socket, a link to nothing) is refused and left as it is.
 */
public final class AtomicFiles {
    private AtomicFiles() {}

    /**
     * Writes the content of one file into the path it is given.
     *
     * @param <E> the writer's own failure type
     */
    public interface Content<E extends Exception> {
        /**
         * Writes the whole content.
         *
         * @param file the temporary file to write (it exists, empty)
         * @throws IOException if writing fails
         * @throws E a failure of the writer's own kind
         */
        void writeTo(Path file) throws IOException, E;
    }

    /**
     * Writes {@code target} through a temporary file in the same folder.
     *
     * @param <E> the writer's own failure type
     * @param target the file to create or replace: a regular file, a symbolic link to one, or
     *     nothing yet
     * @param content what to write
     * @throws FileSystemException if something other than a regular file stands at the target
     * @throws IOException if the temporary file cannot be made, written or renamed
     * @throws E if the writer fails; the target is then left as it was
     */
    public static <E extends Exception> void write(Path target, Content<E> content)
        throws IOException, E {
        Path file = regularFileAt(target);
        Set<PosixFilePermission> mode =
            Files.exists(file, LinkOption.NOFOLLOW_LINKS) ? modeOf(file) : null;
        Path temp = createTemp(file);
        try {
            content.writeTo(temp);
            if (mode != null) {
                Files.setPosixFilePermissions(temp, mode);
            }
            try {
                Files.move(temp, file, StandardCopyOption.ATOMIC_MOVE,
                    StandardCopyOption.REPLACE_EXISTING);
            } catch (AtomicMoveNotSupportedException e) {
                Files.move(temp, file, StandardCopyOption.REPLACE_EXISTING);
            }
        } finally {
            Files.deleteIfExists(temp);
        }
    }

    /**
     * The file to write for a target: the target itself, or the regular file a symbolic link at
     * it names; refuses anything else that stands there.
     */
    static Path regularFileAt(Path target) throws IOException {
        Path file = target.toAbsolutePath();
        if (Files.isSymbolicLink(file)) {
            try {
                file = file.toRealPath();
            } catch (NoSuchFileException e) {
                throw new FileSystemException(target.toString(), null,
                    "a symbolic link to a file that does not exist; it is not replaced");
            }
        }
        if (Files.exists(file, LinkOption.NOFOLLOW_LINKS)
            && !Files.isRegularFile(file, LinkOption.NOFOLLOW_LINKS)) {
            String what = Files.isDirectory(file, LinkOption.NOFOLLOW_LINKS)
                ? "a folder"
                : "not a regular file (a device, FIFO or socket)";
            throw new FileSystemException(target.toString(), null, what + "; it is not replaced");
        }
        return file;
    }

    /**
     * A new empty file beside the given one, created as any file is (the default mode less the
     * umask), unlike {@link Files#createTempFile}, which makes it readable by its owner only.
     */
    private static Path createTemp(Path file) throws IOException {
        Path folder = file.getParent();
        while (true) {
            String name = "." + file.getFileName() + "."
                + Long.toUnsignedString(ThreadLocalRandom.current().nextLong(), 36) + ".part";
            Path temp = folder.resolve(name);
            try {
                FileChannel.open(temp, StandardOpenOption.CREATE_NEW, StandardOpenOption.WRITE)
                    .close();
                return temp;
            } catch (FileAlreadyExistsException e) {
                // another writer's temporary file: draw another name
            }
        }
    }

    /** The permissions of an existing file, or null where the file system has none. */
    private static Set<PosixFilePermission> modeOf(Path file) throws IOException {
        if (Files.getFileAttributeView(file, PosixFileAttributeView.class) == null) {
            return null;
        }
        return Files.getPosixFilePermissions(file);
    }
}
