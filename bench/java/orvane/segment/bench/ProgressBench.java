package orvane.segment.bench;

import java.awt.Graphics2D;
import java.awt.RenderingHints;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.CancellationException;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicLong;
import javax.imageio.ImageIO;
import orvane.segment.algorithm.BptSegmenter;
import orvane.segment.algorithm.ProgressiveSegmenter;
import orvane.segment.gui.NativeSegmenter;
import orvane.segment.gui.SegmentResult;
import orvane.segment.gui.SegmentationSession;
import orvane.segment.io.RgbImage;
import orvane.segment.io.TimeLeft;

/**
 * Measures what the progress and cancellation of init cost and how fast they answer, on a photo
 * resampled to the given size: how long after cancel() the build has stopped, what the progress
 * listener costs, and how soon the scribble tool's model shows its first (preview) mask.
 *
 * <pre>java -cp bptseg.jar:classes orvane.segment.bench.ProgressBench PHOTO OUT.md [MP]
 * [REPEAT]</pre>
 */
public final class ProgressBench {
    private ProgressBench() {}

    public static void main(String[] args) throws Exception {
        if (args.length > 0 && args[0].equals("--write-slow")) {
            // --write-slow PHOTO MP DIR: the slow-regime set as PNG files
            RgbImage photo = resample(Path.of(args[1]), Double.parseDouble(args[2]));
            for (SlowContent content : SlowContent.values()) {
                writePng(slowVersion(photo, content),
                    Path.of(
                        args[3], content.name().toLowerCase(Locale.ROOT) + "-" + args[2] + ".png"));
            }
            return;
        }
        if (args.length > 0 && args[0].equals("--time")) {
            // --time PHOTO MP REPEAT: init with a listener that only counts, REPEAT times; one
            // line of times in ms, for A/B runs of two builds of the library in turn
            RgbImage image = resample(Path.of(args[1]), Double.parseDouble(args[2]));
            int[] calls = new int[1];
            List<String> times = new ArrayList<>();
            for (int r = 0; r < Integer.parseInt(args[3]); r++) {
                times.add(String.format(Locale.ROOT, "%.1f", timedInit(image, true, calls) / 1e6));
            }
            System.out.println(String.join(" ", times));
            return;
        }
        if (args.length > 0 && args[0].equals("--slow")) {
            // --slow PHOTO OUT.md LABEL SIZES TRIALS: the slow-regime section, put into OUT.md
            // in place of an earlier section of the same label
            slowRegime(
                Path.of(args[1]), Path.of(args[2]), args[3], args[4], Integer.parseInt(args[5]));
            return;
        }
        Path photo = Path.of(args[0]);
        Path out = Path.of(args[1]);
        double megapixels = args.length > 2 ? Double.parseDouble(args[2]) : 12;
        int repeat = args.length > 3 ? Integer.parseInt(args[3]) : 3;
        RgbImage large = resample(photo, megapixels);
        // Many short pairs measure the listener better than a few long ones
        // on a machine whose speed drifts.
        RgbImage medium = resample(photo, Math.min(megapixels, 1));
        List<String> md = new ArrayList<>();
        md.add(String.format(Locale.ROOT, "Photo %s resampled to %d x %d (%.1f MP); %d threads.",
            photo.getFileName(), large.width(), large.height(),
            large.width() * (double) large.height() / 1e6, BptSegmenter.getThreads()));
        md.add("");
        previewMemory(md);
        cancellation(large, md);
        overhead(medium, Math.max(9, 2 * repeat + 1), md);
        firstMask(large, Math.max(1, repeat - 1), md);
        Files.write(out, md);
        System.out.println(String.join("\n", md));
    }

    /** The photo scaled (bicubic) to about the given number of megapixels. */
    public static RgbImage resample(Path file, double megapixels) throws IOException {
        BufferedImage source = ImageIO.read(file.toFile());
        double scale =
            Math.sqrt(megapixels * 1e6 / (source.getWidth() * (double) source.getHeight()));
        int w = (int) Math.round(source.getWidth() * scale);
        int h = (int) Math.round(source.getHeight() * scale);
        BufferedImage scaled = new BufferedImage(w, h, BufferedImage.TYPE_INT_RGB);
        Graphics2D g = scaled.createGraphics();
        g.setRenderingHint(
            RenderingHints.KEY_INTERPOLATION, RenderingHints.VALUE_INTERPOLATION_BICUBIC);
        g.drawImage(source, 0, 0, w, h, null);
        g.dispose();
        int[] argb = scaled.getRGB(0, 0, w, h, null, 0, w);
        byte[] rgb = new byte[3 * w * h];
        for (int i = 0; i < argb.length; i++) {
            rgb[3 * i] = (byte) (argb[i] >> 16);
            rgb[3 * i + 1] = (byte) (argb[i] >> 8);
            rgb[3 * i + 2] = (byte) argb[i];
        }
        return new RgbImage(w, h, rgb);
    }

