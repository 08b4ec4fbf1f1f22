package orvane.segment.gui;

import java.awt.BasicStroke;
import java.awt.Color;
import java.awt.Dimension;
import java.awt.Graphics;
import java.awt.Graphics2D;
import java.awt.Point;
import java.awt.Rectangle;
import java.awt.RenderingHints;
import java.awt.event.ActionEvent;
import java.awt.event.InputEvent;
import java.awt.event.MouseAdapter;
import java.awt.event.MouseEvent;
import java.awt.event.MouseWheelEvent;
import java.awt.geom.Ellipse2D;
import java.awt.image.BufferedImage;
import java.awt.image.DataBufferInt;
import java.awt.image.DirectColorModel;
import java.awt.image.Raster;
import java.awt.image.WritableRaster;
import javax.swing.AbstractAction;
import javax.swing.JComponent;
import javax.swing.JViewport;
import javax.swing.KeyStroke;
import javax.swing.Scrollable;
import javax.swing.SwingConstants;
import javax.swing.SwingUtilities;
import orvane.segment.io.RgbImage;

/**
 * Shows the photo (or its latest overlay) with the scribbles on top, zoomed and panned, and turns
 * mouse drags into strokes. The left button paints with the current tool, the right button with
 * the opposite label; the middle button, or the left button with the space bar held, pans;
 * Ctrl with the wheel zooms about the pointer.
 */
final class ImageCanvas extends JComponent implements Scrollable {
    private static final long serialVersionUID = 1L;

    /** Told about every change of the scribbles the user paints. */
    interface PaintListener {
        /** The scribbles changed; {@code finished} when the stroke ended (mouse released). */
        void scribblesPainted(boolean finished);
    }

    static final double MAX_ZOOM = 32;
    private static final int FOREGROUND_ARGB = 0xe000ff00;
    private static final int BACKGROUND_ARGB = 0xe0ff0000;
    private static final Color BACKDROP = new Color(0x3c3f41);

    private final PaintListener listener;
    private ImageDocument document;
    private BufferedImage base;
    private BufferedImage layer;
    private int[] layerPixels;
    private double zoom = 1;
    private boolean showScribbles = true;
    private StrokeKind tool = StrokeKind.FOREGROUND;
    private double brush = 5;
    private StrokeBuilder live;
    /**
     * Points whose drag events came before the release of the stroke that was live then, but
     * happened after it: they belong to the next stroke (see Mouse).
     */
    private StrokeBuilder carried;
    private Point panFrom;
    private boolean spaceHeld;
    private Point pointer;

    ImageCanvas(PaintListener listener) {
        this.listener = listener;
        setFocusable(true);
        setOpaque(true);
        MouseAdapter mouse = new Mouse();
        addMouseListener(mouse);
        addMouseMotionListener(mouse);
        addMouseWheelListener(mouse);
        bindSpace();
    }

    ImageDocument document() { return document; }

    /** Shows a new document (or none) at the zoom that fits it into the window. */
    void setDocument(ImageDocument document) {
        this.document = document;
        this.live = null;
        if (document == null) {
            base = null;
            layer = null;
            layerPixels = null;
        } else {
            RgbImage image = document.image();
            base = wrap(MaskOverlay.photo(image.rgb(), image.width(), image.height()),
                image.width(), image.height());
            layer = new BufferedImage(image.width(), image.height(), BufferedImage.TYPE_INT_ARGB);
            layerPixels = ((DataBufferInt) layer.getRaster().getDataBuffer()).getData();
            document.canvas().takeDirty();
            refreshScribbles(new Rectangle(0, 0, image.width(), image.height()));
        }
        revalidate();
        repaint();
    }

    /** Shows an overlay (pixels as {@link MaskOverlay} makes them) in place of the photo. */
    void showOverlay(int[] pixels) {
        RgbImage image = document.image();
        base = wrap(pixels, image.width(), image.height());
        repaint();
    }

    /** Redraws the scribbles the document's canvas changed since the last call. */
    void refreshScribbles() {
        if (document != null) {
            Rectangle dirty = document.canvas().takeDirty();
            if (dirty != null) {
                refreshScribbles(dirty);
            }
        }
    }

    /** A picture of this component as it is on screen. */
    BufferedImage snapshot() {
        BufferedImage shot = new BufferedImage(getWidth(), getHeight(), BufferedImage.TYPE_INT_RGB);
        Graphics2D g = shot.createGraphics();
        paint(g);
        g.dispose();
        return shot;
    }

    StrokeKind tool() { return tool; }

