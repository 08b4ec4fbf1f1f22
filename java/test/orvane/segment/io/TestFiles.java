package orvane.segment.io;

import java.awt.image.BufferedImage;
import java.awt.image.DataBuffer;
import java.awt.image.Raster;
import java.awt.image.WritableRaster;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.ByteOrder;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.zip.CRC32;
import java.util.zip.Deflater;
import javax.imageio.IIOImage;
import javax.imageio.ImageIO;
import javax.imageio.ImageWriter;
import javax.imageio.stream.ImageOutputStream;

/** Small hostile or unusual picture files, made byte by byte. */
public final class TestFiles {
    private TestFiles() {}

    /**
     * A valid PNG start whose header declares width x height 8-bit RGB pixels, followed by the
     * compressed bytes of only a few rows and the end chunk: a few hundred bytes in all.
     */
    public static Path pngDeclaring(Path file, int width, int height) throws IOException {
        ByteArrayOutputStream png = new ByteArrayOutputStream();
        png.write(new byte[] {(byte) 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
        ByteBuffer ihdr = ByteBuffer.allocate(13);
        ihdr.putInt(width).putInt(height).put(new byte[] {8, 2, 0, 0, 0});
        chunk(png, "IHDR", ihdr.array());
        Deflater deflater = new Deflater();
        deflater.setInput(new byte[Math.min(3 * width + 1, 1 << 20) * 4]);
        deflater.finish();
        byte[] data = new byte[1 << 16];
        int length = deflater.deflate(data);
        deflater.end();
        chunk(png, "IDAT", Arrays.copyOf(data, length));
        chunk(png, "IEND", new byte[0]);
        return Files.write(file, png.toByteArray());
    }

    /**
     * A BMP header declaring width x height 24-bit pixels and a file size to match, with only a
     * few bytes of data after it.
     */
    public static Path bmpDeclaring(Path file, int width, int height) throws IOException {
        long declared = Math.min(54 + 3L * width * height, 0xFFFFFFFFL);
        ByteBuffer bmp = ByteBuffer.allocate(54 + 3 * 16).order(ByteOrder.LITTLE_ENDIAN);
        bmp.put((byte) 'B').put((byte) 'M').putInt((int) declared).putInt(0).putInt(54);
        bmp.putInt(40).putInt(width).putInt(height).putShort((short) 1).putShort((short) 24);
        bmp.putInt(0).putInt(0).putInt(2835).putInt(2835).putInt(0).putInt(0);
        return Files.write(file, bmp.array());
    }

    /** A small baseline JPEG whose frame header is changed to declare width x height pixels. */
    public static Path jpegDeclaring(Path file, int width, int height) throws IOException {
        BufferedImage image = new BufferedImage(16, 8, BufferedImage.TYPE_INT_RGB);
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        if (!ImageIO.write(image, "jpeg", out)) {
            throw new IOException("no JPEG writer");
        }
        byte[] jpeg = out.toByteArray();
        for (int i = 2; i + 8 < jpeg.length; i++) {
            if ((jpeg[i] & 0xFF) == 0xFF && (jpeg[i + 1] & 0xFF) == 0xC0) {
                // FF C0, length (2), precision (1), lines (2), samples per line (2)
                ByteBuffer.wrap(jpeg, i + 5, 4).putShort((short) height).putShort((short) width);
                return Files.write(file, jpeg);
            }
        }
        throw new IOException("no baseline frame header in the JPEG writer's output");
    }

    /**
     * EXIF's TIFF structure with one IFD0 entry: the orientation, in either byte order; a few
     * other entries before it, as cameras write.
     */
    public static byte[] exifTiff(int orientation, boolean littleEndian) {
        ByteBuffer tiff = ByteBuffer.allocate(8 + 2 + 3 * 12 + 4)
                              .order(littleEndian ? ByteOrder.LITTLE_ENDIAN : ByteOrder.BIG_ENDIAN);
        tiff.put((byte) (littleEndian ? 'I' : 'M')).put((byte) (littleEndian ? 'I' : 'M'));
        tiff.putShort((short) 42).putInt(8).putShort((short) 3);
        tiff.putShort((short) 0x0100).putShort((short) 4).putInt(1).putInt(4000); // width
        tiff.putShort((short) 0x0101).putShort((short) 4).putInt(1).putInt(3000); // height
        tiff.putShort((short) 0x0112).putShort((short) 3).putInt(1);
        tiff.putShort((short) orientation).putShort((short) 0);
        tiff.putInt(0);
        return tiff.array();
    }

    /** A PNG of the picture with an eXIf chunk holding the orientation, after IHDR. */
    public static Path pngWithOrientation(Path file, BufferedImage image, int orientation)
        throws IOException {
        ByteArrayOutputStream plain = new ByteArrayOutputStream();
        if (!ImageIO.write(image, "png", plain)) {
            throw new IOException("no PNG writer");
        }
        byte[] bytes = plain.toByteArray();
        int afterHeader = 8 + 12 + 13; // signature, IHDR
        ByteArrayOutputStream png = new ByteArrayOutputStream();
        png.write(bytes, 0, afterHeader);
        chunk(png, "eXIf", exifTiff(orientation, false));
        png.write(bytes, afterHeader, bytes.length - afterHeader);
        return Files.write(file, png.toByteArray());
    }

    /**
     * A JPEG of the picture with an APP1 Exif segment holding the orientation, after the JFIF
     * segment.
     */
    public static Path jpegWithOrientation(
        Path file, BufferedImage image, int orientation, boolean littleEndian) throws IOException {
        ByteArrayOutputStream plain = new ByteArrayOutputStream();
        if (!ImageIO.write(image, "jpeg", plain)) {
            throw new IOException("no JPEG writer");
        }
        byte[] bytes = plain.toByteArray();
        int afterJfif = 4 + ((bytes[4] & 0xFF) << 8 | (bytes[5] & 0xFF)); // SOI, APP0
        byte[] tiff = exifTiff(orientation, littleEndian);
        ByteBuffer app1 = ByteBuffer.allocate(4 + 6 + tiff.length);
        app1.put((byte) 0xFF).put((byte) 0xE1).putShort((short) (2 + 6 + tiff.length));
        app1.put(new byte[] {'E', 'x', 'i', 'f', 0, 0}).put(tiff);
        ByteArrayOutputStream jpeg = new ByteArrayOutputStream();
        jpeg.write(bytes, 0, afterJfif);
        jpeg.write(app1.array());
        jpeg.write(bytes, afterJfif, bytes.length - afterJfif);
        return Files.write(file, jpeg.toByteArray());
    }

    private static void chunk(ByteArrayOutputStream png, String type, byte[] data) {
        byte[] name = type.getBytes(StandardCharsets.US_ASCII);
        ByteBuffer out = ByteBuffer.allocate(12 + data.length);
        out.putInt(data.length).put(name).put(data);
        CRC32 crc = new CRC32();
        crc.update(name);
        crc.update(data);
        out.putInt((int) crc.getValue());
        png.writeBytes(out.array());
    }

    /**
     * A JPEG of four components (the JDK's writer given a four-band raster), with an Adobe
     * marker naming the colour transform (0 CMYK, 2 YCCK) when adobeTransform is not negative.
     */
    public static Path fourComponentJpeg(Path file, int adobeTransform) throws IOException {
        WritableRaster raster =
            Raster.createInterleavedRaster(DataBuffer.TYPE_BYTE, 16, 8, 4, null);
        for (int y = 0; y < 8; y++) {
            for (int x = 0; x < 16; x++) {
                raster.setPixel(x, y, new int[] {255, 255 - 8 * x, 255, 240});
            }
        }
        ByteArrayOutputStream jpeg = new ByteArrayOutputStream();
        ImageWriter writer = ImageIO.getImageWritersByFormatName("jpeg").next();
        try (ImageOutputStream out = ImageIO.createImageOutputStream(jpeg)) {
            writer.setOutput(out);
            writer.write(null, new IIOImage(raster, null, null), null);
        } finally {
            writer.dispose();
        }
        byte[] plain = jpeg.toByteArray();
        if (adobeTransform < 0) {
            return Files.write(file, plain);
        }
        // APP14 "Adobe" right after the start-of-image marker: version 100, no flags.
        ByteArrayOutputStream marked = new ByteArrayOutputStream();
        marked.write(plain, 0, 2);
        marked.write(new byte[] {(byte) 0xFF, (byte) 0xEE, 0, 14, 'A', 'd', 'o', 'b', 'e', 0, 100,
            0, 0, 0, 0, (byte) adobeTransform});
        marked.write(plain, 2, plain.length - 2);
        return Files.write(file, marked.toByteArray());
    }
}
