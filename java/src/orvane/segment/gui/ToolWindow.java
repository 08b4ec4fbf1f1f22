package orvane.segment.gui;

import java.awt.BorderLayout;
import java.awt.Dimension;
import java.awt.Frame;
import java.awt.Graphics2D;
import java.awt.GraphicsConfiguration;
import java.awt.Insets;
import java.awt.Rectangle;
import java.awt.Toolkit;
import java.awt.event.ActionEvent;
import java.awt.event.InputEvent;
import java.awt.event.KeyEvent;
import java.awt.event.WindowAdapter;
import java.awt.event.WindowEvent;
import java.awt.image.BufferedImage;
import java.io.File;
import java.io.IOException;
import java.util.ArrayList;
import java.util.EnumMap;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.TimeUnit;
import java.util.function.Consumer;
import java.util.function.Predicate;
import javax.swing.AbstractAction;
import javax.swing.Action;
import javax.swing.ActionMap;
import javax.swing.ButtonGroup;
import javax.swing.InputMap;
import javax.swing.JCheckBoxMenuItem;
import javax.swing.JComponent;
import javax.swing.JFileChooser;
import javax.swing.JFrame;
import javax.swing.JLabel;
import javax.swing.JMenu;
import javax.swing.JMenuBar;
import javax.swing.JOptionPane;
import javax.swing.JRadioButtonMenuItem;
import javax.swing.JRootPane;
import javax.swing.JScrollPane;
import javax.swing.JSpinner;
import javax.swing.JToggleButton;
import javax.swing.JToolBar;
import javax.swing.KeyStroke;
import javax.swing.SpinnerNumberModel;
import javax.swing.SwingUtilities;
import javax.swing.filechooser.FileNameExtensionFilter;
import orvane.segment.algorithm.BuildMode;
import orvane.segment.algorithm.ProgressiveSegmenter.Tree;
import orvane.segment.algorithm.QueryMode;
import orvane.segment.io.ImageFiles;
import orvane.segment.io.RgbImage;
import orvane.segment.io.Scribbles;
import orvane.segment.io.TimeLeft;

/**
 * The scribble tool's window. Everything here runs on the event thread; decoding and saving files
 * run on a loader thread, and the library runs on the worker of the image's {@link
 * SegmentationSession}.
 */
final class ToolWindow implements ImageCanvas.PaintListener {
    /** Queries that took less than this run while the mouse drags, not only when it is released. */
    static final long LIVE_QUERY_NANOS = 150_000_000L;

    private final JFrame frame = new JFrame("bptseg scribbles");
    private final ImageCanvas canvas = new ImageCanvas(this);
    private final JScrollPane scroll = new JScrollPane(canvas);
    private final StatusBar status = new StatusBar();
    private final JSpinner brush = new JSpinner(new SpinnerNumberModel(5, 1, 999, 1));
    private final ExecutorService loader = Executors.newSingleThreadExecutor(task -> {
        Thread thread = new Thread(task, "bptseg-files");
        thread.setDaemon(true);
        return thread;
    });
    private final List<SegmentationSession> sessions = new ArrayList<>();
    private final ScriptedRun script;
    private final boolean verbose;
    /** How the queries are answered (the Query menu; --query sets the first). */
    private QueryMode queryMode;
    /** Whether images are turned upright by their EXIF orientation. */
    private final boolean upright;
    /** How far a colour drawing's colours may be from pure green and red. */
    private final int tolerance;
    private final JFileChooser chooser = new JFileChooser();
    private final Map<StrokeKind, JToggleButton> toolButtons = new EnumMap<>(StrokeKind.class);

    private ImageDocument document;
    private SegmentationSession session;
    private long opening;
    private boolean initDone;
    private long lastSegmentNanos = Long.MAX_VALUE;
    private boolean quitting;
    /** Told of what the window does, one line per event, as --verbose prints it; for tests. */
    Consumer<String> events = line -> {};

