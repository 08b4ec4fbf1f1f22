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
    static final String USAGE = usageText();

    private static String usageText() {
        List<String> lines = new ArrayList<>(List.of(
            "Usage: " + PROGRAM + " IMAGES SCRIBBLES... OUT [options]",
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
            "  --redo          process every photo again, even those whose outputs all exist"));
        lines.addAll(CommonOptions.help(18));
        lines.addAll(List.of("  -h, --help      print this help", "",
            "A photo that fails is reported and skipped; the others go on. Every output is",
            "written under a temporary name and renamed when complete, and a rerun skips the",
            "photos whose outputs all exist, so an interrupted batch resumes where it stopped.",
            "Exit status: 0 all done, 1 some photos failed, 2 bad command line."));
        return String.join("\n", lines);
    }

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
    /** The options every tool takes. */
    final CommonOptions common;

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
        common = b.common;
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
        final CommonOptions common = new CommonOptions();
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
        CommandLine line = new CommandLine(PROGRAM);
        line.request(() -> b.help = true, "-h", "--help")
            .value((v, option) -> b.threads = line.positive(v, option), "--threads")
            .value((v, option) -> b.engineThreads = line.positive(v, option), "--engine-threads")
            .value((v, option) -> b.memoryBytes = line.size(v, option), "--memory")
            .value((v, option) -> b.trees = Path.of(v), "--trees")
            .value((v, option) -> b.truth = Path.of(v), "--truth")
            .value((v, option) -> shard(line, v, b), "--shard")
            .value((v, option) -> b.summary = Path.of(v), "--summary")
            .value((v, option) -> b.json = format(line, v), "--format")
            .flag(() -> b.redo = true, "--redo");
        b.common.register(line);
        b.files.addAll(line.parse(args));
        if (b.help) {
            return new BatchOptions(b);
        }
        if (b.files.size() < 3) {
            throw line.usage(b.files.isEmpty() ? "no image folder given"
                    : b.files.size() == 1      ? "no scribble folder given"
                                               : "no output folder given");
        }
        return new BatchOptions(b);
    }

    private static void shard(CommandLine line, String text, Builder b) throws ToolException {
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
        throw line.usage(
            "option --shard needs K/N with 1 <= K <= N, such as 2/8, not '" + text + "'");
    }

    private static boolean format(CommandLine line, String text) throws ToolException {
        switch (text.toLowerCase(Locale.ROOT)) {
            case "csv":
                return false;
            case "json":
            case "jsonl":
                return true;
            default:
                throw line.usage("option --format takes csv or json, not '" + text + "'");
        }
    }
}
