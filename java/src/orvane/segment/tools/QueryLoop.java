package orvane.segment.tools;

import java.io.PrintStream;
import java.nio.file.Path;
import java.util.List;
import java.util.Locale;
import java.util.concurrent.CancellationException;
import orvane.segment.algorithm.BptSegmenter;
import orvane.segment.algorithm.BuildMode;
import orvane.segment.algorithm.ByteMaps;
import orvane.segment.algorithm.QueryMode;
import orvane.segment.io.ImageFileException;
import orvane.segment.io.ImageFiles;
import orvane.segment.io.NativeWarnings;
import orvane.segment.io.Orientation;
import orvane.segment.io.RgbImage;
import orvane.segment.io.Scribbles;

/**
 * The timed work: one init for the photo, then for each scribble file its queries and its
 * results, as an interactive program would run them while the user paints.
 */
final class QueryLoop {
    private final RgbImage photo;
    private final Path photoFile;
    private final OutputNames names;
    private final boolean overlay;
    private final int repeat;
    private final PrintStream out;
    private final PrintStream err;
    private final boolean quiet;
    private final BuildMode build;
    private final Interruption interruption;
    private final QueryMode mode;

    QueryLoop(RgbImage photo, Path photoFile, OutputNames names, Options options, PrintStream out,
        PrintStream err, Interruption interruption) {
        this.photo = photo;
        this.photoFile = photoFile;
        this.names = names;
        this.overlay = options.overlay;
        this.repeat = options.repeat;
        this.out = out;
        this.err = err;
        this.quiet = options.quiet;
        this.build = options.common.build;
        this.interruption = interruption;
        this.mode = options.common.query;
    }

    void run(List<Scribbles> queries) throws ToolException {
        try (BptSegmenter segmenter = new BptSegmenter()) {
            init(segmenter);
            byte[] mask = new byte[photo.width() * photo.height()];
            for (Scribbles scribbles : queries) {
                query(segmenter, scribbles, mask);
            }
        } catch (UnsatisfiedLinkError e) {
            throw new ToolException(e.getMessage()); // names every place the loader tried
        } catch (LinkageError e) {
            throw new ToolException("cannot load the native library: " + e);
        }
    }

    private void init(BptSegmenter segmenter) throws ToolException {
        Timings timing = new Timings(1);
        // A photo too small for a hierarchy is done at once, and the library's warning of it
        // would share its line with the progress: it gets none.
        boolean tooSmall = NativeWarnings.tooSmall(photo.width(), photo.height());
        InitProgress progress = quiet || tooSmall
            ? null
            : new InitProgress(err, InitProgress.standardErrorIsTerminal());
        interruption.building(segmenter);
        try {
            try {
                timing.time(()
                                -> segmenter.init(
                                    photo.rgb(), photo.width(), photo.height(), build, progress));
            } finally {
                NativeWarnings.endLine(err, photo.width(), photo.height());
            }
        } catch (CancellationException e) {
            if (progress != null) {
                progress.abandon();
            }
            throw Interruption.interrupted();
        } catch (IllegalArgumentException e) {
            throw new ToolException(photoFile + ": " + e.getMessage());
        } catch (RuntimeException e) {
            throw new ToolException(
                photoFile + ": the library failed to build the hierarchy: " + e.getMessage());
        } finally {
            interruption.building(null);
        }
        interruption.check();
        out.println("init " + photoFile + " (" + photo.width() + " x " + photo.height() + " pixels"
            + orientationNote(photo) + "): " + timing.summary());
    }

    private void query(BptSegmenter segmenter, Scribbles scribbles, byte[] mask)
        throws ToolException {
        Timings timing = new Timings(repeat);
        try {
            for (int i = 0; i < repeat; i++) {
                interruption.check();
                timing.time(() -> segmenter.segment(scribbles.codes(), mask, mode));
            }
        } catch (RuntimeException e) {
            throw new ToolException(
                scribbles.file() + ": the library failed to answer the query: " + e.getMessage());
        }
        out.println("segment " + scribbles.file() + " (" + Scribbles.label(scribbles.encoding())
            + "): " + timing.summary() + "; " + shares(mask));
        Path maskFile = names.mask(scribbles.file());
        try {
            interruption.writeWhole(
                maskFile, part -> ImageFiles.writeMask(part, mask, photo.width(), photo.height()));
            out.println("  wrote " + maskFile);
            if (overlay) {
                Path overlayFile = names.overlay(scribbles.file());
                interruption.writeWhole(
                    overlayFile, part -> ImageFiles.writeOverlay(part, photo, mask));
                out.println("  wrote " + overlayFile);
            }
        } catch (ImageFileException e) {
            throw new ToolException(e.getMessage());
        }
    }

    /** How the photo's EXIF orientation was used, for the init line; empty when it has none. */
    static String orientationNote(RgbImage photo) {
        if (photo.orientation() == Orientation.UPRIGHT) {
            return "";
        }
        return (photo.upright() ? ", turned upright: " : ", as stored, not turned: ")
            + "EXIF orientation " + photo.orientation() + ", "
            + Orientation.describe(photo.orientation());
    }

    /** Shares of foreground, background and undecided pixels, in percent. */
    static String shares(byte[] mask) {
        long[] counts = new long[3];
        for (byte code : mask) {
            counts[code == ByteMaps.FOREGROUND ? 0 : code == ByteMaps.BACKGROUND ? 1 : 2]++;
        }
        double n = Math.max(1, mask.length);
        return String.format(Locale.ROOT,
            "foreground %.1f %%, background %.1f %%, undecided %.1f %%", 100 * counts[0] / n,
            100 * counts[1] / n, 100 * counts[2] / n);
    }
}
