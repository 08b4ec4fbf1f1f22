package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.awt.image.BufferedImage;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashSet;
import java.util.List;
import java.util.Set;
import java.util.stream.Collectors;
import java.util.stream.IntStream;
import java.util.stream.Stream;
import javax.imageio.ImageIO;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;

/** The batch command over small folders: masks, trees, scores, failures, shards, reruns. */
class BatchCommandTest {
    @TempDir Path dir;
    private Path images;
    private Path strokes;
    private Path dense;
    private Path truth;

    /** One in-process run with its exit status and output. */
    record Run(int status, String out, String err) {}

    static Run batch(Object... args) {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        ByteArrayOutputStream err = new ByteArrayOutputStream();
        String[] text = Stream.of(args).map(Object::toString).toArray(String[] ::new);
        int status;
        try (PrintStream o = new PrintStream(out, true, StandardCharsets.UTF_8);
             PrintStream e = new PrintStream(err, true, StandardCharsets.UTF_8)) {
            status = BatchCommand.run(o, e, text);
        }
        return new Run(
            status, out.toString(StandardCharsets.UTF_8), err.toString(StandardCharsets.UTF_8));
    }

    /** A photo: a bright square on a dark noisy ground, and where the square is. */
    private static BufferedImage photo(int w, int h, int seed) {
        BufferedImage image = new BufferedImage(w, h, BufferedImage.TYPE_INT_RGB);
        java.util.Random random = new java.util.Random(seed);
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                boolean inside = inSquare(x, y, w, h);
                int base = inside ? 200 : 40;
                int v = base + random.nextInt(20);
                image.setRGB(x, y, (v << 16) | ((inside ? 60 : 90) << 8) | (255 - v));
            }
        }
        return image;
    }

    private static boolean inSquare(int x, int y, int w, int h) {
        return x >= w / 4 && x < 3 * w / 4 && y >= h / 4 && y < 3 * h / 4;
    }

    /** Grey picture with value(x, y). */
    private static BufferedImage grey(int w, int h, java.util.function.IntBinaryOperator value) {
        BufferedImage image = new BufferedImage(w, h, BufferedImage.TYPE_BYTE_GRAY);
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                image.getRaster().setSample(x, y, 0, value.applyAsInt(x, y));
            }
        }
        return image;
    }

    private static void png(BufferedImage image, Path file) throws IOException {
        Files.createDirectories(file.getParent());
        assertTrue(ImageIO.write(image, "png", file.toFile()));
    }

    @BeforeEach
    void dataset() throws IOException {
        images = dir.resolve("photos");
        strokes = dir.resolve("strokes");
        dense = dir.resolve("dense");
        truth = dir.resolve("truth");
        String[] names = {"a", "b", "c", "d"};
        for (int i = 0; i < names.length; i++) {
            int w = 30 + 3 * i;
            int h = 22 + i;
            png(photo(w, h, i), images.resolve(names[i] + ".png"));
            png(grey(w, h, (x, y) -> x == w / 2 && inSquare(x, y, w, h) ? 1 : (x == 1 ? 2 : 0)),
                strokes.resolve(names[i] + ".png"));
            if (i != 2) { // c has no dense scribbles
                png(grey(w, h,
                        (x, y)
                            -> inSquare(x, y, w, h) && y == h / 2 ? 1
                                                                  : (y == 1 || y == h - 2 ? 2 : 0)),
                    dense.resolve(names[i] + ".png"));
            }
            png(grey(w, h, (x, y) -> inSquare(x, y, w, h) ? 255 : 0),
                truth.resolve(names[i] + ".png"));
        }
        Files.writeString(images.resolve("broken.png"), "not a picture");
        Files.writeString(images.resolve("notes.txt"), "ignored: not a picture name");
    }

    private static List<String> lines(Path file) throws IOException {
        return Files.readAllLines(file, StandardCharsets.UTF_8);
    }

    private static String row(List<String> lines, String photo, String set) {
        return lines.stream()
            .filter(l -> l.startsWith(photo + "," + set + ","))
            .findFirst()
            .orElseThrow(() -> new AssertionError("no row " + photo + "/" + set + " in " + lines));
    }

    @Test
    void segmentsEveryPhotoReportsFailuresAndResumes() throws IOException {
        Path out = dir.resolve("out");
        Path trees = dir.resolve("trees");
        Run first = batch(
            images, strokes, dense, out, "--trees", trees, "--truth", truth, "--threads", "3");
        assertEquals(1, first.status(), first.toString());
        List<String> summary = lines(out.resolve("summary.csv"));
        assertEquals(BatchRow.CSV_HEADER, summary.get(0));
        assertEquals(1 + 4 * 2 + 1, summary.size(), summary.toString());
        assertTrue(row(summary, "broken", "").contains(",failed,"), summary.toString());
        assertTrue(row(summary, "c", "dense").contains("no scribble file c.*"));
        for (String name : List.of("a", "b", "d")) {
            for (String set : List.of("strokes", "dense")) {
                String line = row(summary, name, set);
                assertTrue(line.contains(",built,") && line.contains(",ok,"), line);
                assertTrue(Files.isRegularFile(out.resolve(set).resolve(name + ".png")));
                String[] fields = line.split(",");
                double iou = Double.parseDouble(fields[8]);
                assertTrue(iou > 0.8, "IoU of an easy photo: " + line);
            }
            assertTrue(Files.isRegularFile(trees.resolve(name + ".bpt")));
        }
        assertTrue(first.out().contains("strokes: mean IoU"), first.out());
        assertTrue(first.err().contains("[5/5]"), first.err());
        try (Stream<Path> all = Files.walk(dir)) {
            assertFalse(all.anyMatch(p -> p.toString().endsWith(".part")), "no temporary files");
        }

        byte[] mask = Files.readAllBytes(out.resolve("strokes/a.png"));
        // A rerun keeps what is complete; with a mask gone, that photo's tree is loaded.
        Files.delete(out.resolve("strokes/a.png"));
        Run second = batch(images, strokes, dense, out, "--trees", trees, "--truth", truth);
        assertEquals(1, second.status(), second.toString());
        List<String> again = lines(out.resolve("summary.csv"));
        assertTrue(row(again, "a", "strokes").contains(",loaded,"), again.toString());
        assertTrue(row(again, "b", "strokes").contains(",done,"), again.toString());
        assertEquals(row(summary, "b", "strokes").split(",")[8],
            row(again, "b", "strokes").split(",")[8], "rescored from the kept mask");
        assertArrayEquals(mask, Files.readAllBytes(out.resolve("strokes/a.png")));

        // A damaged tree file is refused and the tree built again.
        Files.write(trees.resolve("b.bpt"), new byte[] {1, 2, 3});
        Run third = batch(images, strokes, out, "--trees", trees, "--redo");
        assertTrue(row(lines(out.resolve("summary.csv")), "b", "strokes").contains(",rebuilt,"),
            third.toString());

        // Kept exact trees are built again for --build fast, and the fast ones kept then.
        Run fast = batch(images, strokes, out, "--trees", trees, "--redo", "--build", "fast");
        String rebuilt = row(lines(out.resolve("summary.csv")), "a", "strokes");
        assertTrue(rebuilt.contains(",rebuilt,") && rebuilt.contains("built in mode exact"),
            fast.toString());
        batch(images, strokes, out, "--trees", trees, "--redo", "--build", "fast");
        assertTrue(row(lines(out.resolve("summary.csv")), "a", "strokes").contains(",loaded,"));
    }

    @Test
    void shardsCoverEveryPhotoExactlyOnce() throws IOException {
        for (int n = 1; n <= 5; n++) {
            Path out = dir.resolve("shards" + n);
            List<String> all = new ArrayList<>();
            for (int k = 1; k <= n; k++) {
                Run run = batch(images, strokes, out, "--shard", k + "/" + n);
                List<String> lines = lines(
                    out.resolve(n == 1 ? "summary.csv" : "summary-" + k + "-of-" + n + ".csv"));
                boolean broken = lines.stream().anyMatch(l -> l.startsWith("broken,"));
                assertEquals(broken ? 1 : 0, run.status(), run.toString());
                all.addAll(lines);
            }
            assertEquals(BatchRow.CSV_HEADER, all.get(0), "only the first shard has the header");
            List<String> photos =
                all.subList(1, all.size()).stream().map(l -> l.split(",")[0]).toList();
            assertEquals(List.of("a", "b", "broken", "c", "d"), photos, "n = " + n);
        }
        for (int size = 0; size <= 13; size++) {
            List<Integer> items = IntStream.range(0, size).boxed().toList();
            for (int n = 1; n <= 5; n++) {
                List<Integer> joined = new ArrayList<>();
                for (int k = 1; k <= n; k++) {
                    List<Integer> slice = BatchPlan.slice(items, k, n);
                    assertTrue(slice.size() <= size / n + 1 && slice.size() >= size / n);
                    joined.addAll(slice);
                }
                assertEquals(items, joined, size + " items in " + n + " shards");
            }
        }
    }

    @Test
    void neverWritesIntoAnInputFolder() throws IOException {
        // OUT/strokes would be the scribble folder itself.
        Run run = batch(images, strokes, dir);
        assertEquals(2, run.status(), run.toString());
        assertTrue(run.err().contains("never writes where it reads"), run.err());
        Run trees = batch(images, strokes, dir.resolve("out"), "--trees", images);
        assertEquals(2, trees.status(), trees.toString());
        try (Stream<Path> left = Files.list(strokes)) {
            assertEquals(4, left.count(), "the scribble folder is untouched");
        }
    }

    @Test
    void jsonSummaryHasOneObjectPerLine() throws IOException {
        Path out = dir.resolve("json");
        Run run = batch(images, strokes, out, "--format", "json", "--truth", truth);
        assertEquals(1, run.status(), run.toString());
        List<String> lines = lines(out.resolve("summary.jsonl"));
        assertEquals(5, lines.size());
        Set<String> photos = new HashSet<>();
        for (String line : lines) {
            assertTrue(line.startsWith("{\"photo\":\"") && line.endsWith("}"), line);
            photos.add(line.substring(10, line.indexOf('"', 10)));
        }
        assertEquals(Set.of("a", "b", "broken", "c", "d"), photos);
        assertTrue(lines.stream()
                       .filter(l -> l.contains("\"status\":\"ok\""))
                       .allMatch(l -> l.matches(".*\"iou\":[01]\\.[0-9]{4}.*")),
            lines.stream().collect(Collectors.joining("\n")));
    }

    @Test
    void commandLineMistakesAreUsageErrors() {
        for (String[] args : new String[][] {{}, {"x", "y"}, {"a", "b", "c", "--threads", "0"},
                 {"a", "b", "c", "--shard", "3/2"}, {"a", "b", "c", "--memory", "lots"},
                 {"a", "b", "c", "--format", "xml"}, {"a", "b", "c", "--bogus"}}) {
            Run run = batch((Object[]) args);
            assertEquals(2, run.status(), String.join(" ", args) + ": " + run);
        }
        assertEquals(0, batch("--help").status());
    }
}