    private final Action openAction = action("Open image…", "ctrl O", e -> chooseImage());
    private final Action loadScribblesAction =
        action("Load scribbles…", "ctrl L", e -> chooseScribbles());
    private final Action saveMaskAction = action("Save mask…", "ctrl S", e -> save(Output.MASK));
    private final Action saveCutoutAction =
        action("Save cut-out…", "ctrl shift S", e -> save(Output.CUTOUT));
    private final Action saveScribblesAction =
        action("Save scribbles…", "ctrl alt S", e -> save(Output.SCRIBBLES));
    private final Action closeImageAction = action("Close image", "ctrl W", e -> closeImage());
    private final Action quitAction = action("Quit", "ctrl Q", e -> quit(0));
    private final Action undoAction = action("Undo", "ctrl Z", e -> edit(ImageDocument::undo));
    private final Action redoAction =
        action("Redo", "ctrl shift Z", e -> edit(ImageDocument::redo));
    private final Action clearAction =
        action("Clear all", "ctrl DELETE", e -> edit(ImageDocument::clear));
    private final Action zoomInAction = action("Zoom in", "ctrl EQUALS", e -> zoomBy(1.25));
    private final Action zoomOutAction = action("Zoom out", "ctrl MINUS", e -> zoomBy(0.8));
    private final Action fitAction = action("Fit", "ctrl 0", e -> zoomTo(canvas.fitZoom()));
    private final Action actualSizeAction = action("1:1", "ctrl 1", e -> zoomTo(1));

    /** What the save actions write. */
    enum Output {
        MASK("mask"),
        CUTOUT("cutout"),
        SCRIBBLES("scribbles");

        final String suffix;

        Output(String suffix) { this.suffix = suffix; }
    }

    /** How the hierarchies of images opened from now on are built (the Hierarchy menu). */
    private BuildMode build;

    /** The menu items of the build modes, kept in step with {@link #build}. */
    private final Map<BuildMode, JRadioButtonMenuItem> buildItems = new EnumMap<>(BuildMode.class);

    ToolWindow(ToolOptions options) {
        verbose = options.verbose;
        build = options.build;
        queryMode = options.query;
        status.setQueryMode(queryMode);
        upright = !options.storedOrientation;
        tolerance = options.tolerance;
        script = options.hasScript() || options.scribbles != null ? new ScriptedRun(options, this)
                                                                  : null;
        frame.setDefaultCloseOperation(JFrame.DO_NOTHING_ON_CLOSE);
        frame.addWindowListener(new WindowAdapter() {
            @Override
            public void windowClosing(WindowEvent e) {
                quit(0);
            }
        });
        frame.setJMenuBar(menus());
        frame.add(toolbar(), BorderLayout.NORTH);
        frame.add(scroll, BorderLayout.CENTER);
        frame.add(status, BorderLayout.SOUTH);
        scroll.getViewport().setBackground(canvas.getBackground());
        canvas.addPropertyChangeListener("zoom", e -> status.setZoom(canvas.zoom()));
        chooser.setFileFilter(
            new FileNameExtensionFilter("Images (PNG, JPEG, BMP)", "png", "jpg", "jpeg", "bmp"));
        brush.addChangeListener(e -> canvas.setBrush(((Number) brush.getValue()).doubleValue()));
        bindExtraKeys();
        status.onCancel(this::cancelBuild);
        updateActions();
        status.setMessage("Open an image to start (Ctrl+O)");
    }

    void show() {
        frame.pack();
        frame.setLocationRelativeTo(null);
        frame.setVisible(true);
        canvas.requestFocusInWindow();
    }

