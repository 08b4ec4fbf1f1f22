package orvane.segment.gui;

import java.awt.AWTError;
import java.awt.GraphicsEnvironment;
import javax.swing.SwingUtilities;
import javax.swing.UIManager;
import orvane.segment.io.ToolInfo;

/**
 * The interactive scribble tool: open a photo, paint a few strokes on the object and on the
 * background, and watch the cut-out follow every stroke. Built on the public API of {@code
 * orvane.segment.algorithm.BptSegmenter} alone, as an example of embedding it: one segmenter per
 * image, {@code init} once on a worker thread, {@code segment} after every stroke on the same
 * worker, {@code close} when the image or the window is closed (see {@link SegmentationSession}).
 */
public final class ScribbleTool {
    private ScribbleTool() {}

    /**
     * Opens the window, or prints the help or the version.
     *
     * @param args the command line
     */
    public static void main(String[] args) {
        String program = ToolInfo.program(ScribbleTool.class.getName());
        ToolOptions options;
        try {
            options = ToolOptions.parse(args);
        } catch (IllegalArgumentException e) {
            System.err.println("bptseg gui: " + e.getMessage());
            System.err.println(ToolOptions.usage(program));
            System.exit(2);
            return;
        }
        if (options.help) {
            System.out.println(ToolOptions.usage(program));
            return;
        }
        if (options.version) {
            System.out.println("bptseg " + ToolInfo.version());
            return;
        }
        if (GraphicsEnvironment.isHeadless()) {
            System.err.println("bptseg gui: no display; set DISPLAY, or run it under xvfb-run");
            System.exit(3);
        }
        try {
            SwingUtilities.invokeLater(() -> start(options));
        } catch (AWTError | UnsatisfiedLinkError e) {
            // A headless Java runtime has no desktop toolkit to load.
            System.err.println("bptseg gui: this Java runtime cannot open windows ("
                + e.getMessage() + "); install a full one, e.g. the Debian package openjdk-17-jre");
            System.exit(3);
        }
    }

    private static void start(ToolOptions options) {
        try {
            UIManager.setLookAndFeel(UIManager.getCrossPlatformLookAndFeelClassName());
        } catch (ReflectiveOperationException | javax.swing.UnsupportedLookAndFeelException e) {
            // The default look and feel serves as well.
        }
        ToolWindow window = new ToolWindow(options);
        window.show();
        if (options.image != null) {
            window.open(options.image);
        }
    }
}
