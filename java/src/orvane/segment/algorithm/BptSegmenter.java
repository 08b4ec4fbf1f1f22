package orvane.segment.algorithm;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.lang.ref.Cleaner;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Objects;
import java.util.concurrent.CancellationException;

/**
 * Interactive foreground/background segmentation of a colour image from user scribbles.
 *
 * <p>{@link #init} builds a hierarchy of regions over the image (a binary partition tree) once;
 * {@link #segment} then answers a scribble query on it as often as the user paints; {@link
 * #finish} (or {@link #close}) frees the native memory the hierarchy holds.
 *
 * <pre>{@code
 * try (BptSegmenter seg = new BptSegmenter()) {
 *     seg.init(rgb, width, height);
 *     byte[] mask = new byte[width * height];
 *     seg.segment(scribbles, mask);
 * }
 * }</pre>
 *
 * <h2>Byte maps</h2>
 *
 * All maps run row after row, {@code width} pixels per row, and are read as unsigned bytes.
 *
 * <ul>
 *   <li>image: at least 3 x width x height bytes, each pixel red, green, blue;
 *   <li>scribbles: at least width x height bytes of the latest {@code init}: 1 foreground, 2
 *       background, any other value no scribble;
 *   <li>mask: at least width x height bytes of the latest {@code init}, every one of them
 *       written: 1 foreground, 2 background, 0 undecided.
 * </ul>
 *
 * Longer arrays are allowed; the bytes past the needed length are neither read nor written. A
 * query with no foreground or no background scribble leaves every pixel undecided. The hierarchy
 * covers the image cut to an even number of rows and of columns: each pixel of an odd last column
 * takes the answer of its left neighbour, then each pixel of an odd last row the answer of the
 * pixel above it (the corner follows the pixel diagonally inside); scribbles on those pixels are
 * not read. Images with fewer than 5 rows or columns get an empty hierarchy (and a warning on
 * standard error) and an all-undecided mask. No answer depends on an earlier query. {@link
 * ByteMaps} converts between these maps and {@link java.awt.image.BufferedImage}s.
 *
 * <h2>Limits</h2>
 *
 * <ul>
 *   <li>Width and height: 0 to 32767 each ({@link ByteMaps#MAX_SIDE}).
 *   <li>Pixels: at most 29,826,161 after the cut to even rows and columns ({@link
 *       ByteMaps#MAX_PIXELS}, 2<sup>31</sup> - 1 divided by 72, the size of the region record the
 *       engine used to keep; the limit stays so that the accepted sizes do not change): about
 *       29.8 megapixels, for instance 6000 x 4970 or 5461 x 5461. {@link ByteMaps#fitsLibrary}
 *       tells; larger images raise {@link IllegalArgumentException}.
 *   <li>Native memory: about 200 bytes per pixel at the peak of {@code init}, and about 61 bytes
 *       per pixel held between queries (the hierarchy 56, the stored image 3, the refined mode's
 *       regions 2), plus 64 bytes per zone of the latest query; a query takes 1 byte per pixel
 *       more for the length of the call (a refined one 2), and its working arrays while it runs.
 *       The first image of a process also pays the library's one-time costs, about 0.5 MB (code
 *       pages, the worker threads). The Java side adds the arrays it passes (3 bytes per pixel
 *       for the image, 1 each for scribbles and mask).
 * </ul>
 *
 * <h2>Errors</h2>
 *
 * <ul>
 *   <li>A null array raises {@link NullPointerException}; a width or height outside 0..32767, an
 *       image with more pixels than the library can count, or an array shorter than stated above
 *       raises {@link IllegalArgumentException}. These checks come before anything is done: a
 *       rejected {@code init} keeps the previous hierarchy, a rejected {@code segment} leaves the
 *       hierarchy usable and the mask untouched.
 *   <li>A failure inside the library raises {@link RuntimeException} with the library's
 *       message, and {@link OutOfMemoryError} when native memory runs out (with the library's
 *       message, such as "CBinaryTree::allocateTree, Memory allocation error!", when one of its
 *       own allocations failed). Either way the hierarchy is gone: later {@code segment} calls do
 *       nothing until the next {@code init}. A query is answered whatever number of zones its
 *       scribbles make (once 15000 or more failed), so running out of memory is the only way a
 *       query on a valid hierarchy fails.
 *   <li>A stopped build raises {@link CancellationException} (see "Progress and cancellation").
 *   <li>No C++ exception ever reaches the Java virtual machine.
 * </ul>
 *
 * <h2>Saved trees</h2>
 *
 * Building the hierarchy is the slow part. {@link #saveTree(Path)} writes it to a tree file
 * (about 5 bytes per pixel, bound to the photo by its size and a checksum of its RGB bytes;
 * docs/tree-files.md describes the format), and {@link #initFromTree(byte[], int, int, Path)}
 * is {@code init} with the hierarchy read from such a file instead of built: every later query
 * gives the same mask, bit for bit. A tree file is treated as untrusted input and checked
 * completely before it is used. A file that is refused leaves this object as it was, with the
 * hierarchy it held before:
 *
 * <pre>{@code
 * seg.init(rgb, width, height);
 * seg.saveTree(Path.of("photo.bpt"));                          // or saveTree(OutputStream)
 * // later, in another process or on another machine:
 * seg.initFromTree(rgb, width, height, Path.of("photo.bpt"));  // or an InputStream
 * seg.segment(scribbles, mask);                                // the same mask, bit for bit
 * }</pre>
 *
 * <ul>
 *   <li>{@link java.io.EOFException} (an {@link IOException}) when the file ends before the
 *       length its header gives, other {@link IOException}s when it cannot be read;
 *   <li>{@link IllegalArgumentException} when anything in it does not fit: not a tree file, an
 *       unknown version, another photo's size or checksum, a damaged nodes section, or nodes that
 *       do not form one tree over the photo's pixels. The message names the fault.
 * </ul>
 *
 * Loading a tree takes a small fraction of the time of building it (the benchmark's
 * {@code bench/results/treefile.md} has the figures).
 *
 * <h2>Threads</h2>
 *
 * Calls on one object are serialised (a second thread waits until the first call returns; the
 * native methods are {@code synchronized}, and so is the part of {@code init} that builds).
 * Separate objects are independent and may be used on separate threads at the same time. {@code
 * init} takes seconds on large photos and runs on the calling thread: call it off the event
 * dispatch thread.
 *
 * <p>Both {@code init} and {@code segment} spread the parts of their work whose result does not
 * depend on the order of their pieces (passes over pixels, leaves and records, and the rounds of
 * merges of {@link BuildMode#FAST}; the merges of {@link BuildMode#EXACT} run in order on the
 * calling thread) over one pool of worker threads that the library keeps for the whole process
 * and shares between all objects: it starts at most {@link #MAX_THREADS} - 1 threads of its own
 * (named {@code bptseg-pool}), however many objects build or query at once, and each call also
 * works on its caller's thread. The pool's threads sleep between loops and end when the library
 * is unloaded or the process exits.
 *
 * <p>{@link #setThreads} chooses how many threads a build or a query may use, the caller's
 * included, for every object of the process: 1 keeps all work on the calling thread, 0 restores
 * the default (the processors this process may run on, at most {@link #MAX_THREADS}); the system
 * property {@value #THREADS_PROPERTY} sets it when the class first uses the native library. The
 * count is read at the start of each parallel pass, so a build already running uses a new count
 * from its next pass on. A query on a hierarchy of fewer than 400,000 pixels runs on its
 * caller's thread alone whatever the setting (its passes are too short to gain from the pool).
 * Results are the same for every thread count.
 *
 * <p>The native library exports one process-wide value, the C {@code int} {@code
 * glob_NumberOfNodeUpdated}: the number of tree labels the latest query wrote while carrying the
 * scribbles up the tree. With one object at a time it is exactly that query's count. Several
 * objects querying at once share it without a data race (it is updated with atomic operations):
 * each query sets it to 0 when its upward pass starts and adds its own count once when the pass
 * ends, so it then holds the sum of the queries that ended since the latest start, which says
 * nothing about any one of them.
 *
 * <h2>Progress and cancellation</h2>
 *
 * {@link #init(byte[], int, int, ProgressListener)} reports the progress of the build to a
 * listener (see {@link ProgressListener}), which can stop it. A build also stops when the thread
 * running it is interrupted ({@link Thread#interrupt()}; the interrupt status stays set) or when
 * another thread calls {@link #cancel()} or {@link #close()} ({@link #finish}, being {@code
 * synchronized}, waits for the build to end); this holds for the three-argument {@code init} as
 * well. A stopped build leaves the object without a hierarchy ({@link #hasTree} false, {@code
 * segment} does nothing until the next {@code init}) and throws {@link CancellationException};
 * an exception thrown by the listener reaches the caller of {@code init} unchanged. On a 12 MP
 * photo the build ends 9 to 15 ms after the request for most of its course, at most about 60 ms
 * while the photo is being stored. What it had built is handed to a library thread ({@code
 * bptseg-release}) that frees it right after, so {@code init} returns without waiting for
 * gigabytes to be unmapped. The results of a build with a listener are those without, bit for
 * bit.
 *
 * <pre>{@code
 * try (BptSegmenter seg = new BptSegmenter()) {
 *     seg.init(rgb, width, height, done -> {     // on this thread, 0 .. 1
 *         progressBar.setValue((int) (100 * done));
 *         return !userPressedCancel;             // false stops the build
 *     });
 * } catch (CancellationException stopped) {
 *     // nothing is left of the build
 * }
 * }</pre>
 *
 * <p>{@link ProgressiveSegmenter} answers strokes long before the hierarchy of a large photo is
 * built.
 *
 * <h2>Memory</h2>
 *
 * The hierarchy lives in native memory, outside the Java heap, and is freed by {@link #finish},
 * {@link #close} or the next {@code init}. An object that becomes unreachable while it still
 * holds one has it freed by a {@link Cleaner} some time after the garbage collector notices; the
 * class asks for a collection when the native memory of such objects has grown by more than the
 * Java heap's size since the last one, so a program that forgets {@code close()} stays bounded.
 * That is a safety net, not a substitute for {@code close()}, which frees at once: the collector
 * sees only the small Java object and may wait long before it runs.
 *
 * <h2>Native library</h2>
 *
 * Loaded by the first constructor call; see {@link NativeLoader} for the places searched and
 * for loading it ahead of time or from a file of your choice. If it cannot be loaded the
 * constructor raises {@link UnsatisfiedLinkError}; a later constructor call tries again.
 * {@code init} builds a fresh hierarchy each time and frees the one this object held before.
 */