    /** Reads an image on the loader thread and makes it the current one; a later call wins. */
    void open(File file) {
        long ticket = ++opening;
        status.setBusy(true);
        status.setMessage("Reading " + file.getName() + "…");
        loader.execute(() -> {
            try {
                RgbImage image = ImageFiles.readRgb(file.toPath(), upright);
                SwingUtilities.invokeLater(() -> {
                    if (ticket == opening && !quitting) {
                        install(file, image);
                    }
                });
            } catch (IOException | RuntimeException | OutOfMemoryError e) {
                SwingUtilities.invokeLater(() -> {
                    if (ticket == opening) {
                        status.setBusy(session != null && !initDone);
                        fail("Cannot open " + file.getName() + ": " + message(e));
                    }
                });
            }
        });
    }

    private void install(File file, RgbImage image) {
        closeSession();
        document = new ImageDocument(file, image);
        initDone = false;
        lastSegmentNanos = Long.MAX_VALUE;
        ImageDocument doc = document;
        BuildMode mode = build;
        session = new SegmentationSession(image,
            () -> new NativeSegmenter(mode), SwingUtilities::invokeLater, new SessionListener(doc));
        session.setQueryMode(queryMode);
        sessions.add(session);
        int size = Math.max(5, Math.min(image.width(), image.height()) / 100);
        brush.setValue(size);
        canvas.setDocument(doc);
        frame.setTitle(file.getName() + " – bptseg scribbles");
        status.newImage(image.width(), image.height());
        status.setTree(treeName(mode));
        status.setBusy(true);
        status.setMessage((long) image.width() * image.height()
                    > orvane.segment.algorithm.ProgressiveSegmenter.PREVIEW_THRESHOLD
                ? "Building a preview of " + file.getName() + ", then its full hierarchy…"
                : "Building the hierarchy of " + file.getName() + "… (you can paint meanwhile)");
        growToFit(image);
        scroll.validate();
        canvas.zoomTo(canvas.fitZoom(), null);
        session.start();
        updateActions();
        if (script != null) {
            script.opened(doc);
        }
    }

    /**
     * Grows the window, never shrinks it, towards the size that shows the whole image at a zoom
     * of at most 1 within nine tenths of the screen. A maximised window stays as it is.
     */
    private void growToFit(RgbImage image) {
        if ((frame.getExtendedState() & Frame.MAXIMIZED_BOTH) != 0) {
            return;
        }
        GraphicsConfiguration screen = frame.getGraphicsConfiguration();
        Rectangle bounds = screen.getBounds();
        Insets insets = Toolkit.getDefaultToolkit().getScreenInsets(screen);
        int maxWidth = (bounds.width - insets.left - insets.right) * 9 / 10;
        int maxHeight = (bounds.height - insets.top - insets.bottom) * 9 / 10;
        Dimension view = scroll.getViewport().getExtentSize();
        int chromeWidth = frame.getWidth() - view.width;
        int chromeHeight = frame.getHeight() - view.height;
        double zoom = Math.min(1,
            Math.min((maxWidth - chromeWidth) / (double) image.width(),
                (maxHeight - chromeHeight) / (double) image.height()));
        int width = Math.min(maxWidth, chromeWidth + (int) Math.ceil(image.width() * zoom));
        int height = Math.min(maxHeight, chromeHeight + (int) Math.ceil(image.height() * zoom));
        if (width > frame.getWidth() || height > frame.getHeight()) {
            frame.setSize(Math.max(width, frame.getWidth()), Math.max(height, frame.getHeight()));
            frame.setLocationRelativeTo(null);
            frame.validate();
        }
    }

    /** Paints the strokes of a scribble map onto the current image as one edit. */
    void importScribbles(byte[] codes) {
        RgbImage image = document.image();
        document.paintAndCommit(ScribbleImport.toStrokes(codes, image.width(), image.height()));
        canvas.refreshScribbles();
        scribblesPainted(true);
    }

    @Override
    public void scribblesPainted(boolean finished) {
        if (finished || lastSegmentNanos < LIVE_QUERY_NANOS) {
            requestSegment();
        }
        updateActions();
    }

