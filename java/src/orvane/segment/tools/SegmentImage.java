package orvane.segment.tools;

import java.io.PrintStream;
import java.nio.file.Path;
import java.util.ArrayList;
import java.util.List;
import orvane.segment.io.ImageFileException;
import orvane.segment.io.ImageFiles;
import orvane.segment.io.RgbImage;
import orvane.segment.io.Scribbles;
import orvane.segment.io.ToolInfo;

/**
 * Command-line tool: segments a photo from scribble files through the real library and writes
 * the masks (and overlays), printing how long init and each query took. Run it without
 * arguments or with --help for its usage.
 */
public final class SegmentImage {
    private SegmentImage() {}

    /**
     * Runs the tool and ends the process with its exit status.
     *
     * @param args the command line
     */
    public static void main(String[] args) {
        Interruption interruption = Interruption.onShutdown();
        int status;
        try {
            status = runAs(ToolInfo.program(SegmentImage.class.getName()), System.out, System.err,
                interruption, args);
        } finally {
            interruption.stopped();
        }
        System.exit(status);
    }

    /** Runs the tool under the name it was started with; see {@link #runAs}. */
    static int run(PrintStream out, PrintStream err, String... args) {
        return runAs(ToolInfo.program(SegmentImage.class.getName()), out, err, args);
    }

    /**
     * Runs the tool and returns its exit status; every failure is one line on err.
     *
     * @param program the command the user typed, for the usage lines
     */
    static int runAs(String program, PrintStream out, PrintStream err, String... args) {
        return runAs(program, out, err, Interruption.none(), args);
    }

    /** The same, stopping cleanly (exit status 130) when the interruption is triggered. */
    static int runAs(String program, PrintStream out, PrintStream err, Interruption interruption,
        String... args) {
        if (args.length == 0) {
            err.println(Options.usage(program));
            return ToolException.USAGE;
        }
        try {
            Options options = Options.parse(program, args);
            switch (options.request) {
                case HELP:
                    out.println(Options.usage(program));
                    return 0;
                case VERSION:
                    out.println("bptseg " + ToolInfo.version());
                    return 0;
                default:
                    segment(options, out, err, interruption);
                    return 0;
            }
        } catch (ToolException e) {
            err.println("error: " + e.getMessage());
            return e.status();
        }
    }

    private static void segment(Options options, PrintStream out, PrintStream err,
        Interruption interruption) throws ToolException {
        // Every input is read and checked before the long init, so a bad scribble file fails
        // at once.
        List<Scribbles> queries = new ArrayList<>();
        RgbImage photo;
        try {
            photo = ImageFiles.readRgb(options.image, options.common.upright());
            for (Path file : options.scribbles) {
                Scribbles scribbles =
                    Scribbles.read(file, photo, options.common.tolerance).requireBothKinds();
                if (scribbles.lossyWarning() != null) {
                    err.println("warning: " + scribbles.lossyWarning());
                }
                queries.add(scribbles);
            }
        } catch (ImageFileException e) {
            throw new ToolException(e.getMessage());
        }
        OutputNames names =
            OutputNames.prepare(options.outDir, options.image, options.scribbles, options.overlay);
        interruption.check();
        new QueryLoop(photo, options.image, names, options, out, err, interruption).run(queries);
    }
}