public class BptSegmenter implements AutoCloseable {
    /**
     * System property with the initial thread count, read once when the class first uses the
     * native library.
     */
    public static final String THREADS_PROPERTY = "bptseg.threads";

    /** Most threads a build or a query uses, the caller's included. */
    public static final int MAX_THREADS = 8;

    private static final Object LOADING = new Object();

    private static volatile boolean ready;

    /** Address of the native object behind this one, 0 when there is none. Read by native code. */
    private long peer;

    /**
     * Creates an object without hierarchy; {@link #segment} does nothing until {@link #init}.
     * Loads the native library unless it is loaded already.
     *
     * @throws UnsatisfiedLinkError if the native library cannot be loaded (see {@link
     *     NativeLoader#load()})
     */
    public BptSegmenter() { ensureLoaded(); }

    /**
     * Loads the native library on the first use of this class, and applies {@value
     * #THREADS_PROPERTY} then; a failed load leaves the class usable, so a later call tries again.
     */
    private static void ensureLoaded() {
        if (ready) {
            return;
        }
        synchronized (LOADING) {
            if (ready) {
                return;
            }
            NativeLoader.load();
            ready = true;
            applyThreadsProperty(System.getProperty(THREADS_PROPERTY));
        }
    }

    /**
     * The ordinal of the {@link BuildMode} the next native init uses. Read by native code; set
     * only under this object's lock, for the duration of one init.
     */
    private int buildModeCode;

