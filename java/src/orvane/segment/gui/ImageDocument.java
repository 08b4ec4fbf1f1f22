package orvane.segment.gui;

import java.io.File;
import java.util.List;
import orvane.segment.io.RgbImage;

/**
 * The work on one image: the photo, the strokes with their history, the scribble map they paint
 * and the latest mask. Strokes that the view paints live go straight into the canvas and are then
 * committed; undo, redo and clear repaint the canvas from the history.
 */
public final class ImageDocument {
    private final File source;
    private final RgbImage image;
    private final ScribbleCanvas canvas;
    private final StrokeHistory history = new StrokeHistory();
    private SegmentResult latest;

    public ImageDocument(File source, RgbImage image) {
        this.source = source;
        this.image = image;
        this.canvas = new ScribbleCanvas(image.width(), image.height());
    }

    public File source() { return source; }

    public RgbImage image() { return image; }

    public ScribbleCanvas canvas() { return canvas; }

    public StrokeHistory history() { return history; }

    /** Records a stroke the view has already painted into the canvas. */
    public void commitPainted(Stroke stroke) { history.add(stroke); }

    /** Paints the strokes and records them as one edit (an imported scribble file). */
    public void paintAndCommit(List<Stroke> strokes) {
        for (Stroke stroke : strokes) {
            canvas.paint(stroke);
        }
        history.addAll(strokes);
    }

    public boolean undo() { return repaintIf(history.undo()); }

    public boolean redo() { return repaintIf(history.redo()); }

    public boolean clear() {
        boolean any = !history.visibleStrokes().isEmpty();
        history.clear();
        return repaintIf(any);
    }

    public SegmentResult latest() { return latest; }

    /** Keeps a result; results of older revisions than the one kept are ignored. */
    public void accept(SegmentResult result) {
        if (latest == null || result.revision() >= latest.revision()) {
            latest = result;
        }
    }

    /** True when the latest mask was computed from the scribbles as they are now. */
    public boolean isUpToDate() { return latest != null && latest.revision() == canvas.revision(); }

    private boolean repaintIf(boolean changed) {
        if (changed) {
            canvas.repaint(history.visibleStrokes());
        }
        return changed;
    }
}
