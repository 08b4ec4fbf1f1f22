package orvane.segment.tools;

import java.io.PrintStream;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;

/**
 * Command-line tool: segments a photo from scribble files through the real library and writes
 * the masks (and overlays), printing how long init and each query took. Run it without
 * arguments or with --help for its usage.
 */
public final class SegmentImage {
    private SegmentImage() {}

    public static void main(String[] args) { System.exit(run(System.out, System.err, args)); }

    /** Runs the tool and returns its exit status; every failure is one line on err. */
    static int run(PrintStream out, PrintStream err, String... args) {
        if (args.length == 0) {
            err.println(Options.USAGE);
            return ToolException.USAGE;
        }
        try {
            Options options = Options.parse(args);
            if (options.help) {
                out.println(Options.USAGE);
                return 0;
            }
            segment(options, out);
            return 0;
        } catch (ToolException e) {
            err.println("error: " + e.getMessage());
            return e.status();
        }
    }

    private static void segment(Options options, PrintStream out) throws ToolException {
        // Every input is read and checked before the long init, so a bad scribble file fails
        // at once.
        RgbImage photo = RgbImage.read(options.image);
        List<Scribbles> queries = new ArrayList<>();
        for (Path file : options.scribbles) {
            queries.add(Scribbles.read(file, photo.width, photo.height));
        }
        OutputNames names =
            OutputNames.prepare(options.outDir, options.image, options.scribbles, options.overlay);
        new QueryLoop(photo, options.image, names, options, out).run(queries);
    }
}