    private void requestSegment() {
        if (session != null) {
            ScribbleCanvas scribbles = document.canvas();
            session.requestSegment(scribbles.revision(), scribbles.snapshot());
            if (initDone) {
                status.setMessage("Updating the mask…");
            }
        }
    }

    private void edit(Predicate<ImageDocument> change) {
        if (document != null && change.test(document)) {
            canvas.refreshScribbles();
            requestSegment();
        }
        updateActions();
    }

    /** Makes the work of a script visible to it: the window's content as a picture. */
    BufferedImage screenshot() {
        JRootPane root = frame.getRootPane();
        BufferedImage shot =
            new BufferedImage(root.getWidth(), root.getHeight(), BufferedImage.TYPE_INT_RGB);
        Graphics2D g = shot.createGraphics();
        root.paint(g);
        g.dispose();
        return shot;
    }

    /** Writes one output of the current document; the caller checks that a mask exists. */
    void write(Output output, File file) throws IOException {
        RgbImage image = document.image();
        switch (output) {
            case MASK:
                ImageFiles.writeMask(
                    file.toPath(), document.latest().mask(), image.width(), image.height());
                break;
            case CUTOUT:
                ImageFiles.writeCutout(file.toPath(), image, document.latest().mask());
                break;
            default:
                ImageFiles.writeScribbles(
                    file.toPath(), document.canvas().snapshot(), image.width(), image.height());
        }
    }

    /** Closes the image and the window; the process ends once every segmenter is closed. */
    void quit(int exitStatus) {
        if (quitting) {
            return;
        }
        quitting = true;
        closeSession();
        frame.dispose();
        List<SegmentationSession> closing = new ArrayList<>(sessions);
        Thread waiter = new Thread(() -> {
            try {
                for (SegmentationSession s : closing) {
                    s.awaitReleased(10, TimeUnit.MINUTES);
                }
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
            }
            System.exit(exitStatus);
        }, "bptseg-exit");
        waiter.start();
    }

    /** Closes the image and the window but not the process (tests). */
    void close() {
        closeSession();
        frame.dispose();
    }

    /** Reports a failure: to the script when one runs, else in a dialog. */
    void fail(String text) {
        status.setMessage(text);
        if (script != null && script.handlesFailure(text)) {
            return;
        }
        JOptionPane.showMessageDialog(frame, text, "bptseg", JOptionPane.ERROR_MESSAGE);
    }

    private void closeSession() {
        if (session != null) {
            SegmentationSession closing = session;
            String name = document != null ? document.source().getName() : "image";
            long closedAt = System.nanoTime();
            closing.close();
            session = null;
            Thread waiter = new Thread(() -> {
                try {
                    if (closing.awaitReleased(10, TimeUnit.MINUTES)) {
                        long ms = (System.nanoTime() - closedAt) / 1_000_000;
                        String how = closing.buildStopped() ? "build stopped" : "build complete";
                        SwingUtilities.invokeLater(
                            () -> log("released " + name + " (" + how + ") after " + ms + " ms"));
                    }
                } catch (InterruptedException e) {
                    Thread.currentThread().interrupt();
                }
            }, "bptseg-release-watch");
            waiter.setDaemon(true);
            waiter.start();
        }
    }

    /** The Cancel button: stops the build of the current image. */
    private void cancelBuild() {
        if (session != null && !initDone) {
            session.cancelBuild();
            status.setMessage("Stopping the build…");
        }
    }

    /** The window's menus, its status bar and the image open in it, for tests. */
    JMenuBar menuBar() { return frame.getJMenuBar(); }
    StatusBar statusBar() { return status; }
    ImageDocument openDocument() { return document; }

    /** One event for --verbose and for tests. */
    void log(String line) {
        if (verbose) {
            System.out.println(line);
        }
        events.accept(line);
    }

    private void closeImage() {
        ++opening;
        closeSession();
        document = null;
        canvas.setDocument(null);
        status.reset();
        status.setBusy(false);
        status.setMessage("Open an image to start (Ctrl+O)");
        frame.setTitle("bptseg scribbles");
        updateActions();
    }

