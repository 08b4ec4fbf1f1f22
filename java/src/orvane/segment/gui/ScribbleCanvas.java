package orvane.segment.gui;

import java.awt.Rectangle;
import java.util.Arrays;
import java.util.List;

/**
 * The scribble map of one image (one byte per pixel, row after row: 1 foreground, 2 background, 0
 * none) and the rasterising of strokes into it. A pixel is painted when its centre lies within
 * half the brush diameter of the stroke's polyline, so a stroke of diameter 1 along a row covers
 * exactly the pixels between its end points. Every change bumps the revision, which tells a
 * segmentation result whether it still matches the map, and grows the dirty rectangle, which
 * tells the view what to redraw.
 */
public final class ScribbleCanvas {
    private final int width;
    private final int height;
    private final byte[] codes;
    private long revision;
    private Rectangle dirty;

    public ScribbleCanvas(int width, int height) {
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException("ScribbleCanvas: width and height must be positive");
        }
        this.width = width;
        this.height = height;
        this.codes = new byte[Math.multiplyExact(width, height)];
    }

    public int width() { return width; }

    public int height() { return height; }

    /** The scribble code of pixel (x, y). */
    public byte code(int x, int y) { return codes[y * width + x]; }

    /** A copy of the whole map, as {@code BptSegmenter.segment} takes it. */
    public byte[] snapshot() { return codes.clone(); }

    public long revision() { return revision; }

    /** The area changed since the last call, or null when nothing changed; resets it. */
    public Rectangle takeDirty() {
        Rectangle r = dirty;
        dirty = null;
        return r;
    }

    /** Paints one stroke over the current map. */
    public void paint(Stroke stroke) {
        if (stroke.size() == 1) {
            paintSegment(stroke.kind(), stroke.diameter(), stroke.x(0), stroke.y(0), stroke.x(0),
                stroke.y(0));
            return;
        }
        for (int i = 1; i < stroke.size(); i++) {
            paintSegment(stroke.kind(), stroke.diameter(), stroke.x(i - 1), stroke.y(i - 1),
                stroke.x(i), stroke.y(i));
        }
    }

    /** Clears the map and paints the strokes in order. */
    public void repaint(List<Stroke> strokes) {
        Arrays.fill(codes, (byte) 0);
        touch(new Rectangle(0, 0, width, height));
        for (Stroke stroke : strokes) {
            paint(stroke);
        }
    }

    /** Paints the capsule of the given diameter around the segment from (x0, y0) to (x1, y1). */
    public void paintSegment(
        StrokeKind kind, double diameter, double x0, double y0, double x1, double y1) {
        double r = diameter / 2;
        double r2 = r * r;
        int left = Math.max(0, (int) Math.ceil(Math.min(x0, x1) - r));
        int right = Math.min(width - 1, (int) Math.floor(Math.max(x0, x1) + r));
        int top = Math.max(0, (int) Math.ceil(Math.min(y0, y1) - r));
        int bottom = Math.min(height - 1, (int) Math.floor(Math.max(y0, y1) + r));
        if (left > right || top > bottom) {
            return;
        }
        double dx = x1 - x0;
        double dy = y1 - y0;
        double length2 = dx * dx + dy * dy;
        byte code = kind.code();
        for (int y = top; y <= bottom; y++) {
            int row = y * width;
            for (int x = left; x <= right; x++) {
                if (distance2(x - x0, y - y0, dx, dy, length2) <= r2) {
                    codes[row + x] = code;
                }
            }
        }
        touch(new Rectangle(left, top, right - left + 1, bottom - top + 1));
    }

    /** Squared distance of the point (px, py) from the segment from the origin to (dx, dy). */
    private static double distance2(double px, double py, double dx, double dy, double length2) {
        double t = length2 > 0 ? (px * dx + py * dy) / length2 : 0;
        t = Math.max(0, Math.min(1, t));
        double ex = px - t * dx;
        double ey = py - t * dy;
        return ex * ex + ey * ey;
    }

    private void touch(Rectangle r) {
        revision++;
        dirty = dirty == null ? r : dirty.union(r);
    }
}
