package orvane.segment.tools;

import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.HashMap;
import java.util.List;
import java.util.Map;

/** Where the results of each scribble file go: NAME-mask.png and NAME-overlay.png in one folder. */
final class OutputNames {
    private final Path folder;

    private OutputNames(Path folder) { this.folder = folder; }

    /**
     * Checks that no two scribble files would write the same results, then creates the folder.
     */
    static OutputNames prepare(Path folder, List<Path> scribbles) throws ToolException {
        Map<String, Path> seen = new HashMap<>();
        for (Path file : scribbles) {
            Path earlier = seen.putIfAbsent(baseName(file), file);
            if (earlier != null) {
                throw new ToolException(earlier + " and " + file
                    + ": same file name, their results would overwrite each other");
            }
        }
        try {
            Files.createDirectories(folder);
        } catch (IOException e) {
            throw new ToolException(folder + ": cannot create the output folder: " + e);
        }
        return new OutputNames(folder);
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