    private void chooseImage() {
        chooser.setSelectedFile(null);
        if (chooser.showOpenDialog(frame) == JFileChooser.APPROVE_OPTION) {
            open(chooser.getSelectedFile());
        }
    }

    private void chooseScribbles() {
        if (document == null) {
            return;
        }
        chooser.setSelectedFile(sibling(Output.SCRIBBLES));
        if (chooser.showOpenDialog(frame) != JFileChooser.APPROVE_OPTION) {
            return;
        }
        File file = chooser.getSelectedFile();
        ImageDocument doc = document;
        loader.execute(() -> {
            try {
                Scribbles read = Scribbles.read(file.toPath(), doc.image(), tolerance);
                SwingUtilities.invokeLater(() -> {
                    if (doc == document) {
                        importScribbles(read.codes());
                        if (read.lossyWarning() != null) {
                            status.setMessage(read.lossyWarning());
                        }
                    }
                });
            } catch (IOException | RuntimeException e) {
                SwingUtilities.invokeLater(() -> fail(message(e)));
            }
        });
    }

    private void save(Output output) {
        if (document == null) {
            return;
        }
        if (output != Output.SCRIBBLES
            && (document.latest() == null || document.latest().mask() == null)) {
            fail("No mask yet: paint foreground (left button) and background (right button)");
            return;
        }
        chooser.setSelectedFile(sibling(output));
        if (chooser.showSaveDialog(frame) != JFileChooser.APPROVE_OPTION) {
            return;
        }
        File file = chooser.getSelectedFile();
        if (file.exists()
            && JOptionPane.showConfirmDialog(frame, file.getName() + " exists. Replace it?",
                   "bptseg", JOptionPane.OK_CANCEL_OPTION)
                != JOptionPane.OK_OPTION) {
            return;
        }
        // The outputs are taken now, on the event thread, and encoded on the loader.
        ImageDocument doc = document;
        SegmentResult result = doc.latest();
        byte[] scribbles = doc.canvas().snapshot();
        RgbImage image = doc.image();
        status.setMessage("Saving " + file.getName() + "…");
        loader.execute(() -> {
            try {
                if (output == Output.MASK) {
                    ImageFiles.writeMask(
                        file.toPath(), result.mask(), image.width(), image.height());
                } else if (output == Output.CUTOUT) {
                    ImageFiles.writeCutout(file.toPath(), image, result.mask());
                } else {
                    ImageFiles.writeScribbles(
                        file.toPath(), scribbles, image.width(), image.height());
                }
                SwingUtilities.invokeLater(() -> status.setMessage("Saved " + file));
            } catch (IOException | RuntimeException e) {
                SwingUtilities.invokeLater(() -> fail("Cannot save " + file + ": " + message(e)));
            }
        });
    }

    /** The default output name beside the image: photo.jpg gives photo-mask.png. */
    private File sibling(Output output) {
        File source = document.source();
        String name = source.getName();
        int dot = name.lastIndexOf('.');
        String stem = dot > 0 ? name.substring(0, dot) : name;
        return new File(
            source.getAbsoluteFile().getParentFile(), stem + "-" + output.suffix + ".png");
    }

    private void zoomBy(double factor) { zoomTo(canvas.zoom() * factor); }

    private void zoomTo(double zoom) { canvas.zoomTo(zoom, null); }

    private void updateActions() {
        boolean open = document != null;
        StrokeHistory history = open ? document.history() : null;
        undoAction.setEnabled(open && history.canUndo());
        redoAction.setEnabled(open && history.canRedo());
        clearAction.setEnabled(open && !history.visibleStrokes().isEmpty());
        boolean mask = open && document.latest() != null && document.latest().mask() != null;
        saveMaskAction.setEnabled(mask);
        saveCutoutAction.setEnabled(mask);
        saveScribblesAction.setEnabled(open);
        loadScribblesAction.setEnabled(open);
        closeImageAction.setEnabled(open);
        for (Action a : new Action[] {zoomInAction, zoomOutAction, fitAction, actualSizeAction}) {
            a.setEnabled(open);
        }
    }

