package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertFalse;
import static org.junit.jupiter.api.Assertions.assertTrue;
import static org.junit.jupiter.api.Assumptions.assumeFalse;

import java.awt.image.BufferedImage;
import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.attribute.PosixFilePermissions;
import java.util.Arrays;
import java.util.stream.Stream;
import java.util.zip.CRC32;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;
import orvane.segment.io.TestFiles;

/** Every failure is one line on standard error with a non-zero exit status, and writes nothing. */
class SegmentImageErrorTest {
    @TempDir static Path dir;

    private static final Path photo = ToolRun.samples().resolve("coffee.png");
    private static final Path scribbles = ToolRun.samples().resolve("coffee-scribbles.png");

    static Stream<Arguments> failures() throws IOException {
        Path samples = ToolRun.samples();
        String photo = samples.resolve("coffee.png").toString();
        String scribbles = samples.resolve("coffee-scribbles.png").toString();
        String missing = dir.resolve("missing.png").toString();
        String text = write("notes.png", "not a picture");
        String truncated = truncatedCopy(samples.resolve("coffee.png"));
        String small = image("small.png", codesImage(10, 10, (byte) 1, (byte) 2));
        String noForeground = image("no-fg.png", codesImage(600, 400, (byte) 2, (byte) 0));
        String noBackground = image("no-bg.png", codesImage(600, 400, (byte) 1, (byte) 0));
        String colourNoForeground = image("colour-no-fg.png", colourOnly(0xFFFF0000));
        String cmyk = TestFiles.fourComponentJpeg(dir.resolve("cmyk.jpg"), 0).toString();
        String bigScribbles =
            TestFiles.pngDeclaring(dir.resolve("big-scribbles.png"), 6000, 4000).toString();
        return Stream.of(
            Arguments.of("only an image", 2, "no scribble file given", new String[] {photo}),
            Arguments.of("unknown option", 2, "unknown option --fast",
                new String[] {photo, scribbles, "--fast"}),
            Arguments.of("repeat zero", 2, "option --repeat needs a whole number",
                new String[] {photo, scribbles, "--repeat", "0"}),
            Arguments.of("out without folder", 2, "option -o needs a value",
                new String[] {photo, scribbles, "-o"}),
            Arguments.of(
                "missing image", 1, missing + ": no such file", new String[] {missing, scribbles}),
            Arguments.of(
                "missing scribbles", 1, missing + ": no such file", new String[] {photo, missing}),
            Arguments.of("folder as image", 1, dir + ": is a folder, not an image",
                new String[] {dir.toString(), scribbles}),
            Arguments.of("not an image", 1, text + ": not an image this tool reads",
                new String[] {text, scribbles}),
            Arguments.of("truncated image", 1, truncated + ": cannot be decoded",
                new String[] {truncated, scribbles}),
            Arguments.of("scribbles of another size", 1,
                small + ": the scribbles are 10 x 10 pixels, the image 600 x 400",
                new String[] {photo, small}),
            Arguments.of("no foreground scribble", 1,
                noForeground + ": no foreground scribble (grey codes: foreground 1, "
                    + "background 2); the library needs both and would leave every "
                    + "pixel undecided",
                new String[] {photo, noForeground}),
            Arguments.of("no background scribble", 1, noBackground + ": no background scribble",
                new String[] {photo, noBackground}),
            Arguments.of("no foreground in a colour drawing", 1,
                colourNoForeground + ": no foreground scribble (colour drawing: "
                    + "foreground pure green (0,255,0)",
                new String[] {photo, colourNoForeground}),
            Arguments.of("four-component JPEG", 1, cmyk + ": a four-component (CMYK or YCCK) image",
                new String[] {cmyk, scribbles}),
            Arguments.of("scribbles declaring another size", 1,
                bigScribbles + ": the scribbles are 6000 x 4000 pixels, the image 600 x 400",
                new String[] {photo, bigScribbles}),
            Arguments.of("bad file after a good one", 1, missing + ": no such file",
                new String[] {photo, scribbles, missing}));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("failures")
    void failsWithOneLine(String name, int status, String message, String[] args)
        throws IOException {
        Path out = dir.resolve("out-" + name.replace(' ', '-'));
        String[] all = new String[args.length + 2];
        all[0] = "--out";
        all[1] = out.toString();
        System.arraycopy(args, 0, all, 2, args.length);
        ToolRun run = ToolRun.of(all);
        assertFailure(run, status, message);
        assertFalse(run.out.contains("init "), "failed before the hierarchy was built\n" + run);
        assertFalse(Files.exists(out), "nothing written");
    }

    @Test
    void imageTooLargeForTheLibrary() throws IOException {
        // One side above 32767; the scribbles are valid, so that the refusal is the photo's.
        int width = 32768;
        int height = 6;
        Path wide = Path.of(
            image("wide.png", new BufferedImage(width, height, BufferedImage.TYPE_INT_RGB)));
        byte[] codes = new byte[width * height];
        codes[0] = 1;
        codes[codes.length - 1] = 2;
        Path wideScribbles =
            Path.of(image("wide-scribbles.png", TestPictures.codes(width, height, codes)));
        ToolRun run = ToolRun.of(
            wide.toString(), wideScribbles.toString(), "-o", dir.resolve("wide-out").toString());
        assertFailure(run, 1,
            wide + ": 32768 x 6 pixels is too large for the library: at most"
                + " 32767 pixels per side and 29,826,161 pixels");
    }

    @Test
    void imageTooLargeIsRefusedFromItsHeader() throws IOException {
        // Only the PNG header: the size is refused before any pixel is decoded.
        Path huge = dir.resolve("huge.png");
        Files.write(huge, pngHeader(40000, 40000));
        ToolRun run = ToolRun.of(huge.toString(), scribbles.toString());
        assertFailure(run, 1, huge + ": 40000 x 40000 pixels is too large for the library");
    }

    @Test
    void unreadableFile() throws IOException {
        Path locked = Files.copy(photo, dir.resolve("locked.png"));
        locked.toFile().deleteOnExit();
        Files.setPosixFilePermissions(locked, PosixFilePermissions.fromString("---------"));
        assumeFalse(Files.isReadable(locked), "permissions do not bind this user (root)");
        ToolRun run = ToolRun.of(locked.toString(), scribbles.toString());
        assertFailure(run, 1, locked + ": not readable");
    }

    @Test
    void noArgumentsPrintsTheUsage() {
        ToolRun run = ToolRun.as("bptseg-segment");
        assertEquals(2, run.status);
        assertTrue(run.err.startsWith("Usage: bptseg-segment IMAGE SCRIBBLES..."), run.toString());
    }

    @Test
    void helpGoesToStandardOutputAndStatesTheLimits() {
        ToolRun run = ToolRun.as("bptseg-segment", "--help");
        assertEquals(0, run.status);
        assertTrue(run.out.startsWith("Usage: bptseg-segment IMAGE SCRIBBLES..."), run.toString());
        assertTrue(run.out.contains("32767 pixels per side and 29,826,161 pixels"), run.out);
        assertEquals("", run.err);
    }

    private static void assertFailure(ToolRun run, int status, String message) {
        assertEquals(status, run.status, run.toString());
        assertTrue(run.err.startsWith("error: " + message), run.toString());
        assertTrue(run.err.endsWith("\n") && run.err.indexOf('\n') == run.err.length() - 1,
            "a single line\n" + run);
    }

    private static BufferedImage codesImage(int width, int height, byte first, byte rest) {
        byte[] codes = new byte[width * height];
        Arrays.fill(codes, rest);
        codes[0] = first;
        return TestPictures.codes(width, height, codes);
    }

    private static BufferedImage colourOnly(int argb) {
        BufferedImage image = new BufferedImage(600, 400, BufferedImage.TYPE_INT_ARGB);
        image.setRGB(300, 200, argb);
        return image;
    }

    private static String image(String name, BufferedImage image) throws IOException {
        return TestPictures.write(image, dir.resolve(name)).toString();
    }

    private static String write(String name, String content) throws IOException {
        return Files.write(dir.resolve(name), content.getBytes(StandardCharsets.UTF_8)).toString();
    }

    private static String truncatedCopy(Path png) throws IOException {
        byte[] bytes = Files.readAllBytes(png);
        return Files.write(dir.resolve("truncated.png"), Arrays.copyOf(bytes, bytes.length / 2))
            .toString();
    }

    /** The signature and IHDR chunk of an 8-bit RGB PNG; no pixel data follows. */
    private static byte[] pngHeader(int width, int height) {
        ByteBuffer header = ByteBuffer.allocate(8 + 25);
        header.put(new byte[] {(byte) 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'});
        header.putInt(13).put("IHDR".getBytes(StandardCharsets.US_ASCII));
        header.putInt(width).putInt(height).put(new byte[] {8, 2, 0, 0, 0});
        CRC32 crc = new CRC32();
        crc.update(header.array(), 12, 17);
        header.putInt((int) crc.getValue());
        return header.array();
    }
}
