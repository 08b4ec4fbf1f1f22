package orvane.segment.gui;

import java.util.Arrays;

/**
 * Collects the points of a stroke while the mouse drags, each with the time of its mouse event;
 * {@link #build()} freezes them.
 */
public final class StrokeBuilder {
    private final StrokeKind kind;
    private final double diameter;
    private double[] xs = new double[16];
    private double[] ys = new double[16];
    private long[] times = new long[16];
    private int count;

    public StrokeBuilder(StrokeKind kind, double diameter, double x, double y) {
        this(kind, diameter, x, y, 0);
    }

    /** A stroke that starts at (x, y) at the given event time (milliseconds). */
    public StrokeBuilder(StrokeKind kind, double diameter, double x, double y, long when) {
        this.kind = kind;
        this.diameter = diameter;
        add(x, y, when);
    }

    public StrokeKind kind() { return kind; }

    public double diameter() { return diameter; }

    public double lastX() { return xs[count - 1]; }

    public double lastY() { return ys[count - 1]; }

    public int size() { return count; }

    public double x(int i) { return xs[i]; }

    public double y(int i) { return ys[i]; }

    /** The event time of point i. */
    public long when(int i) { return times[i]; }

    public void add(double x, double y) { add(x, y, count > 0 ? times[count - 1] : 0); }

    public void add(double x, double y, long when) {
        if (count == xs.length) {
            xs = Arrays.copyOf(xs, 2 * count);
            ys = Arrays.copyOf(ys, 2 * count);
            times = Arrays.copyOf(times, 2 * count);
        }
        xs[count] = x;
        ys[count] = y;
        times[count] = when;
        count++;
    }

    /** Keeps the first {@code n} points (at least one). */
    public void truncate(int n) { count = Math.max(1, Math.min(count, n)); }

    public Stroke build() {
        return new Stroke(kind, diameter, Arrays.copyOf(xs, count), Arrays.copyOf(ys, count));
    }
}
