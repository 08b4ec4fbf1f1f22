package orvane.segment.gui;

import static org.junit.jupiter.api.Assertions.assertEquals;

import java.awt.EventQueue;
import java.awt.Toolkit;
import java.awt.event.InputEvent;
import java.awt.event.MouseEvent;
import java.io.File;
import java.util.List;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import javax.swing.SwingUtilities;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import orvane.segment.io.RgbImage;

/**
 * Fast strokes on a large photo while the event thread is busy: the event queue merges the
 * drags of the second stroke into a drag of the first that is still waiting, which must not
 * join the strokes.
 */
@Timeout(60)
class ImageCanvasStrokeTest {
    private static final int W = 4000;
    private static final int H = 3000;

    private static MouseEvent event(ImageCanvas canvas, int id, long when, int x, int y) {
        int button = id == MouseEvent.MOUSE_DRAGGED ? MouseEvent.NOBUTTON : MouseEvent.BUTTON1;
        int modifiers = id == MouseEvent.MOUSE_RELEASED ? 0 : InputEvent.BUTTON1_DOWN_MASK;
        return new MouseEvent(canvas, id, when, modifiers, x, y, 1, false, button);
    }

    @Test
    void twoQuickStrokesStaySeparateWhenTheEventThreadLags() throws Exception {
        ImageDocument doc =
            new ImageDocument(new File("large.png"), new RgbImage(W, H, new byte[3 * W * H]));
        ImageCanvas canvas = new ImageCanvas(finished -> {});
        SwingUtilities.invokeAndWait(() -> {
            canvas.setSize(W, H);
            canvas.setDocument(doc);
        });
        // The event thread is busy (as with a large photo) while the user paints two strokes.
        CountDownLatch busy = new CountDownLatch(1);
        EventQueue.invokeLater(() -> {
            try {
                busy.await(20, TimeUnit.SECONDS);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
        });
        EventQueue queue = Toolkit.getDefaultToolkit().getSystemEventQueue();
        long t = 1_000_000;
        int[][] strokes = {{1000, 500}, {1000, 2500}};
        for (int[] s : strokes) {
            queue.postEvent(event(canvas, MouseEvent.MOUSE_PRESSED, t++, s[0], s[1]));
            for (int step = 1; step <= 20; step++) {
                queue.postEvent(
                    event(canvas, MouseEvent.MOUSE_DRAGGED, t++, s[0] + 50 * step, s[1]));
            }
            queue.postEvent(event(canvas, MouseEvent.MOUSE_RELEASED, t++, s[0] + 1000, s[1]));
        }
        busy.countDown();
        SwingUtilities.invokeAndWait(() -> {});

        List<Stroke> painted = doc.history().visibleStrokes();
        assertEquals(2, painted.size());
        for (int k = 0; k < 2; k++) {
            Stroke stroke = painted.get(k);
            double row = strokes[k][1] - 0.5;
            for (int i = 0; i < stroke.size(); i++) {
                assertEquals(row, stroke.y(i), "stroke " + k + " point " + i);
            }
            assertEquals(strokes[k][0] - 0.5, stroke.x(0), "stroke " + k + " starts at its press");
            assertEquals(
                strokes[k][0] + 999.5, stroke.x(stroke.size() - 1), "and ends at its release");
        }
        // Nothing was painted between the two rows, and both rows are painted end to end.
        ScribbleCanvas map = doc.canvas();
        for (int y = 600; y < 2400; y += 7) {
            for (int x = 900; x < 2100; x += 13) {
                assertEquals(0, map.code(x, y), "painted between the strokes at " + x + ", " + y);
            }
        }
        for (int[] s : strokes) {
            for (int x = s[0]; x < s[0] + 1000; x += 10) {
                assertEquals(StrokeKind.FOREGROUND.code(), map.code(x, s[1]), "gap at " + x);
            }
        }
    }
}
