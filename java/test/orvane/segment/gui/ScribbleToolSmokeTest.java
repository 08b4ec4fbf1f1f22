package orvane.segment.gui;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Random;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import javax.imageio.ImageIO;
import javax.swing.SwingUtilities;
import org.junit.jupiter.api.Tag;
import org.junit.jupiter.api.Test;
import orvane.segment.algorithm.BptSegmenter;
import orvane.segment.algorithm.BuildMode;
import orvane.segment.algorithm.ByteMaps;
import orvane.segment.algorithm.QueryMode;
import orvane.segment.io.ImageFiles;
import orvane.segment.io.RgbImage;
import orvane.segment.io.Scribbles;

/**
 * Starts the real tool on a display (the CTest run gives it a virtual one), lets it paint the
 * sample's scribbles as strokes, and checks what it saves against the command-line tool and
 * against a direct call of the library. Tagged "standalone": it runs only in its own CTest run,
 * which skips when no virtual display is installed.
 */
@Tag("standalone")
class ScribbleToolSmokeTest {
    private static final Path OUT = Path.of(System.getProperty("bptseg.smoke.out", "gui-smoke"));
    private static final String JAR = System.getProperty("bptseg.tools.jar");
    private static final File IMAGE = NativeSessionTest.sample("coffee.png");
    private static final File SCRIBBLES = NativeSessionTest.sample("coffee-scribbles.png");

    private static int run(List<String> command, Path log) throws Exception {
        Process p = new ProcessBuilder(command)
                        .redirectErrorStream(true)
                        .redirectOutput(log.toFile())
                        .start();
        if (!p.waitFor(180, TimeUnit.SECONDS)) {
            p.destroyForcibly();
            throw new AssertionError(command + " did not end; see " + log);
        }
        return p.exitValue();
    }

    private static List<String> java(String... args) {
        List<String> command = new ArrayList<>();
        command.add(Path.of(System.getProperty("java.home"), "bin", "java").toString());
        command.addAll(List.of(args));
        return command;
    }

    private static int[] grey(Path file) throws IOException {
        BufferedImage image = ImageIO.read(file.toFile());
        assertEquals(1, image.getRaster().getNumBands(), file + " is grey");
        return image.getRaster().getSamples(
            0, 0, image.getWidth(), image.getHeight(), 0, (int[]) null);
    }

    @Test
    void theToolSegmentsTheSampleLikeTheCommandLineToolInFastMode() throws Exception {
        Files.createDirectories(OUT);
        Path mask = OUT.resolve("gui-mask.png");
        Path cutout = OUT.resolve("gui-cutout.png");
        Path scribbles = OUT.resolve("gui-scribbles.png");
        Path screenshot = OUT.resolve("gui-coffee.png");
        for (Path p : List.of(mask, cutout, scribbles, screenshot)) {
            Files.deleteIfExists(p);
        }
        Path guiLog = OUT.resolve("gui.log");
        int gui = run(java("-cp", JAR, "orvane.segment.gui.ScribbleTool", "--scribbles",
                          SCRIBBLES.toString(), "--save-mask", mask.toString(), "--save-cutout",
                          cutout.toString(), "--save-scribbles", scribbles.toString(),
                          "--screenshot", screenshot.toString(), "--quit", IMAGE.toString()),
            guiLog);
        assertEquals(0, gui, "the tool failed: " + Files.readString(guiLog));

        Path cliOut = OUT.resolve("cli");
        Path cliLog = OUT.resolve("cli.log");
        int cli = run(java("-jar", JAR, IMAGE.toString(), SCRIBBLES.toString(), "--out",
                          cliOut.toString(), "--build", "fast", "--query", "refined"),
            cliLog);
        assertEquals(0, cli, "the command-line tool failed: " + Files.readString(cliLog));
        int[] guiMask = grey(mask);
        assertArrayEquals(grey(cliOut.resolve("coffee-scribbles-mask.png")), guiMask);

        RgbImage photo = ImageFiles.readRgb(IMAGE.toPath());
        byte[] codes = Scribbles.read(SCRIBBLES.toPath(), photo.width(), photo.height()).codes();
        byte[] direct = new byte[codes.length];
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(photo.rgb(), photo.width(), photo.height(), BuildMode.FAST, null);
            segmenter.segment(codes, direct, QueryMode.REFINED);
        }
        int[] expected = new int[direct.length];
        for (int i = 0; i < direct.length; i++) {
            expected[i] = ByteMaps.maskGrey(direct[i]);
        }
        assertArrayEquals(expected, guiMask);

