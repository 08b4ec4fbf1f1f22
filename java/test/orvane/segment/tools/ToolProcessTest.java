package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.jar.JarFile;
import java.util.jar.Manifest;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;
import orvane.segment.io.TestFiles;

/**
 * The tools in a virtual machine of their own, where the heap size or the command line that
 * started them matters.
 */
class ToolProcessTest {
    /** The tools jar, which finds the library jar beside it. */
    private static final Path JAR =
        Path.of(System.getProperty("bptseg.tools.jar", "bptseg-tools.jar"));
    /** The library jar, whose manifest holds the version the tools report. */
    private static final Path LIBRARY_JAR = Path.of(System.getProperty("bptseg.jar", "bptseg.jar"));
    private static final Path SAMPLES = ToolRun.samples();

    @TempDir Path dir;

    /** One run of a child virtual machine: exit status and everything it printed. */
    private static final class Child {
        final int status;
        final String output;

        Child(int status, String output) {
            this.status = status;
            this.output = output;
        }

        @Override
        public String toString() {
            return "status " + status + "\n" + output;
        }
    }

    private Child java(List<String> arguments) throws IOException, InterruptedException {
        List<String> command = new ArrayList<>();
        command.add(Path.of(System.getProperty("java.home"), "bin", "java").toString());
        command.add("-Djava.awt.headless=true");
        command.addAll(arguments);
        File log = Files.createTempFile(dir, "child", ".log").toFile();
        Process process =
            new ProcessBuilder(command).redirectErrorStream(true).redirectOutput(log).start();
        if (!process.waitFor(3, TimeUnit.MINUTES)) {
            process.destroyForcibly();
            throw new AssertionError(command + " did not end");
        }
        return new Child(
            process.exitValue(), Files.readString(log.toPath(), StandardCharsets.UTF_8));
    }

    /**
     * A photo of 4 rows: the library warns on standard error that it is too small, in a line it
     * leaves open; the tools end it, so that their next output starts a line of its own.
     */
    @ParameterizedTest(name = "{0}")
    @CsvSource({"segment", "batch"})
    void theTooSmallWarningEndsItsLine(String tool) throws Exception {
        java.awt.image.BufferedImage photo =
            new java.awt.image.BufferedImage(8, 4, java.awt.image.BufferedImage.TYPE_INT_RGB);
        java.awt.image.BufferedImage strokes =
            new java.awt.image.BufferedImage(8, 4, java.awt.image.BufferedImage.TYPE_BYTE_GRAY);
        strokes.getRaster().setSample(0, 0, 0, 1);
        strokes.getRaster().setSample(7, 3, 0, 2);
        Path images = Files.createDirectories(dir.resolve("images"));
        Path set = Files.createDirectories(dir.resolve("set"));
        TestPictures.write(photo, images.resolve("tiny.png"));
        TestPictures.write(strokes, set.resolve("tiny.png"));
        Child run = tool.equals("segment")
            ? java(List.of("-jar", JAR.toString(), images.resolve("tiny.png").toString(),
                set.resolve("tiny.png").toString(), "-o", dir.resolve("out").toString()))
            : java(List.of("-cp", JAR.toString(), "orvane.segment.tools.BatchCommand",
                images.toString(), set.toString(), dir.resolve("out").toString()));
        assertEquals(0, run.status, run.toString());
        assertTrue(run.output.contains("\nWARNING: \nInput image too small!\n"), run.toString());
    }

    /**
     * A disk that fills up while a mask is written (a file size limit in the child, which then
     * fails its writes as a full disk does): the summary row keeps the photo's size, its
     * scribble set and its tree, and the message names the mask, not its temporary file.
     */
    @ParameterizedTest(name = "{0}")
    @CsvSource({"batch", "segment"})
    void aFullDiskKeepsTheRowAndNamesTheFile(String tool) throws Exception {
        Path images = Files.createDirectories(dir.resolve("images"));
        Path set = Files.createDirectories(dir.resolve("set"));
        Files.copy(SAMPLES.resolve("coffee.png"), images.resolve("coffee.png"));
        Files.copy(SAMPLES.resolve("coffee-scribbles.png"), set.resolve("coffee.png"));
        Path out = dir.resolve("out");
        String java = Path.of(System.getProperty("java.home"), "bin", "java").toString();
        List<String> command = new ArrayList<>(List.of("bash", "-c", "ulimit -f 2 && exec \"$@\"",
            "limited", java, "-XX:-UsePerfData", "-Djava.awt.headless=true",
            "-Dbptseg.library.path=" + System.getProperty("bptseg.library.path"), "-cp",
            JAR.toString()));
        // 2 KiB: the summary fits, the mask (about 5 KB of PNG) does not.
        command.addAll(tool.equals("batch")
                ? List.of("orvane.segment.tools.BatchCommand", images.toString(), set.toString(),
                    out.toString())
                : List.of("orvane.segment.tools.SegmentImage",
                    images.resolve("coffee.png").toString(), set.resolve("coffee.png").toString(),
                    "-o", out.toString()));
        File log = Files.createTempFile(dir, "child", ".log").toFile();
        Process process =
            new ProcessBuilder(command).redirectErrorStream(true).redirectOutput(log).start();
        assertTrue(process.waitFor(3, TimeUnit.MINUTES), "the tool did not end");
        String output = Files.readString(log.toPath());
        assertEquals(1, process.exitValue(), output);
        assertFalse(output.contains(".part"), output);
        if (tool.equals("segment")) {
            assertTrue(
                output.contains("error: " + out.resolve("coffee-mask.png") + ": cannot be written"),
                output);
            return;
        }
        String summary = Files.readString(out.resolve("summary.csv"));
        Path mask = out.resolve("set").resolve("coffee.png");
        assertTrue(summary.contains("coffee,set,600,400,built,"), summary);
        assertTrue(summary.contains(",failed," + mask + ": cannot be written"), summary);
        assertFalse(summary.contains(".part"), summary);
    }

