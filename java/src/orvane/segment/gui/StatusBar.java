package orvane.segment.gui;

import java.awt.BorderLayout;
import java.awt.FlowLayout;
import javax.swing.BorderFactory;
import javax.swing.JLabel;
import javax.swing.JPanel;
import javax.swing.JProgressBar;

/** The line under the image: a message, the image size, the latest timings, the zoom. */
final class StatusBar extends JPanel {
    private static final long serialVersionUID = 1L;

    private final JLabel message = new JLabel(" ");
    private final JLabel size = new JLabel();
    private final JLabel init = new JLabel();
    private final JLabel segment = new JLabel();
    private final JLabel zoom = new JLabel();
    private final JProgressBar progress = new JProgressBar();

    StatusBar() {
        super(new BorderLayout());
        setBorder(BorderFactory.createEmptyBorder(2, 6, 2, 6));
        progress.setIndeterminate(true);
        progress.setVisible(false);
        JPanel right = new JPanel(new FlowLayout(FlowLayout.RIGHT, 12, 0));
        right.add(progress);
        right.add(size);
        right.add(init);
        right.add(segment);
        right.add(zoom);
        add(message, BorderLayout.CENTER);
        add(right, BorderLayout.EAST);
        reset();
    }

    void reset() {
        size.setText("no image");
        init.setText("init –");
        segment.setText("segment –");
        zoom.setText("");
    }

    void setMessage(String text) { message.setText(text == null || text.isEmpty() ? " " : text); }

    void setBusy(boolean busy) { progress.setVisible(busy); }

    void setImageSize(int width, int height) {
        size.setText(
            String.format("%d × %d px (%.1f MP)", width, height, width * (double) height / 1e6));
    }

    void setInitNanos(long nanos) { init.setText("init " + duration(nanos)); }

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
