package orvane.segment.tools;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import orvane.segment.algorithm.BptSegmenter;
import orvane.segment.algorithm.BuildMode;
import orvane.segment.algorithm.ByteMaps;
import orvane.segment.io.ImageFiles;
import orvane.segment.io.NativeWarnings;
import orvane.segment.io.RgbImage;
import orvane.segment.io.Scribbles;

/**
 * One photo of a batch: its tree built or loaded once, then one query per scribble set, each
 * mask written and scored. Every failure becomes a row of the summary; nothing escapes but an
 * interruption.
 */
final class BatchJob {
    private final BatchPlan plan;
    private final BatchPlan.Photo photo;
    private final BatchOutputs outputs;
    private final MemoryBudget budget;
    private final boolean redo;
    private final CommonOptions common;
    /** What to do when an output would replace an input. */
    private static final String REMEDY = "choose another OUT folder";

    BatchJob(BatchPlan plan, BatchPlan.Photo photo, BatchOutputs outputs, MemoryBudget budget,
        boolean redo, CommonOptions common) {
        this.plan = plan;
        this.photo = photo;
        this.outputs = outputs;
        this.budget = budget;
        this.redo = redo;
        this.common = common;
    }

    /** The files this photo's job reads: no output of it may be one of them. */
    private List<Path> inputs() {
        List<Path> inputs = new ArrayList<>();
        inputs.add(photo.image);
        for (Path file : photo.scribbles) {
            if (file != null) {
                inputs.add(file);
            }
        }
        if (photo.truth != null) {
            inputs.add(photo.truth);
        }
        return inputs;
    }

    List<BatchRow> run() throws InterruptedException {
        try {
            if (!redo && complete()) {
                return doneBefore();
            }
            return process();
        } catch (IOException | ToolException e) {
            return List.of(BatchRow.failure(photo.name, "", 0, 0, e.getMessage()));
        } catch (RuntimeException | OutOfMemoryError e) {
            return List.of(BatchRow.failure(photo.name, "", 0, 0, describe(e)));
        }
    }

    /** Every mask, and the tree file when trees are kept, exists from an earlier run. */
    private boolean complete() {
        for (int s = 0; s < plan.sets.size(); s++) {
            if (photo.scribbles.get(s) == null
                || !Files.isRegularFile(outputs.mask(s, photo.name))) {
                return false;
            }
        }
        Path tree = outputs.tree(photo.name);
        return tree == null || Files.isRegularFile(tree);
    }

    /** Rows for outputs an earlier run left, scored again when there is a truth. */
    private List<BatchRow> doneBefore() throws IOException {
        RgbImage image = ImageFiles.readRgb(photo.image, common.upright());
        int w = image.width();
        int h = image.height();
        int[] truth = photo.truth == null ? null : BatchFiles.grey(photo.truth, image);
        List<BatchRow> rows = new ArrayList<>();
        for (int s = 0; s < plan.sets.size(); s++) {
            byte[] mask = BatchFiles.maskCodes(BatchFiles.grey(outputs.mask(s, photo.name), image));
            MaskScore score = truth == null ? null : MaskScore.of(mask, truth);
            rows.add(new BatchRow(photo.name, plan.sets.get(s), w, h, "", Double.NaN, Double.NaN,
                foregroundShare(mask), score == null ? Double.NaN : score.iou,
                score == null ? Double.NaN : score.error, "done", "outputs of an earlier run"));
        }
        return rows;
    }

