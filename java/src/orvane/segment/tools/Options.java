package orvane.segment.tools;

import java.nio.file.Path;
import java.util.ArrayList;
import java.util.Collections;
import java.util.List;
import java.util.Locale;
import orvane.segment.algorithm.ByteMaps;

/** The parsed command line of SegmentImage. */
final class Options {
    /** The help text, with the command the user typed to start the tool. */
    static String usage(String program) {
        return "Usage: " + program + " IMAGE SCRIBBLES... [options]\n" + HELP;
    }

    private static final String HELP = String.join("\n",
        "Cuts the foreground out of IMAGE: builds the region hierarchy once, then",
        "answers one scribble query per SCRIBBLES file.", "",
        "  IMAGE      the photo (PNG, JPEG or BMP)",
        "  SCRIBBLES  scribbles of the photo's size, in one of two encodings:",
        "             a greyscale image whose grey value is the code (1 foreground,",
        "             2 background, anything else none), or any other image read",
        "             as a colour drawing: pure green (0,255,0) foreground, pure",
        "             red (255,0,0) background, every other colour and every",
        "             transparent pixel none", "",
        "Options:", "  -o, --out DIR  folder for the results, created if missing (default .)",
        "  --overlay      also write NAME-overlay.png: the photo with the background",
        "                 dimmed and the foreground's boundary drawn in yellow",
        "  --repeat N     answer each query N times and print the fastest, median",
        "                 and slowest time (default 1)",
        "  -q, --quiet    no progress of the hierarchy's build on standard error",
        "                 (a bar on a terminal, a line per quarter otherwise)",
        "  -h, --help     print this help", "  --version      print the library's version", "",
        "For each scribble file NAME.png it writes NAME-mask.png into DIR: foreground",
        "255, background 0, undecided 128. Exit status: 0 done, 1 failure, 2 bad", "command line.",
        "A photo may have at most " + ByteMaps.MAX_SIDE + " pixels per side and "
            + String.format(Locale.ROOT, "%,d", ByteMaps.MAX_PIXELS) + " pixels in all",
        "(after the cut to an even number of rows and columns).");

    /** What the command line asks for besides segmenting. */
    enum Request { SEGMENT, HELP, VERSION }

    final Path image;
    final List<Path> scribbles;
    final Path outDir;
    final boolean overlay;
    final int repeat;
    final Request request;
    /** No progress on standard error. */
    boolean quiet;

    private Options(Path image, List<Path> scribbles, Path outDir, boolean overlay, int repeat,
        Request request) {
        this.image = image;
        this.scribbles = Collections.unmodifiableList(scribbles);
        this.outDir = outDir;
        this.overlay = overlay;
        this.repeat = repeat;
        this.request = request;
    }

    /** Reads the command line; options and file names may come in any order. */
    static Options parse(String program, String... args) throws ToolException {
        List<Path> files = new ArrayList<>();
        Path outDir = Path.of(".");
        boolean overlay = false;
        int repeat = 1;
        boolean onlyFiles = false;
        boolean quiet = false;
        for (int i = 0; i < args.length; i++) {
            String arg = args[i];
            if (onlyFiles || arg.equals("-") || !arg.startsWith("-")) {
                files.add(Path.of(arg));
                continue;
            }
            switch (arg) {
                case "--":
                    onlyFiles = true;
                    break;
                case "-h":
                case "--help":
                    return new Options(null, new ArrayList<>(), outDir, false, 1, Request.HELP);
                case "--version":
                    return new Options(null, new ArrayList<>(), outDir, false, 1, Request.VERSION);
                case "-o":
                case "--out":
                    outDir = Path.of(value(program, args, ++i, arg));
                    break;
                case "--overlay":
                    overlay = true;
                    break;
                case "-q":
                case "--quiet":
                    quiet = true;
                    break;
                case "--repeat":
                    repeat = positive(program, value(program, args, ++i, arg), arg);
                    break;
                default:
                    throw usage(program, "unknown option " + arg);
            }
        }
        if (files.size() < 2) {
            throw usage(program, files.isEmpty() ? "no image given" : "no scribble file given");
        }
        Options options = new Options(files.get(0), new ArrayList<>(files.subList(1, files.size())),
            outDir, overlay, repeat, Request.SEGMENT);
        options.quiet = quiet;
        return options;
    }

    /** The value after an option; shared with the batch command's parser. */
    static String value(String program, String[] args, int i, String option) throws ToolException {
        if (i >= args.length) {
            throw usage(program, "option " + option + " needs a value");
        }
        return args[i];
    }

    static int positive(String program, String text, String option) throws ToolException {
        try {
            int n = Integer.parseInt(text);
            if (n >= 1) {
                return n;
            }
        } catch (NumberFormatException e) {
            // reported below with the option's name
        }
        throw usage(program,
            "option " + option + " needs a whole number of at least 1, not '" + text + "'");
    }

    static ToolException usage(String program, String message) {
        return new ToolException(message + " (try " + program + " --help)", ToolException.USAGE);
    }
}
