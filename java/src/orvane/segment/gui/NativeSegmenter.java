package orvane.segment.gui;

import orvane.segment.algorithm.ProgressiveSegmenter;
import orvane.segment.io.NativeWarnings;

/** The library's segmenter: a preview hierarchy first on large photos, then the full one. */
public final class NativeSegmenter implements Segmenter {
    private final ProgressiveSegmenter segmenter = new ProgressiveSegmenter();

    @Override
    public void init(byte[] rgb, int width, int height, ProgressiveSegmenter.Listener listener) {
        try {
            segmenter.init(rgb, width, height, listener);
        } finally {
            NativeWarnings.endLine(System.err, width, height);
        }
    }

    @Override
    public ProgressiveSegmenter.Tree segment(byte[] scribbles, byte[] mask) {
        return segmenter.segment(scribbles, mask);
    }

    @Override
    public void cancel() {
        segmenter.cancel();
    }

    @Override
    public void close() {
        segmenter.close();
    }
}
