package orvane.segment.gui;

import java.awt.BorderLayout;
import java.awt.Dimension;
import java.awt.FlowLayout;
import java.awt.Insets;
import javax.swing.BorderFactory;
import javax.swing.JButton;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.JProgressBar;
import orvane.segment.algorithm.QueryMode;
import orvane.segment.io.TimeLeft;

/**
 * The line under the image: a message, the progress of the build with the time left and a
 * button that stops it, which hierarchy the mask comes from, which tree (build mode) the image
 * has, how the queries are answered, the image size, the latest timings, the zoom.
 */
final class StatusBar extends JPanel {
    private static final long serialVersionUID = 1L;

    private final JLabel message = new JLabel(" ");
    private final JLabel size = new JLabel();
    private final JLabel init = new JLabel();
    private final JLabel segment = new JLabel();
    private final JLabel zoom = new JLabel();
    private final JLabel source = new JLabel();
    private final JLabel tree = new JLabel();
    private final JLabel query = new JLabel();
    final JProgressBar progress = new JProgressBar(0, 1000);
    final JButton cancel = new JButton("Cancel");
    /** The longest text the progress bar shows, which it is made wide enough for. */
    static final String LONGEST_PROGRESS = "Hierarchy 100 %, estimating the time left";

    StatusBar() {
        super(new BorderLayout());
        setBorder(BorderFactory.createEmptyBorder(2, 6, 2, 6));
        progress.setIndeterminate(true);
        progress.setVisible(false);
        progress.setStringPainted(true);
        progress.setString("");
        cancel.setVisible(false);
        cancel.setFocusable(false);
        cancel.setToolTipText("Stop building the hierarchy of this image");
        // Wide enough for its longest text, and at the right end of the line: the labels
        // before it change their widths with every image and query, and must not move it
        // (nor the Cancel button under the pointer).
        Insets insets = progress.getInsets();
        progress.setPreferredSize(
            new Dimension(progress.getFontMetrics(progress.getFont()).stringWidth(LONGEST_PROGRESS)
                    + insets.left + insets.right + 16,
                progress.getPreferredSize().height));
        JPanel labels = new JPanel(new FlowLayout(FlowLayout.RIGHT, 12, 0));
        labels.add(source);
        labels.add(tree);
        labels.add(query);
        labels.add(size);
        labels.add(init);
        labels.add(segment);
        labels.add(zoom);
        JPanel build = new JPanel(new FlowLayout(FlowLayout.RIGHT, 12, 0));
        build.add(progress);
        build.add(cancel);
        JPanel right = new JPanel(new BorderLayout());
        right.add(labels, BorderLayout.CENTER);
        right.add(build, BorderLayout.EAST);
        add(message, BorderLayout.CENTER);
        add(right, BorderLayout.EAST);
        reset();
    }

    void reset() {
        size.setText("no image");
        init.setText("init –");
        segment.setText("segment –");
        zoom.setText("");
        source.setText("");
        tree.setText("");
    }

    /**
     * A new image is open and its build starts: its size, no timings of the image before it.
     */
    void newImage(int width, int height) {
        setImageSize(width, height);
        setInitRunning();
        segment.setText("segment –");
        source.setText("");
    }

    /** The text of the query mode, for tests. */
    String queryText() { return query.getText(); }

    /** The text of the query time, for tests. */
    String segmentText() { return segment.getText(); }

    /** What the Cancel button does. */
    void onCancel(Runnable action) { cancel.addActionListener(e -> action.run()); }

    /**
     * Shows the build's progress: what is built, the fraction done and the time left, or that it
     * is being estimated ({@code leftNanos} negative: see {@link TimeLeft}). Makes the bar
     * determinate and shows the Cancel button.
     */
    void setBuilding(String what, double fraction, long leftNanos) {
        progress.setIndeterminate(false);
        progress.setValue((int) Math.round(1000 * Math.max(0, Math.min(1, fraction))));
        String left = TimeLeft.describe(leftNanos);
        progress.setString(what + " " + (int) (100 * fraction) + " %, "
            + (left == null ? "estimating the time left" : left + " left"));
        progress.setVisible(true);
        cancel.setVisible(true);
    }

    /** Which tree the image has: "fast tree" or "exact tree". */
    void setTree(String text) { tree.setText(text); }
    /** How the queries are answered. */
    void setQueryMode(QueryMode mode) {
        query.setText(mode == QueryMode.REFINED ? "refined query" : "exact query");
    }

    /** Which hierarchy the mask shown comes from. */
    void setSource(String text) { source.setText(text); }

    void setMessage(String text) { message.setText(text == null || text.isEmpty() ? " " : text); }

    /** A bar that only says "working" (reading a file), or no bar; hides Cancel either way. */
    void setBusy(boolean busy) {
        progress.setIndeterminate(true);
        progress.setString("");
        progress.setVisible(busy);
        cancel.setVisible(false);
    }

    void setImageSize(int width, int height) {
        size.setText(
            String.format("%d × %d px (%.1f MP)", width, height, width * (double) height / 1e6));
    }

    /** The time the full build took; negative for a build that was stopped. */
    void setInitNanos(long nanos) {
        init.setText(nanos < 0 ? "init stopped" : "init " + duration(nanos));
    }

    void setInitRunning() { init.setText("init running…"); }

    void setSegmentNanos(long nanos) { segment.setText("segment " + duration(nanos)); }

    void setZoom(double value) { zoom.setText(Math.round(value * 100) + " %"); }

    static String duration(long nanos) {
        double ms = nanos / 1e6;
        if (ms < 10) {
            return String.format("%.1f ms", ms);
        }
        if (ms < 1000) {
            return String.format("%.0f ms", ms);
        }
        return String.format("%.2f s", ms / 1000);
    }
}
