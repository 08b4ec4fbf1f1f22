package orvane.segment.gui;

/**
 * What the tool asks of a segmenter: the three calls of {@code BptSegmenter} (see {@link
 * NativeSegmenter}). Tests put a scripted one in its place to drive the threading.
 */
public interface Segmenter extends AutoCloseable {
    void init(byte[] rgb, int width, int height);

    void segment(byte[] scribbles, byte[] mask);

    @Override void close();
}
