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
