package orvane.segment.gui;

import java.util.Objects;
import orvane.segment.algorithm.BuildMode;
import orvane.segment.algorithm.ProgressiveSegmenter;
import orvane.segment.algorithm.QueryMode;
import orvane.segment.io.NativeWarnings;

/**
 * The library's segmenter: a preview hierarchy first on large photos, then the full one, both
 * built in one mode.
 */
public final class NativeSegmenter implements Segmenter {
    private final ProgressiveSegmenter segmenter = new ProgressiveSegmenter();
    private final BuildMode mode;

    public NativeSegmenter(BuildMode mode) { this.mode = Objects.requireNonNull(mode, "mode"); }

    @Override
    public void init(byte[] rgb, int width, int height, ProgressiveSegmenter.Listener listener) {
        try {
            segmenter.init(rgb, width, height, mode, listener);
        } finally {
            NativeWarnings.endLine(System.err, width, height);
        }
    }

    @Override
    public ProgressiveSegmenter.Tree segment(byte[] scribbles, byte[] mask) {
        return segmenter.segment(scribbles, mask);
    }

    @Override
    public ProgressiveSegmenter.Tree segment(byte[] scribbles, byte[] mask, QueryMode mode) {
        return segmenter.segment(scribbles, mask, mode);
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
