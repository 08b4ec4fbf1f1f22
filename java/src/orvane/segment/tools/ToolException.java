package orvane.segment.tools;

/** A failure the tool reports as one line on standard error, with its exit status. */
final class ToolException extends Exception {
    private static final long serialVersionUID = 1L;

    /** Exit status for bad input files, bad images and library failures. */
    static final int FAILURE = 1;
    /** Exit status for a malformed command line. */
    static final int USAGE = 2;

    private final int status;

    ToolException(String message) { this(message, FAILURE); }

    ToolException(String message, int status) {
        super(message);
        this.status = status;
    }

    int status() { return status; }
}
