package orvane.segment.gui;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.Component;
import java.awt.Container;
import java.awt.Point;
import java.util.List;
import java.util.function.Consumer;
import javax.swing.SwingUtilities;
import org.junit.jupiter.api.Test;

/** The status line laid out as in the window (headless: no frame needed for the layout). */
class StatusBarTest {
    private static void layOut(Component c) {
        if (c instanceof Container) {
            Container container = (Container) c;
            container.doLayout();
            for (Component child : container.getComponents()) {
                layOut(child);
            }
        }
    }

    private static int cancelX(StatusBar bar) {
        layOut(bar);
        return SwingUtilities
            .convertPoint(bar.cancel.getParent(), new Point(bar.cancel.getX(), 0), bar)
            .x;
    }

    @Test
    void theProgressBarFitsItsLongestTextWhateverItShowsNow() {
        for (long left : new long[] {(59 * 60 + 59) * 1_000_000_000L, -1}) {
            StatusBar bar = new StatusBar();
            bar.setBuilding("Hierarchy", 0.995, left);
            String longest = bar.progress.getString();
            int needed = bar.progress.getFontMetrics(bar.progress.getFont()).stringWidth(longest);
            bar.setBuilding("Preview", 0, -1);
            assertTrue(bar.progress.getPreferredSize().width > needed,
                bar.progress.getPreferredSize().width + " px, '" + longest + "' needs " + needed);
        }
    }

    @Test
    void theCancelButtonStaysPutWhileTheTextsChange() {
        StatusBar bar = new StatusBar();
        bar.setSize(1400, 30);
        bar.setBuilding("Preview", 0.1, 5_000_000_000L);
        int before = cancelX(bar);
        List<Consumer<StatusBar>> changes = List.of(b
            -> b.setMessage("a much longer message "
                + "than before, about the image"),
            b
            -> b.setImageSize(12000, 9000),
            b
            -> b.setSegmentNanos(1_234_567_890L),
            b
            -> b.setSource("mask of the preview"),
            b
            -> b.setInitNanos(98_765_432_100L),
            b -> b.setBuilding("Hierarchy", 0.99, 3_000_000_000_000L), b -> b.setZoom(12.5));
        for (Consumer<StatusBar> change : changes) {
            change.accept(bar);
            assertEquals(before, cancelX(bar), "the Cancel button moved");
        }
    }

    @Test
    void aNewImageDropsThePreviousQueryTime() {
        StatusBar bar = new StatusBar();
        bar.setSegmentNanos(42_000_000L);
        assertEquals("segment 42 ms", bar.segmentText());
        bar.newImage(640, 480);
        assertEquals("segment –", bar.segmentText());
    }
}
