package orvane.segment.algorithm;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Objects;
import java.util.concurrent.CancellationException;
import java.util.concurrent.atomic.AtomicLong;

/**
 * A segmenter that answers scribbles long before the hierarchy of a large photo is built: it
 * first builds a <em>preview</em> hierarchy of a copy of the photo reduced to about {@value
 * #PREVIEW_PIXELS} pixels (about a second), answers queries on it while the full hierarchy is
 * built, and answers from the full hierarchy as soon as that is ready. Photos of at most {@value
 * #PREVIEW_THRESHOLD} pixels get the full hierarchy only.
 *
 * <p>{@link #init} runs both builds on the calling thread; {@link #segment} may be called from
 * another thread meanwhile and says which hierarchy answered. On the preview the scribbles are
 * reduced with their labels kept (a block of pixels with any scribble of one kind takes that
 * kind, so thin strokes are not lost) and the mask is enlarged back to the photo's size, block
 * by block; so the preview's mask has the coarse edges of the reduced copy. Once the full
 * hierarchy is ready, ask again with the current scribbles (the listener is told) to get the
 * exact mask, which is the mask a {@link BptSegmenter} of the photo gives.
 *
 * <pre>{@code
 * try (ProgressiveSegmenter seg = new ProgressiveSegmenter()) {
 *     // on a worker thread:
 *     seg.init(rgb, width, height, new ProgressiveSegmenter.Listener() {
 *         public boolean progress(ProgressiveSegmenter.Tree tree, double done) {
 *             showProgress(tree, done);
 *             return true;
 *         }
 *
 *         public void ready(ProgressiveSegmenter.Tree tree) {
 *             askForMaskAgain();
 *         }
 *     });
 *     // on the thread that handles strokes, at any time:
 *     ProgressiveSegmenter.Tree from = seg.segment(scribbles, mask); // null: nothing ready yet
 * }
 * }</pre>
 *
 * <p>A saved tree (see {@link BptSegmenter#saveTree(Path)}) needs no preview: {@link
 * #initFromTree} loads it as the full hierarchy at once, and {@link #saveTree(Path)} saves the
 * full hierarchy once it is ready.
 *
 * <p>The reduced copy is made of block averages. On a 12 MP photo the first mask comes 0.7 to
 * 1.2 s after {@code init} starts. The scribble tool and the command-line tool are built on this
 * class.
 *
 * <p>Memory: while the full hierarchy is built, the preview's hierarchy is held beside it (about
 * 23 MB of native memory for the largest preview, 97 bytes per preview pixel); it is freed as
 * soon as the full one is ready.
 */
public final class ProgressiveSegmenter implements AutoCloseable {
    /** Photos with more pixels than this get a preview first. */
    public static final long PREVIEW_THRESHOLD = 1_000_000;

    /** The preview's copy of the photo has at most this many pixels. */
    public static final long PREVIEW_PIXELS = 250_000;

    /** The two hierarchies. */
    public enum Tree {
        /** The hierarchy of the reduced copy. */
        PREVIEW,
        /** The hierarchy of the photo itself. */
        FULL
    }

    /** Follows {@link #init}; both methods are called on the thread running it. */
    public interface Listener {
        /**
         * Progress of the build of one hierarchy (the preview's first, on a large photo), as
         * {@link ProgressListener} reports it.
         *
         * @param tree the hierarchy being built
         * @param fractionDone 0 to 1, never less than in the previous call for that hierarchy
         * @return true to go on, false to stop the build
         */
        default boolean progress(Tree tree, double fractionDone) { return true; }

        /**
         * The hierarchy is built: {@link ProgressiveSegmenter#segment} answers from it from now
         * on.
         *
         * @param tree the hierarchy now ready
         */
        default void ready(Tree tree) {}
    }

    /**
     * Creates a segmenter without hierarchies; {@link #segment} answers null until {@link #init}.
     */
    public ProgressiveSegmenter() {}

    private final BptSegmenter full = new BptSegmenter();
    private final BptSegmenter preview = new BptSegmenter();

    /** Guards the fields below and every query, so that a switch never meets a query. */
    private final Object lock = new Object();

    /** Counts the calls of cancel(); a build stops when it changes while the build runs. */
    private final AtomicLong cancels = new AtomicLong();

    private Tree ready;
    private PreviewScale scale;
    private int width;
    private int height;

    /**
     * {@link #init(byte[], int, int, Listener)} without a listener.
     *
     * @param image 8-bit RGB pixels, three bytes per pixel, row after row
     * @param width pixels per row, 0..32767
     * @param height number of rows, 0..32767
     * @throws CancellationException when the thread was interrupted, or {@link #cancel} or
     *     {@link #close} was called; no hierarchy is left
     */
    public void init(byte[] image, int width, int height) { init(image, width, height, null); }