    /** The content of the slow-regime set, generated from a photo. */
    enum SlowContent {
        /** The photo itself, for reference. */
        CLEAN("the photo itself"),
        /** One flat colour. */
        FLAT("one flat colour"),
        /** The darkest fifth of the photo crushed to black, after noise of sigma 2. */
        CRUSHED("shadows crushed to 0, noise σ 2"),
        /** The upper half brightened until most of it is white, after noise of sigma 2. */
        BLOWN("upper half blown to white, noise σ 2"),
        /** The darkest quarter of the photo made black, then noise of sigma 2, clipped at 0. */
        DARK("dark background, noise σ 2");

        final String label;

        SlowContent(String label) { this.label = label; }
    }

    /**
     * The photo (already resampled) turned into slow content for the exact build: many pixels of
     * exactly equal colour, where one region absorbs its neighbours one pixel at a time. Seeded,
     * so that the same photo gives the same pixels.
     */
    static RgbImage slowVersion(RgbImage photo, SlowContent content) {
        int w = photo.width();
        int h = photo.height();
        byte[] in = photo.rgb();
        byte[] out = new byte[in.length];
        java.util.Random random = new java.util.Random(27);
        int[] luma = new int[w * h];
        for (int i = 0; i < w * h; i++) {
            luma[i] = (299 * (in[3 * i] & 255) + 587 * (in[3 * i + 1] & 255)
                          + 114 * (in[3 * i + 2] & 255))
                / 1000;
        }
        int[] sorted = luma.clone();
        Arrays.sort(sorted);
        int fifth = sorted[sorted.length / 5];
        int quarter = sorted[sorted.length / 4];
        for (int i = 0; i < w * h; i++) {
            for (int c = 0; c < 3; c++) {
                double v = in[3 * i + c] & 255;
                switch (content) {
                    case CLEAN:
                        break;
                    case FLAT:
                        v = c == 0 ? 118 : c == 1 ? 140 : 96;
                        break;
                    case CRUSHED:
                        v = (v + 2 * random.nextGaussian() - fifth) * 255.0 / (255 - fifth);
                        break;
                    case BLOWN:
                        v = i < w * (h / 2) ? 3 * v + 2 * random.nextGaussian()
                                            : v + 2 * random.nextGaussian();
                        break;
                    case DARK:
                        v = (luma[i] < quarter ? 0 : v) + 2 * random.nextGaussian();
                        break;
                }
                out[3 * i + c] = (byte) Math.max(0, Math.min(255, Math.round(v)));
            }
        }
        return new RgbImage(w, h, out);
    }

    /** The progress calls of one complete build: nanoseconds since init began, fractions. */
    static final class Timeline {
        final List<long[]> at = new ArrayList<>();
        final List<Double> fractions = new ArrayList<>();
        long total;
    }

    static Timeline recordedBuild(RgbImage image) {
        Timeline line = new Timeline();
        try (BptSegmenter segmenter = new BptSegmenter()) {
            long start = System.nanoTime();
            segmenter.init(image.rgb(), image.width(), image.height(), f -> {
                line.at.add(new long[] {System.nanoTime() - start});
                line.fractions.add(f);
                return true;
            });
            line.total = System.nanoTime() - start;
        }
        return line;
    }

    /**
     * What a progress display showed at the first call at or beyond each point: the time left
     * by the estimate of the whole elapsed time (what the tools showed before TimeLeft) and by
     * TimeLeft, each over the true time left; "est." while TimeLeft was estimating.
     */
    static String[] timeLeftErrors(Timeline line, double[] points) {
        String[] former = new String[points.length];
        String[] sound = new String[points.length];
        TimeLeft estimate = new TimeLeft();
        int next = 0;
        for (int i = 0; i < line.fractions.size() && next < points.length; i++) {
            double f = line.fractions.get(i);
            long t = line.at.get(i)[0];
            estimate.add(f, t);
            while (next < points.length && f >= points[next]) {
                double truth = line.total - t;
                former[next] = String.format(Locale.ROOT, "%.2f", t * (1 - f) / f / truth);
                long left = estimate.leftNanos();
                sound[next] = left < 0 ? "est." : String.format(Locale.ROOT, "%.2f", left / truth);
                next++;
            }
        }
        return new String[] {String.join(" / ", former), String.join(" / ", sound)};
    }

