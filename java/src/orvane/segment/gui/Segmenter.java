package orvane.segment.gui;

import orvane.segment.algorithm.ProgressiveSegmenter;
import orvane.segment.algorithm.QueryMode;

/**
 * What the tool asks of a segmenter: the calls of {@code ProgressiveSegmenter} (see {@link
 * NativeSegmenter}). {@code init} runs on one thread while {@code segment} and {@code cancel}
 * may be called from others. Tests put a scripted one in its place to drive the threading.
 */
public interface Segmenter extends AutoCloseable {
    /** Builds the hierarchies; tells the listener of the progress and of each one ready. */
    void init(byte[] rgb, int width, int height, ProgressiveSegmenter.Listener listener);

    /** Answers from the best hierarchy ready; null (mask untouched) when none is. */
    ProgressiveSegmenter.Tree segment(byte[] scribbles, byte[] mask);

    /** The same in the given query mode; a segmenter without modes answers as it always does. */
    default ProgressiveSegmenter.Tree segment(byte[] scribbles, byte[] mask, QueryMode mode) {
        return segment(scribbles, mask);
    }

    /** Stops a running {@code init} (it then throws CancellationException); any thread. */
    void cancel();

    @Override void close();
}
