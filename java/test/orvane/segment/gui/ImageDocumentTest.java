package orvane.segment.gui;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.util.List;
import org.junit.jupiter.api.Test;
import orvane.segment.io.RgbImage;

class ImageDocumentTest {
    private final ImageDocument doc =
        new ImageDocument(new File("photo.png"), new RgbImage(8, 4, new byte[96]));

    private static byte[] painted(Stroke... strokes) {
        ScribbleCanvas canvas = new ScribbleCanvas(8, 4);
        canvas.repaint(List.of(strokes));
        return canvas.snapshot();
    }

    @Test
    void undoRedoAndClearRepaintTheScribblesFromTheStrokesLeft() {
        Stroke fg = Stroke.line(StrokeKind.FOREGROUND, 3, 0, 1, 7, 1);
        Stroke eraser = Stroke.line(StrokeKind.ERASER, 2, 3, 0, 3, 3);
        Stroke bg = Stroke.line(StrokeKind.BACKGROUND, 1, 0, 3, 7, 3);
        doc.canvas().paint(fg);
        doc.commitPainted(fg);
        doc.canvas().paint(eraser);
        doc.commitPainted(eraser);
        doc.paintAndCommit(List.of(bg));
        assertArrayEquals(painted(fg, eraser, bg), doc.canvas().snapshot());

        assertTrue(doc.undo());
        assertArrayEquals(painted(fg, eraser), doc.canvas().snapshot());
        assertTrue(doc.undo());
        assertArrayEquals(painted(fg), doc.canvas().snapshot());
        assertTrue(doc.redo());
        assertTrue(doc.clear());
        assertArrayEquals(new byte[32], doc.canvas().snapshot());
        assertFalse(doc.clear());
        assertTrue(doc.undo());
        assertArrayEquals(painted(fg, eraser), doc.canvas().snapshot());
    }

    @Test
    void aMaskIsUpToDateOnlyForTheRevisionItWasComputedFrom() {
        assertFalse(doc.isUpToDate());
        doc.paintAndCommit(List.of(Stroke.line(StrokeKind.FOREGROUND, 1, 0, 0, 2, 0)));
        long revision = doc.canvas().revision();
        SegmentResult result =
            new SegmentResult(revision, new byte[32], new int[32], 1, true, false);
        doc.accept(result);
        assertTrue(doc.isUpToDate());
        doc.undo();
        assertFalse(doc.isUpToDate());
        doc.accept(new SegmentResult(revision - 1, new byte[32], new int[32], 1, true, false));
        assertSame(result, doc.latest());
    }
}
