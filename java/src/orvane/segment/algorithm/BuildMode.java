package orvane.segment.algorithm;

/**
 * How {@link BptSegmenter#init(byte[], int, int, BuildMode, ProgressListener) init} builds the
 * hierarchy. Both modes give a tree of the same form (one leaf per pixel, one node per merge),
 * built by region merging with the same colour-and-size cost and the same second stage; every
 * query, tree file, preview and batch works on either. They are different trees, so masks differ
 * between them.
 */
public enum BuildMode {
    /**
     * Merges the cheapest pair of adjacent regions of the whole image one at a time: the
     * library's reference build, the default, and bit for bit the same on every machine and
     * thread count. On most photographs it takes about a second per megapixel; on content with
     * large areas of exactly equal colours (clipped shadows or highlights, flat graphics) with
     * noise it can take minutes.
     */
    EXACT,
    /**
     * Merges many locally cheapest pairs at once, in rounds on the library's threads, and hands
     * the last few thousand regions to the exact order: a few tenths of a second per megapixel
     * whatever the content. Its tree is deterministic and the same for every thread count, of the
     * same quality on average as the exact one (single photographs come out better or worse).
     */
    FAST
}
