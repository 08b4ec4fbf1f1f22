package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.nio.file.Files;
import java.nio.file.Path;
import java.util.Arrays;
import java.util.stream.Stream;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.function.Executable;
import org.junit.jupiter.api.io.TempDir;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * The size getters, arrays longer than the image, the names in null-argument messages, and
 * ProgressiveSegmenter's saved trees and init without a listener.
 */
class SegmenterApiTest {
    @TempDir Path dir;

    private static final TestPhotos.Rgb IMAGE = TestPhotos.twoHalves(37, 23, 5);
    private static final byte[] STROKES = TestPhotos.twoStrokes(37, 23);

    @Test
    void theSizeIsThatOfTheHierarchyHeld() throws IOException {
        try (BptSegmenter segmenter = new BptSegmenter()) {
            assertEquals(0, segmenter.getWidth());
            assertEquals(0, segmenter.getHeight());
            segmenter.init(IMAGE.pixels, 37, 23);
            assertEquals(37, segmenter.getWidth());
            assertEquals(23, segmenter.getHeight());
            Path tree = dir.resolve("t.bpt");
            segmenter.saveTree(tree);
            segmenter.finish();
            assertEquals(0, segmenter.getWidth());
            segmenter.initFromTree(IMAGE.pixels, 37, 23, tree);
            assertEquals(37, segmenter.getWidth());
            assertEquals(23, segmenter.getHeight());
        }
    }

    @Test
    void longerArraysAreReadAndWrittenOnlyOverTheImage() {
        byte[] exact = new byte[37 * 23];
        byte[] longer = new byte[37 * 23 + 50];
        Arrays.fill(longer, (byte) 9);
        byte[] longImage = Arrays.copyOf(IMAGE.pixels, IMAGE.pixels.length + 30);
        Arrays.fill(longImage, IMAGE.pixels.length, longImage.length, (byte) 200);
        byte[] longStrokes = Arrays.copyOf(STROKES, STROKES.length + 50);
        Arrays.fill(longStrokes, STROKES.length, longStrokes.length, TestPhotos.FOREGROUND);
        try (BptSegmenter plain = new BptSegmenter(); BptSegmenter padded = new BptSegmenter()) {
            plain.init(IMAGE.pixels, 37, 23);
            plain.segment(STROKES, exact);
            padded.init(longImage, 37, 23);
            padded.segment(longStrokes, longer);
        }
        assertArrayEquals(exact, Arrays.copyOf(longer, exact.length));
        for (int i = exact.length; i < longer.length; i++) {
            assertEquals(9, longer[i], "the mask beyond the image is left as it is");
        }
    }

    static Stream<Arguments> nullImages() {
        byte[] tree = new byte[0];
        return Stream.of(
            Arguments.of("BptSegmenter.initFromTree, stream",
                "BptSegmenter.initFromTree: image array is null",
                (Executable) ()
                    -> new BptSegmenter().initFromTree(null, 4, 4, new ByteArrayInputStream(tree))),
            Arguments.of("BptSegmenter.initFromTree, path",
                "BptSegmenter.initFromTree: image array is null",
                (Executable) () -> new BptSegmenter().initFromTree(null, 4, 4, Path.of("t.bpt"))),
            Arguments.of("ProgressiveSegmenter.initFromTree",
                "ProgressiveSegmenter.initFromTree: image array is null",
                (Executable) ()
                    -> new ProgressiveSegmenter().initFromTree(
                        null, 4, 4, new ByteArrayInputStream(tree))));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("nullImages")
    void aNullImageIsNamedByTheMethodCalled(String name, String message, Executable call) {
        assertEquals(message, assertThrows(NullPointerException.class, call).getMessage());
    }

    @Test
    void progressiveSegmenterLoadsAndSavesTreesAndNeedsNoListener() throws IOException {
        byte[] expected = new byte[37 * 23];
        byte[] saved;
        try (BptSegmenter direct = new BptSegmenter()) {
            direct.init(IMAGE.pixels, 37, 23);
            direct.segment(STROKES, expected);
            ByteArrayOutputStream out = new ByteArrayOutputStream();
            direct.saveTree(out);
            saved = out.toByteArray();
        }
        try (ProgressiveSegmenter seg = new ProgressiveSegmenter()) {
            assertThrows(IllegalStateException.class, () -> seg.saveTree(dir.resolve("none")));
            seg.init(IMAGE.pixels, 37, 23);
            assertEquals(ProgressiveSegmenter.Tree.FULL, seg.readyTree());
            Path file = dir.resolve("p.bpt");
            seg.saveTree(file);
            assertArrayEquals(saved, Files.readAllBytes(file));

            seg.initFromTree(IMAGE.pixels, 37, 23, file);
            assertEquals(ProgressiveSegmenter.Tree.FULL, seg.readyTree());
            byte[] mask = new byte[37 * 23];
            assertEquals(ProgressiveSegmenter.Tree.FULL, seg.segment(STROKES, mask));
            assertArrayEquals(expected, mask);

            byte[] other = TestPhotos.twoHalves(37, 23, 6).pixels;
            assertThrows(IllegalArgumentException.class,
                () -> seg.initFromTree(other, 37, 23, new ByteArrayInputStream(saved)));
            assertEquals(null, seg.readyTree(), "a refused file leaves no hierarchy");
        }
    }
}
