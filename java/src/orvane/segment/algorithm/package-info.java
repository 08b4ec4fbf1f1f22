/**
 * Foreground/background segmentation of colour photos from user scribbles.
 *
 * <p>Where to read what: the byte maps, limits, errors, saved trees, threads, progress and
 * cancellation, and memory are described in {@link orvane.segment.algorithm.BptSegmenter}; the
 * order and frequency of progress calls in {@link orvane.segment.algorithm.ProgressListener}; the
 * places the native library is loaded from, and its version check, in {@link
 * orvane.segment.algorithm.NativeLoader}. The project's README has the build and the tools, its
 * docs/architecture.md the native side.
 *
 * <ul>
 *   <li>{@link orvane.segment.algorithm.BptSegmenter} builds the hierarchy of regions of one image
 *       ({@code init}) and answers scribble queries on it ({@code segment}), as often as the user
 *       paints; {@link orvane.segment.algorithm.ProgressListener} follows a long {@code init},
 *       and {@link orvane.segment.algorithm.ProgressiveSegmenter} answers on a preview hierarchy
 *       while the full one is built.
 *   <li>{@link orvane.segment.algorithm.ByteMaps} converts between {@link
 *       java.awt.image.BufferedImage}s and the byte maps the segmenter takes and gives.
 *   <li>{@link orvane.segment.algorithm.NativeLoader} loads the native library the segmenter runs
 *       on (Linux x86-64 and aarch64 and Windows x86-64, carried inside the jar); most programs
 *       leave that to the segmenter's constructor.
 * </ul>
 */
package orvane.segment.algorithm;