    /**
     * Builds the hierarchy of an image with {@link BuildMode#EXACT}, replacing the one this
     * object held. Takes a while on a large image (seconds for a few megapixels); the array is
     * only copied at the start.
     *
     * @param image 8-bit RGB pixels, three bytes per pixel, row after row; a longer array is
     *     accepted and only its first 3 x width x height bytes are read (a shorter one is refused
     *     with {@link IllegalArgumentException})
     * @param width pixels per row, 0..32767
     * @param height number of rows, 0..32767
     * @throws CancellationException when the thread was interrupted or another thread called
     *     {@link #cancel} or {@link #close} after this call began; the object then has no
     *     hierarchy
     */
    public void init(byte[] image, int width, int height) { init(image, width, height, null); }

    /**
     * The build of {@code init}, under this object's lock, with the progress listener and the
     * count of stop requests of this call in place.
     */
    private synchronized native void nativeInit(byte[] image, int width, int height);

    /**
     * Builds the hierarchy of an image in the given mode, reporting the progress of the build to
     * a listener that can stop it.
     *
     * @param image 8-bit RGB pixels, three bytes per pixel, row after row
     * @param width pixels per row, 0..32767
     * @param height number of rows, 0..32767
     * @param mode how to build the hierarchy
     * @param listener called on this thread with the fraction done (see {@link
     *     ProgressListener}); null for none
     * @throws CancellationException when the listener returned false, the thread was
     *     interrupted, or {@link #cancel} was called; the object then has no hierarchy
     */
    public void init(
        byte[] image, int width, int height, BuildMode mode, ProgressListener listener) {
        Objects.requireNonNull(mode, "mode");
        build(image, width, height, mode, listener);
    }

