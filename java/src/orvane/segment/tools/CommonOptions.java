package orvane.segment.tools;

import java.util.ArrayList;
import java.util.List;
import java.util.Locale;
import orvane.segment.algorithm.QueryMode;

/**
 * The options every command-line tool takes, parsed and described in this one place: a new
 * option shared by SegmentImage and the batch command is a field, a line in {@link #register}
 * and an entry in {@link #HELP}.
 */
final class CommonOptions {
    /** The help entries: the option as shown, then its description's lines. */
    private static final List<String[]> HELP = List.<String[]>of(
        new String[] {"--query MODE", "how each scribble map is answered: exact (the default, the",
            "tree's zones) or refined (the zones' answer refined along the",
            "object's outline, a few ms per megapixel more)"});

    /** How the queries are answered (--query). */
    QueryMode query = QueryMode.EXACT;

    /** Adds these options to a tool's command line. */
    void register(CommandLine line) {
        line.value((v, option) -> query = queryMode(line, v, option), "--query");
    }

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