    private JMenuBar menus() {
        JMenuBar bar = new JMenuBar();
        JMenu file = new JMenu("File");
        file.add(openAction);
        file.add(loadScribblesAction);
        file.addSeparator();
        file.add(saveMaskAction);
        file.add(saveCutoutAction);
        file.add(saveScribblesAction);
        file.addSeparator();
        file.add(closeImageAction);
        file.add(quitAction);
        JMenu edit = new JMenu("Edit");
        edit.add(undoAction);
        edit.add(redoAction);
        edit.add(clearAction);
        JMenu view = new JMenu("View");
        view.add(zoomInAction);
        view.add(zoomOutAction);
        view.add(fitAction);
        view.add(actualSizeAction);
        JCheckBoxMenuItem scribbles = new JCheckBoxMenuItem("Show scribbles", true);
        scribbles.addActionListener(e -> canvas.setShowScribbles(scribbles.isSelected()));
        view.add(scribbles);
        JMenu hierarchy = new JMenu("Hierarchy");
        ButtonGroup modes = new ButtonGroup();
        for (BuildMode mode : BuildMode.values()) {
            JRadioButtonMenuItem item = new JRadioButtonMenuItem(
                mode == BuildMode.FAST ? "Fast build" : "Exact build", mode == build);
            item.setToolTipText(mode == BuildMode.FAST
                    ? "A few tenths of a second per megapixel whatever the photo"
                    : "The library's reference tree; can take minutes on clipped, noisy photos");
            item.addActionListener(e -> switchBuild(mode));
            modes.add(item);
            buildItems.put(mode, item);
            hierarchy.add(item);
        }
        bar.add(file);
        bar.add(edit);
        bar.add(view);
        bar.add(hierarchy);
        bar.add(queryMenu());
        return bar;
    }

    /** The tree the status bar names for a build mode. */
    static String treeName(BuildMode mode) {
        return mode == BuildMode.FAST ? "fast tree" : "exact tree";
    }

    /**
     * Makes the mode the one of the next builds and, when an image is open in another mode,
     * builds its hierarchy again in this one, keeping the scribbles painted so far.
     */
    private void switchBuild(BuildMode mode) {
        buildItems.get(mode).setSelected(true);
        if (mode == build) {
            return;
        }
        build = mode;
        ImageDocument old = document;
        if (old == null) {
            return;
        }
        List<Stroke> strokes = old.history().visibleStrokes();
        install(old.source(), old.image());
        if (!strokes.isEmpty()) {
            document.paintAndCommit(strokes);
            requestSegment();
        }
    }

    /** The two ways of answering, one chosen; a change answers the scribbles again. */
    private JMenu queryMenu() {
        JMenu menu = new JMenu("Query");
        ButtonGroup group = new ButtonGroup();
        for (QueryMode mode : QueryMode.values()) {
            JRadioButtonMenuItem item = new JRadioButtonMenuItem(
                mode == QueryMode.REFINED ? "Refined (along the outline)" : "Exact (the zones)",
                mode == queryMode);
            item.addActionListener(e -> setQueryMode(mode));
            group.add(item);
            menu.add(item);
        }
        return menu;
    }

    private void setQueryMode(QueryMode mode) {
        if (mode == queryMode) {
            return;
        }
        queryMode = mode;
        status.setQueryMode(mode);
        if (session != null) {
            session.setQueryMode(mode);
            requestSegment();
        }
    }

