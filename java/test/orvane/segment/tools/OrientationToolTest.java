package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.awt.image.WritableRaster;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import orvane.segment.io.TestFiles;

/**
 * A phone photo stored on its side with EXIF orientation 6: the tools segment it as viewers show
 * it, the same mask as the upright photo, unless asked to keep the stored pixels.
 */
class OrientationToolTest {
    @TempDir Path dir;

    private static final Path PHOTO = ToolRun.samples().resolve("coffee.png");
    private static final Path SCRIBBLES = ToolRun.samples().resolve("coffee-scribbles.png");

    private Path sideways; // the photo stored turned a quarter anticlockwise, tagged 6
    private Path sidewaysScribbles; // the scribbles stored the same way, untagged
    private int[] uprightMask; // the upright photo's mask
    private int[] storedMask; // the mask of the sideways pixels without their tag

    /** Stored pixel (x, y) of the sideways picture is pixel (w - 1 - y, x) of the upright one. */
    private static BufferedImage sideways(BufferedImage upright) {
        int w = upright.getWidth();
        int h = upright.getHeight();
        WritableRaster raster = upright.getColorModel().createCompatibleWritableRaster(h, w);
        int[] pixel = null;
        for (int y = 0; y < w; y++) {
            for (int x = 0; x < h; x++) {
                pixel = upright.getRaster().getPixel(w - 1 - y, x, pixel);
                raster.setPixel(x, y, pixel);
            }
        }
        return new BufferedImage(
            upright.getColorModel(), raster, upright.isAlphaPremultiplied(), null);
    }

    @BeforeEach
    void prepare() throws IOException {
        sideways = TestFiles.pngWithOrientation(
            dir.resolve("phone.png"), sideways(TestPictures.read(PHOTO)), 6);
        sidewaysScribbles =
            TestPictures.write(sideways(TestPictures.read(SCRIBBLES)), dir.resolve("sideways.png"));
        Path out = dir.resolve("upright");
        ToolRun run = ToolRun.of(PHOTO.toString(), SCRIBBLES.toString(), "-o", out.toString());
        assertEquals(0, run.status, run.toString());
        uprightMask =
            TestPictures.grey(TestPictures.read(out.resolve("coffee-scribbles-mask.png")));
        Path untagged =
            TestPictures.write(sideways(TestPictures.read(PHOTO)), dir.resolve("untagged.png"));
        run = ToolRun.of(untagged.toString(), sidewaysScribbles.toString(), "-o", out.toString());
        assertEquals(0, run.status, run.toString());
        storedMask = TestPictures.grey(TestPictures.read(out.resolve("sideways-mask.png")));
    }

    @ParameterizedTest(name = "{0}")
    @CsvSource(delimiter = '|',
        value =
            {
                "segment, upright scribbles | segment | false",
                "segment, stored pixels kept | segment | true",
                "batch, upright scribbles | batch | false",
                "batch, stored pixels kept | batch | true",
            })
    void
    theMaskIsTheUprightPhotosInTheOrientationRead(String name, String tool, boolean stored)
        throws IOException {
        Path scribbles = stored ? sidewaysScribbles : SCRIBBLES;
        Path out = dir.resolve("out");
        Path mask;
        if (tool.equals("segment")) {
            ToolRun run = stored ? ToolRun.of(sideways.toString(), scribbles.toString(), "-o",
                              out.toString(), "--stored-orientation", "--overlay")
                                 : ToolRun.of(sideways.toString(), scribbles.toString(), "-o",
                                     out.toString(), "--overlay");
            assertEquals(0, run.status, run.toString());
            assertTrue(run.out.contains(stored ? "as stored, not turned: EXIF orientation 6"
                                               : "turned upright: EXIF orientation 6"),
                run.out);
            String base = scribbles.getFileName().toString().replace(".png", "");
            mask = out.resolve(base + "-mask.png");
            BufferedImage overlay = TestPictures.read(out.resolve(base + "-overlay.png"));
            assertEquals(stored ? 400 : 600, overlay.getWidth());
        } else {
            Path images = Files.createDirectories(dir.resolve("images"));
            Path set = Files.createDirectories(dir.resolve("set"));
            Files.copy(sideways, images.resolve("phone.png"));
            Files.copy(scribbles, set.resolve("phone.png"));
            BatchCommandTest.Run run = stored
                ? BatchCommandTest.batch(images, set, out, "--stored-orientation")
                : BatchCommandTest.batch(images, set, out);
            assertEquals(0, run.status(), run.toString());
            mask = out.resolve("set").resolve("phone.png");
        }
        BufferedImage written = TestPictures.read(mask);
        assertEquals(stored ? 400 : 600, written.getWidth());
        assertArrayEquals(stored ? storedMask : uprightMask, TestPictures.grey(written));
    }

    @Test
    void scribblesOfTheStoredPixelsAreRefusedWithTheWayOut() {
        ToolRun run = ToolRun.of(
            sideways.toString(), sidewaysScribbles.toString(), "-o", dir.resolve("out").toString());
        assertEquals(1, run.status, run.toString());
        assertTrue(run.err.contains("the scribbles are 400 x 600 pixels, the image 600 x 400 as"
                       + " displayed (turned upright by its EXIF orientation 6"),
            run.err);
        assertTrue(run.err.contains("--stored-orientation"), run.err);
    }
}