    private List<BatchRow> process() throws IOException, ToolException, InterruptedException {
        RgbImage image = ImageFiles.readRgb(photo.image, common.upright());
        int w = image.width();
        int h = image.height();
        byte[] rgb = image.rgb();
        // Every input is read before the long build, so that a bad file costs no build.
        List<byte[]> scribbles = new ArrayList<>();
        List<String> problems = new ArrayList<>();
        List<String> warnings = new ArrayList<>();
        for (int s = 0; s < plan.sets.size(); s++) {
            Path file = photo.scribbles.get(s);
            byte[] codes = null;
            String problem = null;
            String warning = null;
            if (file == null) {
                problem =
                    "no scribble file " + photo.name + ".* in the folder of " + plan.sets.get(s);
            } else {
                try {
                    Scribbles read = BatchFiles.scribbles(file, image, common.tolerance);
                    codes = read.codes();
                    warning = read.lossyWarning();
                } catch (IOException e) {
                    problem = e.getMessage();
                }
            }
            scribbles.add(codes);
            problems.add(problem);
            warnings.add(warning);
        }
        int[] truth = null;
        if (photo.truth != null) {
            truth = BatchFiles.grey(photo.truth, image);
        }
        // So is every output: one in the way (a folder, a FIFO, a link to an input) costs no
        // build either.
        Path treeFile = outputs.tree(photo.name);
        try {
            if (treeFile != null) {
                OutputPaths.checkFile(treeFile, inputs(), REMEDY);
            }
        } catch (ToolException e) {
            return List.of(BatchRow.failure(photo.name, "", w, h, e.getMessage()));
        }
        for (int s = 0; s < plan.sets.size(); s++) {
            if (problems.get(s) == null) {
                try {
                    OutputPaths.checkFile(outputs.mask(s, photo.name), inputs(), REMEDY);
                } catch (ToolException e) {
                    problems.set(s, e.getMessage());
                }
            }
        }
        List<BatchRow> rows = new ArrayList<>();
        if (!problems.contains(null)) {
            for (int s = 0; s < plan.sets.size(); s++) {
                rows.add(BatchRow.failure(photo.name, plan.sets.get(s), w, h, problems.get(s)));
            }
            return rows; // nothing to answer: no build
        }
        boolean load = treeFile != null && Files.isRegularFile(treeFile);
        long pixels = (long) w * h;
        MemoryBudget.Grant grant = budget.take(MemoryBudget.estimate(pixels, !load));
        try (BptSegmenter segmenter = new BptSegmenter()) {
            long start = System.nanoTime();
            String tree = "built";
            String note = "";
            if (load) {
                try {
                    segmenter.initFromTree(rgb, w, h, treeFile);
                    tree = "loaded";
                    if (segmenter.getBuildMode() != common.build) {
                        // A tree of the other mode answers differently: build the asked one.
                        note = "tree file built in mode "
                            + segmenter.getBuildMode().name().toLowerCase(Locale.ROOT)
                            + ", built again";
                        tree = "rebuilt";
                        start = System.nanoTime();
                    }
                } catch (IOException | IllegalArgumentException e) {
                    note = "tree file refused (" + e.getMessage() + "), built again";
                    tree = "rebuilt";
                    grant.close();
                    grant = budget.take(MemoryBudget.estimate(pixels, true));
                    start = System.nanoTime();
                }
            }
            if (!tree.equals("loaded")) {
                try {
                    segmenter.init(rgb, w, h, common.build, null);
                } finally {
                    NativeWarnings.endLine(System.err, w, h);
                }
            }
            double initMs = (System.nanoTime() - start) / 1e6;
            if (treeFile != null && !tree.equals("loaded")) {
                OutputPaths.checkFile(treeFile, inputs(), REMEDY);
                try {
                    segmenter.saveTree(treeFile);
                } catch (IOException e) {
                    throw new IOException(BatchOutputs.cannotWrite(treeFile, e), e);
                }
            }
            for (int s = 0; s < plan.sets.size(); s++) {
                if (problems.get(s) != null) {
                    rows.add(BatchRow.failure(photo.name, plan.sets.get(s), w, h, problems.get(s)));
                    continue;
                }
                String notes = warnings.get(s) == null ? note
                    : note.isEmpty()                   ? warnings.get(s)
                                                       : note + "; " + warnings.get(s);
                rows.add(query(segmenter, s, scribbles.get(s), truth, w, h, tree, initMs, notes));
            }
        } finally {
            grant.close();
        }
        return rows;
    }

    private BatchRow query(BptSegmenter segmenter, int set, byte[] scribbles, int[] truth, int w,
        int h, String tree, double initMs, String note) {
        String name = plan.sets.get(set);
        try {
            byte[] mask = new byte[w * h];
            long start = System.nanoTime();
            segmenter.segment(scribbles, mask, plan.query);
            double segmentMs = (System.nanoTime() - start) / 1e6;
            Path file = outputs.mask(set, photo.name);
            MaskScore score = truth == null ? null : MaskScore.of(mask, truth);
            BatchRow row = new BatchRow(photo.name, name, w, h, tree, initMs, segmentMs,
                foregroundShare(mask), score == null ? Double.NaN : score.iou,
                score == null ? Double.NaN : score.error, "ok", note);
            try {
                OutputPaths.checkFile(file, inputs(), REMEDY);
                BatchFiles.writeMask(file, mask, w, h);
            } catch (IOException | ToolException e) {
                // The row keeps what was done (size, tree, times); the mask is not there.
                return row.failed(e instanceof IOException
                        ? BatchOutputs.cannotWrite(file, (IOException) e)
                        : e.getMessage());
            }
            return row;
        } catch (RuntimeException e) {
            return BatchRow.failure(photo.name, name, w, h, describe(e));
        }
    }

    static double foregroundShare(byte[] mask) {
        long fg = 0;
        for (byte b : mask) {
            fg += b == ByteMaps.FOREGROUND ? 1 : 0;
        }
        return mask.length == 0 ? 0 : (double) fg / mask.length;
    }

    private static String describe(Throwable e) {
        String message = e.getMessage();
        return e.getClass().getSimpleName() + (message == null ? "" : ": " + message);
    }
}
