package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.file.Path;
import java.util.List;
import org.junit.jupiter.api.BeforeAll;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import orvane.segment.algorithm.BptSegmenter;
import orvane.segment.algorithm.ByteMaps;

/** The tool on the bundled coffee sample, through the real library. */
class SegmentImageSampleTest {
    private static final int GREEN = 0x00FF00;
    private static final int RED = 0xFF0000;

    private static Path photoFile;
    private static Path codesFile;
    private static BufferedImage photo;
    private static int[] codes;

    @TempDir Path dir;

    @BeforeAll
    static void readSample() throws IOException {
        photoFile = ToolRun.samples().resolve("coffee.png");
        codesFile = ToolRun.samples().resolve("coffee-scribbles.png");
        photo = TestPictures.read(photoFile);
        codes = TestPictures.grey(TestPictures.read(codesFile));
    }

    @Test
    void bothEncodingsGiveTheMaskOfTheLibrary() throws IOException {
        Path transparent =
            TestPictures.write(drawingOnTransparent(), dir.resolve("transparent.png"));
        Path onPhoto = TestPictures.write(drawingOnPhoto(), dir.resolve("on-photo.png"));
        Path out = dir.resolve("out");

        ToolRun run = ToolRun.of(photoFile.toString(), codesFile.toString(), transparent.toString(),
            onPhoto.toString(), "-o", out.toString());

        assertEquals(0, run.status, run.toString());
        assertEquals(1, count(run.out, "init "), "one hierarchy for all queries\n" + run);
        assertEquals(1, count(run.out, "(grey codes)"), run.toString());
        assertEquals(2, count(run.out, "(colour drawing)"), run.toString());
        int[] expected = libraryMask();
        for (String name : List.of("coffee-scribbles", "transparent", "on-photo")) {
            int[] mask = TestPictures.grey(TestPictures.read(out.resolve(name + "-mask.png")));
            assertArrayEquals(expected, mask, name);
        }
    }

    @Test
    void maskKeepsTheScribblesAndDecidesAlmostEverything() throws IOException {
        ToolRun run = ToolRun.of(photoFile.toString(), codesFile.toString(), "-o", dir.toString());
        assertEquals(0, run.status, run.toString());
        int[] mask = TestPictures.grey(TestPictures.read(dir.resolve("coffee-scribbles-mask.png")));
        int undecided = 0;
        for (int i = 0; i < mask.length; i++) {
            assertTrue(mask[i] == 0 || mask[i] == 128 || mask[i] == 255, "value " + mask[i]);
            if (codes[i] == 1) {
                assertEquals(255, mask[i], "foreground scribble at pixel " + i);
            } else if (codes[i] == 2) {
                assertEquals(0, mask[i], "background scribble at pixel " + i);
            }
            undecided += mask[i] == 128 ? 1 : 0;
        }
        assertTrue(undecided < mask.length / 100, undecided + " undecided pixels");
    }

    @Test
    void overlayDimsTheBackgroundAndRepeatsAreTimed() throws IOException {
        ToolRun run = ToolRun.of("--overlay", "--repeat", "3", photoFile.toString(),
            codesFile.toString(), "--out", dir.toString());
        assertEquals(0, run.status, run.toString());
        assertTrue(run.out.contains("3 times: fastest "), run.toString());
        BufferedImage overlay = TestPictures.read(dir.resolve("coffee-scribbles-overlay.png"));
        int[] mask = TestPictures.grey(TestPictures.read(dir.resolve("coffee-scribbles-mask.png")));
        int width = photo.getWidth();
        assertEquals(width, overlay.getWidth());
        assertEquals(photo.getHeight(), overlay.getHeight());
        int background = 0;
        int foreground = 0;
        int boundary = 0;
        for (int i = 0; i < mask.length; i++) {
            int x = i % width;
            int y = i / width;
            int shown = overlay.getRGB(x, y) & 0xFFFFFF;
            int original = photo.getRGB(x, y) & 0xFFFFFF;
            if (shown == ByteMaps.BOUNDARY_RGB && original != ByteMaps.BOUNDARY_RGB) {
                boundary++;
            } else if (mask[i] == 0) {
                assertEquals(thirds(original, 1), shown, "background pixel " + i);
                background++;
            } else if (mask[i] == 255) {
                assertEquals(original, shown, "foreground pixel " + i);
                foreground++;
            }
        }
        assertTrue(background > 0 && foreground > 0 && boundary > 0,
            background + " " + foreground + " " + boundary);
    }

    /** The mask the library gives for the sample, in the tool's grey values. */
    private static int[] libraryMask() {
        int n = codes.length;
        byte[] scribbles = new byte[n];
        for (int i = 0; i < n; i++) {
            scribbles[i] = (byte) codes[i];
        }
        byte[] mask = new byte[n];
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(ByteMaps.rgb(photo), photo.getWidth(), photo.getHeight());
            segmenter.segment(scribbles, mask);
        }
        int[] grey = new int[n];
        for (int i = 0; i < n; i++) {
            grey[i] = mask[i] == 1 ? 255 : mask[i] == 2 ? 0 : 128;
        }
        return grey;
    }

    /** The scribbles in green and red on a transparent sheet. */
    private static BufferedImage drawingOnTransparent() {
        return drawing(BufferedImage.TYPE_INT_ARGB, 0x00000000, true);
    }

    /** The scribbles in green and red painted onto the photo itself. */
    private static BufferedImage drawingOnPhoto() {
        return drawing(BufferedImage.TYPE_INT_RGB, 0, false);
    }

    private static BufferedImage drawing(int type, int sheet, boolean blank) {
        int width = photo.getWidth();
        BufferedImage image = new BufferedImage(width, photo.getHeight(), type);
        for (int i = 0; i < codes.length; i++) {
            int x = i % width;
            int y = i / width;
            int under = blank ? sheet : notAScribbleColour(photo.getRGB(x, y));
            int argb = codes[i] == 1 ? 0xFF000000 | GREEN
                : codes[i] == 2      ? 0xFF000000 | RED
                                     : under;
            image.setRGB(x, y, argb);
        }
        return image;
    }

    /** The photo's colour, moved off pure green or red where it happens to be one. */
    private static int notAScribbleColour(int argb) {
        int rgb = argb & 0xFFFFFF;
        if (rgb == GREEN || rgb == RED) {
            rgb -= rgb == GREEN ? 0x000100 : 0x010000;
        }
        return 0xFF000000 | rgb;
    }

    private static int thirds(int rgb, int thirds) {
        int r = (rgb >> 16 & 0xFF) * thirds / 3;
        int g = (rgb >> 8 & 0xFF) * thirds / 3;
        int b = (rgb & 0xFF) * thirds / 3;
        return r << 16 | g << 8 | b;
    }

    private static int count(String text, String word) {
        int n = 0;
        for (int at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
            n++;
        }
        return n;
    }
}
