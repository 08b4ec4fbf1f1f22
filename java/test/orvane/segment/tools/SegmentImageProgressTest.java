package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.List;
import java.util.Random;
import java.util.concurrent.TimeUnit;
import java.util.stream.Collectors;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.api.io.TempDir;

/** The progress of init on standard error, and Ctrl+C during init. */
@Timeout(300)
class SegmentImageProgressTest {
    @TempDir Path dir;

    private String[] coffee(String... more) {
        Path samples = ToolRun.samples();
        List<String> args =
            new java.util.ArrayList<>(List.of(samples.resolve("coffee.png").toString(),
                samples.resolve("coffee-scribbles.png").toString(), "-o", dir.toString()));
        args.addAll(List.of(more));
        return args.toArray(new String[0]);
    }

    @Test
    void withoutATerminalInitPrintsALinePerQuarterAndNothingWhenQuiet() {
        ToolRun run = ToolRun.of(coffee());
        assertEquals(0, run.status, run.toString());
        List<String> lines = run.err.lines().collect(Collectors.toList());
        assertEquals(4, lines.size(), run.err);
        for (int q = 1; q <= 4; q++) {
            assertTrue(lines.get(q - 1).startsWith("init: " + 25 * q + " % after "), run.err);
        }
        ToolRun quiet = ToolRun.of(coffee("--quiet"));
        assertEquals(0, quiet.status, quiet.toString());
        assertEquals("", quiet.err);
        assertEquals(run.out.lines().count(), quiet.out.lines().count());
    }

    @Test
    void theBarOnATerminalShowsTheShareDoneAndTheTimeLeftOnceKnown() {
        String[][] cases = {
            {"0.0", "0", "-1",
                "init [------------------------------]   0 %  0.0 s, estimating the time left"},
            {"0.5", "3000", "3000",
                "init [###############---------------]  50 %  3.0 s, about 3 s left"},
            {"0.25", "30000", "-1",
                "init [########----------------------]  25 %  30.0 s, estimating the time left"},
            {"0.25", "30000", "125000",
                "init [########----------------------]  25 %  30.0 s, about 2 min 05 s left"},
            {"1.0", "7250", "0", "init [##############################] 100 %  7.3 s"},
        };
        for (String[] c : cases) {
            String bar = InitProgress.bar(Double.parseDouble(c[0]),
                Long.parseLong(c[1]) * 1_000_000, Long.parseLong(c[2]) * 1_000_000);
            assertEquals(c[3], bar.stripTrailing(), "fraction " + c[0]);
        }
    }

    @Test
    void ctrlCDuringInitStopsPromptlyAndWritesNoFile() throws Exception {
        int width = 1600;
        int height = 1250;
        BufferedImage photo = new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB);
        Random random = new Random(3);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                photo.setRGB(
                    x, y, (x < width / 2 ? 0xc04020 : 0x2040c0) ^ random.nextInt(0x1f1f1f));
            }
        }
        Path image = TestPictures.write(photo, dir.resolve("large.png"));
        byte[] codes = new byte[width * height];
        codes[height / 2 * width + width / 4] = 1;
        codes[height / 2 * width + 3 * width / 4] = 2;
        Path scribbles = TestPictures.write(
            TestPictures.codes(width, height, codes), dir.resolve("large-scribbles.png"));
        Path out = Files.createDirectory(dir.resolve("out"));
        Path java = Path.of(System.getProperty("java.home"), "bin", "java");
        Process tool = new ProcessBuilder(java.toString(), "-Djava.awt.headless=true",
            "-Dbptseg.library.path=" + System.getProperty("bptseg.library.path"), "-jar",
            System.getProperty("bptseg.tools.jar"), image.toString(), scribbles.toString(), "-o",
            out.toString())
                           .redirectErrorStream(true)
                           .start();
        StringBuilder seen = new StringBuilder();
        try (BufferedReader lines = new BufferedReader(
                 new InputStreamReader(tool.getInputStream(), StandardCharsets.UTF_8))) {
            String line;
            while ((line = lines.readLine()) != null) {
                seen.append(line).append('\n');
                if (line.startsWith("init: 25 %")) {
                    break;
                }
            }
            assertTrue(line != null, "the tool ended before a quarter of init: " + seen);
            Process kill = new ProcessBuilder("kill", "-INT", Long.toString(tool.pid())).start();
            assertEquals(0, kill.waitFor());
            long sent = System.nanoTime();
            assertTrue(tool.waitFor(60, TimeUnit.SECONDS), "the tool went on after Ctrl+C");
            System.out.printf(
                "the tool ended %.0f ms after Ctrl+C%n", (System.nanoTime() - sent) / 1e6);
            while ((line = lines.readLine()) != null) {
                seen.append(line).append('\n');
            }
        } finally {
            tool.destroyForcibly();
        }
        assertEquals(130, tool.exitValue(), seen.toString());
        assertTrue(!seen.toString().contains("init: 100 %"), seen.toString());
        try (Stream<Path> files = Files.list(out)) {
            assertEquals(List.of(), files.collect(Collectors.toList()), "files left in " + out);
        }
    }
}
