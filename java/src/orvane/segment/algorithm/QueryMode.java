package orvane.segment.algorithm;

/**
 * How {@link BptSegmenter#segment(byte[], byte[], QueryMode)} answers a scribble query.
 *
 * <p>The hierarchy splits the image, for the given scribbles, into zones: the largest parts that
 * are not torn between foreground and background scribbles. {@link #EXACT} gives every zone with
 * scribbles their kind and every other zone the kind of its closest neighbour in colour, one at a
 * time, most confident first: the classic answer, bit for bit, and the default of every method
 * that takes no mode. {@link #REFINED} starts from that answer and decides the pieces of a finer
 * cut of the hierarchy anew by a random walk over their borders, pulled by a colour model of the
 * scribbles (as strongly as their colours tell the two kinds apart), then solved twice more with
 * the colour model made anew from its own answer: it follows the object's outline more closely
 * where a zone reaches across it, for a few milliseconds per megapixel more per query. Both keep
 * the label of every scribbled pixel that a zone of its kind covers; the refined one keeps every
 * scribbled pixel's label. With scribbles of one kind or none both give the same mask.
 */
public enum QueryMode {
    /** The zones' answer (the default). */
    EXACT,
    /** The zones' answer refined by a random walk over the pieces of a finer cut of the tree. */
    REFINED
}