    /**
     * The mode that built the hierarchy this object holds: the one given to the latest {@code
     * init}, or the one its tree file names after {@link #initFromTree}. {@link BuildMode#EXACT}
     * when there is no hierarchy.
     *
     * @return the build mode of the current hierarchy
     */
    public synchronized BuildMode getBuildMode() { return BuildMode.values()[treeBuildMode()]; }

    /** The ordinal of the current hierarchy's build mode, 0 without one. */
    private synchronized native int treeBuildMode();

    /**
     * Answers one scribble query on the hierarchy of the latest {@link #init}. Without a hierarchy
     * ({@link #hasTree} false: before {@code init}, after {@link #finish}, or after a failure) it
     * does nothing: no exception, and the mask keeps its contents, so a caller that queries on
     * every stroke may call it at any time.
     *
     * <p>Both arrays must hold at least width x height bytes of the latest {@code init} (see
     * {@link #getWidth}, {@link #getHeight}); longer arrays are accepted: only their first width
     * x height bytes are read and written, and the rest of the mask is left as it is. A shorter
     * array is refused with {@link IllegalArgumentException}.
     *
     * <p>Every query is answered, whatever number of zones its scribbles make (a chess board of
     * scribbles makes a zone of every pixel); its native scratch grows with that number, at most
     * to some bytes per pixel.
     *
     * @param scribbles one byte per pixel: 1 foreground, 2 background, anything else none
     * @param mask receives one byte per pixel: 1 foreground, 2 background, 0 undecided
     * @throws OutOfMemoryError when native memory runs out during the query; as after any
     *     failure, the object then has no hierarchy
     */
    public synchronized native void segment(byte[] scribbles, byte[] mask);