    /**
     * Makes the full hierarchy from a tree file of this image instead of building it (see {@link
     * BptSegmenter#initFromTree(byte[], int, int, Path)}): no preview, {@link #segment} answers
     * from {@link Tree#FULL} on return. A refused file leaves this object without a hierarchy.
     *
     * @param image 8-bit RGB pixels of the photo the tree file was saved from
     * @param width pixels per row, 0..32767
     * @param height number of rows, 0..32767
     * @param tree the tree file
     * @throws IOException when the file cannot be read or ends early
     * @throws IllegalArgumentException when the file is no tree file of this photo
     */
    public void initFromTree(byte[] image, int width, int height, Path tree) throws IOException {
        Objects.requireNonNull(image, "ProgressiveSegmenter.initFromTree: image array is null");
        Objects.requireNonNull(tree, "ProgressiveSegmenter.initFromTree: tree is null");
        try (InputStream in = Files.newInputStream(tree)) {
            initFromTree(image, width, height, in);
        }
    }

    /**
     * The same, reading the tree file from a stream (exactly its bytes; the stream stays open).
     *
     * @param image 8-bit RGB pixels of the photo the tree file was saved from
     * @param width pixels per row, 0..32767
     * @param height number of rows, 0..32767
     * @param tree the tree file's bytes, from the stream's position on
     * @throws IOException when reading fails or the stream ends inside the file
     * @throws IllegalArgumentException when the file is no tree file of this photo
     */
    public void initFromTree(byte[] image, int width, int height, InputStream tree)
        throws IOException {
        Objects.requireNonNull(image, "ProgressiveSegmenter.initFromTree: image array is null");
        forgetHierarchies(width, height);
        full.initFromTree(image, width, height, tree);
        synchronized (lock) {
            ready = Tree.FULL;
        }
    }

    /**
     * No tree answers from now on, and the old hierarchies go before the new image's are made, so
     * that old and new are never held at once.
     */
    private void forgetHierarchies(int width, int height) {
        synchronized (lock) {
            ready = null;
            scale = null;
            this.width = width;
            this.height = height;
        }
        preview.finish();
        full.finish();
    }

    /**
     * Writes the tree file of the full hierarchy (see {@link BptSegmenter#saveTree(Path)}).
     *
     * @param file the tree file to write; its folder must exist
     * @throws IOException when writing fails or something other than a regular file stands there
     * @throws IllegalStateException when the full hierarchy is not ready
     */
    public void saveTree(Path file) throws IOException {
        synchronized (lock) {
            requireFull();
            full.saveTree(file);
        }
    }

    /**
     * Writes the tree file of the full hierarchy to a stream, which stays open.
     *
     * @param out where the file's bytes go
     * @throws IOException when writing fails
     * @throws IllegalStateException when the full hierarchy is not ready
     */
    public void saveTree(OutputStream out) throws IOException {
        synchronized (lock) {
            requireFull();
            full.saveTree(out);
        }
    }

    private void requireFull() {
        if (ready != Tree.FULL) {
            throw new IllegalStateException(
                "ProgressiveSegmenter.saveTree: the full hierarchy is not ready");
        }
    }

    /**
     * Builds the hierarchies of an image (the three arguments as {@link BptSegmenter#init}
     * takes them), replacing those this object held: the preview's first when the photo has
     * more than {@value #PREVIEW_THRESHOLD} pixels, then the full one. Returns once the full
     * hierarchy is ready.
     *
     * @param image 8-bit RGB pixels, three bytes per pixel, row after row
     * @param width pixels per row, 0..32767
     * @param height number of rows, 0..32767
     * @param listener told of the progress and of each hierarchy that becomes ready; may be null
     * @throws CancellationException when the listener stopped a build, the thread was
     *     interrupted, or {@link #cancel} or {@link #close} was called; no hierarchy is left
     */
    public void init(byte[] image, int width, int height, Listener listener) {
        init(image, width, height, BuildMode.EXACT, listener);
    }

