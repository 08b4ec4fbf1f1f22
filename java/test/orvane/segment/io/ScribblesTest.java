package orvane.segment.io;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.nio.file.Path;
import org.junit.jupiter.api.Test;
import orvane.segment.algorithm.ByteMaps.ScribbleEncoding;

/** The counts of a scribble file and the refusal of one without both kinds of strokes. */
class ScribblesTest {
    private static final Path FILE = Path.of("s.png");

    @Test
    void countsBothKindsAndKeepsScribblesWithBoth() throws Exception {
        BufferedImage image = new BufferedImage(4, 1, BufferedImage.TYPE_INT_ARGB);
        image.setRGB(0, 0, 4, 1, new int[] {0xFF00FF00, 0xFFFF0000, 0xFFFF0000, 0}, 0, 4);
        Scribbles s = Scribbles.of(FILE, image);
        assertEquals(ScribbleEncoding.COLOUR_DRAWING, s.encoding());
        assertEquals(1, s.foreground());
        assertEquals(2, s.background());
        assertSame(s, s.requireBothKinds());
        assertEquals("colour drawing", Scribbles.label(s.encoding()));
    }

    @Test
    void aDrawingWithoutForegroundIsRefusedNamingItsEncoding() {
        BufferedImage image = new BufferedImage(2, 1, BufferedImage.TYPE_INT_RGB);
        image.setRGB(0, 0, 0xFF0000);
        Scribbles s = Scribbles.of(FILE, image);
        ImageFileException e = assertThrows(ImageFileException.class, s::requireBothKinds);
        assertTrue(e.getMessage().startsWith("s.png: no foreground scribble (colour drawing: "
                       + "foreground pure green (0,255,0), background pure red (255,0,0))"),
            e.getMessage());
    }
}
