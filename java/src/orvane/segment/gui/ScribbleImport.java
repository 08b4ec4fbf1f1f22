package orvane.segment.gui;

import java.util.ArrayList;
import java.util.List;

/**
 * Turns a scribble map (as read from a scribble file) into strokes that paint it back exactly: one
 * stroke of diameter 1 per horizontal run of foreground or background pixels. Pixels with any
 * other code are left alone, so an imported map adds to the strokes already there.
 */
public final class ScribbleImport {
    private ScribbleImport() {}

    public static List<Stroke> toStrokes(byte[] codes, int width, int height) {
        if (codes.length < (long) width * height) {
            throw new IllegalArgumentException("ScribbleImport: map smaller than width x height");
        }
        List<Stroke> strokes = new ArrayList<>();
        for (int y = 0; y < height; y++) {
            int row = y * width;
            int x = 0;
            while (x < width) {
                StrokeKind kind = kindOf(codes[row + x]);
                if (kind == null) {
                    x++;
                    continue;
                }
                int end = x;
                while (end + 1 < width && codes[row + end + 1] == codes[row + x]) {
                    end++;
                }
                strokes.add(Stroke.line(kind, 1, x, y, end, y));
                x = end + 1;
            }
        }
        return strokes;
    }

    private static StrokeKind kindOf(byte code) {
        if (code == StrokeKind.FOREGROUND.code()) {
            return StrokeKind.FOREGROUND;
        }
        if (code == StrokeKind.BACKGROUND.code()) {
            return StrokeKind.BACKGROUND;
        }
        return null;
    }
}
