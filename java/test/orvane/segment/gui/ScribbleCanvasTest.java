package orvane.segment.gui;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.Rectangle;
import java.util.List;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class ScribbleCanvasTest {
    private static int count(ScribbleCanvas c, byte code) {
        int n = 0;
        for (byte b : c.snapshot()) {
            n += b == code ? 1 : 0;
        }
        return n;
    }

    /** Rows of the map as strings of codes, for readable expectations. */
    private static String rows(ScribbleCanvas c) {
        StringBuilder s = new StringBuilder();
        for (int y = 0; y < c.height(); y++) {
            for (int x = 0; x < c.width(); x++) {
                s.append(c.code(x, y));
            }
            s.append('\n');
        }
        return s.toString();
    }

    @ParameterizedTest(name = "diameter {0} covers {1} pixels")
    @CsvSource({"1, 1", "2, 5", "3, 9", "5, 21"})
    void aDabCoversThePixelCentresWithinHalfTheDiameter(double diameter, int pixels) {
        // Diameter 2: the centre and its 4 neighbours (distance 1 = radius); the diagonals are
        // at 1.41. Diameter 5: radius 2.5 takes all of the 5 x 5 block but its corners (2.83).
        ScribbleCanvas c = new ScribbleCanvas(9, 9);
        c.paint(new Stroke(StrokeKind.FOREGROUND, diameter, new double[] {4}, new double[] {4}));
        assertEquals(pixels, count(c, (byte) 1));
        assertEquals(1, c.code(4, 4));
    }

    @Test
    void aThinStrokeAlongARowCoversExactlyItsRun() {
        ScribbleCanvas c = new ScribbleCanvas(6, 3);
        c.paint(Stroke.line(StrokeKind.BACKGROUND, 1, 1, 1, 4, 1));
        assertEquals("000000\n022220\n000000\n", rows(c));
    }

    @Test
    void aThinDiagonalStrokeLeavesNoGap() {
        ScribbleCanvas c = new ScribbleCanvas(7, 4);
        c.paint(Stroke.line(StrokeKind.FOREGROUND, 1, 0, 0, 6, 3));
        for (int x = 0; x < 7; x++) {
            int inColumn = 0;
            for (int y = 0; y < 4; y++) {
                inColumn += c.code(x, y);
            }
            assertTrue(inColumn >= 1, "column " + x + " is empty:\n" + rows(c));
        }
    }

    @Test
    void strokesPartlyOutsideTheImageAreClipped() {
        ScribbleCanvas c = new ScribbleCanvas(4, 3);
        c.paint(Stroke.line(StrokeKind.FOREGROUND, 1, -10, 0, 1, 0));
        c.paint(Stroke.line(StrokeKind.BACKGROUND, 1, 2, 2, 50, 2));
        c.paint(Stroke.line(StrokeKind.BACKGROUND, 9, -40, -40, -30, -30));
        assertEquals("1100\n0000\n0022\n", rows(c));
    }

    @Test
    void laterStrokesPaintOverEarlierOnesAndTheEraserClears() {
        ScribbleCanvas c = new ScribbleCanvas(5, 1);
        c.paint(Stroke.line(StrokeKind.FOREGROUND, 1, 0, 0, 4, 0));
        c.paint(Stroke.line(StrokeKind.BACKGROUND, 1, 3, 0, 4, 0));
        c.paint(Stroke.line(StrokeKind.ERASER, 1, 1, 0, 1, 0));
        assertEquals("10122\n", rows(c));
    }

    @Test
    void everyChangeBumpsTheRevisionAndGrowsTheDirtyArea() {
        ScribbleCanvas c = new ScribbleCanvas(20, 10);
        assertEquals(0, c.revision());
        assertNull(c.takeDirty());
        c.paintSegment(StrokeKind.FOREGROUND, 1, 2, 3, 2, 3);
        c.paintSegment(StrokeKind.FOREGROUND, 1, 8, 5, 9, 5);
        assertEquals(2, c.revision());
        assertEquals(new Rectangle(2, 3, 8, 3), c.takeDirty());
        assertNull(c.takeDirty());
        c.repaint(List.of());
        assertEquals(new Rectangle(0, 0, 20, 10), c.takeDirty());
        assertEquals(0, count(c, (byte) 1));
    }

    @Test
    void repaintingFromTheStrokesGivesWhatPaintingThemLiveGave() {
        Stroke s1 = new Stroke(
            StrokeKind.FOREGROUND, 4, new double[] {3, 10.5, 14, 2}, new double[] {2, 7.25, 1, 9});
        Stroke s2 =
            new Stroke(StrokeKind.BACKGROUND, 2.5, new double[] {0, 15}, new double[] {5, 5});
        ScribbleCanvas live = new ScribbleCanvas(16, 12);
        // Live painting goes segment by segment, as the mouse moves.
        for (Stroke s : List.of(s1, s2)) {
            live.paintSegment(s.kind(), s.diameter(), s.x(0), s.y(0), s.x(0), s.y(0));
            for (int i = 1; i < s.size(); i++) {
                live.paintSegment(s.kind(), s.diameter(), s.x(i - 1), s.y(i - 1), s.x(i), s.y(i));
            }
        }
        ScribbleCanvas replayed = new ScribbleCanvas(16, 12);
        replayed.paint(Stroke.line(StrokeKind.FOREGROUND, 30, 0, 0, 15, 11));
        replayed.repaint(List.of(s1, s2));
        assertArrayEquals(live.snapshot(), replayed.snapshot());
        assertTrue(count(live, (byte) 1) > 0 && count(live, (byte) 2) > 0);
    }
}
