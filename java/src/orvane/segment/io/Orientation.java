package orvane.segment.io;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.channels.SeekableByteChannel;
import java.nio.file.Files;
import java.nio.file.Path;

/**
 * The EXIF orientation of a picture file (JPEG's APP1 Exif segment, PNG's eXIf chunk): how the
 * stored pixels are to be turned for display. Phones store their photos as the sensor saw them
 * and name the turn here; viewers apply it, the JDK's decoders ignore it. The values are EXIF's:
 * 1 upright, 2 mirrored left to right, 3 turned 180°, 4 mirrored top to bottom, 5 mirrored along
 * the main diagonal, 6 turned 90° clockwise, 7 mirrored along the other diagonal, 8 turned 90°
 * anticlockwise. Values 5 to 8 swap the sides.
 */
public final class Orientation {
    /** Stored pixels are upright: no tag, or a tag saying so. */
    public static final int UPRIGHT = 1;

    private static final int TAG_ORIENTATION = 0x0112;
    private static final int TYPE_SHORT = 3;
    private static final byte[] PNG_SIGNATURE = {
        (byte) 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    /** Chunks are skipped by their length; this many at most are looked at. */
    private static final int MAX_CHUNKS = 100_000;

    private Orientation() {}

    /**
     * Reads the orientation from the file's metadata, without decoding its pixels. A file with
     * none, another format, a damaged or unknown value reads as {@link #UPRIGHT}, as viewers
     * show it.
     *
     * @param file the picture
     * @return 1 to 8
     * @throws IOException when the file cannot be read
     */
    public static int of(Path file) throws IOException {
        try (SeekableByteChannel in = Files.newByteChannel(file)) {
            byte[] tiff = exifOf(in);
            return tiff == null ? UPRIGHT : fromTiff(ByteBuffer.wrap(tiff));
        }
    }

    /**
     * Whether an orientation swaps the sides (5 to 8).
     *
     * @param orientation 1 to 8
     * @return true when the upright picture is as wide as the stored one is high
     */
    public static boolean swapsSides(int orientation) { return orientation >= 5; }

    /**
     * What an orientation does to the stored pixels, for messages.
     *
     * @param orientation 1 to 8
     * @return such as "turned 90° clockwise"
     */
    public static String describe(int orientation) {
        switch (orientation) {
            case 2:
                return "mirrored left to right";
            case 3:
                return "turned 180°";
            case 4:
                return "mirrored top to bottom";
            case 5:
                return "mirrored along the diagonal";
            case 6:
                return "turned 90° clockwise";
            case 7:
                return "mirrored along the other diagonal";
            case 8:
                return "turned 90° anticlockwise";
            default:
                return "upright";
        }
    }

    /**
     * Turns stored pixels upright.
     *
     * @param pixels the stored pixels, row after row, bytesPerPixel bytes each
     * @param width stored pixels per row
     * @param height stored rows
     * @param bytesPerPixel bytes of one pixel
     * @param orientation 1 to 8
     * @return the upright pixels (the array itself for {@link #UPRIGHT}); for 5 to 8, height
     *     pixels per row and width rows
     */
    public static byte[] upright(
        byte[] pixels, int width, int height, int bytesPerPixel, int orientation) {
        if (orientation == UPRIGHT) {
            return pixels;
        }
        byte[] out = new byte[pixels.length];
        int uprightWidth = swapsSides(orientation) ? height : width;
        int uprightHeight = swapsSides(orientation) ? width : height;
        for (int y = 0; y < uprightHeight; y++) {
            for (int x = 0; x < uprightWidth; x++) {
                int from = stored(x, y, width, height, orientation) * bytesPerPixel;
                System.arraycopy(
                    pixels, from, out, (y * uprightWidth + x) * bytesPerPixel, bytesPerPixel);
            }
        }
        return out;
    }

    /**
     * The same for one int per pixel.
     *
     * @param values the stored values, row after row
     * @param width stored pixels per row
     * @param height stored rows
     * @param orientation 1 to 8
     * @return the upright values
     */
    public static int[] upright(int[] values, int width, int height, int orientation) {
        if (orientation == UPRIGHT) {
            return values;
        }
        int[] out = new int[values.length];
        int uprightWidth = swapsSides(orientation) ? height : width;
        int uprightHeight = swapsSides(orientation) ? width : height;
        for (int y = 0; y < uprightHeight; y++) {
            for (int x = 0; x < uprightWidth; x++) {
                out[y * uprightWidth + x] = values[stored(x, y, width, height, orientation)];
            }
        }
        return out;
    }

    /** The stored pixel (index) shown at (x, y) of the upright picture. */
    private static int stored(int x, int y, int width, int height, int orientation) {
        switch (orientation) {
            case 2:
                return y * width + (width - 1 - x);
            case 3:
                return (height - 1 - y) * width + (width - 1 - x);
            case 4:
                return (height - 1 - y) * width + x;
            case 5:
                return x * width + y;
            case 6:
                return (height - 1 - x) * width + y;
            case 7:
                return (height - 1 - x) * width + (width - 1 - y);
            case 8:
                return x * width + (width - 1 - y);
            default:
                return y * width + x;
        }
    }

    /** The TIFF structure of the file's EXIF data, or null when it has none. */
    private static byte[] exifOf(SeekableByteChannel in) throws IOException {
        byte[] start = read(in, 8);
        if (start == null) {
            return null;
        }
        if ((start[0] & 0xFF) == 0xFF && (start[1] & 0xFF) == 0xD8) {
            in.position(2);
            return jpegExif(in);
        }
        for (int i = 0; i < PNG_SIGNATURE.length; i++) {
            if (start[i] != PNG_SIGNATURE[i]) {
                return null;
            }
        }
        return pngExif(in);
    }

    /** APP1 "Exif\0\0" among the segments before the first scan. */
    private static byte[] jpegExif(SeekableByteChannel in) throws IOException {
        while (true) {
            byte[] marker = read(in, 2);
            if (marker == null || (marker[0] & 0xFF) != 0xFF) {
                return null;
            }
            int type = marker[1] & 0xFF;
            while (type == 0xFF) { // fill bytes before a marker
                byte[] next = read(in, 1);
                if (next == null) {
                    return null;
                }
                type = next[0] & 0xFF;
            }
            if (type == 0xD8 || type == 0x01 || (type >= 0xD0 && type <= 0xD7)) {
                continue; // markers without a length
            }
            if (type == 0xDA || type == 0xD9) {
                return null; // the pixels start, or the file ends: no EXIF before them
            }
            byte[] length = read(in, 2);
            if (length == null) {
                return null;
            }
            int size = ((length[0] & 0xFF) << 8 | (length[1] & 0xFF)) - 2;
            if (size < 0) {
                return null;
            }
            if (type == 0xE1 && size >= 6) {
                byte[] body = read(in, size);
                if (body == null) {
                    return null;
                }
                if (body[0] == 'E' && body[1] == 'x' && body[2] == 'i' && body[3] == 'f'
                    && body[4] == 0 && body[5] == 0) {
                    byte[] tiff = new byte[size - 6];
                    System.arraycopy(body, 6, tiff, 0, tiff.length);
                    return tiff;
                }
            } else {
                in.position(in.position() + size);
            }
        }
    }

    /** The eXIf chunk's data, wherever it stands before IEND. */
    private static byte[] pngExif(SeekableByteChannel in) throws IOException {
        for (int chunk = 0; chunk < MAX_CHUNKS; chunk++) {
            byte[] head = read(in, 8);
            if (head == null) {
                return null;
            }
            long length = ByteBuffer.wrap(head, 0, 4).getInt() & 0xFFFFFFFFL;
            String type = new String(head, 4, 4, java.nio.charset.StandardCharsets.ISO_8859_1);
            if (type.equals("eXIf")) {
                return length > 1 << 20 ? null : read(in, (int) length);
            }
            if (type.equals("IEND")) {
                return null;
            }
            in.position(in.position() + length + 4); // the data and its CRC
        }
        return null;
    }

    /** The orientation entry of IFD0, checked against every bound of the data. */
    private static int fromTiff(ByteBuffer tiff) {
        if (tiff.remaining() < 8) {
            return UPRIGHT;
        }
        if (tiff.get(0) == 'I' && tiff.get(1) == 'I') {
            tiff.order(ByteOrder.LITTLE_ENDIAN);
        } else if (tiff.get(0) != 'M' || tiff.get(1) != 'M') {
            return UPRIGHT;
        }
        if ((tiff.getShort(2) & 0xFFFF) != 42) {
            return UPRIGHT;
        }
        long ifd = tiff.getInt(4) & 0xFFFFFFFFL;
        if (ifd + 2 > tiff.limit()) {
            return UPRIGHT;
        }
        int entries = tiff.getShort((int) ifd) & 0xFFFF;
        for (int i = 0; i < entries; i++) {
            long at = ifd + 2 + 12L * i;
            if (at + 12 > tiff.limit()) {
                return UPRIGHT;
            }
            int tag = tiff.getShort((int) at) & 0xFFFF;
            if (tag == TAG_ORIENTATION) {
                int type = tiff.getShort((int) at + 2) & 0xFFFF;
                int value = tiff.getShort((int) at + 8) & 0xFFFF;
                return type == TYPE_SHORT && value >= 1 && value <= 8 ? value : UPRIGHT;
            }
        }
        return UPRIGHT;
    }

    /** Exactly n bytes from the channel's position, or null when the file ends first. */
    private static byte[] read(SeekableByteChannel in, int n) throws IOException {
        ByteBuffer buffer = ByteBuffer.allocate(n);
        while (buffer.hasRemaining()) {
            if (in.read(buffer) < 0) {
                return null;
            }
        }
        return buffer.array();
    }
}
