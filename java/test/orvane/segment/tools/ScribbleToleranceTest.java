package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

/**
 * Scribbles painted as a colour drawing and saved as JPEG: both tools name the lossy format and
 * the way out, and read the strokes with --scribble-tolerance.
 */
class ScribbleToleranceTest {
    @TempDir Path dir;

    private static final Path PHOTO = ToolRun.samples().resolve("coffee.png");
    private static final String HINT = "the file is a JPEG, whose lossy compression changes the"
        + " exact scribble colours: save scribbles in a lossless format such as PNG, or let near"
        + " colours count with --scribble-tolerance N";
    private Path jpeg;

    @BeforeEach
    void drawAndSaveAsJpeg() throws IOException {
        int[] codes =
            TestPictures.grey(TestPictures.read(ToolRun.samples().resolve("coffee-scribbles.png")));
        BufferedImage drawing = new BufferedImage(600, 400, BufferedImage.TYPE_INT_RGB);
        for (int i = 0; i < codes.length; i++) {
            int colour = codes[i] == 1 ? 0x00FF00 : codes[i] == 2 ? 0xFF0000 : 0x000000;
            drawing.setRGB(i % 600, i / 600, colour);
        }
        Path images = Files.createDirectories(dir.resolve("images"));
        Path set = Files.createDirectories(dir.resolve("set"));
        Files.copy(PHOTO, images.resolve("coffee.png"));
        jpeg = set.resolve("coffee.jpg");
        ImageIO.write(drawing, "jpeg", jpeg.toFile());
    }

    @ParameterizedTest(name = "{0}, tolerance {1}")
    @CsvSource({"segment, 0", "segment, 60", "batch, 0", "batch, 60"})
    void theLossyFormatIsNamedAndATolerenceReadsTheStrokes(String tool, int tolerance)
        throws IOException {
        Path out = dir.resolve("out");
        String said;
        boolean ok;
        if (tool.equals("segment")) {
            ToolRun run = ToolRun.of(PHOTO.toString(), jpeg.toString(), "-o", out.toString(),
                "--scribble-tolerance", "" + tolerance);
            said = run.err;
            ok = run.status == 0;
        } else {
            BatchCommandTest.Run run = BatchCommandTest.batch(
                dir.resolve("images"), dir.resolve("set"), out, "--scribble-tolerance", tolerance);
            said = run.err() + Files.readString(out.resolve("summary.csv"));
            ok = run.status() == 0;
        }
        if (tolerance == 0) {
            assertTrue(said.contains(HINT), said);
        } else {
            assertTrue(ok, said);
            assertFalse(said.contains("JPEG"), said);
        }
    }

    @ParameterizedTest
    @CsvSource({"128", "-1", "x"})
    void aToleranceOutsideTheRangeIsABadCommandLine(String value) {
        ToolRun run = ToolRun.of(PHOTO.toString(), jpeg.toString(), "--scribble-tolerance", value);
        assertEquals(2, run.status, run.toString());
        assertTrue(run.err.contains("option --scribble-tolerance needs a whole number from 0 to"
                       + " 127, not '" + value + "'"),
            run.err);
    }
}
