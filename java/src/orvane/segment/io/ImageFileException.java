package orvane.segment.io;

import java.io.IOException;

/**
 * A file that cannot be read or written as the tools need it. The message is one line that
 * starts with the file's name and says why, fit to be shown to the user as it is.
 */
public final class ImageFileException extends IOException {
    private static final long serialVersionUID = 1L;

    /**
     * Creates the exception.
     *
     * @param message the whole line, starting with the file's name
     */
    public ImageFileException(String message) { super(message); }
}