    void setTool(StrokeKind tool) { this.tool = tool; }

    double brush() { return brush; }

    void setBrush(double brush) {
        this.brush = brush;
        repaint();
    }

    void setShowScribbles(boolean show) {
        showScribbles = show;
        repaint();
    }

    double zoom() { return zoom; }

    /** The zoom that shows the whole image in the visible area, at most 1. */
    double fitZoom() {
        if (document == null) {
            return 1;
        }
        Rectangle view = visibleArea();
        double fit = Math.min(view.getWidth() / document.image().width(),
            view.getHeight() / document.image().height());
        return Math.max(minZoom(), Math.min(1, fit));
    }

    /** Sets the zoom, keeping the image point under the given point of this component still. */
    void zoomTo(double newZoom, Point anchor) {
        if (document == null) {
            return;
        }
        newZoom = Math.max(minZoom(), Math.min(MAX_ZOOM, newZoom));
        Rectangle view = visibleArea();
        if (anchor == null) {
            anchor = new Point(view.x + view.width / 2, view.y + view.height / 2);
        }
        double ix = (anchor.x - offsetX()) / zoom;
        double iy = (anchor.y - offsetY()) / zoom;
        int onViewX = anchor.x - view.x;
        int onViewY = anchor.y - view.y;
        zoom = newZoom;
        revalidate();
        JViewport viewport = viewport();
        if (viewport != null) {
            viewport.getParent().validate();
            int x = (int) Math.round(ix * zoom + offsetX()) - onViewX;
            int y = (int) Math.round(iy * zoom + offsetY()) - onViewY;
            Dimension extent = viewport.getExtentSize();
            x = Math.max(0, Math.min(x, getWidth() - extent.width));
            y = Math.max(0, Math.min(y, getHeight() - extent.height));
            viewport.setViewPosition(new Point(x, y));
        }
        repaint();
        firePropertyChange("zoom", 0.0, zoom);
    }

    @Override
    public Dimension getPreferredSize() {
        if (document == null) {
            return new Dimension(640, 480);
        }
        return new Dimension((int) Math.ceil(document.image().width() * zoom),
            (int) Math.ceil(document.image().height() * zoom));
    }

    @Override
    public Dimension getPreferredScrollableViewportSize() {
        Dimension size = getPreferredSize();
        return new Dimension(
            Math.max(480, Math.min(size.width, 1400)), Math.max(320, Math.min(size.height, 900)));
    }

    @Override
    public int getScrollableUnitIncrement(Rectangle visible, int orientation, int direction) {
        return 24;
    }

    @Override
    public int getScrollableBlockIncrement(Rectangle visible, int orientation, int direction) {
        return orientation == SwingConstants.HORIZONTAL ? visible.width * 9 / 10
                                                        : visible.height * 9 / 10;
    }

    @Override
    public boolean getScrollableTracksViewportWidth() {
        return getParent() instanceof JViewport
            && getParent().getWidth() > getPreferredSize().width;
    }

    @Override
    public boolean getScrollableTracksViewportHeight() {
        return getParent() instanceof JViewport
            && getParent().getHeight() > getPreferredSize().height;
    }

    @Override
    protected void paintComponent(Graphics g) {
        Graphics2D g2 = (Graphics2D) g.create();
        try {
            g2.setColor(BACKDROP);
            Rectangle clip = g.getClipBounds();
            if (clip == null) {
                clip = new Rectangle(0, 0, getWidth(), getHeight());
            }
            g2.fill(clip);
            if (document == null) {
                paintHint(g2);
                return;
            }
            Graphics2D image = (Graphics2D) g2.create();
            image.translate(offsetX(), offsetY());
            image.scale(zoom, zoom);
            image.setRenderingHint(RenderingHints.KEY_INTERPOLATION,
                zoom < 1 ? RenderingHints.VALUE_INTERPOLATION_BILINEAR
                         : RenderingHints.VALUE_INTERPOLATION_NEAREST_NEIGHBOR);
            image.drawImage(base, 0, 0, null);
            if (showScribbles) {
                image.drawImage(layer, 0, 0, null);
            }
            image.dispose();
            paintBrush(g2);
        } finally {
            g2.dispose();
        }
    }

    private void paintHint(Graphics2D g) {
        g.setColor(Color.LIGHT_GRAY);
        g.setRenderingHint(
            RenderingHints.KEY_TEXT_ANTIALIASING, RenderingHints.VALUE_TEXT_ANTIALIAS_ON);
        String text = "Open an image (Ctrl+O)";
        int w = g.getFontMetrics().stringWidth(text);
        g.drawString(text, (getWidth() - w) / 2, getHeight() / 2);
    }

