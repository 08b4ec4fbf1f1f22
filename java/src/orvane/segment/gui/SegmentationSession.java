package orvane.segment.gui;

import java.util.concurrent.CountDownLatch;
import java.util.concurrent.Executor;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.function.Supplier;
import orvane.segment.io.RgbImage;

/**
 * One image and its segmenter, driven from a thread of its own so that the caller (the event
 * thread) never waits for the library. The segmenter is made, initialised, queried and closed on
 * that one worker thread, in this order; calls on one segmenter thus never overlap.
 *
 * <p>Queries are coalesced: at most one runs at a time, and while it runs only the latest request
 * is kept, so a fast painter never builds a backlog. Results and failures reach the listener
 * through the given executor (the event thread in the tool), and not at all once the session is
 * closed. {@link #close()} returns at once; the segmenter is closed on the worker as soon as a
 * running {@code init} or {@code segment} returns.
 */
public final class SegmentationSession implements AutoCloseable {
    /** What the session reports; every call arrives through the callback executor. */
    public interface Listener {
        void initialised(long initNanos);

        void segmented(SegmentResult result);

        /**
         * {@code init} or {@code segment} failed. After a failed {@code init} the session answers
         * no more queries; after a failed {@code segment} it runs {@code init} again.
         */
        void failed(String operation, Throwable error);
    }

    private static final AtomicInteger SESSIONS = new AtomicInteger();

    private final RgbImage image;
    private final Supplier<? extends Segmenter> factory;
    private final Executor callbacks;
    private final Listener listener;
    private final ExecutorService worker;
    private final CountDownLatch released = new CountDownLatch(1);

    private final Object lock = new Object();
    private boolean started;
    private boolean closed;
    private boolean ready;
    private boolean draining;
    private byte[] pending;
    private long pendingRevision;

    /** Touched by the worker thread only. */
    private Segmenter segmenter;

    public SegmentationSession(RgbImage image, Supplier<? extends Segmenter> factory,
        Executor callbacks, Listener listener) {
        this.image = image;
        this.factory = factory;
        this.callbacks = callbacks;
        this.listener = listener;
        int number = SESSIONS.incrementAndGet();
        // Not a daemon: a window closed during a long init still gets its segmenter closed.
        this.worker = Executors.newSingleThreadExecutor(task -> {
            Thread thread = new Thread(task, "bptseg-session-" + number);
            thread.setDaemon(false);
            return thread;
        });
    }

    public RgbImage image() { return image; }

    /** Makes the segmenter and runs {@code init} on the worker. */
    public void start() {
        synchronized (lock) {
            if (started || closed) {
                return;
            }
            started = true;
        }
        worker.execute(this::initialise);
    }

    /**
     * Asks for the mask of these scribbles (the caller hands the array over). Replaces a request
     * that has not started yet; requests made before {@code init} is done wait for it.
     */
    public void requestSegment(long revision, byte[] scribbles) {
        synchronized (lock) {
            if (closed) {
                return;
            }
            pending = scribbles;
            pendingRevision = revision;
            if (draining) {
                return;
            }
            draining = true;
        }
        worker.execute(this::drain);
    }

    /** Stops all reports and closes the segmenter on the worker; idempotent. */
    @Override
    public void close() {
        synchronized (lock) {
            if (closed) {
                return;
            }
            closed = true;
            pending = null;
        }
        worker.execute(this::release);
        worker.shutdown();
    }

    /** Waits until the segmenter is closed; true when that happened within the timeout. */
    public boolean awaitReleased(long timeout, TimeUnit unit) throws InterruptedException {
        return released.await(timeout, unit);
    }

    private void initialise() {
        if (isClosed()) {
            return;
        }
        try {
            if (segmenter == null) {
                segmenter = factory.get();
            }
            long start = System.nanoTime();
            segmenter.init(image.rgb(), image.width(), image.height());
            long nanos = System.nanoTime() - start;
            synchronized (lock) {
                ready = true;
            }
            report(() -> listener.initialised(nanos));
        } catch (RuntimeException | LinkageError | OutOfMemoryError e) {
            report(() -> listener.failed("init", e));
        }
    }

    private void drain() {
        while (true) {
            byte[] scribbles;
            long revision;
            synchronized (lock) {
                scribbles = pending;
                revision = pendingRevision;
                pending = null;
                if (scribbles == null || closed || !ready) {
                    draining = false;
                    return;
                }
            }
            try {
                SegmentResult result = query(revision, scribbles);
                report(() -> listener.segmented(result));
            } catch (RuntimeException | OutOfMemoryError e) {
                // A failed query takes the hierarchy with it; build it again so that the user
                // can undo the stroke that caused it and go on. Requests made meanwhile wait.
                synchronized (lock) {
                    ready = false;
                }
                report(() -> listener.failed("segment", e));
                initialise();
            }
        }
    }

    private SegmentResult query(long revision, byte[] scribbles) {
        boolean foreground = false;
        boolean background = false;
        for (byte code : scribbles) {
            foreground |= code == StrokeKind.FOREGROUND.code();
            background |= code == StrokeKind.BACKGROUND.code();
        }
        int width = image.width();
        int height = image.height();
        if (!foreground && !background) {
            int[] photo = MaskOverlay.photo(image.rgb(), width, height);
            return new SegmentResult(revision, null, photo, 0, false, false);
        }
        byte[] mask = new byte[width * height];
        long start = System.nanoTime();
        segmenter.segment(scribbles, mask);
        long nanos = System.nanoTime() - start;
        int[] overlay = MaskOverlay.compose(image.rgb(), mask, width, height);
        return new SegmentResult(revision, mask, overlay, nanos, foreground, background);
    }

    private void release() {
        try {
            if (segmenter != null) {
                segmenter.close();
            }
        } finally {
            segmenter = null;
            released.countDown();
        }
    }

    private boolean isClosed() {
        synchronized (lock) {
            return closed;
        }
    }

    private void report(Runnable call) {
        callbacks.execute(() -> {
            if (!isClosed()) {
                call.run();
            }
        });
    }
}
