package orvane.segment.gui;

import java.util.Objects;
import java.util.concurrent.CancellationException;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.Executor;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import java.util.concurrent.atomic.AtomicReference;
import java.util.function.Supplier;
import orvane.segment.algorithm.ProgressiveSegmenter;
import orvane.segment.algorithm.ProgressiveSegmenter.Tree;
import orvane.segment.algorithm.QueryMode;
import orvane.segment.io.RgbImage;

/**
 * One image and its segmenter, driven from threads of its own so that the caller (the event
 * thread) never waits for the library: a builder thread makes the segmenter and runs {@code
 * init}, and a query thread runs {@code segment} as soon as a hierarchy is ready, the preview's
 * on a large photo while the full one is still being built. When a better hierarchy becomes
 * ready, the latest scribbles are asked again, so the mask moves to it by itself.
 *
 * <p>Queries are coalesced: at most one runs at a time, and while it runs only the latest request
 * is kept, so a fast painter never builds a backlog. Results and failures reach the listener
 * through the given executor (the event thread in the tool), and not at all once the session is
 * closed. {@link #close()} returns at once and stops a running build; the segmenter is closed on
 * the builder thread once its calls have returned, which for a stopped build is a matter of
 * milliseconds.
 */
public final class SegmentationSession implements AutoCloseable {
    /** What the session reports; every call arrives through the callback executor. */
    public interface Listener {
        /** The full hierarchy is ready, {@code initNanos} after the build began. */
        void initialised(long initNanos);

        void segmented(SegmentResult result);

        /**
         * {@code init} or {@code segment} failed. After a failed {@code init} the session answers
         * no more queries; after a failed {@code segment} it runs {@code init} again.
         */
        void failed(String operation, Throwable error);

        /** The build of a hierarchy advanced: fraction done and time since it began. */
        default void building(Tree tree, double fraction, long elapsedNanos) {}

        /** A hierarchy became ready: the preview's (large photos) or the full one. */
        default void ready(Tree tree) {}

        /** The build was stopped by {@link #cancelBuild}; no hierarchy is left. */
        default void cancelled() {}
    }

    private static final AtomicInteger SESSIONS = new AtomicInteger();

    private final RgbImage image;
    private final Supplier<? extends Segmenter> factory;
    private final Executor callbacks;
    private final Listener listener;
    private final ExecutorService builder;
    private final ExecutorService queries;
    private final CountDownLatch released = new CountDownLatch(1);
    private final AtomicReference<Runnable> progressReport = new AtomicReference<>();

    private final Object lock = new Object();
    private boolean started;
    private boolean closed;
    private boolean buildStopped;
    private Tree ready;
    private boolean draining;
    private byte[] pending;
    private long pendingRevision;
    private byte[] latest;
    private long latestRevision;
    private volatile boolean cancelRequested;
    /** How the queries are answered; read by the query thread. */
    private volatile QueryMode queryMode = QueryMode.REFINED;

    /** Made and closed by the builder thread; cancelled from any thread. */
    private volatile Segmenter segmenter;

    public SegmentationSession(RgbImage image, Supplier<? extends Segmenter> factory,
        Executor callbacks, Listener listener) {
        this.image = image;
        this.factory = factory;
        this.callbacks = callbacks;
        this.listener = listener;
        int number = SESSIONS.incrementAndGet();
        // Not daemons: a window closed during a long init still gets its segmenter closed.
        this.builder = Executors.newSingleThreadExecutor(task -> {
            Thread thread = new Thread(task, "bptseg-build-" + number);
            thread.setDaemon(false);
            return thread;
        });
        this.queries = Executors.newSingleThreadExecutor(task -> {
            Thread thread = new Thread(task, "bptseg-query-" + number);
            thread.setDaemon(false);
            return thread;
        });
    }

    public RgbImage image() { return image; }

    /** How the next queries are answered (REFINED until set); ask for a mask again to see it. */
    public void setQueryMode(QueryMode mode) { queryMode = Objects.requireNonNull(mode); }

    /** Makes the segmenter and runs {@code init} on the builder thread. */
    public void start() {
        synchronized (lock) {
            if (started || closed) {
                return;
            }
            started = true;
        }
        builder.execute(this::initialise);
    }

    /**
     * Asks for the mask of these scribbles (the caller hands the array over and never writes it
     * again). Replaces a request that has not started yet; requests made before a hierarchy is
     * ready wait for it.
     */
    public void requestSegment(long revision, byte[] scribbles) {
        synchronized (lock) {
            if (closed) {
                return;
            }
            pending = scribbles;
            pendingRevision = revision;
            latest = scribbles;
            latestRevision = revision;
            if (draining || ready == null) {
                return;
            }
            draining = true;
        }
        queries.execute(this::drain);
    }

