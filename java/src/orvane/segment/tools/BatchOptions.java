package orvane.segment.tools;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Locale;
import orvane.segment.io.ToolInfo;

/** The parsed command line of the batch command. */
final class BatchOptions {
    private static final String PROGRAM = ToolInfo.program(BatchCommand.class.getName());
    static final String USAGE =
        String.join("\n", "Usage: " + PROGRAM + " IMAGES SCRIBBLES... OUT [options]",
            "Segments every photo of the folder IMAGES with the scribble file of the same name",
            "(extension aside) in each SCRIBBLES folder: the tree of a photo is built (or loaded)",
            "once and answers the scribbles of every folder. Masks go to OUT/<name of the",
            "scribble folder>/<photo name>.png: foreground 255, background 0, undecided 128.", "",
            "Options:", "  --threads N     photos processed at once (default: the processors)",
            "  --engine-threads N  threads each tree build may use (default: the processors",
            "                  divided by --threads, at least 1)",
            "  --memory SIZE   native memory the photos in progress may take together, such as",
            "                  6g or 800m (default: three quarters of the memory available at the",
            "                  start); a photo is estimated at 400 bytes per pixel while its tree",
            "                  is built, 100 while one is loaded",
            "  --trees DIR     keep every photo's tree in DIR/<photo name>.bpt: a valid tree",
            "                  file there is loaded instead of building, a built tree is saved",
            "  --truth DIR     score each mask against DIR/<photo name>.* (255 foreground,",
            "                  0 background, anything else not scored): IoU and error",
            "  --shard K/N     process only the K-th of N equal slices of the sorted photo list",
            "                  (K from 1 to N); the summaries of all shards concatenate into one",
            "  --summary FILE  where the summary goes (default OUT/summary.csv, or",
            "                  OUT/summary-K-of-N.csv for a shard; .jsonl with --format json)",
            "  --format F      csv (default) or json (one JSON object per line)",
            "  --redo          process every photo again, even those whose outputs all exist",
            "  -h, --help      print this help", "",
            "A photo that fails is reported and skipped; the others go on. Every output is",
            "written under a temporary name and renamed when complete, and a rerun skips the",
            "photos whose outputs all exist, so an interrupted batch resumes where it stopped.",
            "Exit status: 0 all done, 1 some photos failed, 2 bad command line.");

    final Path images;
    final List<Path> scribbles;
    final Path out;
    final int threads;
    final int engineThreads; // 0: the default
    final long memoryBytes; // 0: the default
    final Path trees;
    final Path truth;
    final int shard; // 1-based
    final int shards;
    final Path summary; // null: the default
    final boolean json;
    final boolean redo;
    final boolean help;

    private BatchOptions(Builder b) {
        images = b.files.isEmpty() ? null : b.files.get(0);
        scribbles = b.files.size() < 3
            ? List.of()
            : Collections.unmodifiableList(new ArrayList<>(b.files.subList(1, b.files.size() - 1)));
        out = b.files.size() < 3 ? null : b.files.get(b.files.size() - 1);
        threads = b.threads;
        engineThreads = b.engineThreads;
        memoryBytes = b.memoryBytes;
        trees = b.trees;
        truth = b.truth;
        shard = b.shard;
        shards = b.shards;
        summary = b.summary;
        json = b.json;
        redo = b.redo;
        help = b.help;
    }

    private static final class Builder {
        final List<Path> files = new ArrayList<>();
        int threads = Runtime.getRuntime().availableProcessors();
        int engineThreads;
        long memoryBytes;
        Path trees;
        Path truth;
        int shard = 1;
        int shards = 1;
        Path summary;
        boolean json;
        boolean redo;
        boolean help;
    }

    /** The summary file: the one given, or the default for this shard and format. */
    Path summaryFile() {
        if (summary != null) {
            return summary;
        }
        String name = shards == 1 ? "summary" : "summary-" + shard + "-of-" + shards;
        return out.resolve(name + (json ? ".jsonl" : ".csv"));
    }

    static BatchOptions parse(String... args) throws ToolException {
        Builder b = new Builder();
        boolean onlyFiles = false;
        for (int i = 0; i < args.length; i++) {
            String arg = args[i];
            if (onlyFiles || !arg.startsWith("-") || arg.equals("-")) {
                b.files.add(Path.of(arg));
                continue;
            }
            switch (arg) {
                case "--":
                    onlyFiles = true;
                    break;
                case "-h":
                case "--help":
                    b.help = true;
                    return new BatchOptions(b);
                case "--threads":
                    b.threads = positive(value(args, ++i, arg), arg);
                    break;
                case "--engine-threads":
                    b.engineThreads = positive(value(args, ++i, arg), arg);
                    break;
                case "--memory":
                    b.memoryBytes = size(value(args, ++i, arg), arg);
                    break;
                case "--trees":
                    b.trees = Path.of(value(args, ++i, arg));
                    break;
                case "--truth":
                    b.truth = Path.of(value(args, ++i, arg));
                    break;
                case "--shard":
                    shard(value(args, ++i, arg), b);
                    break;
                case "--summary":
                    b.summary = Path.of(value(args, ++i, arg));
                    break;
                case "--format":
                    b.json = format(value(args, ++i, arg));
                    break;
                case "--redo":
                    b.redo = true;
                    break;
                default:
                    throw usage("unknown option " + arg);
            }
        }
        if (b.files.size() < 3) {
            throw usage(b.files.isEmpty() ? "no image folder given"
                    : b.files.size() == 1 ? "no scribble folder given"
                                          : "no output folder given");
        }
        return new BatchOptions(b);
    }

    /** A size such as 800m, 6g, 6G, 1024k or a plain number of bytes. */
    static long size(String text, String option) throws ToolException {
        String t = text.trim().toLowerCase(Locale.ROOT);
        long unit = 1;
        if (t.endsWith("b")) {
            t = t.substring(0, t.length() - 1);
        }
        if (!t.isEmpty()) {
            char last = t.charAt(t.length() - 1);
            int power = "kmgt".indexOf(last);
            if (power >= 0) {
                unit = 1L << (10 * (power + 1));
                t = t.substring(0, t.length() - 1);
            }
        }
        try {
            double amount = Double.parseDouble(t);
            if (amount > 0 && amount * unit < Long.MAX_VALUE / 2) {
                return (long) (amount * unit);
            }
        } catch (NumberFormatException e) {
            // reported below
        }
        throw usage("option " + option + " needs a size such as 800m or 6g, not '" + text + "'");
    }

    private static void shard(String text, Builder b) throws ToolException {
        String[] parts = text.split("/", -1);
        try {
            if (parts.length == 2) {
                int k = Integer.parseInt(parts[0].trim());
                int n = Integer.parseInt(parts[1].trim());
                if (n >= 1 && k >= 1 && k <= n) {
                    b.shard = k;
                    b.shards = n;
                    return;
                }
            }
        } catch (NumberFormatException e) {
            // reported below
        }
        throw usage("option --shard needs K/N with 1 <= K <= N, such as 2/8, not '" + text + "'");
    }

    private static boolean format(String text) throws ToolException {
        switch (text.toLowerCase(Locale.ROOT)) {
            case "csv":
                return false;
            case "json":
            case "jsonl":
                return true;
            default:
                throw usage("option --format takes csv or json, not '" + text + "'");
        }
    }

    private static String value(String[] args, int i, String option) throws ToolException {
        return Options.value(PROGRAM, args, i, option);
    }

    private static int positive(String text, String option) throws ToolException {
        return Options.positive(PROGRAM, text, option);
    }

    private static ToolException usage(String message) { return Options.usage(PROGRAM, message); }
}
