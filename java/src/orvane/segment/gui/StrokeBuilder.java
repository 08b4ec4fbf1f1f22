package orvane.segment.gui;

import java.util.Arrays;

/** Collects the points of a stroke while the mouse drags; {@link #build()} freezes them. */
public final class StrokeBuilder {
    private final StrokeKind kind;
    private final double diameter;
    private double[] xs = new double[16];
    private double[] ys = new double[16];
    private int count;

    public StrokeBuilder(StrokeKind kind, double diameter, double x, double y) {
        this.kind = kind;
        this.diameter = diameter;
        add(x, y);
    }

    public StrokeKind kind() { return kind; }

    public double diameter() { return diameter; }

    public double lastX() { return xs[count - 1]; }

    public double lastY() { return ys[count - 1]; }

    public void add(double x, double y) {
        if (count == xs.length) {
            xs = Arrays.copyOf(xs, 2 * count);
            ys = Arrays.copyOf(ys, 2 * count);
        }
        xs[count] = x;
        ys[count] = y;
        count++;
    }

    public Stroke build() {
        return new Stroke(kind, diameter, Arrays.copyOf(xs, count), Arrays.copyOf(ys, count));
    }
}
