package orvane.segment.algorithm;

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
 * covers the image cut to an even number of rows and of columns: the mask bytes of an odd last
 * row or column keep the value an earlier query of this object left there (background after the
 * first {@code init}). Images with fewer than 5 rows or columns get no hierarchy and an
 * all-undecided mask.
 *
 * <h2>Errors</h2>
 *
 * <ul>
 *   <li>A null array raises {@link NullPointerException}; a width or height outside 0..32767, an
 *       image with more pixels than the library can count, or an array shorter than stated above
 *       raises {@link IllegalArgumentException}. These checks come before anything is done: a
 *       rejected {@code init} keeps the previous hierarchy, a rejected {@code segment} leaves the
 *       hierarchy usable and the mask untouched.
 *   <li>A failure inside the library (for instance a query whose scribbles cut the hierarchy into
 *       15000 or more zones) raises {@link RuntimeException} with the library's message, and
 *       {@link OutOfMemoryError} when native memory runs out. Either way the hierarchy is gone:
 *       later {@code segment} calls do nothing until the next {@code init}.
 * </ul>
 *
 * <h2>Threads</h2>
 *
 * The native methods are {@code synchronized}: calls on one object are serialised (a second
 * thread waits until the first call returns). Separate objects are independent and may be used
 * on separate threads at the same time. All work runs on the calling thread.
 *
 * <h2>Native library</h2>
 *
 * Loaded by the first constructor call; see {@link NativeLoader} for the places searched and
 * for loading it ahead of time or from a file of your choice. If it cannot be loaded the
 * constructor raises {@link UnsatisfiedLinkError}; a later constructor call tries again.
 * {@code init} builds a fresh hierarchy each time and frees the one this object held before.
 */
public class BptSegmenter implements AutoCloseable {

    /** Address of the native object behind this one, 0 when there is none. Read by native code. */
    private long peer;

    /**
     * Creates an object without hierarchy; {@link #segment} does nothing until {@link #init}.
     * Loads the native library unless it is loaded already.
     *
     * @throws UnsatisfiedLinkError if the native library cannot be loaded (see {@link
     *     NativeLoader#load()})
     */
    public BptSegmenter() {
        NativeLoader.load();
    }

    /**
     * Builds the hierarchy of an image, replacing the one this object held. Takes a while on a
     * large image (seconds for a few megapixels); the array is only copied at the start.
     *
     * @param image 8-bit RGB pixels, three bytes per pixel, row after row
     * @param width pixels per row, 0..32767
     * @param height number of rows, 0..32767
     */
    public synchronized native void init(byte[] image, int width, int height);

    /**
     * Answers one scribble query on the hierarchy of the latest {@link #init}. Does nothing (the
     * mask keeps its contents) when this object holds no hierarchy.
     *
     * @param scribbles one byte per pixel: 1 foreground, 2 background, anything else none
     * @param mask receives one byte per pixel: 1 foreground, 2 background, 0 undecided
     */
    public synchronized native void segment(byte[] scribbles, byte[] mask);

    /**
     * Frees the hierarchy, if any. May be called any number of times.
     *
     * @return true (false only if the class had lost its {@code peer} field)
     */
    public synchronized native boolean finish();

    /** Same as {@link #finish}. */
    @Override
    public void close() {
        finish();
    }
}