    /**
     * Answers one scribble query as {@link #segment(byte[], byte[])} does, in the given mode:
     * {@link QueryMode#EXACT} gives exactly the answer of the two-argument form, {@link
     * QueryMode#REFINED} refines it (see {@link QueryMode}). Every scribbled pixel keeps its label
     * in the refined answer; with scribbles of one kind or none both modes give the same mask.
     *
     * @param scribbles one byte per pixel: 1 foreground, 2 background, anything else none
     * @param mask receives one byte per pixel: 1 foreground, 2 background, 0 undecided
     * @param mode how to answer
     * @throws NullPointerException when mode is null
     */
    public void segment(byte[] scribbles, byte[] mask, QueryMode mode) {
        segmentInMode(scribbles, mask, Objects.requireNonNull(mode, "mode").ordinal());
    }

    private synchronized native void segmentInMode(byte[] scribbles, byte[] mask, int mode);

    /**
     * Frees the hierarchy, if any. May be called any number of times.
     *
     * @return true (false only if the class had lost its {@code peer} field)
     */
    public synchronized native boolean finish();

    /**
     * Writes the tree file of the hierarchy this object holds to a stream (which stays open).
     *
     * @param out where the file's bytes go
     * @throws IOException when writing fails
     * @throws IllegalStateException when this object holds no hierarchy
     */
    public void saveTree(OutputStream out) throws IOException {
        Objects.requireNonNull(out, "out");
        out.write(treeFile());
    }

    /**
     * Writes the tree file of the hierarchy this object holds to a file, replacing it atomically
     * where the file system can: a reader sees the old file or the whole new one (see {@link
     * AtomicFiles}). A new file gets the default mode less the umask, a replaced one keeps its
     * mode; a symbolic link is followed to the regular file it names.
     *
     * @param file the tree file to write; its folder must exist
     * @throws java.nio.file.FileSystemException when something other than a regular file (or a
     *     link to one) stands at the path: a folder, a device, a FIFO; it is left as it is
     * @throws IOException when writing fails
     * @throws IllegalStateException when this object holds no hierarchy
     */
    public void saveTree(Path file) throws IOException {
        Objects.requireNonNull(file, "file");
        byte[] bytes = treeFile();
        AtomicFiles.write(file, temp -> Files.write(temp, bytes));
    }

    /**
     * Same as {@link #init}, with the hierarchy read from a tree file of this image instead of
     * built. Reads exactly the file's bytes from the stream and leaves it open. A refused file
     * keeps this object's previous hierarchy.
     *
     * @param image 8-bit RGB pixels, three bytes per pixel, row after row: the photo the tree
     *     file was saved from
     * @param width pixels per row, 0..32767
     * @param height number of rows, 0..32767
     * @param tree the tree file's bytes, from the stream's position on
     * @throws java.io.EOFException when the stream ends inside the file
     * @throws IOException when reading fails
     * @throws IllegalArgumentException when the file is no tree file of this photo (the message
     *     names the fault), or width, height or image are as {@link #init} refuses them
     */
    public void initFromTree(byte[] image, int width, int height, InputStream tree)
        throws IOException {
        Objects.requireNonNull(image, "BptSegmenter.initFromTree: image array is null");
        Objects.requireNonNull(tree, "BptSegmenter.initFromTree: tree is null");
        byte[] file = TreeFiles.read(tree, header -> savedTreeLength(image, header, width, height));
        initSaved(image, width, height, file);
    }

    /**
     * {@link #initFromTree(byte[], int, int, InputStream)} on the file at {@code tree}.
     *
     * @param image 8-bit RGB pixels of the photo the tree file was saved from
     * @param width pixels per row, 0..32767
     * @param height number of rows, 0..32767
     * @param tree the tree file
     * @throws IOException when the file cannot be read or ends early
     * @throws IllegalArgumentException when the file is no tree file of this photo
     */
    public void initFromTree(byte[] image, int width, int height, Path tree) throws IOException {
        Objects.requireNonNull(image, "BptSegmenter.initFromTree: image array is null");
        Objects.requireNonNull(tree, "BptSegmenter.initFromTree: tree is null");
        try (InputStream in = Files.newInputStream(tree)) {
            initFromTree(image, width, height, in);
        }
    }

