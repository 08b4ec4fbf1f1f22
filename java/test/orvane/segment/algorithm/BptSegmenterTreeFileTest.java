package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.EOFException;
import java.io.IOException;
import java.io.InputStream;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/** Saved trees through the JNI path: same masks after a load, and refused files. */
class BptSegmenterTreeFileTest {
    @TempDir Path dir;

    static Stream<Arguments> photos() {
        TestPhotos.Rgb coffee = TestPhotos.readSample("coffee.png");
        TestPhotos.Rgb astronaut = TestPhotos.readSample("astronaut.png");
        TestPhotos.Rgb odd = TestPhotos.twoHalves(37, 23, 5);
        return Stream.of(
            Arguments.of("coffee", coffee,
                TestPhotos.readScribbles("coffee-scribbles.png", coffee.width, coffee.height)),
            Arguments.of("astronaut", astronaut,
                TestPhotos.readScribbles(
                    "astronaut-scribbles.png", astronaut.width, astronaut.height)),
            Arguments.of("odd", odd, TestPhotos.twoStrokes(odd.width, odd.height)));
    }

    private static byte[] mask(BptSegmenter segmenter, TestPhotos.Rgb image, byte[] scribbles) {
        byte[] mask = new byte[image.width * image.height];
        segmenter.segment(scribbles, mask);
        return mask;
    }

    @ParameterizedTest
    @MethodSource("photos")
    void loadedTreeGivesTheBuiltMasks(String name, TestPhotos.Rgb image, byte[] scribbles)
        throws IOException {
        Path file = dir.resolve(name + ".bpt");
        byte[] expected;
        ByteArrayOutputStream stream = new ByteArrayOutputStream();
        try (BptSegmenter built = new BptSegmenter()) {
            built.init(image.pixels, image.width, image.height);
            built.saveTree(file);
            built.saveTree(stream);
            expected = mask(built, image, scribbles);
        }
        assertArrayEquals(Files.readAllBytes(file), stream.toByteArray());
        try (BptSegmenter fromPath = new BptSegmenter();
             BptSegmenter fromStream = new BptSegmenter()) {
            fromPath.initFromTree(image.pixels, image.width, image.height, file);
            assertArrayEquals(expected, mask(fromPath, image, scribbles));
            fromStream.initFromTree(image.pixels, image.width, image.height,
                new ByteArrayInputStream(stream.toByteArray()));
            assertArrayEquals(expected, mask(fromStream, image, scribbles));
        }
    }

    @Test
    void readsExactlyTheTreeFromALongerStream() throws IOException {
        TestPhotos.Rgb image = TestPhotos.twoHalves(16, 12, 1);
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        try (BptSegmenter built = new BptSegmenter()) {
            built.init(image.pixels, image.width, image.height);
            built.saveTree(out);
        }
        out.write(new byte[] {42, 43});
        InputStream in = new ByteArrayInputStream(out.toByteArray());
        try (BptSegmenter loaded = new BptSegmenter()) {
            loaded.initFromTree(image.pixels, image.width, image.height, in);
        }
        assertEquals(42, in.read());
    }

    /** A segmenter with a built tree of the image, and that tree's file. */
    private static byte[] savedTree(TestPhotos.Rgb image) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        try (BptSegmenter built = new BptSegmenter()) {
            built.init(image.pixels, image.width, image.height);
            built.saveTree(out);
        }
        return out.toByteArray();
    }

    @Test
    void refusedFilesNameTheFaultAndKeepTheHierarchy() throws IOException {
        TestPhotos.Rgb image = TestPhotos.twoHalves(20, 14, 2);
        TestPhotos.Rgb other = TestPhotos.twoHalves(20, 14, 3);
        byte[] scribbles = TestPhotos.twoStrokes(image.width, image.height);
        byte[] file = savedTree(image);
        byte[] badMagic = file.clone();
        badMagic[0] = 'X';
        byte[] damaged = file.clone();
        damaged[file.length - 3] ^= 0x20;
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(other.pixels, other.width, other.height);
            byte[] before = mask(segmenter, other, scribbles);
            Object[][] cases = {
                {Arrays.copyOf(file, 30), EOFException.class, "inside its header"},
                {Arrays.copyOf(file, file.length - 1), EOFException.class, "nodes section"},
                {badMagic, IllegalArgumentException.class, "magic"},
                {damaged, IllegalArgumentException.class, "damaged"},
                {savedTree(other), IllegalArgumentException.class, "another photo"},
                {savedTree(TestPhotos.twoHalves(22, 14, 2)), IllegalArgumentException.class,
                    "not for this one"},
            };
            for (Object[] c : cases) {
                @SuppressWarnings("unchecked")
                Class<? extends Exception> type = (Class<? extends Exception>) c[1];
                Exception e = assertThrows(type,
                    ()
                        -> segmenter.initFromTree(image.pixels, image.width, image.height,
                            new ByteArrayInputStream((byte[]) c[0])));
                assertTrue(e.getMessage().contains((String) c[2]), e.getMessage());
                assertArrayEquals(before, mask(segmenter, other, scribbles), "still usable");
            }
        }
    }

    @Test
    void argumentsAreChecked() throws IOException {
        TestPhotos.Rgb image = TestPhotos.twoHalves(12, 10, 4);
        byte[] file = savedTree(image);
        try (BptSegmenter segmenter = new BptSegmenter()) {
            assertThrows(IllegalStateException.class, () -> segmenter.saveTree(dir.resolve("x")));
            assertThrows(NullPointerException.class,
                () -> segmenter.initFromTree(image.pixels, 12, 10, (InputStream) null));
            assertThrows(NullPointerException.class,
                () -> segmenter.initFromTree(null, 12, 10, new ByteArrayInputStream(file)));
            assertThrows(IllegalArgumentException.class,
                ()
                    -> segmenter.initFromTree(
                        Arrays.copyOf(image.pixels, 100), 12, 10, new ByteArrayInputStream(file)));
            assertThrows(java.nio.file.NoSuchFileException.class,
                () -> segmenter.initFromTree(image.pixels, 12, 10, dir.resolve("absent")));
            segmenter.initFromTree(image.pixels, 12, 10, new ByteArrayInputStream(file));
            Path saved = dir.resolve("again.bpt");
            segmenter.saveTree(saved);
            assertArrayEquals(file, Files.readAllBytes(saved));
            try (Stream<Path> left = Files.list(dir)) {
                assertEquals(1, left.count(), "no temporary file left behind");
            }
        }
    }
}
