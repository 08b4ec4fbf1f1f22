package orvane.segment.bench;

import java.io.IOException;
import java.io.PrintWriter;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.HashMap;
import java.util.List;
import java.util.Locale;
import java.util.Map;
import orvane.segment.algorithm.BptSegmenter;

/**
 * Times {@code init} and {@code segment} through the Java binding on the images the native
 * benchmark measured (its {@code --cases} folder), so that the binding's own cost shows next to
 * the native figures of {@code bench.csv}.
 *
 * <pre>java -cp bptseg.jar:classes orvane.segment.bench.JniBench CASES_DIR OUT_DIR [REPEAT]
 * [QUERIES]</pre>
 */
public final class JniBench {
    private JniBench() {}

    private record Case(String name, int width, int height) {
        double megapixels() {
            return (double) width * height / 1e6;
        }
    }

    private record Native(double initMs, double segmentMs) {}

    public static void main(String[] args) throws IOException {
        if (args.length < 2) {
            System.err.println("usage: JniBench CASES_DIR OUT_DIR [REPEAT] [QUERIES]");
            System.exit(2);
        }
        Path cases = Path.of(args[0]);
        Path out = Path.of(args[1]);
        int repeat = args.length > 2 ? Integer.parseInt(args[2]) : 3;
        int queries = args.length > 3 ? Integer.parseInt(args[3]) : 5;
        Map<String, Native> nativeRows = readNative(out.resolve("bench.csv"));
        List<String> csv = new ArrayList<>();
        List<String> md = new ArrayList<>();
        csv.add(
            "image,width,height,megapixels,init_ms,segment_ms,native_init_ms,native_segment_ms");
        md.add("| image | size | MP | init JNI | init native | segment JNI | segment native |"
            + " segment binding cost (ms) |");
        md.add("|---|---|---|---|---|---|---|---|");
        for (Case c : readCases(cases.resolve("cases.txt"))) {
            byte[] rgb = Files.readAllBytes(cases.resolve(c.name() + ".rgb"));
            byte[] scribbles = Files.readAllBytes(cases.resolve(c.name() + ".scribbles"));
            double[] times = measure(c, rgb, scribbles, repeat, queries);
            Native n = nativeRows.getOrDefault(c.name(), new Native(Double.NaN, Double.NaN));
            double mp = c.megapixels();
            csv.add(String.format(Locale.ROOT, "%s,%d,%d,%.4f,%.3f,%.3f,%.3f,%.3f", c.name(),
                c.width(), c.height(), mp, times[0], times[1], n.initMs(), n.segmentMs()));
            md.add(String.format(Locale.ROOT,
                "| %s | %dx%d | %.2f | %.0f | %.0f | %.2f | %.2f | %.2f |", c.name(), c.width(),
                c.height(), mp, times[0] / mp, n.initMs() / mp, times[1] / mp, n.segmentMs() / mp,
                times[1] - n.segmentMs()));
            System.err.printf(Locale.ROOT, "%-24s %5dx%-5d init %8.1f ms  segment %7.2f ms (JNI)%n",
                c.name(), c.width(), c.height(), times[0], times[1]);
        }
        md.add("");
        md.add("init and segment through JNI next to the native figures, in milliseconds per"
            + " megapixel (medians); the last column is the JNI segment time minus the native"
            + " one, in milliseconds.");
        Files.createDirectories(out);
        Files.write(out.resolve("java.csv"), csv, StandardCharsets.UTF_8);
        Files.write(out.resolve("java.md"), md, StandardCharsets.UTF_8);
        System.err.println("wrote " + out.resolve("java.csv") + " and " + out.resolve("java.md"));
    }

    /** Median milliseconds of init and of one segment. */
    private static double[] measure(Case c, byte[] rgb, byte[] scribbles, int repeat, int queries) {
        byte[] mask = new byte[c.width() * c.height()];
        double[] inits = new double[repeat];
        double[] segments = new double[repeat * queries];
        for (int r = 0; r < repeat; ++r) {
            try (BptSegmenter segmenter = new BptSegmenter()) {
                long t = System.nanoTime();
                segmenter.init(rgb, c.width(), c.height());
                inits[r] = (System.nanoTime() - t) / 1e6;
                for (int q = 0; q < queries; ++q) {
                    t = System.nanoTime();
                    segmenter.segment(scribbles, mask);
                    segments[r * queries + q] = (System.nanoTime() - t) / 1e6;
                }
            }
        }
        return new double[] {median(inits), median(segments)};
    }

    private static double median(double[] values) {
        double[] v = values.clone();
        Arrays.sort(v);
        int n = v.length;
        return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
    }

    private static List<Case> readCases(Path list) throws IOException {
        List<Case> cases = new ArrayList<>();
        for (String line : Files.readAllLines(list, StandardCharsets.UTF_8)) {
            String[] f = line.trim().split("\\s+");
            if (f.length == 3) {
                cases.add(new Case(f[0], Integer.parseInt(f[1]), Integer.parseInt(f[2])));
            }
        }
        return cases;
    }

    private static Map<String, Native> readNative(Path csv) throws IOException {
        Map<String, Native> rows = new HashMap<>();
        if (!Files.exists(csv)) {
            return rows;
        }
        List<String> lines = Files.readAllLines(csv, StandardCharsets.UTF_8);
        List<String> header = Arrays.asList(lines.get(0).split(","));
        int init = header.indexOf("init_ms");
        int segment = header.indexOf("segment_ms");
        for (String line : lines.subList(1, lines.size())) {
            // Rows of the thread-count sweep leave the facade's columns empty.
            String[] f = line.split(",", -1);
            if (f[init].isEmpty() || f[segment].isEmpty()) {
                continue;
            }
            rows.put(f[0], new Native(Double.parseDouble(f[init]), Double.parseDouble(f[segment])));
        }
        return rows;
    }
}