    private byte[] treeFile() {
        byte[] file = encodeTree();
        if (file == null) {
            throw new IllegalStateException("BptSegmenter.saveTree: no hierarchy to save");
        }
        return file;
    }

    /** The tree file of this object's hierarchy, or null when there is none. */
    private synchronized native byte[] encodeTree();

    /** init with the tree from a whole tree file of this image. */
    private synchronized native void initSaved(byte[] image, int width, int height, byte[] file);

    /** Checks a file's header against the image; the length of the whole file. */
    private static native long savedTreeLength(byte[] image, byte[] header, int width, int height);

    /**
     * Sets how many threads builds and queries may use, for every object of the process. The
     * count is read at the start of each parallel pass: a build already running uses it from its
     * next pass on. A query on a hierarchy of fewer than 400,000 pixels runs on its caller's
     * thread whatever the count.
     *
     * @param threads 1 for the calling thread alone, up to {@link #MAX_THREADS} (larger values
     *     use {@link #MAX_THREADS}); 0 restores the default (the number of processors, at most
     *     {@link #MAX_THREADS})
     * @throws IllegalArgumentException if threads is negative
     */
    public static void setThreads(int threads) {
        if (threads < 0) {
            throw new IllegalArgumentException(
                "BptSegmenter.setThreads: " + threads + " threads; use 0 (default) or more");
        }
        ensureLoaded();
        nativeSetThreads(threads);
    }

    /**
     * How many threads a parallel pass started now would use (a build, or a query on a large
     * hierarchy).
     *
     * @return the thread count, 1..{@link #MAX_THREADS}
     */
    public static int getThreads() {
        ensureLoaded();
        return nativeGetThreads();
    }

    /** Applies the value of {@value #THREADS_PROPERTY}; a value that is no count is ignored. */
    static void applyThreadsProperty(String value) {
        if (value == null || value.trim().isEmpty()) {
            return;
        }
        try {
            setThreads(Integer.parseInt(value.trim()));
        } catch (IllegalArgumentException e) {
            System.err.println("bptseg: ignoring " + THREADS_PROPERTY + "=" + value
                + " (expected 0 for the default, or a number of threads)");
        }
    }

    private static native void nativeSetThreads(int threads);

    private static native int nativeGetThreads();

    /**
     * Whether this object holds a hierarchy, so that {@link #segment} answers: true after an
     * {@link #init} that completed, false before it, after {@link #finish} and after a failure.
     * For an image with fewer than 5 rows or columns the hierarchy is empty and every answer is
     * all undecided.
     *
     * @return whether {@link #segment} answers
     */
    public synchronized boolean hasTree() { return peer != 0; }

    /**
     * The width of the image of the hierarchy this object holds: the width given to the {@code
     * init} (or {@code initFromTree}) that made it.
     *
     * @return pixels per row, 0 without a hierarchy ({@link #hasTree} false)
     */
    public synchronized int getWidth() { return (int) (nativeSize() >>> 32); }

    /**
     * The height of the image of the hierarchy this object holds.
     *
     * @return number of rows, 0 without a hierarchy ({@link #hasTree} false)
     */
    public synchronized int getHeight() { return (int) nativeSize(); }

    /** Width (high 32 bits) and height of the hierarchy held, 0 without one. */
    private native long nativeSize();

    /**
     * Same as {@link #finish}, but when another thread is running {@code init} on this object,
     * that build is stopped first (see {@link #cancel}), so that close returns within about a
     * hundredth of a second instead of waiting for the build to end.
     */
    @Override
    public void close() {
        cancel();
        finish();
    }

    /**
     * Always refuses: a copy would share this object's native hierarchy, and closing one would
     * leave the other pointing at freed memory. Final, so that a subclass cannot make copies
     * either; create a new object and {@link #init} it instead.
     *
     * @throws CloneNotSupportedException always
     */
    @Override
    protected final Object clone() throws CloneNotSupportedException {
        throw new CloneNotSupportedException(
            "BptSegmenter cannot be copied: each object owns its native hierarchy");
    }

