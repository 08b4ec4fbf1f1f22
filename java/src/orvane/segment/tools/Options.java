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

    private static final String HELP = helpText();

    private static String helpText() {
        List<String> lines = new ArrayList<>(List.of(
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
            "                 (a bar on a terminal, a line per quarter otherwise)"));
        lines.addAll(CommonOptions.help(17));
        lines.addAll(List.of("  -h, --help     print this help",
            "  --version      print the library's version", "",
            "For each scribble file NAME.png it writes NAME-mask.png into DIR: foreground",
            "255, background 0, undecided 128. Exit status: 0 done, 1 failure, 2 bad",
            "command line.",
            "A photo may have at most " + ByteMaps.MAX_SIDE + " pixels per side and "
                + String.format(Locale.ROOT, "%,d", ByteMaps.MAX_PIXELS) + " pixels in all",
            "(after the cut to an even number of rows and columns)."));
        return String.join("\n", lines);
    }

    /** What the command line asks for besides segmenting. */
    enum Request { SEGMENT, HELP, VERSION }

    Path image;
    List<Path> scribbles = List.of();
    Path outDir = Path.of(".");
    boolean overlay;
    int repeat = 1;
    Request request = Request.SEGMENT;
    /** No progress on standard error. */
    boolean quiet;
    /** The options every tool takes. */
    final CommonOptions common = new CommonOptions();

    private Options() {}

    /** Reads the command line; options and file names may come in any order. */
    static Options parse(String program, String... args) throws ToolException {
        Options o = new Options();
        CommandLine line = new CommandLine(program);
        line.request(() -> o.request = Request.HELP, "-h", "--help")
            .request(() -> o.request = Request.VERSION, "--version")
            .value((v, option) -> o.outDir = Path.of(v), "-o", "--out")
            .flag(() -> o.overlay = true, "--overlay")
            .flag(() -> o.quiet = true, "-q", "--quiet")
            .value((v, option) -> o.repeat = line.positive(v, option), "--repeat");
        o.common.register(line);
        List<Path> files = line.parse(args);
        if (o.request != Request.SEGMENT) {
            return o;
        }
        if (files.size() < 2) {
            throw line.usage(files.isEmpty() ? "no image given" : "no scribble file given");
        }
        o.image = files.get(0);
        o.scribbles = Collections.unmodifiableList(new ArrayList<>(files.subList(1, files.size())));
        return o;
    }
}
