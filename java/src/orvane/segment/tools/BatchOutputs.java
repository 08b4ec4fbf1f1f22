package orvane.segment.tools;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import orvane.segment.algorithm.AtomicFiles;

/**
 * Where a batch writes: one mask folder per scribble set under OUT, the tree folder, the
 * summary. None of them may be a folder the batch reads, so that no output can replace an
 * input; and every file is written under a temporary name and renamed when complete, so that a
 * killed batch leaves either the old file or the whole new one.
 */
final class BatchOutputs {
    private final List<Path> maskFolders;
    private final Path trees;
    final Path summary;

    private BatchOutputs(List<Path> maskFolders, Path trees, Path summary) {
        this.maskFolders = maskFolders;
        this.trees = trees;
        this.summary = summary;
    }

    /** Checks every output place against the inputs, then creates the folders. */
    static BatchOutputs prepare(BatchOptions options, BatchPlan plan) throws ToolException {
        List<Path> inputs = new ArrayList<>();
        inputs.add(options.images);
        inputs.addAll(options.scribbles);
        if (options.truth != null) {
            inputs.add(options.truth);
        }
        List<Path> masks = new ArrayList<>();
        for (String set : plan.sets) {
            masks.add(options.out.resolve(set));
        }
        List<Path> folders = new ArrayList<>(masks);
        if (options.trees != null) {
            folders.add(options.trees);
        }
        Path summary = options.summaryFile();
        Path summaryFolder = summary.toAbsolutePath().getParent();
        folders.add(summaryFolder);
        for (Path folder : folders) {
            for (Path input : inputs) {
                if (sameFolder(folder, input)) {
                    throw new ToolException("output folder " + folder + " is the input folder "
                            + input + "; a batch never writes where it reads",
                        ToolException.USAGE);
                }
            }
        }
        for (Path folder : folders) {
            OutputPaths.checkFolder(folder);
        }
        OutputPaths.checkFile(summary, inputs, "choose another --summary file");
        try {
            for (Path folder : folders) {
                Files.createDirectories(folder);
            }
        } catch (IOException e) {
            throw new ToolException("cannot create output folder: " + e);
        }
        return new BatchOutputs(masks, options.trees, summary);
    }

    Path mask(int set, String photo) { return maskFolders.get(set).resolve(photo + ".png"); }

    /** The tree file of a photo, or null without --trees. */
    Path tree(String photo) { return trees == null ? null : trees.resolve(photo + ".bpt"); }

    /** Writes a file under a temporary name beside it, then renames it. */
    static void writeAtomically(Path target, AtomicFiles.Content<IOException> writer)
        throws IOException {
        OutputPaths.writeAtomically(target, writer);
    }

    /** The message of a failed write of file, naming the file once. */
    static String cannotWrite(Path file, IOException e) { return OutputPaths.cannotWrite(file, e); }

    /** Whether two paths name the same folder, symbolic links resolved where they exist. */
    static boolean sameFolder(Path a, Path b) { return canonical(a).equals(canonical(b)); }

    private static Path canonical(Path path) {
        Path absolute = path.toAbsolutePath().normalize();
        Path existing = absolute;
        Path rest = absolute.getFileSystem().getPath("");
        while (existing != null && !Files.exists(existing)) {
            rest = existing.getFileName().resolve(rest);
            existing = existing.getParent();
        }
        if (existing == null) {
            return absolute;
        }
        try {
            return existing.toRealPath().resolve(rest).normalize();
        } catch (IOException e) {
            return absolute;
        }
    }
}
