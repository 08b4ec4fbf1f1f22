package orvane.segment.gui;

import java.io.File;
import java.io.IOException;
import javax.swing.SwingUtilities;
import orvane.segment.io.ImageFiles;
import orvane.segment.io.RgbImage;
import orvane.segment.io.Scribbles;

/**
 * The part of the command line that drives the window: paints the strokes of a scribble file once
 * the image is open, and once their mask is there saves what was asked for and, with {@code
 * --quit}, ends the process (exit status 1 after any failure). Scripts and the smoke test use it
 * to run the real tool without a person at the mouse.
 */
final class ScriptedRun {
    private final ToolOptions options;
    private final ToolWindow window;
    private boolean opened;
    private boolean done;

    ScriptedRun(ToolOptions options, ToolWindow window) {
        this.options = options;
        this.window = window;
    }

    /** The first image is open: paint the scribble file's strokes onto it. */
    void opened(ImageDocument doc) {
        if (opened) {
            return;
        }
        opened = true;
        if (options.scribbles == null) {
            return;
        }
        try {
            RgbImage image = doc.image();
            Scribbles scribbles =
                Scribbles.read(options.scribbles.toPath(), image, options.tolerance);
            if (scribbles.lossyWarning() != null) {
                System.err.println("warning: " + scribbles.lossyWarning());
            }
            window.importScribbles(scribbles.codes());
        } catch (IOException e) {
            window.fail(ToolWindow.message(e));
        }
    }

    /** A mask arrived: once it answers the scribbles as they are, do the saves. */
    void segmented(ImageDocument doc) {
        // A preview's mask is a first answer only: the script waits for the full hierarchy's.
        if (done || !doc.isUpToDate() || doc.latest().mask() == null
            || doc.latest().tree() != orvane.segment.algorithm.ProgressiveSegmenter.Tree.FULL) {
            return;
        }
        done = true;
        // Let the window paint the new overlay before it is photographed.
        SwingUtilities.invokeLater(() -> finish(doc));
    }

    /** Takes over a failure while the script runs; false when a person should see it. */
    boolean handlesFailure(String text) {
        if (!options.quit) {
            return false;
        }
        System.err.println("bptseg gui: " + text);
        done = true;
        window.quit(1);
        return true;
    }

    private void finish(ImageDocument doc) {
        try {
            save(options.saveMask, ToolWindow.Output.MASK);
            save(options.saveCutout, ToolWindow.Output.CUTOUT);
            save(options.saveScribbles, ToolWindow.Output.SCRIBBLES);
            if (options.screenshot != null) {
                ImageFiles.writePng(window.screenshot(), options.screenshot.toPath());
                System.out.println("screenshot " + options.screenshot);
            }
        } catch (IOException | RuntimeException e) {
            window.fail("Cannot save: " + ToolWindow.message(e));
            return;
        }
        if (options.quit) {
            window.quit(0);
        }
    }

    private void save(File file, ToolWindow.Output output) throws IOException {
        if (file != null) {
            window.write(output, file);
            System.out.println(output.suffix + " " + file);
        }
    }
}
