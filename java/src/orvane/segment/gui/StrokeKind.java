package orvane.segment.gui;

/** What a stroke paints into the scribble map, with the library's byte code for it. */
public enum StrokeKind {
    FOREGROUND((byte) 1),
    BACKGROUND((byte) 2),
    ERASER((byte) 0);

    private final byte code;

    StrokeKind(byte code) { this.code = code; }

    /** The scribble byte this kind writes: 1 foreground, 2 background, 0 none. */
    public byte code() { return code; }

    /** The kind a second mouse button paints: the other label; the eraser stays an eraser. */
    public StrokeKind opposite() {
        switch (this) {
            case FOREGROUND:
                return BACKGROUND;
            case BACKGROUND:
                return FOREGROUND;
            default:
                return ERASER;
        }
    }
}
