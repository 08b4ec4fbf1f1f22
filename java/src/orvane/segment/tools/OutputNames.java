package orvane.segment.tools;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/** Where the results of each scribble file go: NAME-mask.png and NAME-overlay.png in one folder. */
final class OutputNames {
    private final Path folder;

    private OutputNames(Path folder) { this.folder = folder; }

    /**
     * Checks that no two scribble files would write the same results and that every result may
     * be written (see {@link OutputPaths}: no input is overwritten, nothing but a regular file is
     * replaced, the folder takes new files), then creates the folder.
     */
    static OutputNames prepare(Path folder, Path photo, List<Path> scribbles, boolean overlay)
        throws ToolException {
        Map<String, Path> seen = new HashMap<>();
        for (Path file : scribbles) {
            Path earlier = seen.putIfAbsent(baseName(file), file);
            if (earlier != null) {
                throw new ToolException(earlier + " and " + file
                    + ": same file name, their results would overwrite each other");
            }
        }
        OutputNames names = new OutputNames(folder);
        List<Path> inputs = new ArrayList<>(scribbles);
        inputs.add(0, photo);
        OutputPaths.check(folder, names.outputs(scribbles, overlay), inputs);
        try {
            Files.createDirectories(folder);
        } catch (IOException e) {
            throw new ToolException(folder + ": cannot create the output folder: " + e);
        }
        return names;
    }

    /** Every file the results of these scribble files go to. */
    List<Path> outputs(List<Path> scribbles, boolean overlay) {
        List<Path> out = new ArrayList<>();
        for (Path file : scribbles) {
            out.add(mask(file));
            if (overlay) {
                out.add(overlay(file));
            }
        }
        return out;
    }

    Path mask(Path scribbles) { return folder.resolve(baseName(scribbles) + "-mask.png"); }

    Path overlay(Path scribbles) { return folder.resolve(baseName(scribbles) + "-overlay.png"); }

    /** The file name without its last extension. */
    static String baseName(Path file) {
        String name = file.getFileName().toString();
        int dot = name.lastIndexOf('.');
        return dot > 0 ? name.substring(0, dot) : name;
    }
}
