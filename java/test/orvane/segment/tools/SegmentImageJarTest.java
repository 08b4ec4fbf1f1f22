package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.concurrent.TimeUnit;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/**
 * The tool from the tools jar alone (which finds the library jar beside it), in a fresh virtual
 * machine: no library path of any kind, so the library comes out of the library jar, extracted
 * once into the folder named for it and nowhere else.
 */
class SegmentImageJarTest {
    @TempDir Path dir;

    @Test
    void runsFromTheJarWithOneExtractedLibrary() throws Exception {
        Path jar = Path.of(System.getProperty("bptseg.tools.jar", "bptseg-tools.jar"));
        assertTrue(Files.isRegularFile(jar), jar + " not built");
        Path extractTo = Files.createDirectory(dir.resolve("extract"));
        Path tmp = Files.createDirectory(dir.resolve("tmp"));
        Path emptyLibraryPath = Files.createDirectory(dir.resolve("no-libraries"));
        Path out = dir.resolve("out");
        Path samples = ToolRun.samples();
        Path java = Path.of(System.getProperty("java.home"), "bin", "java");

        ProcessBuilder builder = new ProcessBuilder(java.toString(),
            "-Djava.library.path=" + emptyLibraryPath, "-Djava.io.tmpdir=" + tmp,
            "-Dbptseg.library.tmpdir=" + extractTo, "-Djava.awt.headless=true", "-jar",
            jar.toString(), samples.resolve("coffee.png").toString(),
            samples.resolve("coffee-scribbles.png").toString(), "--overlay", "-o", out.toString());
        builder.environment().remove("LD_LIBRARY_PATH");
        builder.redirectErrorStream(true);
        File log = dir.resolve("log.txt").toFile();
        builder.redirectOutput(log);
        Process process = builder.start();
        assertTrue(process.waitFor(5, TimeUnit.MINUTES), "the tool did not finish");
        String output = Files.readString(log.toPath(), StandardCharsets.UTF_8);

        assertEquals(0, process.exitValue(), output);
        // Standard error carries the progress lines of init, before its timing on standard out.
        assertTrue(output.startsWith("init: 25 % after "), output);
        assertTrue(output.contains("init: 100 % after "), output);
        assertTrue(output.contains("\ninit " + samples.resolve("coffee.png")), output);
        assertTrue(Files.isRegularFile(out.resolve("coffee-scribbles-overlay.png")), output);
        ToolRun inProcess = ToolRun.of(samples.resolve("coffee.png").toString(),
            samples.resolve("coffee-scribbles.png").toString(), "-o",
            dir.resolve("in-process").toString());
        assertEquals(0, inProcess.status, inProcess.toString());
        assertArrayEquals(TestPictures.grey(TestPictures.read(
                              dir.resolve("in-process/coffee-scribbles-mask.png"))),
            TestPictures.grey(TestPictures.read(out.resolve("coffee-scribbles-mask.png"))));
        List<Path> extracted = list(extractTo);
        assertEquals(1, extracted.size(), "extracted: " + extracted);
        assertTrue(
            extracted.get(0).getFileName().toString().matches("libbptseg-.+-[0-9a-f]{16}\\.so"),
            extracted.toString());
        assertEquals(List.of(), list(tmp), "files left in the temporary folder");
    }

    private static List<Path> list(Path folder) throws IOException {
        try (Stream<Path> files = Files.list(folder)) {
            return files.toList();
        }
    }
}
