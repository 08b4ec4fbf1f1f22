package orvane.segment.gui;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class ToolOptionsTest {
    @Test
    void aScriptedRunNamesItsFiles() {
        ToolOptions o = ToolOptions.parse(
            new String[] {"--scribbles", "s.png", "photo.jpg", "--save-mask", "m.png", "--quit"});
        assertEquals(new File("photo.jpg"), o.image);
        assertEquals(new File("s.png"), o.scribbles);
        assertEquals(new File("m.png"), o.saveMask);
        assertTrue(o.quit);
        assertTrue(o.hasScript());
    }

    @Test
    void storedOrientationKeepsThePixelsAsStored() {
        assertTrue(
            ToolOptions.parse(new String[] {"--stored-orientation", "p.jpg"}).storedOrientation);
        assertFalse(ToolOptions.parse(new String[] {"p.jpg"}).storedOrientation);
        assertEquals(60, ToolOptions.parse(new String[] {"--scribble-tolerance", "60"}).tolerance);
    }

    @Test
    void noArgumentsOpenAnEmptyWindow() {
        ToolOptions o = ToolOptions.parse(new String[0]);
        assertEquals(null, o.image);
        assertFalse(o.hasScript());
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|',
        value =
            {
                "--bogus photo.png | unknown option --bogus",
                "a.png b.png | more than one image",
                "photo.png --save-mask | --save-mask needs a file name",
                "--quit | need an IMAGE",
                "--scribbles s.png | --scribbles needs an IMAGE",
                "photo.png --save-mask m.png | need --scribbles",
                "--scribble-tolerance 128 | --scribble-tolerance needs a whole number from 0 to 127",
                "--scribble-tolerance | --scribble-tolerance needs a whole number",
            })
    void
    badCommandLinesAreRefusedWithAReason(String line, String reason) {
        IllegalArgumentException e =
            assertThrows(IllegalArgumentException.class, () -> ToolOptions.parse(line.split(" ")));
        assertTrue(e.getMessage().contains(reason), e.getMessage());
    }
}
