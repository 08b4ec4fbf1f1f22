package orvane.segment.gui;

import java.io.File;
import java.util.Locale;
import orvane.segment.algorithm.BuildMode;
import orvane.segment.algorithm.ByteMaps;
import orvane.segment.algorithm.QueryMode;

/** The command line of the scribble tool. */
final class ToolOptions {
    /** The help text, with the command the user typed to start the tool. */
    static String usage(String program) {
        return String.join("\n", "usage: " + program + " [options] [IMAGE]",
            "Opens IMAGE (PNG, JPEG, BMP) for painting foreground and background scribbles.",
            "  --scribbles FILE       paint the strokes of a scribble file once the image is open",
            "                         (grey codes 1/2/0, or a pure green/red colour drawing)",
            "  --save-mask FILE       when the mask of those scribbles is ready, save it",
            "                         (grey PNG: foreground 255, background 0, undecided 128)",
            "  --save-cutout FILE     ... save the cut-out (PNG, the mask as alpha)",
            "  --save-scribbles FILE  ... save the scribbles (grey PNG, codes 1/2/0)",
            "  --screenshot FILE      ... save a picture of the window (PNG)",
            "  --quit                 quit after those saves (exit status 1 if anything failed)",
            "  --build MODE           build the hierarchy fast (default: a few tenths of a second",
            "                         per megapixel) or exact (the library's reference tree);",
            "                         the Hierarchy menu switches between them",
            "  --query MODE           how the mask is answered: refined (the default) or exact",
            "                         (switch it in the Query menu)",
            "  --stored-orientation   show the pixels as stored, not turned upright by the",
            "                         image's EXIF orientation; saved masks then fit them too",
            "  --scribble-tolerance N in a colour drawing, count colours within N (0 to 127)",
            "                         of pure green or red, for drawings saved as JPEG",
            "  --verbose              print the time of every init and segment",
            "  --version              print the library's version",
            "  --help                 show this text");
    }

    File image;
    File scribbles;
    File saveMask;
    File saveCutout;
    File saveScribbles;
    File screenshot;
    boolean quit;
    boolean verbose;
    BuildMode build = BuildMode.FAST;
    boolean storedOrientation;
    int tolerance;
    boolean help;
    boolean version;
    QueryMode query = QueryMode.REFINED;

    /** True when the options ask for work once the first mask is there. */
    boolean hasScript() {
        return saveMask != null || saveCutout != null || saveScribbles != null || screenshot != null
            || quit;
    }

    static ToolOptions parse(String[] args) {
        ToolOptions o = new ToolOptions();
        for (int i = 0; i < args.length; i++) {
            String arg = args[i];
            switch (arg) {
                case "--help":
                case "-h":
                    o.help = true;
                    break;
                case "--version":
                    o.version = true;
                    break;
                case "--quit":
                    o.quit = true;
                    break;
                case "--verbose":
                    o.verbose = true;
                    break;
                case "--build":
                    o.build = buildMode(args, ++i);
                    break;
                case "--stored-orientation":
                    o.storedOrientation = true;
                    break;
                case "--scribble-tolerance":
                    o.tolerance = tolerance(args, ++i, arg);
                    break;
                case "--scribbles":
                    o.scribbles = file(args, ++i, arg);
                    break;
                case "--save-mask":
                    o.saveMask = file(args, ++i, arg);
                    break;
                case "--save-cutout":
                    o.saveCutout = file(args, ++i, arg);
                    break;
                case "--save-scribbles":
                    o.saveScribbles = file(args, ++i, arg);
                    break;
                case "--query":
                    o.query = query(args, ++i, arg);
                    break;
                case "--screenshot":
                    o.screenshot = file(args, ++i, arg);
                    break;
                default:
                    if (arg.startsWith("-")) {
                        throw new IllegalArgumentException("unknown option " + arg);
                    }
                    if (o.image != null) {
                        throw new IllegalArgumentException(
                            "more than one image: " + o.image + " and " + arg);
                    }
                    o.image = new File(arg);
            }
        }
        if (o.hasScript() && o.image == null) {
            throw new IllegalArgumentException("--save-*, --screenshot and --quit need an IMAGE");
        }
        if (o.scribbles != null && o.image == null) {
            throw new IllegalArgumentException("--scribbles needs an IMAGE");
        }
        if (o.hasScript() && o.scribbles == null) {
            throw new IllegalArgumentException(
                "--save-*, --screenshot and --quit need --scribbles: they wait for its mask");
        }
        return o;
    }

    private static BuildMode buildMode(String[] args, int i) {
        String value = i < args.length ? args[i].toLowerCase(Locale.ROOT) : "";
        switch (value) {
            case "exact":
                return BuildMode.EXACT;
            case "fast":
                return BuildMode.FAST;
            default:
                throw new IllegalArgumentException("--build takes exact or fast");
        }
    }

    private static QueryMode query(String[] args, int i, String option) {
        if (i >= args.length) {
            throw new IllegalArgumentException(option + " needs exact or refined");
        }
        switch (args[i]) {
            case "exact":
                return QueryMode.EXACT;
            case "refined":
                return QueryMode.REFINED;
            default:
                throw new IllegalArgumentException(
                    option + " takes exact or refined, not '" + args[i] + "'");
        }
    }

    private static int tolerance(String[] args, int i, String option) {
        String text = i < args.length ? args[i] : "";
        try {
            int n = Integer.parseInt(text);
            if (n >= 0 && n <= ByteMaps.MAX_COLOUR_TOLERANCE) {
                return n;
            }
        } catch (NumberFormatException e) {
            // reported below
        }
        throw new IllegalArgumentException(option + " needs a whole number from 0 to "
            + ByteMaps.MAX_COLOUR_TOLERANCE + ", not '" + text + "'");
    }

    private static File file(String[] args, int i, String option) {
        if (i >= args.length) {
            throw new IllegalArgumentException(option + " needs a file name");
        }
        return new File(args[i]);
    }
}
