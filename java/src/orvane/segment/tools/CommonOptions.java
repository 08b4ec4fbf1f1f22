package orvane.segment.tools;

import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import orvane.segment.algorithm.BuildMode;
import orvane.segment.algorithm.ByteMaps;
import orvane.segment.algorithm.QueryMode;

/**
 * The options every command-line tool takes, parsed and described in this one place: a new
 * option shared by SegmentImage and the batch command is a field, a line in {@link #register}
 * and an entry in {@link #HELP}.
 */
final class CommonOptions {
    /** The help entries: the option as shown, then its description's lines. */
    private static final List<String[]> HELP = List.<String[]>of(
        new String[] {"--build MODE", "how init builds the hierarchy: exact (default; the",
            "reference tree) or fast (a few tenths of a second per",
            "megapixel whatever the content; a different tree of the", "same quality on average)"},
        new String[] {"--stored-orientation", "read every picture's pixels as stored, not turned",
            "upright by its EXIF orientation (JPEG, PNG) as viewers show",
            "it; the outputs then fit the stored pixels too"},
        new String[] {"--scribble-tolerance N",
            "in a colour drawing, count colours within N (0 to 127) of",
            "pure green or red in every channel, for drawings saved in a",
            "lossy format such as JPEG (default 0: pure colours only)"},
        new String[] {"--query MODE", "how each scribble map is answered: exact (the default, the",
            "tree's zones) or refined (the zones' answer refined along the",
            "object's outline, a few ms per megapixel more)"});

    /** How the hierarchies are built. */
    BuildMode build = BuildMode.EXACT;

    /** Pictures as stored rather than turned upright by their EXIF orientation. */
    boolean storedOrientation;

    /** How far a colour drawing's colours may be from pure green and red. */
    int tolerance;

    /** How the queries are answered (--query). */
    QueryMode query = QueryMode.EXACT;

    /** Adds these options to a tool's command line. */
    void register(CommandLine line) {
        line.value((v, option) -> build = buildMode(line, v, option), "--build")
            .flag(() -> storedOrientation = true, "--stored-orientation")
            .value((v, option)
                       -> tolerance = line.inRange(v, option, 0, ByteMaps.MAX_COLOUR_TOLERANCE),
                "--scribble-tolerance")
            .value((v, option) -> query = queryMode(line, v, option), "--query");
    }

    /** The mode a --build value names: exact or fast, in any case. */
    static BuildMode buildMode(CommandLine line, String value, String option) throws ToolException {
        switch (value.toLowerCase(Locale.ROOT)) {
            case "exact":
                return BuildMode.EXACT;
            case "fast":
                return BuildMode.FAST;
            default:
                throw line.usage("option " + option + " takes exact or fast, not '" + value + "'");
        }
    }

    /** Whether pictures are turned upright by their EXIF orientation. */
    boolean upright() { return !storedOrientation; }

    private static QueryMode queryMode(CommandLine line, String text, String option)
        throws ToolException {
        switch (text.toLowerCase(Locale.ROOT)) {
            case "exact":
                return QueryMode.EXACT;
            case "refined":
                return QueryMode.REFINED;
            default:
                throw line.usage(
                    "option " + option + " takes exact or refined, not '" + text + "'");
        }
    }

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