    /**
     * Builds the hierarchy of an image like {@link #init(byte[], int, int)}, reporting the
     * progress of the build to a listener that can stop it.
     *
     * @param image 8-bit RGB pixels, three bytes per pixel, row after row
     * @param width pixels per row, 0..32767
     * @param height number of rows, 0..32767
     * @param listener called on this thread with the fraction done (see {@link
     *     ProgressListener}); null for none
     * @throws CancellationException when the listener returned false, the thread was
     *     interrupted, or {@link #cancel} or {@link #close} was called after this call began; the
     *     object then has no hierarchy
     */
    public void init(byte[] image, int width, int height, ProgressListener listener) {
        build(image, width, height, BuildMode.EXACT, listener);
    }

    /** Every init: the native build in the given mode, with its listener and stop count. */
    private void build(
        byte[] image, int width, int height, BuildMode mode, ProgressListener listener) {
        // A stop counts from the first instant of the call: the count is taken before this call
        // waits for the lock (another call may hold it for seconds) and before the native code
        // checks the arguments, so that a cancel or close meanwhile is not lost.
        long requestsAtStart;
        synchronized (stopLock) {
            requestsAtStart = stopRequests;
        }
        synchronized (this) {
            progressListener = listener;
            stopRequestsAtStart = requestsAtStart;
            buildModeCode = mode.ordinal();
            try {
                nativeInit(image, width, height);
            } finally {
                progressListener = null;
                buildModeCode = 0;
            }
        }
    }

    /**
     * Asks every {@code init} called on this object before this call and not yet returned (the
     * one running and any waiting for it, on other threads) to stop: each then throws {@link
     * CancellationException}. Returns at once; does nothing when no {@code init} is under way,
     * and does not affect one called later.
     */
    public void cancel() {
        synchronized (stopLock) {
            stopRequests++;
        }
    }

    // ---- Progress, called by the native code on the thread running init -------------------

    /** The listener of the running init, or null. Guarded by this object's lock. */
    private ProgressListener progressListener;

    /** Counts the calls of cancel(); a build stops when it changes while the build runs. */
    private final Object stopLock = new Object();

    private long stopRequests;

    /**
     * The value of stopRequests when the running {@code init} was called (not when its build
     * began). Guarded by this object's lock.
     */
    private long stopRequestsAtStart;

    /**
     * Called by the native code of {@code init} (under this object's lock, on the thread running
     * it) when the build of an image of that many pixels begins, before anything is built.
     * Throwing stops the build; the exception reaches the caller of init.
     */
    private void buildStarted(long pixels) {
        initPixels = pixels;
        buildProgress(0);
    }

    /**
     * Called by the native code of {@code init} (under this object's lock, on the thread running
     * it) as the build advances, rate-limited there. Throwing stops the build; the exception
     * reaches the caller of init.
     */
    private void buildProgress(double fraction) {
        if (Thread.currentThread().isInterrupted()) {
            throw new CancellationException("BptSegmenter.init: the thread was interrupted");
        }
        long requests;
        synchronized (stopLock) {
            requests = stopRequests;
        }
        if (requests != stopRequestsAtStart) {
            throw new CancellationException("BptSegmenter.init: cancelled");
        }
        ProgressListener listener = progressListener;
        if (listener != null && !listener.progress(fraction)) {
            throw new CancellationException("BptSegmenter.init: stopped by its progress listener");
        }
    }

    // ---- Freeing forgotten native objects -------------------------------------------------

    /**
     * Frees the native objects of segmenters that became unreachable without close(). Its thread
     * is the platform's own kind: a thread made here would keep the protection domain of these
     * classes, and with it their class loader, reachable for as long as it runs, and the cleaner's
     * thread runs until the cleaner is unreachable, so the loader (and the native library with it)
     * could never be unloaded.
     */
    private static final Cleaner CLEANER = Cleaner.create();