    private void paintBrush(Graphics2D g) {
        if (pointer == null || panFrom != null) {
            return;
        }
        double d = brush * zoom;
        g.setRenderingHint(RenderingHints.KEY_ANTIALIASING, RenderingHints.VALUE_ANTIALIAS_ON);
        Ellipse2D circle = new Ellipse2D.Double(pointer.x - d / 2, pointer.y - d / 2, d, d);
        g.setStroke(new BasicStroke(2f));
        g.setColor(Color.BLACK);
        g.draw(circle);
        g.setStroke(new BasicStroke(1f));
        g.setColor(Color.WHITE);
        g.draw(circle);
    }

    private void refreshScribbles(Rectangle r) {
        int width = document.image().width();
        ScribbleCanvas scribbles = document.canvas();
        for (int y = r.y; y < r.y + r.height; y++) {
            for (int x = r.x; x < r.x + r.width; x++) {
                layerPixels[y * width + x] = colourOf(scribbles.code(x, y));
            }
        }
        repaint(toScreen(r));
    }

    private static int colourOf(byte code) {
        if (code == StrokeKind.FOREGROUND.code()) {
            return FOREGROUND_ARGB;
        }
        return code == StrokeKind.BACKGROUND.code() ? BACKGROUND_ARGB : 0;
    }

    /** The screen rectangle covering an image rectangle, with a pixel to spare. */
    private Rectangle toScreen(Rectangle r) {
        int x = (int) Math.floor(offsetX() + r.x * zoom) - 1;
        int y = (int) Math.floor(offsetY() + r.y * zoom) - 1;
        int w = (int) Math.ceil(r.width * zoom) + 3;
        int h = (int) Math.ceil(r.height * zoom) + 3;
        return new Rectangle(x, y, w, h);
    }

    private double offsetX() {
        return document == null ? 0
                                : Math.max(0, (getWidth() - document.image().width() * zoom) / 2);
    }

    private double offsetY() {
        return document == null ? 0
                                : Math.max(0, (getHeight() - document.image().height() * zoom) / 2);
    }

    /** The image coordinate (pixel centres at integers) under a point of this component. */
    private double imageX(Point p) { return (p.x - offsetX()) / zoom - 0.5; }

    private double imageY(Point p) { return (p.y - offsetY()) / zoom - 0.5; }

    private double minZoom() {
        if (document == null) {
            return 1;
        }
        return Math.min(1, 64.0 / Math.max(document.image().width(), document.image().height()));
    }

    private JViewport viewport() {
        return getParent() instanceof JViewport ? (JViewport) getParent() : null;
    }

    private Rectangle visibleArea() {
        JViewport viewport = viewport();
        return viewport != null ? viewport.getViewRect()
                                : new Rectangle(0, 0, getWidth(), getHeight());
    }

    private static BufferedImage wrap(int[] pixels, int width, int height) {
        DirectColorModel model = new DirectColorModel(24, 0xff0000, 0x00ff00, 0x0000ff);
        WritableRaster raster = Raster.createPackedRaster(
            new DataBufferInt(pixels, pixels.length), width, height, width, model.getMasks(), null);
        return new BufferedImage(model, raster, false, null);
    }

    private void bindSpace() {
        getInputMap(WHEN_IN_FOCUSED_WINDOW)
            .put(KeyStroke.getKeyStroke("pressed SPACE"), "spaceDown");
        getInputMap(WHEN_IN_FOCUSED_WINDOW)
            .put(KeyStroke.getKeyStroke("released SPACE"), "spaceUp");
        getActionMap().put("spaceDown", new AbstractAction() {
            @Override
            public void actionPerformed(ActionEvent e) {
                spaceHeld = true;
            }
        });
        getActionMap().put("spaceUp", new AbstractAction() {
            @Override
            public void actionPerformed(ActionEvent e) {
                spaceHeld = false;
            }
        });
    }