        assertArrayEquals(codes, Scribbles.read(scribbles, photo.width(), photo.height()).codes());
        BufferedImage cut = ImageIO.read(cutout.toFile());
        for (int i = 0; i < direct.length; i += 97) {
            assertEquals(expected[i], cut.getRGB(i % photo.width(), i / photo.width()) >>> 24);
        }

        // The window shows the overlay: its boundary colour is on screen.
        BufferedImage shot = ImageIO.read(screenshot.toFile());
        assertTrue(shot.getWidth() >= photo.width() && shot.getHeight() >= photo.height());
        int boundary = 0;
        for (int y = 0; y < shot.getHeight(); y++) {
            for (int x = 0; x < shot.getWidth(); x++) {
                boundary += (shot.getRGB(x, y) & 0xffffff) == MaskOverlay.BOUNDARY ? 1 : 0;
            }
        }
        assertTrue(boundary > 500, "boundary pixels on screen: " + boundary);
    }

    /**
     * A phone photo stored on its side with EXIF orientation 6: the tool shows it upright, takes
     * scribbles painted on it upright and saves the upright photo's mask.
     */
    @Test
    void aPhotoStoredOnItsSideIsShownAndSegmentedUpright() throws Exception {
        Files.createDirectories(OUT);
        BufferedImage upright = ImageIO.read(IMAGE);
        int w = upright.getWidth();
        int h = upright.getHeight();
        java.awt.image.WritableRaster raster =
            upright.getColorModel().createCompatibleWritableRaster(h, w);
        int[] pixel = null;
        for (int y = 0; y < w; y++) {
            for (int x = 0; x < h; x++) {
                pixel = upright.getRaster().getPixel(w - 1 - y, x, pixel);
                raster.setPixel(x, y, pixel);
            }
        }
        BufferedImage stored = new BufferedImage(upright.getColorModel(), raster, false, null);
        Path phone =
            orvane.segment.io.TestFiles.pngWithOrientation(OUT.resolve("phone.png"), stored, 6);
        Path mask = OUT.resolve("phone-mask.png");
        Files.deleteIfExists(mask);
        Path log = OUT.resolve("phone.log");
        int gui = run(
            java("-cp", JAR, "orvane.segment.gui.ScribbleTool", "--scribbles", SCRIBBLES.toString(),
                "--save-mask", mask.toString(), "--quit", phone.toString()),
            log);
        assertEquals(0, gui, "the tool failed: " + Files.readString(log));

        RgbImage photo = ImageFiles.readRgb(IMAGE.toPath());
        byte[] codes = Scribbles.read(SCRIBBLES.toPath(), photo).codes();
        byte[] direct = new byte[codes.length];
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(photo.rgb(), photo.width(), photo.height(), BuildMode.FAST, null);
            segmenter.segment(codes, direct, QueryMode.REFINED); // the tool's default
        }
        int[] expected = new int[direct.length];
        for (int i = 0; i < direct.length; i++) {
            expected[i] = ByteMaps.maskGrey(direct[i]);
        }
        assertArrayEquals(expected, grey(mask));
    }

    /** Opens the tool's window on an image, its events going to the queue. */
    private static ToolWindow openWindow(
        ToolOptions options, File image, BlockingQueue<String> events) throws Exception {
        ToolWindow[] window = new ToolWindow[1];
        SwingUtilities.invokeAndWait(() -> {
            window[0] = new ToolWindow(options);
            window[0].events = events::add;
            window[0].show();
            window[0].open(image);
        });
        return window[0];
    }

    /** Waits for the window's event line that starts with the given text; returns it. */
    private static String await(BlockingQueue<String> events, List<String> seen, String start)
        throws InterruptedException {
        while (true) {
            String line = events.poll(300, TimeUnit.SECONDS);
            assertTrue(line != null, "no \"" + start + "\" after " + seen);
            seen.add(line);
            if (line.startsWith(start)) {
                return line;
            }
        }
    }

    @Test
    void aLargePhotoShowsThePreviewMaskFirstAndOpeningAnotherStopsItsBuild() throws Exception {
        Files.createDirectories(OUT);
        int width = 1600;
        int height = 1250;
        BufferedImage photo = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        Random random = new Random(8);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                boolean object = Math.hypot(x - 800, y - 625) < 400;
                photo.setRGB(x, y, (object ? 0xd05030 : 0x3050d0) ^ random.nextInt(0x0f0f0f));
            }
        }
        File large = OUT.resolve("large.png").toFile();
        File second = OUT.resolve("second.png").toFile();
        File third = OUT.resolve("third.png").toFile();
        for (File f : List.of(large, second, third)) {
            ImageIO.write(photo, "png", f);
        }
        // Two thin strokes: one pixel wide, so the preview keeps them only by keeping labels.
        BufferedImage strokes = new BufferedImage(width, height, BufferedImage.TYPE_BYTE_GRAY);
        for (int x = 600; x < 1000; x++) {
            strokes.getRaster().setSample(x, 625, 0, 1);
            strokes.getRaster().setSample(x, 100, 0, 2);
        }
        File scribbles = OUT.resolve("large-scribbles.png").toFile();
        ImageIO.write(strokes, "png", scribbles);

        BlockingQueue<String> events = new LinkedBlockingQueue<>();
        List<String> seen = new ArrayList<>();
        ToolOptions options =
            ToolOptions.parse(new String[] {"--scribbles", scribbles.toString(), large.toString()});
        ToolWindow window = openWindow(options, large, events);
        try {
            await(events, seen, "segment large.png (preview)");
            await(events, seen, "segment large.png (full)");
            assertTrue(seen.indexOf("ready large.png (preview)") >= 0, "" + seen);

            SwingUtilities.invokeAndWait(() -> window.open(second));
            await(events, seen, "ready second.png (preview)");
            SwingUtilities.invokeAndWait(() -> window.open(third));
            String released = await(events, seen, "released second.png");
            assertTrue(released.contains("(build stopped)"), released);
            assertTrue(!seen.contains("init second.png"), "" + seen);
        } finally {
            SwingUtilities.invokeAndWait(() -> window.close());
        }
        await(events, seen, "released third.png");
        System.out.println(String.join("\n", seen));
    }

    /** The menu item of the window's menu bar with this text. */
    private static javax.swing.JMenuItem menuItem(ToolWindow window, String menu, String item) {
        javax.swing.JMenuBar bar = window.menuBar();
        for (int m = 0; m < bar.getMenuCount(); m++) {
            javax.swing.JMenu candidate = bar.getMenu(m);
            if (candidate == null || !candidate.getText().equals(menu)) {
                continue;
            }
            for (int i = 0; i < candidate.getItemCount(); i++) {
                javax.swing.JMenuItem found = candidate.getItem(i);
                if (found != null && found.getText().equals(item)) {
                    return found;
                }
            }
        }
        throw new AssertionError("no " + menu + " > " + item);
    }

    /** The mask the tool shows, taken on the event thread. */
    private static byte[] shownMask(ToolWindow window) throws Exception {
        byte[][] mask = new byte[1][];
        SwingUtilities.invokeAndWait(() -> mask[0] = window.openDocument().latest().mask().clone());
        return mask[0];
    }

    /**
     * The Query menu switches the mode: the status bar says which, and the scribbles are answered
     * again in it, as the library answers them in that mode.
     */
    @Test
    void theQueryMenuSwitchesBetweenTheRefinedAndTheExactAnswer() throws Exception {
        RgbImage photo = ImageFiles.readRgb(IMAGE.toPath());
        byte[] codes = Scribbles.read(SCRIBBLES.toPath(), photo.width(), photo.height()).codes();
        ToolOptions options =
            ToolOptions.parse(new String[] {"--scribbles", SCRIBBLES.toString(), IMAGE.toString()});
        byte[] refined = new byte[codes.length];
        byte[] exact = new byte[codes.length];
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(photo.rgb(), photo.width(), photo.height(), options.build, null);
            segmenter.segment(codes, refined, QueryMode.REFINED);
            segmenter.segment(codes, exact, QueryMode.EXACT);
        }
        assertTrue(!java.util.Arrays.equals(refined, exact), "the two modes differ on the sample");

        BlockingQueue<String> events = new LinkedBlockingQueue<>();
        List<String> seen = new ArrayList<>();
        ToolWindow window = openWindow(options, IMAGE, events);
        String[] text = new String[1];
        try {
            await(events, seen, "segment coffee.png (full)");
            SwingUtilities.invokeAndWait(() -> text[0] = window.statusBar().queryText());
            assertEquals("refined query", text[0]);
            assertArrayEquals(refined, shownMask(window));

            SwingUtilities.invokeAndWait(
                () -> menuItem(window, "Query", "Exact (the zones)").doClick());
            await(events, seen, "segment coffee.png (full)");
            SwingUtilities.invokeAndWait(() -> text[0] = window.statusBar().queryText());
            assertEquals("exact query", text[0]);
            assertArrayEquals(exact, shownMask(window));

            SwingUtilities.invokeAndWait(
                () -> menuItem(window, "Query", "Refined (along the outline)").doClick());
            await(events, seen, "segment coffee.png (full)");
            assertArrayEquals(refined, shownMask(window));
        } finally {
            SwingUtilities.invokeAndWait(() -> window.close());
        }
    }
}