    private JToolBar toolbar() {
        JToolBar bar = new JToolBar();
        bar.setFloatable(false);
        ButtonGroup group = new ButtonGroup();
        for (StrokeKind kind : StrokeKind.values()) {
            JToggleButton button = new JToggleButton(toolAction(kind));
            button.setSelected(kind == canvas.tool());
            toolButtons.put(kind, button);
            button.setFocusable(false);
            group.add(button);
            bar.add(button);
        }
        bar.addSeparator();
        bar.add(new JLabel("Brush "));
        brush.setMaximumSize(brush.getPreferredSize());
        bar.add(brush);
        bar.addSeparator();
        for (Action a : new Action[] {undoAction, redoAction, clearAction, null, zoomOutAction,
                 zoomInAction, fitAction, actualSizeAction}) {
            if (a == null) {
                bar.addSeparator();
            } else {
                bar.add(a).setFocusable(false);
            }
        }
        return bar;
    }

    private Action toolAction(StrokeKind kind) {
        String[] names = {"Foreground", "Background", "Eraser"};
        String[] keys = {"F", "B", "E"};
        int i = kind.ordinal();
        Action a = action(names[i], null, e -> canvas.setTool(kind));
        a.putValue(Action.SHORT_DESCRIPTION,
            names[i] + " (" + keys[i] + "); the right button paints the opposite label");
        canvas.getInputMap(JComponent.WHEN_IN_FOCUSED_WINDOW)
            .put(KeyStroke.getKeyStroke(keys[i]), "tool-" + kind);
        canvas.getActionMap().put("tool-" + kind, new AbstractAction() {
            @Override
            public void actionPerformed(ActionEvent e) {
                a.actionPerformed(e);
                toolButtons.get(kind).setSelected(true);
            }
        });
        return a;
    }

    private void bindExtraKeys() {
        InputMap keys = canvas.getInputMap(JComponent.WHEN_IN_FOCUSED_WINDOW);
        ActionMap actions = canvas.getActionMap();
        keys.put(KeyStroke.getKeyStroke(KeyEvent.VK_Y, InputEvent.CTRL_DOWN_MASK), "redo");
        actions.put("redo", redoAction);
        keys.put(KeyStroke.getKeyStroke(KeyEvent.VK_PLUS, InputEvent.CTRL_DOWN_MASK), "zoomIn");
        keys.put(KeyStroke.getKeyStroke(KeyEvent.VK_ADD, InputEvent.CTRL_DOWN_MASK), "zoomIn");
        actions.put("zoomIn", zoomInAction);
        keys.put(
            KeyStroke.getKeyStroke(KeyEvent.VK_SUBTRACT, InputEvent.CTRL_DOWN_MASK), "zoomOut");
        actions.put("zoomOut", zoomOutAction);
        keys.put(KeyStroke.getKeyStroke("OPEN_BRACKET"), "smaller");
        keys.put(KeyStroke.getKeyStroke("CLOSE_BRACKET"), "larger");
        actions.put("smaller", action("Smaller brush", null, e -> stepBrush(1 / 1.25)));
        actions.put("larger", action("Larger brush", null, e -> stepBrush(1.25)));
    }

    private void stepBrush(double factor) {
        int now = ((Number) brush.getValue()).intValue();
        int next = (int) Math.round(now * factor);
        if (next == now) {
            next = factor > 1 ? now + 1 : now - 1;
        }
        brush.setValue(Math.max(1, Math.min(999, next)));
    }

    private static Action action(String name, String key, Consumer<ActionEvent> body) {
        Action a = new AbstractAction(name) {
            @Override
            public void actionPerformed(ActionEvent e) {
                body.accept(e);
            }
        };
        if (key != null) {
            a.putValue(Action.ACCELERATOR_KEY, KeyStroke.getKeyStroke(key));
        }
        return a;
    }

    static String message(Throwable e) {
        String text = e.getMessage();
        return text == null || text.isEmpty() ? e.getClass().getSimpleName() : text;
    }