    /**
     * Turns mouse events into strokes, from the events themselves. The event queue merges a
     * drag event into a drag event still waiting in the queue, even one queued before a release
     * and a new press; when the event thread lags (a large photo), the first stroke then receives
     * a drag from the second stroke before its own release, and the two would be joined by a
     * straight line. Every point therefore keeps its event time: points later than the release
     * of their stroke are cut off it and given to the next stroke.
     */
    private final class Mouse extends MouseAdapter {
        @Override
        public void mousePressed(MouseEvent e) {
            requestFocusInWindow();
            if (document == null || live != null || panFrom != null) {
                return;
            }
            if (SwingUtilities.isMiddleMouseButton(e)
                || (SwingUtilities.isLeftMouseButton(e) && spaceHeld)) {
                panFrom = SwingUtilities.convertPoint(ImageCanvas.this, e.getPoint(), getParent());
                return;
            }
            StrokeKind kind;
            if (SwingUtilities.isLeftMouseButton(e)) {
                kind = tool;
            } else if (SwingUtilities.isRightMouseButton(e)) {
                kind = tool.opposite();
            } else {
                return;
            }
            double x = imageX(e.getPoint());
            double y = imageY(e.getPoint());
            long pressedAt = e.getWhen();
            live = new StrokeBuilder(kind, brush, x, y, pressedAt);
            document.canvas().paintSegment(kind, brush, x, y, x, y);
            if (carried != null) {
                for (int i = 0; i < carried.size(); i++) {
                    if (carried.when(i) >= pressedAt) {
                        extend(carried.x(i), carried.y(i), carried.when(i));
                    }
                }
                carried = null;
            }
            refreshScribbles();
            listener.scribblesPainted(false);
        }

        @Override
        public void mouseDragged(MouseEvent e) {
            pointer = e.getPoint();
            if (panFrom != null) {
                pan(e);
                return;
            }
            if (live == null) {
                repaint();
                return;
            }
            extend(imageX(e.getPoint()), imageY(e.getPoint()), e.getWhen());
            refreshScribbles();
            repaint();
            listener.scribblesPainted(false);
        }

        @Override
        public void mouseReleased(MouseEvent e) {
            if (panFrom != null && !SwingUtilities.isRightMouseButton(e)) {
                panFrom = null;
                return;
            }
            if (live == null) {
                return;
            }
            long releasedAt = e.getWhen();
            int own = live.size();
            while (own > 1 && live.when(own - 1) > releasedAt) {
                own--;
            }
            boolean cut = own < live.size();
            if (cut) {
                carried = new StrokeBuilder(
                    live.kind(), live.diameter(), live.x(own), live.y(own), live.when(own));
                for (int i = own + 1; i < live.size(); i++) {
                    carried.add(live.x(i), live.y(i), live.when(i));
                }
                live.truncate(own);
            }
            // The release is the stroke's true end: drags just before it may have been merged.
            double x = imageX(e.getPoint());
            double y = imageY(e.getPoint());
            if (x != live.lastX() || y != live.lastY()) {
                extend(x, y, releasedAt);
            }
            Stroke stroke = live.build();
            live = null;
            document.commitPainted(stroke);
            if (cut) {
                // The cut-off points were painted already: paint the map again from the strokes.
                document.canvas().repaint(document.history().visibleStrokes());
            }
            refreshScribbles();
            listener.scribblesPainted(true);
        }

        /** Adds a point to the live stroke and paints the segment that reaches it. */
        private void extend(double x, double y, long when) {
            document.canvas().paintSegment(
                live.kind(), live.diameter(), live.lastX(), live.lastY(), x, y);
            live.add(x, y, when);
        }

        @Override
        public void mouseMoved(MouseEvent e) {
            pointer = e.getPoint();
            repaint();
        }

        @Override
        public void mouseExited(MouseEvent e) {
            pointer = null;
            repaint();
        }

        @Override
        public void mouseWheelMoved(MouseWheelEvent e) {
            if ((e.getModifiersEx() & InputEvent.CTRL_DOWN_MASK) != 0) {
                zoomTo(zoom * Math.pow(1.25, -e.getPreciseWheelRotation()), e.getPoint());
            } else if (getParent() != null) {
                // The scroll pane scrolls; it only sees wheel events this component passes on.
                getParent().dispatchEvent(
                    SwingUtilities.convertMouseEvent(ImageCanvas.this, e, getParent()));
            }
        }

        private void pan(MouseEvent e) {
            JViewport viewport = viewport();
            if (viewport == null) {
                return;
            }
            Point now = SwingUtilities.convertPoint(ImageCanvas.this, e.getPoint(), viewport);
            Point position = viewport.getViewPosition();
            Dimension extent = viewport.getExtentSize();
            int x = position.x - (now.x - panFrom.x);
            int y = position.y - (now.y - panFrom.y);
            x = Math.max(0, Math.min(x, getWidth() - extent.width));
            y = Math.max(0, Math.min(y, getHeight() - extent.height));
            viewport.setViewPosition(new Point(x, y));
            panFrom = now;
        }
    }
}
