package orvane.segment.tools;

import java.util.ArrayList;
import java.util.List;

/**
 * The options every command-line tool takes, parsed and described in this one place: a new
 * option shared by SegmentImage and the batch command is a field, a line in {@link #register}
 * and an entry in {@link #HELP}.
 */
final class CommonOptions {
    /** The help entries: the option as shown, then its description's lines. */
    private static final List<String[]> HELP = List.of();

    /** Adds these options to a tool's command line. */
    void register(CommandLine line) {}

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
