package orvane.segment.tools;

import java.util.ArrayList;
import java.util.List;
import orvane.segment.algorithm.ByteMaps;

/**
 * The options every command-line tool takes, parsed and described in this one place: a new
 * option shared by SegmentImage and the batch command is a field, a line in {@link #register}
 * and an entry in {@link #HELP}.
 */
final class CommonOptions {
    /** The help entries: the option as shown, then its description's lines. */
    private static final List<String[]> HELP = List.<String[]>of(
        new String[] {"--stored-orientation", "read every picture's pixels as stored, not turned",
            "upright by its EXIF orientation (JPEG, PNG) as viewers show",
            "it; the outputs then fit the stored pixels too"},
        new String[] {"--scribble-tolerance N",
            "in a colour drawing, count colours within N (0 to 127) of",
            "pure green or red in every channel, for drawings saved in a",
            "lossy format such as JPEG (default 0: pure colours only)"});

    /** Pictures as stored rather than turned upright by their EXIF orientation. */
    boolean storedOrientation;

    /** How far a colour drawing's colours may be from pure green and red. */
    int tolerance;

    /** Adds these options to a tool's command line. */
    void register(CommandLine line) {
        line.flag(() -> storedOrientation = true, "--stored-orientation")
            .value((v, option)
                       -> tolerance = line.inRange(v, option, 0, ByteMaps.MAX_COLOUR_TOLERANCE),
                "--scribble-tolerance");
    }

    /** Whether pictures are turned upright by their EXIF orientation. */
    boolean upright() { return !storedOrientation; }

    /** The help lines of these options, the descriptions starting at the given column. */
    static List<String> help(int column) {
        List<String> lines = new ArrayList<>();
        for (String[] entry : HELP) {
            String head = "  " + entry[0];
            int next = 1;
            if (head.length() < column) {
                lines.add(head + " ".repeat(column - head.length()) + entry[next++]);
            } else {
                lines.add(head);
            }
            for (; next < entry.length; next++) {
                lines.add(" ".repeat(column) + entry[next]);
            }
        }
        return lines;
    }
}