    /**
     * The address of one native object, shared with the cleaner. It must not refer to the
     * segmenter, or the segmenter would never become unreachable.
     */
    private static final class NativeObject implements Runnable {
        private volatile long address;
        private final long bytes;

        NativeObject(long address, long bytes) {
            this.address = address;
            this.bytes = bytes;
            countHeld(bytes);
        }

        /** Run by the cleaner once the segmenter is unreachable, or on deregistration. */
        @Override
        public void run() {
            long a = address;
            address = 0;
            if (a != 0) {
                free(a);
            }
            countHeld(-bytes);
        }
    }

    /** Pixels of the image of the latest init, for the estimate of the memory it holds. */
    private long initPixels;

    /**
     * Native memory an object holds between queries, per pixel of its image, as the library
     * measures it, and for the zone table every hierarchy carries.
     */
    private static final long HELD_BYTES_PER_PIXEL = 80;

    private static final long HELD_BYTES_PER_OBJECT = 1_300_000;

    /** Estimated native bytes of all objects registered with the cleaner. */
    private static long heldBytes;

    /** heldBytes after the latest collection this class asked for. */
    private static long heldBytesAtCollection;

    /**
     * Counts a new native object and, once the objects held have grown by more than the Java
     * heap's size since the last time, asks for a garbage collection. The collector sees only
     * the small Java objects, so without this a program that drops segmenters without closing
     * them could pile up gigabytes of native memory before the cleaner ever runs.
     */
    private static void countHeld(long bytes) {
        boolean collect;
        synchronized (BptSegmenter.class) {
            heldBytes += bytes;
            heldBytesAtCollection = Math.min(heldBytesAtCollection, heldBytes);
            long allowance = Math.max(Runtime.getRuntime().maxMemory(), 64L << 20);
            collect = bytes > 0 && heldBytes - heldBytesAtCollection > allowance;
            if (collect) {
                heldBytesAtCollection = heldBytes;
            }
        }
        if (collect) {
            System.gc();
        }
    }

    /** The native object peer refers to, with its cleaner registration. Guarded by this lock. */
    private NativeObject nativeObject;

    private Cleaner.Cleanable cleanable;

    /**
     * Called by the native code (under this object's lock, at the end of a native call) whenever
     * {@link #peer} has changed: the object it referred to has been freed there, and a new one is
     * registered with the cleaner.
     */
    private void peerChanged() {
        long now = peer;
        if (nativeObject != null) {
            if (nativeObject.address == now) {
                return;
            }
            nativeObject.address = 0; // already freed by the native code: only deregister
            cleanable.clean();
            nativeObject = null;
            cleanable = null;
        }
        if (now != 0) {
            nativeObject =
                new NativeObject(now, HELD_BYTES_PER_OBJECT + HELD_BYTES_PER_PIXEL * initPixels);
            cleanable = CLEANER.register(this, nativeObject);
        }
    }

    /**
     * Frees the native objects of stopped builds, so that init returns without waiting. Its thread
     * ends a second after its last task: as long as it runs it keeps these classes' loader
     * reachable (see {@link #CLEANER}).
     */
    private static final java.util.concurrent.ExecutorService RELEASER =
        new java.util.concurrent.ThreadPoolExecutor(0, 1, 1, java.util.concurrent.TimeUnit.SECONDS,
            new java.util.concurrent.LinkedBlockingQueue<>(), task -> {
                Thread thread = new Thread(task, "bptseg-release");
                thread.setDaemon(true);
                return thread;
            });

    /**
     * Called by the native code when a build was stopped: it has taken the native object away
     * from its Java object (peer is 0) and hands it over to be freed here, off the caller's
     * thread; unmapping the gigabytes of a large build takes a tenth of a second.
     */
    private static void releaseLater(long address) { RELEASER.execute(() -> free(address)); }

    /**
     * Frees a native object whose Java object is gone. Never called while a native method of that
     * object runs: the object is reachable for as long as one does.
     */
    private static native void free(long address);
}