    /** The reports of one document's session; those of a superseded document are dropped. */
    private final class SessionListener implements SegmentationSession.Listener {
        private final ImageDocument doc;
        /** The estimate of the build under way, which tree it is for and its latest time. */
        private TimeLeft timeLeft;
        private Tree timeLeftOf;
        private long timeLeftAt;

        SessionListener(ImageDocument doc) { this.doc = doc; }

        @Override
        public void initialised(long initNanos) {
            if (doc != document) {
                return;
            }
            initDone = true;
            status.setBusy(false);
            status.setInitNanos(initNanos);
            log("init " + doc.source().getName() + ": " + StatusBar.duration(initNanos));
            status.setMessage(doc.canvas().revision() == 0
                    ? "Paint the object with the left button, the background with the right one"
                    : "Updating the mask…");
        }

        @Override
        public void segmented(SegmentResult result) {
            if (doc != document) {
                return;
            }
            doc.accept(result);
            canvas.showOverlay(result.overlay());
            if (result.mask() != null) {
                lastSegmentNanos = result.segmentNanos();
                status.setSegmentNanos(result.segmentNanos());
                boolean preview = result.tree() == Tree.PREVIEW;
                status.setSource(
                    preview ? "mask from the preview" : "mask from the full hierarchy");
                log("segment " + doc.source().getName() + " (" + (preview ? "preview" : "full")
                    + "): " + StatusBar.duration(result.segmentNanos())
                    + (doc.isUpToDate() ? "" : " (while painting)"));
            }
            if (doc.isUpToDate()) {
                status.setMessage(hint(result)
                    + (result.tree() == Tree.PREVIEW && !initDone
                            ? " (from the preview; the full hierarchy follows)"
                            : ""));
            }
            updateActions();
            if (script != null) {
                script.segmented(doc);
            }
        }

        @Override
        public void building(Tree tree, double fraction, long elapsedNanos) {
            if (doc != document || initDone) {
                return;
            }
            // One estimate per build: the preview's, then the full hierarchy's.
            if (timeLeft == null || tree != timeLeftOf || elapsedNanos < timeLeftAt) {
                timeLeft = new TimeLeft();
                timeLeftOf = tree;
            }
            timeLeftAt = elapsedNanos;
            timeLeft.add(fraction, elapsedNanos);
            status.setBuilding(
                tree == Tree.PREVIEW ? "Preview" : "Hierarchy", fraction, timeLeft.leftNanos());
        }

        @Override
        public void ready(Tree tree) {
            if (doc != document) {
                return;
            }
            log("ready " + doc.source().getName() + " (" + tree.name().toLowerCase() + ")");
            if (tree == Tree.PREVIEW) {
                status.setMessage(doc.canvas().revision() == 0
                        ? "Preview ready: paint the object (left button) and the background (right)"
                        : "Updating the mask from the preview…");
            }
        }

        @Override
        public void cancelled() {
            if (doc != document) {
                return;
            }
            status.setBusy(false);
            status.setSource("");
            status.setInitNanos(-1);
            status.setMessage("Build stopped; open the image again to build its hierarchy");
            log("cancelled " + doc.source().getName());
        }

        @Override
        public void failed(String operation, Throwable error) {
            if (doc != document) {
                return;
            }
            if (operation.equals("init")) {
                status.setBusy(false);
                fail("The library could not build the hierarchy: " + message(error));
            } else {
                fail("The library failed on these scribbles (" + message(error)
                    + "); the hierarchy is being built again, undo the last stroke");
                status.setBusy(true);
                initDone = false;
            }
        }

        private String hint(SegmentResult result) {
            if (!result.hasForeground() && !result.hasBackground()) {
                return "Paint the object with the left button, the background with the right one";
            }
            if (!result.hasBackground()) {
                return "Now paint some background (right button); until then nothing is decided";
            }
            if (!result.hasForeground()) {
                return "Now paint the object (left button); until then nothing is decided";
            }
            return "Mask up to date";
        }
    }
}