    /**
     * {@link #init(byte[], int, int, Listener)} with both hierarchies built in the given mode.
     *
     * @param image 8-bit RGB pixels, three bytes per pixel, row after row
     * @param width pixels per row, 0..32767
     * @param height number of rows, 0..32767
     * @param mode how to build both hierarchies
     * @param listener told of the progress and of each hierarchy that becomes ready; may be null
     * @throws CancellationException when the listener stopped a build, the thread was
     *     interrupted, or {@link #cancel} or {@link #close} was called; no hierarchy is left
     */
    public void init(byte[] image, int width, int height, BuildMode mode, Listener listener) {
        Objects.requireNonNull(mode, "mode");
        Listener told = listener != null ? listener : new Listener() {};
        long cancelsAtStart = cancels.get();
        ProgressListener previewProgress =
            f -> cancels.get() == cancelsAtStart && told.progress(Tree.PREVIEW, f);
        ProgressListener fullProgress =
            f -> cancels.get() == cancelsAtStart && told.progress(Tree.FULL, f);
        forgetHierarchies(width, height);
        boolean done = false;
        try {
            if ((long) width * height > PREVIEW_THRESHOLD && image != null
                && image.length >= 3L * width * height) {
                PreviewScale reduced = PreviewScale.toAtMost(width, height, PREVIEW_PIXELS);
                preview.init(reduced.reduceImage(image), reduced.width, reduced.height, mode,
                    previewProgress);
                synchronized (lock) {
                    scale = reduced;
                    ready = Tree.PREVIEW;
                }
                told.ready(Tree.PREVIEW);
            }
            full.init(image, width, height, mode, fullProgress);
            synchronized (lock) {
                ready = Tree.FULL;
                scale = null;
                preview.finish();
            }
            done = true;
        } finally {
            if (!done) {
                synchronized (lock) {
                    ready = null;
                    scale = null;
                    preview.finish();
                }
            }
        }
        told.ready(Tree.FULL);
    }

    /**
     * Answers a scribble query (arrays as {@link BptSegmenter#segment} takes them, at the size
     * given to {@link #init}) from the best hierarchy that is ready, and says which one that
     * was; null, with the mask untouched, when none is. May be called while {@code init} runs
     * on another thread. A failure of the full hierarchy's query takes it away, as {@link
     * BptSegmenter#segment} does: call {@code init} again.
     *
     * @param scribbles one byte per pixel: 1 foreground, 2 background, anything else none
     * @param mask receives one byte per pixel: 1 foreground, 2 background, 0 undecided
     * @return the hierarchy that answered, or null when none is ready
     */
    public Tree segment(byte[] scribbles, byte[] mask) {
        return segment(scribbles, mask, QueryMode.EXACT);
    }

    /**
     * Answers a scribble query as {@link #segment(byte[], byte[])} does, in the given mode (see
     * {@link BptSegmenter#segment(byte[], byte[], QueryMode)}); the preview answers in the same
     * mode.
     *
     * @param scribbles one byte per pixel: 1 foreground, 2 background, anything else none
     * @param mask receives one byte per pixel: 1 foreground, 2 background, 0 undecided
     * @param mode how to answer
     * @return the hierarchy that answered, or null when none is ready
     * @throws NullPointerException when mode is null
     */
    public Tree segment(byte[] scribbles, byte[] mask, QueryMode mode) {
        Objects.requireNonNull(mode, "mode");
        synchronized (lock) {
            if (ready == Tree.FULL) {
                try {
                    full.segment(scribbles, mask, mode);
                } catch (RuntimeException | Error e) {
                    ready = null;
                    throw e;
                }
                return Tree.FULL;
            }
            if (ready != Tree.PREVIEW) {
                return null;
            }
            long pixels = (long) width * height;
            if (scribbles.length < pixels || mask.length < pixels) {
                throw new IllegalArgumentException("ProgressiveSegmenter.segment: arrays hold "
                    + scribbles.length + " and " + mask.length + " bytes, " + pixels + " needed");
            }
            byte[] small = new byte[scale.width * scale.height];
            try {
                preview.segment(scale.reduceScribbles(scribbles), small, mode);
            } catch (RuntimeException | Error e) {
                ready = null; // the preview is gone; the full build goes on
                throw e;
            }
            scale.enlargeMask(small, mask);
            return Tree.PREVIEW;
        }
    }

    /**
     * The mode that built the full hierarchy (the one given to {@code init}, or the one a loaded
     * tree file names); {@link BuildMode#EXACT} while there is none.
     *
     * @return the build mode of the full hierarchy
     */
    public BuildMode getBuildMode() { return full.getBuildMode(); }

    /**
     * The best hierarchy that is ready now.
     *
     * @return {@link Tree#FULL}, {@link Tree#PREVIEW} or null
     */
    public Tree readyTree() {
        synchronized (lock) {
            return ready;
        }
    }

    /**
     * Stops the {@code init} running on another thread (it throws {@link
     * CancellationException}); returns at once and does not affect a later {@code init}.
     */
    public void cancel() { cancels.incrementAndGet(); }

    /** Stops a running build (see {@link #cancel}) and frees both hierarchies. */
    @Override
    public void close() {
        cancel();
        synchronized (lock) {
            ready = null;
            scale = null;
        }
        preview.close();
        full.close();
    }
}
