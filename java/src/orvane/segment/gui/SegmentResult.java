package orvane.segment.gui;

import orvane.segment.algorithm.ProgressiveSegmenter;

/**
 * The answer to one scribble query: the mask (1 foreground, 2 background, 0 undecided), its overlay
 * over the photo (see {@link MaskOverlay}), the revision of the scribble map it was computed from,
 * which labels the scribbles held, which hierarchy answered (the preview's or the full one), and
 * how long the library's {@code segment} took. Blank scribbles are not sent to the library: their
 * result has no mask, the overlay is the photo.
 */
public final class SegmentResult {
    private final long revision;
    private final byte[] mask;
    private final int[] overlay;
    private final long segmentNanos;
    private final boolean foreground;
    private final boolean background;
    private final ProgressiveSegmenter.Tree tree;

    public SegmentResult(long revision, byte[] mask, int[] overlay, long segmentNanos,
        boolean foreground, boolean background) {
        this(revision, mask, overlay, segmentNanos, foreground, background,
            ProgressiveSegmenter.Tree.FULL);
    }

    public SegmentResult(long revision, byte[] mask, int[] overlay, long segmentNanos,
        boolean foreground, boolean background, ProgressiveSegmenter.Tree tree) {
        this.tree = tree;
        this.revision = revision;
        this.mask = mask;
        this.overlay = overlay;
        this.segmentNanos = segmentNanos;
        this.foreground = foreground;
        this.background = background;
    }

    public long revision() { return revision; }

    /** The mask, or null for blank scribbles. */
    public byte[] mask() { return mask; }

    public int[] overlay() { return overlay; }

    public long segmentNanos() { return segmentNanos; }

    /** Whether the scribbles held a foreground stroke. */
    public boolean hasForeground() { return foreground; }

    /** The hierarchy the mask comes from. */
    public ProgressiveSegmenter.Tree tree() { return tree; }

    /** Whether the scribbles held a background stroke. */
    public boolean hasBackground() { return background; }
}