    /** The fraction reported last before each share of the build's time. */
    static String fractionsAtTimes(Timeline line, double[] shares) {
        List<String> out = new ArrayList<>();
        for (double share : shares) {
            double f = 0;
            for (int i = 0; i < line.fractions.size(); i++) {
                if (line.at.get(i)[0] <= share * line.total) {
                    f = line.fractions.get(i);
                }
            }
            out.add(String.format(Locale.ROOT, "%.0f %%", 100 * f));
        }
        return String.join(" / ", out);
    }

    /** The longest time without a progress call, from the start of init to its end. */
    static double longestGapMs(Timeline line) {
        long last = 0;
        long longest = 0;
        for (long[] t : line.at) {
            longest = Math.max(longest, t[0] - last);
            last = t[0];
        }
        return Math.max(longest, line.total - last) / 1e6;
    }

    /**
     * Stops a build at a moment drawn uniformly from 5 % to 95 % of its time, by cancel(), an
     * interrupt or close() in turn; the latency is from the request to the exception on the
     * build's thread. NaN when the build had ended first.
     */
    static double stopLatencyMs(RgbImage image, long delayNanos, int how) throws Exception {
        BptSegmenter segmenter = new BptSegmenter();
        AtomicLong stoppedAt = new AtomicLong();
        java.util.concurrent.CountDownLatch started = new java.util.concurrent.CountDownLatch(1);
        Thread build = new Thread(() -> {
            try {
                segmenter.init(image.rgb(), image.width(), image.height(), f -> {
                    started.countDown();
                    return true;
                });
            } catch (CancellationException e) {
                stoppedAt.set(System.nanoTime());
            }
        });
        build.start();
        started.await();
        TimeUnit.NANOSECONDS.sleep(delayNanos);
        long requested = System.nanoTime();
        if (how == 0) {
            segmenter.cancel();
        } else if (how == 1) {
            build.interrupt();
        } else {
            segmenter.close();
        }
        build.join();
        segmenter.close();
        return stoppedAt.get() == 0 ? Double.NaN : (stoppedAt.get() - requested) / 1e6;
    }

    /**
     * The slow-regime set from a photo at each size: per image one complete build whose progress
     * calls are recorded, and stops at random moments of further builds.
     */
    static void slowRegime(Path photo, Path out, String label, String sizes, int trials)
        throws Exception {
        List<String> md = new ArrayList<>();
        md.add("## Slow regime: " + label);
        md.add("");
        md.add(String.format(Locale.ROOT,
            "Generated from %s by ProgressBench (`bench/progress.sh --slow`), %d threads, the "
                + "exact build through the Java API. Per image: one build with a listener "
                + "recording every progress call (longest time without a call, the fraction "
                + "reported at 25/50/75 %% of the build's time, and the time left a display "
                + "showed at 10/50/90 %% over the true time left: the former estimate "
                + "elapsed x (1 - f) / f, and TimeLeft, \"est.\" while it was estimating); "
                + "then %d builds stopped at random moments (cancel(), interrupt, close() in "
                + "turn), latency from the request to the exception.",
            photo.getFileName(), BptSegmenter.getThreads(), trials));
        md.add("");
        md.add("| content | MP | build (s) | calls | longest gap (ms) | fraction at 25/50/75 % "
            + "of the time | former time left / true at 10/50/90 % | TimeLeft / true | stop "
            + "latency median / max (ms) |");
        md.add("|---|---|---|---|---|---|---|---|---|");
        java.util.Random random = new java.util.Random(31);
        for (String size : sizes.split(",")) {
            double mp = Double.parseDouble(size);
            RgbImage base = resample(photo, mp);
            for (SlowContent content : SlowContent.values()) {
                RgbImage image = slowVersion(base, content);
                Timeline line = recordedBuild(image);
                String[] left = timeLeftErrors(line, new double[] {0.1, 0.5, 0.9});
                List<Double> latencies = new ArrayList<>();
                for (int k = 0; k < trials; k++) {
                    long delay = (long) (line.total * (0.05 + 0.9 * random.nextDouble()));
                    double ms = stopLatencyMs(image, delay, k % 3);
                    if (!Double.isNaN(ms)) {
                        latencies.add(ms);
                    }
                }
                latencies.sort(null);
                String stops = latencies.isEmpty()
                    ? "–"
                    : String.format(Locale.ROOT, "%.1f / %.1f (%d)",
                        latencies.get(latencies.size() / 2), latencies.get(latencies.size() - 1),
                        latencies.size());
                String row = String.format(Locale.ROOT,
                    "| %s | %.2f | %.2f | %d | %.1f | %s | %s | %s | %s |", content.label,
                    image.width() * (double) image.height() / 1e6, line.total / 1e9,
                    line.fractions.size(), longestGapMs(line),
                    fractionsAtTimes(line, new double[] {0.25, 0.5, 0.75}), left[0], left[1],
                    stops);
                md.add(row);
                System.out.println(row);
            }
        }
        md.add("");
        spliceSection(out, "## Slow regime: " + label, md);
    }

