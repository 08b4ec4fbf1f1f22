package orvane.segment.io;

import java.io.IOException;
import java.nio.file.AtomicMoveNotSupportedException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;

/**
 * Writes a file so that its name holds either the old contents or all of the new ones: the content
 * goes to a temporary file beside it, which is renamed over it once complete. A run that is killed
 * or fails halfway leaves no partial file under the final name.
 */
public final class AtomicFiles {
    private AtomicFiles() {}

    /** Writes the content of one file into the path it is given. */
    public interface Content<E extends Exception> {
        /**
         * Writes the whole content.
         *
         * @param file the temporary file to write
         * @throws IOException if writing fails
         * @throws E a failure of the writer's own kind
         */
        void writeTo(Path file) throws IOException, E;
    }

    /**
     * Writes {@code target} through a temporary file in the same folder.
     *
     * @param <E> the writer's own failure type
     * @param target the file to create or replace
     * @param content what to write
     * @throws IOException if the temporary file cannot be made, written or renamed
     * @throws E if the writer fails; the target is then left as it was
     */
    public static <E extends Exception> void write(Path target, Content<E> content)
        throws IOException, E {
        Path absolute = target.toAbsolutePath();
        Path temp =
            Files.createTempFile(absolute.getParent(), "." + absolute.getFileName() + ".", ".part");
        try {
            content.writeTo(temp);
            try {
                Files.move(temp, absolute, StandardCopyOption.ATOMIC_MOVE,
                    StandardCopyOption.REPLACE_EXISTING);
            } catch (AtomicMoveNotSupportedException e) {
                Files.move(temp, absolute, StandardCopyOption.REPLACE_EXISTING);
            }
        } finally {
            Files.deleteIfExists(temp);
        }
    }
}
