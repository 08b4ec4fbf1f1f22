package orvane.segment.tools;

import java.io.IOException;
import java.io.PrintStream;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.CompletionService;
import java.util.concurrent.ExecutionException;
import java.util.concurrent.ExecutorCompletionService;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import orvane.segment.algorithm.BptSegmenter;

/**
 * The batch command: every photo of a folder segmented with the scribbles of one or more
 * folders, on as many threads as the memory budget allows, with a summary. Run it with --help
 * for its usage.
 */
public final class BatchCommand {
    private BatchCommand() {}

    public static void main(String[] args) { System.exit(run(System.out, System.err, args)); }

    /** Runs a batch and returns its exit status. */
    static int run(PrintStream out, PrintStream err, String... args) {
        try {
            BatchOptions options = BatchOptions.parse(args);
            if (options.help) {
                out.println(BatchOptions.USAGE);
                return 0;
            }
            BatchPlan plan = BatchPlan.of(options);
            BatchOutputs outputs = BatchOutputs.prepare(options, plan);
            List<BatchRow> rows = process(options, plan, outputs, err);
            writeSummary(options, outputs, rows);
            report(out, plan, outputs, rows);
            return rows.stream().anyMatch(BatchRow::failed) ? ToolException.FAILURE : 0;
        } catch (ToolException e) {
            err.println("error: " + e.getMessage());
            return e.status();
        } catch (InterruptedException e) {
            Thread.currentThread().interrupt();
            err.println("error: interrupted");
            return ToolException.FAILURE;
        }
    }

    private static List<BatchRow> process(BatchOptions options, BatchPlan plan,
        BatchOutputs outputs, PrintStream err) throws InterruptedException {
        MemoryBudget budget = new MemoryBudget(
            options.memoryBytes > 0 ? options.memoryBytes : MemoryBudget.defaultBytes());
        int threads = Math.max(1, Math.min(options.threads, plan.photos.size()));
        // The photos are the unit of parallel work; each build gets an equal share of the
        // processors rather than every build competing for all of them.
        int processors = Runtime.getRuntime().availableProcessors();
        int engineThreads =
            options.engineThreads > 0 ? options.engineThreads : Math.max(1, processors / threads);
        BptSegmenter.setThreads(engineThreads);
        err.printf(Locale.ROOT,
            "bptseg batch: %d photos%s, %d scribble sets, %d threads "
                + "(%d per build), memory budget %d MiB%n",
            plan.photos.size(),
            options.shards > 1
                ? " (shard " + options.shard + "/" + options.shards + " of " + plan.total + ")"
                : "",
            plan.sets.size(), threads, BptSegmenter.getThreads(), budget.bytes() >> 20);
        ExecutorService pool = Executors.newFixedThreadPool(threads, task -> {
            Thread t = new Thread(task, "bptseg-batch");
            t.setDaemon(true);
            return t;
        });
        try {
            CompletionService<List<BatchRow>> done = new ExecutorCompletionService<>(pool);
            List<Future<List<BatchRow>>> futures = new ArrayList<>();
            for (BatchPlan.Photo photo : plan.photos) {
                BatchJob job =
                    new BatchJob(plan, photo, outputs, budget, options.redo, options.common);
                futures.add(done.submit(job::run));
            }
            Progress progress = new Progress(err, plan.photos.size());
            for (int i = 0; i < futures.size(); i++) {
                progress.finished(result(done.take()));
            }
            List<BatchRow> rows = new ArrayList<>();
            for (Future<List<BatchRow>> f : futures) {
                rows.addAll(result(f)); // in the order of the photo list, whatever the threads
            }
            return rows;
        } finally {
            pool.shutdownNow();
        }
    }

    private static List<BatchRow> result(Future<List<BatchRow>> f) throws InterruptedException {
        try {
            return f.get();
        } catch (ExecutionException e) {
            throw new IllegalStateException("a batch job failed outside its own checks", e);
        }
    }

    /** One line per finished photo on standard error. */
    private static final class Progress {
        private final PrintStream err;
        private final int total;
        private final long start = System.nanoTime();
        private int finished;
        private int failed;

        Progress(PrintStream err, int total) {
            this.err = err;
            this.total = total;
        }

        void finished(List<BatchRow> rows) {
            finished++;
            boolean bad = rows.stream().anyMatch(BatchRow::failed);
            failed += bad ? 1 : 0;
            BatchRow first = rows.get(0);
            double seconds = (System.nanoTime() - start) / 1e9;
            double eta = seconds / finished * (total - finished);
            String what = bad ? "FAILED "
                    + rows.stream()
                          .filter(BatchRow::failed)
                          .map(r -> (r.set().isEmpty() ? "" : r.set() + ": ") + r.message())
                          .reduce((a, b) -> a + "; " + b)
                          .orElse("")
                : first.status().equals("done")
                ? "done before"
                : first.tree() + String.format(Locale.ROOT, " in %.0f ms", first.initMs());
            err.printf(Locale.ROOT, "[%d/%d] %s: %s  (%.1f s, %d failed, about %.0f s left)%n",
                finished, total, first.photo(), what, seconds, failed, eta);
        }
    }

    private static void writeSummary(
        BatchOptions options, BatchOutputs outputs, List<BatchRow> rows) throws ToolException {
        StringBuilder text = new StringBuilder();
        // Only the first shard heads its CSV, so that the shards' summaries concatenate in
        // shard order into one table.
        if (!options.json && options.shard == 1) {
            text.append(BatchRow.CSV_HEADER).append('\n');
        }
        for (BatchRow row : rows) {
            text.append(options.json ? row.json() : row.csv()).append('\n');
        }
        try {
            BatchOutputs.writeAtomically(
                outputs.summary, file -> Files.writeString(file, text, StandardCharsets.UTF_8));
        } catch (IOException e) {
            throw new ToolException(outputs.summary + ": cannot be written: " + e.getMessage());
        }
    }

    private static void report(
        PrintStream out, BatchPlan plan, BatchOutputs outputs, List<BatchRow> rows) {
        long failed = rows.stream().filter(BatchRow::failed).count();
        long built = rows.stream()
                         .filter(r -> r.tree().equals("built"))
                         .map(BatchRow::photo)
                         .distinct()
                         .count();
        long loaded = rows.stream()
                          .filter(r -> r.tree().equals("loaded"))
                          .map(BatchRow::photo)
                          .distinct()
                          .count();
        long before = rows.stream()
                          .filter(r -> r.status().equals("done"))
                          .map(BatchRow::photo)
                          .distinct()
                          .count();
        out.printf(Locale.ROOT,
            "%d photos, %d masks: %d trees built, %d loaded, %d photos done before; %d failed%n",
            plan.photos.size(), rows.stream().filter(r -> !r.failed()).count(), built, loaded,
            before, failed);
        for (String set : plan.sets) {
            List<BatchRow> scored =
                rows.stream().filter(r -> r.set().equals(set) && r.scored()).toList();
            if (!scored.isEmpty()) {
                out.printf(Locale.ROOT, "%s: mean IoU %.4f, mean error %.4f over %d photos%n", set,
                    scored.stream().mapToDouble(BatchRow::iou).average().orElse(0),
                    scored.stream().mapToDouble(BatchRow::error).average().orElse(0),
                    scored.size());
            }
        }
        out.println("summary: " + outputs.summary);
    }
}