    /** Puts a section into a markdown file in place of the one with the same heading. */
    static void spliceSection(Path file, String heading, List<String> section) throws IOException {
        List<String> lines =
            Files.exists(file) ? new ArrayList<>(Files.readAllLines(file)) : new ArrayList<>();
        int from = lines.indexOf(heading);
        if (from < 0) {
            if (!lines.isEmpty() && !lines.get(lines.size() - 1).isEmpty()) {
                lines.add("");
            }
            lines.addAll(section);
        } else {
            int to = from + 1;
            while (to < lines.size() && !lines.get(to).startsWith("## ")) {
                to++;
            }
            lines.subList(from, to).clear();
            lines.addAll(from, section);
        }
        Files.write(file, lines);
    }

    /** Writes an image as PNG, for the native benchmarks. */
    static void writePng(RgbImage image, Path file) throws IOException {
        BufferedImage out =
            new BufferedImage(image.width(), image.height(), BufferedImage.TYPE_INT_RGB);
        byte[] rgb = image.rgb();
        for (int y = 0; y < image.height(); y++) {
            for (int x = 0; x < image.width(); x++) {
                int i = 3 * (y * image.width() + x);
                out.setRGB(
                    x, y, (rgb[i] & 255) << 16 | (rgb[i + 1] & 255) << 8 | (rgb[i + 2] & 255));
            }
        }
        ImageIO.write(out, "png", file.toFile());
    }

    /** Stops builds at several points with cancel() and with an interrupt; times the stop. */
    static void cancellation(RgbImage image, List<String> md) throws Exception {
        md.add("## Cancellation latency");
        md.add("");
        md.add("| stopped at | by | phase reached (fraction) | latency (ms) |");
        md.add("|---|---|---|---|");
        double[] points = {0.005, 0.05, 0.3, 0.7, 0.9, 0.97, 0.99};
        for (double at : points) {
            for (String how :
                at == 0.3 ? new String[] {"cancel()", "interrupt"} : new String[] {"cancel()"}) {
                BptSegmenter segmenter = new BptSegmenter();
                AtomicLong stoppedAt = new AtomicLong();
                double[] reached = new double[1];
                LinkedBlockingQueue<Double> passed = new LinkedBlockingQueue<>();
                Thread build = new Thread(() -> {
                    try {
                        segmenter.init(image.rgb(), image.width(), image.height(), f -> {
                            reached[0] = f;
                            if (f >= at) {
                                passed.offer(f);
                            }
                            return true;
                        });
                    } catch (CancellationException e) {
                        stoppedAt.set(System.nanoTime());
                    }
                });
                build.start();
                double fraction = passed.take();
                long requested = System.nanoTime();
                if (how.equals("interrupt")) {
                    build.interrupt();
                } else {
                    segmenter.cancel();
                }
                build.join();
                double ms = (stoppedAt.get() - requested) / 1e6;
                md.add(String.format(
                    Locale.ROOT, "| %.1f %% | %s | %.3f | %.1f |", 100 * at, how, fraction, ms));
                segmenter.close();
            }
        }
        md.add("");
    }

    /**
     * init with a listener against init without, alternating which comes first, so that a drift
     * of the machine weighs on both alike; the difference is the median of the pairs'.
     */
    static void overhead(RgbImage image, int repeat, List<String> md) {
        long[] plain = new long[repeat];
        long[] listened = new long[repeat];
        double[] pairs = new double[repeat];
        int[] calls = new int[1];
        for (int r = 0; r < repeat; r++) {
            if (r % 2 == 0) {
                plain[r] = timedInit(image, false, calls);
                listened[r] = timedInit(image, true, calls);
            } else {
                listened[r] = timedInit(image, true, calls);
                plain[r] = timedInit(image, false, calls);
            }
            pairs[r] = 100.0 * (listened[r] - plain[r]) / plain[r];
        }
        Arrays.sort(plain);
        Arrays.sort(listened);
        Arrays.sort(pairs);
        double a = plain[repeat / 2] / 1e6;
        double b = listened[repeat / 2] / 1e6;
        md.add("## Progress listener overhead");
        md.add("");
        md.add(String.format(Locale.ROOT,
            "%d x %d: init %.0f ms without a listener, %.0f ms with one (%d calls); "
                + "difference of the medians %+.2f %%, median of the %d pairs' differences "
                + "%+.2f %% (pairs from %+.2f %% to %+.2f %%).",
            image.width(), image.height(), a, b, calls[0], 100 * (b - a) / a, repeat,
            pairs[repeat / 2], pairs[0], pairs[repeat - 1]));
        md.add("");
    }

