package orvane.segment.tools;

import java.io.IOException;
import java.nio.file.Path;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import orvane.segment.algorithm.AtomicFiles;
import orvane.segment.algorithm.BptSegmenter;
import orvane.segment.io.ImageFileException;

/**
 * Ctrl+C (or any other end of the process that runs shutdown hooks) while the tool works: the
 * running init is cancelled, and the process ends only once the tool has stopped at a point where
 * no output file is half written, and removed the file it was writing. Without it the JVM would
 * halt in the middle of a build or of a PNG file.
 */
final class Interruption {
    /** How long the hook waits for the tool to reach a clean stop. */
    private static final long WAIT_SECONDS = 10;

    private final Object lock = new Object();
    private final CountDownLatch stopped = new CountDownLatch(1);
    private volatile boolean requested;
    private BptSegmenter building;

    private Interruption() {}

    /** One that no signal reaches (in-process runs and tests). */
    static Interruption none() { return new Interruption(); }

    /** One that the process's shutdown hook triggers. */
    static Interruption onShutdown() {
        Interruption interruption = new Interruption();
        Runtime.getRuntime().addShutdownHook(new Thread(interruption::request, "bptseg-interrupt"));
        return interruption;
    }

    /** The hook: stops the build and waits for the tool to come to rest. */
    void request() {
        requested = true;
        synchronized (lock) {
            if (building != null) {
                building.cancel();
            }
        }
        try {
            stopped.await(WAIT_SECONDS, TimeUnit.SECONDS);
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
        }
    }

    boolean requested() { return requested; }

    /** The segmenter whose init runs now (null once it returned). */
    void building(BptSegmenter segmenter) {
        synchronized (lock) {
            building = segmenter;
        }
        if (segmenter != null && requested) {
            segmenter.cancel();
        }
    }

    /** Throws once an interruption was asked for; call between two pieces of work. */
    void check() throws ToolException {
        if (requested) {
            throw interrupted();
        }
    }

    static ToolException interrupted() { return new ToolException("interrupted", 130); }

    /**
     * Writes a file through a temporary name beside it, renamed into place once complete, so
     * that an interruption never leaves a partial file under the final name.
     */
    void writeWhole(Path file, AtomicFiles.Content<ImageFileException> writer)
        throws ToolException, ImageFileException {
        check();
        try {
            OutputPaths.writeAtomically(file, writer::writeTo);
        } catch (IOException e) {
            throw new ToolException(e.getMessage()); // names the file, not its temporary one
        }
    }

    /** The tool has stopped working (done, failed or interrupted): the hook may let go. */
    void stopped() { stopped.countDown(); }
}
