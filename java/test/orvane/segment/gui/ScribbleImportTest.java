package orvane.segment.gui;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import java.util.List;
import java.util.Random;
import org.junit.jupiter.api.Test;

class ScribbleImportTest {
    @Test
    void theStrokesOfAMapPaintItBackExactly() {
        int width = 37;
        int height = 23;
        byte[] codes = new byte[width * height];
        byte[] expected = new byte[codes.length];
        byte[] alphabet = {0, 1, 2, 3, (byte) 255};
        Random random = new Random(10);
        for (int i = 0; i < codes.length; i++) {
            // Runs of a few pixels, as strokes leave them, and stray codes that mean none.
            codes[i] = i > 0 && random.nextInt(4) > 0 ? codes[i - 1]
                                                      : alphabet[random.nextInt(alphabet.length)];
            expected[i] = codes[i] == 1 || codes[i] == 2 ? codes[i] : 0;
        }
        ScribbleCanvas canvas = new ScribbleCanvas(width, height);
        canvas.repaint(ScribbleImport.toStrokes(codes, width, height));
        assertArrayEquals(expected, canvas.snapshot());
    }

    @Test
    void oneStrokePerRunAndRunsEndAtTheRowEnd() {
        byte[] codes = {1, 1, 2, 0, 2, 2, /* next row */ 2, 0, 0, 0, 0, 1};
        List<Stroke> strokes = ScribbleImport.toStrokes(codes, 6, 2);
        assertEquals(5, strokes.size());
        Stroke first = strokes.get(0);
        assertEquals(StrokeKind.FOREGROUND, first.kind());
        assertEquals(0, first.x(0));
        assertEquals(1, first.x(1));
        Stroke third = strokes.get(2);
        assertEquals(StrokeKind.BACKGROUND, third.kind());
        assertEquals(4, third.x(0));
        assertEquals(5, third.x(1));
        assertEquals(0, third.y(0));
    }

    @Test
    void importedStrokesAddToTheScribblesThere() {
        ScribbleCanvas canvas = new ScribbleCanvas(4, 1);
        canvas.paint(Stroke.line(StrokeKind.BACKGROUND, 1, 0, 0, 3, 0));
        for (Stroke s : ScribbleImport.toStrokes(new byte[] {0, 1, 0, 0}, 4, 1)) {
            canvas.paint(s);
        }
        assertArrayEquals(new byte[] {2, 1, 2, 2}, canvas.snapshot());
    }
}