    /** Stops the running build (the user changed their mind); the listener hears cancelled(). */
    public void cancelBuild() {
        cancelRequested = true;
        Segmenter s = segmenter;
        if (s != null) {
            s.cancel();
        }
    }

    /** The best hierarchy ready now, or null. */
    public Tree readyTree() {
        synchronized (lock) {
            return ready;
        }
    }

    /** Stops all reports and a running build, and closes the segmenter; idempotent. */
    @Override
    public void close() {
        synchronized (lock) {
            if (closed) {
                return;
            }
            closed = true;
            pending = null;
        }
        Segmenter s = segmenter;
        if (s != null) {
            s.cancel();
        }
        queries.shutdown();
        builder.execute(this::release);
        builder.shutdown();
    }

    /** Waits until the segmenter is closed; true when that happened within the timeout. */
    public boolean awaitReleased(long timeout, TimeUnit unit) throws InterruptedException {
        return released.await(timeout, unit);
    }

    /** Whether the build was stopped before it completed (by close or cancelBuild). */
    public boolean buildStopped() {
        synchronized (lock) {
            return buildStopped;
        }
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
            long[] treeStart = new long[Tree.values().length];
            segmenter.init(
                image.rgb(), image.width(), image.height(), new ProgressiveSegmenter.Listener() {
                    @Override
                    public boolean progress(Tree tree, double fraction) {
                        if (isClosed() || cancelRequested) {
                            return false;
                        }
                        long now = System.nanoTime();
                        if (treeStart[tree.ordinal()] == 0) {
                            treeStart[tree.ordinal()] = now;
                        }
                        reportProgress(tree, fraction, now - treeStart[tree.ordinal()]);
                        return true;
                    }

                    @Override
                    public void ready(Tree tree) {
                        treeReady(tree);
                    }
                });
            long nanos = System.nanoTime() - start;
            report(() -> listener.initialised(nanos));
            treeReady(Tree.FULL);
        } catch (CancellationException e) {
            synchronized (lock) {
                buildStopped = true;
                ready = null;
            }
            if (cancelRequested) {
                report(listener::cancelled);
            }
        } catch (RuntimeException | LinkageError | OutOfMemoryError e) {
            synchronized (lock) {
                ready = null;
            }
            report(() -> listener.failed("init", e));
        }
    }

    /** A hierarchy is ready: queries may run, and the latest scribbles are asked again. */
    private void treeReady(Tree tree) {
        synchronized (lock) {
            if (ready == tree || closed) {
                return;
            }
            ready = tree;
        }
        report(() -> listener.ready(tree));
        byte[] again;
        long revision;
        synchronized (lock) {
            again = pending != null ? pending : latest;
            revision = pending != null ? pendingRevision : latestRevision;
        }
        if (again != null) {
            requestSegment(revision, again);
        }
    }

    /** Passes progress on without flooding the callback executor: one report in flight. */
    private void reportProgress(Tree tree, double fraction, long elapsed) {
        Runnable call = () -> listener.building(tree, fraction, elapsed);
        if (progressReport.getAndSet(call) == null) {
            callbacks.execute(() -> {
                Runnable latestCall = progressReport.getAndSet(null);
                if (latestCall != null && !isClosed()) {
                    latestCall.run();
                }
            });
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
                if (scribbles == null || closed || ready == null) {
                    draining = false;
                    return;
                }
            }
            try {
                SegmentResult result = query(revision, scribbles);
                if (result != null) {
                    report(() -> listener.segmented(result));
                }
            } catch (RuntimeException | OutOfMemoryError e) {
                // A failed query takes the hierarchy with it; build it again so that the user
                // can undo the stroke that caused it and go on. Requests made meanwhile wait.
                synchronized (lock) {
                    ready = null;
                }
                report(() -> listener.failed("segment", e));
                try {
                    builder.execute(this::initialise);
                } catch (java.util.concurrent.RejectedExecutionException closing) {
                    // closed meanwhile: nothing to rebuild
                }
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
            return new SegmentResult(revision, null, photo, 0, false, false, readyTree());
        }
        byte[] mask = new byte[width * height];
        long start = System.nanoTime();
        Tree tree = segmenter.segment(scribbles, mask, queryMode);
        long nanos = System.nanoTime() - start;
        if (tree == null) {
            return null; // the hierarchy went away meanwhile; its replacement asks again
        }
        int[] overlay = MaskOverlay.compose(image.rgb(), mask, width, height);
        return new SegmentResult(revision, mask, overlay, nanos, foreground, background, tree);
    }

    private void release() {
        try {
            queries.awaitTermination(10, TimeUnit.MINUTES);
            if (segmenter != null) {
                segmenter.close();
            }
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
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
