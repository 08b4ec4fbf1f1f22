package orvane.segment.algorithm;

import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.util.Arrays;

/**
 * Reading the bytes of tree files for {@link BptSegmenter}; the format itself is read, written
 * and checked natively, and {@link AtomicFiles} writes the files.
 */
final class TreeFiles {
    /** Bytes of a tree file's header; the header gives the length of the rest. */
    static final int HEADER_BYTES = 56;

    private TreeFiles() {}

    /** Header and body of the file at the stream's position, read exactly, nothing beyond. */
    static byte[] read(InputStream in, HeaderCheck check) throws IOException {
        byte[] header = in.readNBytes(HEADER_BYTES);
        if (header.length < HEADER_BYTES) {
            throw new EOFException("tree file ends inside its header (" + header.length + " of "
                + HEADER_BYTES + " bytes)");
        }
        // The length comes from a header checked against the photo, so it is bounded by
        // the photo's size whatever the file claims.
        long total = check.fileBytes(header);
        if (total > Integer.MAX_VALUE - 8) {
            throw new IllegalArgumentException("tree file of " + total + " bytes is too long");
        }
        byte[] file = Arrays.copyOf(header, (int) total);
        int body = (int) total - HEADER_BYTES;
        int read = in.readNBytes(file, HEADER_BYTES, body);
        if (read < body) {
            throw new EOFException(
                "tree file ends inside its nodes section (" + read + " of " + body + " bytes)");
        }
        return file;
    }

    /** The length of the whole file whose header this is, or an exception naming the fault. */
    interface HeaderCheck {
        long fileBytes(byte[] header);
    }
}
