package orvane.segment.gui;

/**
 * One brush stroke in image coordinates: a polyline through pixel centres (pixel (x, y) has its
 * centre at (x, y); x is the column, y the row), painted with a round brush of the given diameter
 * in image pixels. A stroke of one point is a dab. Immutable.
 */
public final class Stroke {
    private final StrokeKind kind;
    private final double diameter;
    private final double[] xs;
    private final double[] ys;

    public Stroke(StrokeKind kind, double diameter, double[] xs, double[] ys) {
        if (kind == null) {
            throw new IllegalArgumentException("Stroke: kind must not be null");
        }
        if (!(diameter > 0)) {
            throw new IllegalArgumentException("Stroke: diameter must be positive");
        }
        if (xs.length != ys.length || xs.length == 0) {
            throw new IllegalArgumentException("Stroke: needs at least one point, as many x as y");
        }
        this.kind = kind;
        this.diameter = diameter;
        this.xs = xs.clone();
        this.ys = ys.clone();
    }

    /** A straight stroke from (x0, y0) to (x1, y1). */
    public static Stroke line(
        StrokeKind kind, double diameter, double x0, double y0, double x1, double y1) {
        return new Stroke(kind, diameter, new double[] {x0, x1}, new double[] {y0, y1});
    }

    public StrokeKind kind() { return kind; }

    public double diameter() { return diameter; }

    public int size() { return xs.length; }

    public double x(int i) { return xs[i]; }

    public double y(int i) { return ys[i]; }
}
