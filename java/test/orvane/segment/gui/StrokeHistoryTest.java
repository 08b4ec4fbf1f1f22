package orvane.segment.gui;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import org.junit.jupiter.api.Test;

class StrokeHistoryTest {
    private static Stroke dab(StrokeKind kind, double x) {
        return new Stroke(kind, 3, new double[] {x}, new double[] {0});
    }

    private final Stroke a = dab(StrokeKind.FOREGROUND, 1);
    private final Stroke b = dab(StrokeKind.BACKGROUND, 2);
    private final Stroke c = dab(StrokeKind.ERASER, 3);

    @Test
    void undoAndRedoWalkThroughTheEditsInOrder() {
        StrokeHistory h = new StrokeHistory();
        assertFalse(h.canUndo());
        assertFalse(h.undo());
        h.add(a);
        h.add(b);
        assertEquals(List.of(a, b), h.visibleStrokes());
        assertTrue(h.undo());
        assertEquals(List.of(a), h.visibleStrokes());
        assertTrue(h.undo());
        assertEquals(List.of(), h.visibleStrokes());
        assertFalse(h.undo());
        assertTrue(h.redo());
        assertTrue(h.redo());
        assertFalse(h.redo());
        assertEquals(List.of(a, b), h.visibleStrokes());
    }

    @Test
    void aNewEditDropsTheRedoList() {
        StrokeHistory h = new StrokeHistory();
        h.add(a);
        h.add(b);
        h.undo();
        h.add(c);
        assertFalse(h.canRedo());
        assertEquals(List.of(a, c), h.visibleStrokes());
    }

    @Test
    void clearIsAnEditOfItsOwnThatCanBeUndone() {
        StrokeHistory h = new StrokeHistory();
        h.add(a);
        h.add(b);
        h.clear();
        assertEquals(List.of(), h.visibleStrokes());
        h.add(c);
        assertEquals(List.of(c), h.visibleStrokes());
        h.undo();
        h.undo();
        assertEquals(List.of(a, b), h.visibleStrokes());
        h.redo();
        assertEquals(List.of(), h.visibleStrokes());
    }

    @Test
    void clearingNothingAddsNoEdit() {
        StrokeHistory h = new StrokeHistory();
        h.clear();
        assertFalse(h.canUndo());
        h.add(a);
        h.clear();
        h.clear();
        h.undo();
        assertEquals(List.of(a), h.visibleStrokes());
    }

    @Test
    void severalStrokesAddedTogetherAreOneEdit() {
        StrokeHistory h = new StrokeHistory();
        h.add(a);
        h.addAll(List.of(b, c));
        h.addAll(List.of());
        h.undo();
        assertEquals(List.of(a), h.visibleStrokes());
        h.redo();
        assertEquals(List.of(a, b, c), h.visibleStrokes());
    }
}
