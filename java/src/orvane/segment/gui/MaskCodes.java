package orvane.segment.gui;

/**
 * The encodings of the files the tool saves, shared with the command-line tool: a mask PNG is
 * 8-bit grey with foreground 255, background 0 and undecided 128; a scribble PNG is 8-bit grey
 * holding the library's codes (1 foreground, 2 background, 0 none); the cut-out is the photo with
 * the mask's grey value as alpha.
 */
public final class MaskCodes {
    public static final int MASK_FOREGROUND = 255;
    public static final int MASK_BACKGROUND = 0;
    public static final int MASK_UNDECIDED = 128;

    private MaskCodes() {}

    /** The grey value of one mask code (1, 2, 0) in a mask PNG. */
    public static int maskGrey(byte code) {
        switch (code) {
            case 1:
                return MASK_FOREGROUND;
            case 2:
                return MASK_BACKGROUND;
            default:
                return MASK_UNDECIDED;
        }
    }

    /** The mask as the grey bytes of a mask PNG. */
    public static byte[] maskToGrey(byte[] mask) {
        byte[] grey = new byte[mask.length];
        for (int i = 0; i < mask.length; i++) {
            grey[i] = (byte) maskGrey(mask[i]);
        }
        return grey;
    }

    /** The photo as 0xAARRGGBB pixels with the mask's grey value as alpha. */
    public static int[] cutout(byte[] rgb, byte[] mask, int width, int height) {
        int n = MaskOverlay.checkedSize(rgb, mask, width, height);
        int[] out = new int[n];
        for (int i = 0; i < n; i++) {
            out[i] = maskGrey(mask[i]) << 24 | (rgb[3 * i] & 0xff) << 16
                | (rgb[3 * i + 1] & 0xff) << 8 | (rgb[3 * i + 2] & 0xff);
        }
        return out;
    }
}