    /** One init in a fresh segmenter, with a listener that only counts or without one. */
    static long timedInit(RgbImage image, boolean listen, int[] calls) {
        try (BptSegmenter segmenter = new BptSegmenter()) {
            calls[0] = 0;
            long t = System.nanoTime();
            if (listen) {
                segmenter.init(image.rgb(), image.width(), image.height(), f -> {
                    calls[0]++;
                    return true;
                });
            } else {
                segmenter.init(image.rgb(), image.width(), image.height());
            }
            return System.nanoTime() - t;
        }
    }

    /** The tool's model from an image in memory to its first mask, preview and full. */
    static void firstMask(RgbImage image, int repeat, List<String> md) throws Exception {
        md.add("## First mask in the scribble tool's model");
        md.add("");
        md.add("| run | first (preview) mask (ms) | full mask (ms) | preview held (MB resident) |");
        md.add("|---|---|---|---|");
        int w = image.width();
        int h = image.height();
        byte[] scribbles = new byte[w * h];
        for (int x = w / 4; x < 3 * w / 4; x++) {
            scribbles[h / 2 * w + x] = 1;
            scribbles[h / 10 * w + x] = 2;
        }
        for (int r = 0; r < repeat; r++) {
            LinkedBlockingQueue<SegmentResult> results = new LinkedBlockingQueue<>();
            long[] previewReadyRss = new long[1];
            long before = residentKb();
            SegmentationSession session = new SegmentationSession(
                image, NativeSegmenter::new, Runnable::run, new SegmentationSession.Listener() {
                    @Override
                    public void initialised(long initNanos) {}

                    @Override
                    public void segmented(SegmentResult result) {
                        results.add(result);
                    }

                    @Override
                    public void failed(String operation, Throwable error) {
                        error.printStackTrace();
                    }

                    @Override
                    public void ready(ProgressiveSegmenter.Tree tree) {
                        if (tree == ProgressiveSegmenter.Tree.PREVIEW) {
                            previewReadyRss[0] = residentKb();
                        }
                    }
                });
            long start = System.nanoTime();
            session.start();
            session.requestSegment(1, scribbles);
            SegmentResult first = results.poll(10, TimeUnit.MINUTES);
            long firstAt = System.nanoTime();
            SegmentResult full = first;
            while (full.tree() != ProgressiveSegmenter.Tree.FULL) {
                full = results.poll(10, TimeUnit.MINUTES);
            }
            long fullAt = System.nanoTime();
            session.close();
            session.awaitReleased(1, TimeUnit.MINUTES);
            md.add(String.format(Locale.ROOT, "| %d | %.0f (%s) | %.0f | %.0f |", r + 1,
                (firstAt - start) / 1e6, first.tree(), (fullAt - start) / 1e6,
                (previewReadyRss[0] - before) / 1024.0));
        }
        md.add("");
    }

    /**
     * Native memory a preview hierarchy holds: resident memory of this process before and after
     * building one on a fresh object (the largest preview, 0.25 MP), and after freeing it.
     */
    static void previewMemory(List<String> md) {
        int w = 577;
        int h = 433;
        byte[] rgb = new byte[3 * w * h];
        java.util.Random random = new java.util.Random(1);
        random.nextBytes(rgb);
        System.gc();
        long before = residentKb();
        BptSegmenter preview = new BptSegmenter();
        preview.init(rgb, w, h);
        long held = residentKb();
        preview.close();
        md.add("## Memory of the preview");
        md.add("");
        md.add(String.format(Locale.ROOT,
            "A %d x %d preview hierarchy: resident memory %+.1f MB while held "
                + "(%.0f bytes per pixel of the preview), measured first in this process.",
            w, h, (held - before) / 1024.0, (held - before) * 1024.0 / (w * h)));
        md.add("");
    }

    static long residentKb() {
        try {
            for (String line : Files.readAllLines(new File("/proc/self/status").toPath())) {
                if (line.startsWith("VmRSS:")) {
                    return Long.parseLong(line.replaceAll("[^0-9]", ""));
                }
            }
        } catch (IOException e) {
            return -1;
        }
        return -1;
    }
}
