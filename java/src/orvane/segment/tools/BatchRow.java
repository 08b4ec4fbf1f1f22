package orvane.segment.tools;

import java.util.Locale;

/**
 * One line of a batch summary: one photo with one scribble set, or a photo that failed before
 * any scribble set (set empty).
 *
 * @param photo the photo's name (file name without extension)
 * @param set the scribble set (output subfolder), empty for a failure of the photo itself
 * @param width pixels per row, 0 when unknown
 * @param height rows, 0 when unknown
 * @param tree how the tree came to be: built, loaded, rebuilt (a tree file was refused), or
 *     empty when no tree was made (done before, or failed)
 * @param initMs time of init or of loading the tree, in milliseconds (NaN when none)
 * @param segmentMs time of the query in milliseconds (NaN when none)
 * @param foreground share of the pixels decided foreground, 0 to 1 (NaN when no mask)
 * @param iou intersection over union of the foreground with the truth (NaN when not scored)
 * @param error share of the scored pixels whose decision differs from the truth (NaN when not
 *     scored)
 * @param status ok, done (outputs of an earlier run kept), or failed
 * @param message what failed, or a note; empty otherwise
 */
record BatchRow(String photo, String set, int width, int height, String tree, double initMs,
    double segmentMs, double foreground, double iou, double error, String status, String message) {
    static final String CSV_HEADER =
        "photo,scribbles,width,height,tree,init_ms,segment_ms,foreground,iou,error,status,message";

    boolean failed() {
        return status.equals("failed");
    }

    boolean scored() {
        return !Double.isNaN(iou);
    }

    /** A failure before any mask; width and height 0 when the photo was not read. */
    static BatchRow failure(String photo, String set, int width, int height, String message) {
        return new BatchRow(photo, set, width, height, "", Double.NaN, Double.NaN, Double.NaN,
            Double.NaN, Double.NaN, "failed", message);
    }

    /** This row with its mask lost: what was done stays, the mask's measures go. */
    BatchRow failed(String why) {
        return new BatchRow(photo, set, width, height, tree, initMs, segmentMs, Double.NaN,
            Double.NaN, Double.NaN, "failed", why);
    }

    String csv() {
        return String.join(",", csvText(photo), csvText(set), Integer.toString(width),
            Integer.toString(height), tree, number(initMs, 1), number(segmentMs, 1),
            number(foreground, 4), number(iou, 4), number(error, 4), status, csvText(message));
    }

    String json() {
        return "{\"photo\":" + jsonText(photo) + ",\"scribbles\":" + jsonText(set)
            + ",\"width\":" + width + ",\"height\":" + height + ",\"tree\":" + jsonText(tree)
            + ",\"init_ms\":" + jsonNumber(initMs, 1) + ",\"segment_ms\":"
            + jsonNumber(segmentMs, 1) + ",\"foreground\":" + jsonNumber(foreground, 4)
            + ",\"iou\":" + jsonNumber(iou, 4) + ",\"error\":" + jsonNumber(error, 4)
            + ",\"status\":" + jsonText(status) + ",\"message\":" + jsonText(message) + "}";
    }

    private static String number(double value, int decimals) {
        return Double.isNaN(value) ? "" : String.format(Locale.ROOT, "%." + decimals + "f", value);
    }

    private static String jsonNumber(double value, int decimals) {
        return Double.isNaN(value) ? "null" : number(value, decimals);
    }

    private static String csvText(String text) {
        if (text.isEmpty() || text.chars().noneMatch(c -> c == ',' || c == '"' || c < ' ')) {
            return text;
        }
        return '"' + text.replace("\"", "\"\"").replaceAll("[\\r\\n]+", " ") + '"';
    }

    private static String jsonText(String text) {
        StringBuilder out = new StringBuilder("\"");
        for (char c : text.toCharArray()) {
            if (c == '"' || c == '\\') {
                out.append('\\').append(c);
            } else if (c < ' ') {
                out.append(String.format(Locale.ROOT, "\\u%04x", (int) c));
            } else {
                out.append(c);
            }
        }
        return out.append('"').toString();
    }
}
