package orvane.segment.gui;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import orvane.segment.algorithm.BuildMode;
import orvane.segment.algorithm.QueryMode;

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
        assertEquals(BuildMode.FAST, o.build);
        assertEquals(QueryMode.REFINED, o.query);
    }

    @Test
    void theBuildModeIsChosenByName() {
        assertEquals(BuildMode.EXACT, ToolOptions.parse(new String[] {"--build", "exact"}).build);
        assertEquals(BuildMode.FAST, ToolOptions.parse(new String[] {"--build", "FAST"}).build);
    }

    @Test
    void theQueryModeCanBeChosen() {
        assertEquals(QueryMode.EXACT, ToolOptions.parse(new String[] {"--query", "exact"}).query);
        assertEquals(
            QueryMode.REFINED, ToolOptions.parse(new String[] {"--query", "refined"}).query);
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
                "--build quick | --build takes exact or fast",
                "--build | --build takes exact or fast",
                "--query | --query needs exact or refined",
                "--query fast | --query takes exact or refined",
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