    private Child segment(String heap, Path photo) throws IOException, InterruptedException {
        return java(List.of(heap, "-jar", JAR.toString(), photo.toString(),
            SAMPLES.resolve("coffee-scribbles.png").toString(), "-o",
            dir.resolve("out").toString()));
    }

    @ParameterizedTest(name = "{0} of {1} x {2} under {3}")
    @CsvSource({"png, 20000, 20000, -Xmx16m", "png, 60000, 60000, -Xmx16m",
        "png, 20000, 20000, -Xmx512m", "jpeg, 60000, 60000, -Xmx16m", "bmp, 20000, 20000, -Xmx16m"})
    void
    aHugeDeclaredSizeIsRefusedWithinATinyHeap(String format, int width, int height, String heap)
        throws Exception {
        // Decoding would need gigabytes; a 16 MB heap shows that nothing of the sort was taken.
        Path file = dir.resolve("declared." + format);
        switch (format) {
            case "png":
                TestFiles.pngDeclaring(file, width, height);
                break;
            case "jpeg":
                TestFiles.jpegDeclaring(file, width, height);
                break;
            default:
                TestFiles.bmpDeclaring(file, width, height);
        }
        Child run = segment(heap, file);
        assertEquals(1, run.status, run.toString());
        assertEquals("error: " + file + ": " + width + " x " + height
                + " pixels is too large for the library: at most 32767 pixels per side and"
                + " 29,826,161 pixels after the cut to an even number of rows and columns\n",
            run.output);
    }

    @Test
    void aPhotoTheHeapCannotHoldIsRefusedBeforeDecoding() throws Exception {
        // Within the library's limits, but its pixels need about 144 MB.
        Path png = TestFiles.pngDeclaring(dir.resolve("large.png"), 5000, 5000);
        Child run = segment("-Xmx32m", png);
        assertEquals(1, run.status, run.toString());
        assertTrue(run.output.startsWith("error: " + png
                       + ": not enough memory to decode 5000 x 5000 pixels (about 144 MB needed,"
                       + " the Java heap holds at most "),
            run.toString());
        assertTrue(run.output.endsWith(" MB; raise it with -Xmx)\n"), run.toString());
    }

    @Test
    void aDecodeFailureUnderASmallHeapSaysWhy() throws Exception {
        // Fits the heap, so decoding starts; the data ends after a few rows.
        Path png = TestFiles.pngDeclaring(dir.resolve("cut.png"), 3000, 2000);
        Child run = segment("-Xmx512m", png);
        assertEquals(1, run.status, run.toString());
        String prefix = "error: " + png + ": cannot be decoded: ";
        assertTrue(run.output.startsWith(prefix), run.toString());
        String why = run.output.substring(prefix.length()).strip();
        assertTrue(!why.isEmpty() && !why.endsWith(":"), "a reason\n" + run);
    }

    @Test
    void aFourComponentJpegIsRefusedNotSegmentedBlack() throws Exception {
        Path jpeg = TestFiles.fourComponentJpeg(dir.resolve("adobe-cmyk.jpg"), 0);
        Child run = segment("-Xmx64m", jpeg);
        assertEquals(1, run.status, run.toString());
        assertTrue(run.output.startsWith("error: " + jpeg + ": a four-component (CMYK or YCCK)"),
            run.toString());
    }

    @Test
    void versionComesFromTheJarsManifest() throws Exception {
        String expected;
        try (JarFile jar = new JarFile(LIBRARY_JAR.toFile())) {
            Manifest manifest = jar.getManifest();
            String version = manifest == null
                ? null
                : manifest.getMainAttributes().getValue("Implementation-Version");
            expected = version == null ? "unknown" : version;
        }
        for (String main :
            List.of("orvane.segment.tools.SegmentImage", "orvane.segment.gui.ScribbleTool")) {
            Child run = java(List.of("-cp", JAR.toString(), main, "--version"));
            assertEquals(0, run.status, run.toString());
            assertEquals("bptseg " + expected + "\n", run.output, main);
        }
    }

    @Test
    void usageNamesTheCommandTheUserTyped() throws Exception {
        Child launcher =
            java(List.of("-Dbptseg.program=./bptseg segment", "-jar", JAR.toString(), "--help"));
        assertEquals(0, launcher.status, launcher.toString());
        assertTrue(launcher.output.startsWith("Usage: ./bptseg segment IMAGE SCRIBBLES..."),
            launcher.toString());

        Child direct = java(List.of("-jar", JAR.toString(), "--repeat"));
        assertEquals(2, direct.status, direct.toString());
        assertEquals("error: option --repeat needs a value (try java -jar " + JAR + " --help)\n",
            direct.output);

        Child gui = java(List.of("-Dbptseg.program=./bptseg gui", "-cp", JAR.toString(),
            "orvane.segment.gui.ScribbleTool", "--help"));
        assertEquals(0, gui.status, gui.toString());
        assertTrue(gui.output.startsWith("usage: ./bptseg gui [options] [IMAGE]"), gui.toString());
    }
}
