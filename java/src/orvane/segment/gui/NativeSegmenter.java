package orvane.segment.gui;

import orvane.segment.algorithm.BptSegmenter;

/** The library's segmenter: one {@link BptSegmenter}, one native hierarchy. */
public final class NativeSegmenter implements Segmenter {
    private final BptSegmenter segmenter = new BptSegmenter();

    @Override
    public void init(byte[] rgb, int width, int height) {
        segmenter.init(rgb, width, height);
    }

    @Override
    public void segment(byte[] scribbles, byte[] mask) {
        segmenter.segment(scribbles, mask);
    }

    @Override
    public void close() {
        segmenter.close();
    }
}
