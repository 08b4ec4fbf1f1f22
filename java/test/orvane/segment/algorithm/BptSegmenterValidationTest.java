package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.Arrays;
import java.util.stream.Stream;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.BeforeEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.Arguments;
import org.junit.jupiter.params.provider.MethodSource;

/**
 * Arguments the native side would misread are refused before anything happens, and the
 * hierarchy the object holds stays usable.
 */
class BptSegmenterValidationTest {
    private static final int W = 40;
    private static final int H = 30;
    private static final TestPhotos.Rgb IMAGE = TestPhotos.twoHalves(W, H, 7);
    private static final byte[] STROKES = TestPhotos.twoStrokes(W, H);

    private BptSegmenter segmenter;
    private byte[] expectedMask;

    @BeforeEach
    void buildHierarchy() {
        segmenter = new BptSegmenter();
        segmenter.init(IMAGE.pixels, W, H);
        expectedMask = new byte[W * H];
        segmenter.segment(STROKES, expectedMask);
    }

    @AfterEach
    void release() {
        segmenter.close();
    }

    static Stream<Arguments> badInits() {
        byte[] image = IMAGE.pixels;
        return Stream.of(
            Arguments.of("null image", null, W, H, NullPointerException.class, "image"),
            Arguments.of("negative width", image, -1, H, IllegalArgumentException.class, "width"),
            Arguments.of("negative height", image, W, -1, IllegalArgumentException.class, "height"),
            Arguments.of(
                "width above 32767", image, 32768, 1, IllegalArgumentException.class, "32767"),
            Arguments.of(
                "height above 32767", image, 1, 32768, IllegalArgumentException.class, "32767"),
            Arguments.of("too many pixels", image, 32767, 32767, IllegalArgumentException.class,
                "too large"),
            Arguments.of("image one byte short", Arrays.copyOf(image, 3 * W * H - 1), W, H,
                IllegalArgumentException.class, "image"),
            Arguments.of(
                "image of another size", image, W, H + 1, IllegalArgumentException.class, "image"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("badInits")
    void refusedInitKeepsTheHierarchy(String name, byte[] image, int width, int height,
        Class<? extends RuntimeException> type, String fragment) {
        long peer = TestPhotos.peer(segmenter);
        RuntimeException e = assertThrows(type, () -> segmenter.init(image, width, height));
        assertEquals(type, e.getClass());
        assertTrue(e.getMessage().contains(fragment), e.getMessage());
        assertEquals(peer, TestPhotos.peer(segmenter), "the old hierarchy stays");
        assertQueryStillWorks();
    }

    static Stream<Arguments> badSegments() {
        byte[] mask = new byte[W * H];
        return Stream.of(
            Arguments.of("null scribbles", null, mask, NullPointerException.class, "scribbles"),
            Arguments.of("null mask", STROKES, null, NullPointerException.class, "mask"),
            Arguments.of("scribbles one byte short", Arrays.copyOf(STROKES, W * H - 1), mask,
                IllegalArgumentException.class, "scribbles"),
            Arguments.of("mask one byte short", STROKES, new byte[W * H - 1],
                IllegalArgumentException.class, "mask"),
            Arguments.of("empty arrays", new byte[0], new byte[0], IllegalArgumentException.class,
                "scribbles"));
    }

    @ParameterizedTest(name = "{0}")
    @MethodSource("badSegments")
    void refusedSegmentLeavesMaskAndHierarchy(String name, byte[] scribbles, byte[] mask,
        Class<? extends RuntimeException> type, String fragment) {
        byte[] target = mask == null ? null : mask.clone();
        if (target != null) {
            Arrays.fill(target, (byte) 42);
        }
        RuntimeException e = assertThrows(type, () -> segmenter.segment(scribbles, target));
        assertEquals(type, e.getClass());
        assertTrue(e.getMessage().contains(fragment), e.getMessage());
        if (target != null) {
            for (byte b : target) {
                assertEquals(42, b, "the mask is not written");
            }
        }
        assertQueryStillWorks();
    }

    @Test
    void nullArraysAreRefusedEvenWithoutHierarchy() {
        try (BptSegmenter fresh = new BptSegmenter()) {
            assertThrows(NullPointerException.class, () -> fresh.segment(null, new byte[1]));
            assertThrows(NullPointerException.class, () -> fresh.segment(new byte[1], null));
        }
    }

    @Test
    void longerArraysAreAccepted() {
        byte[] scribbles = Arrays.copyOf(STROKES, W * H + 100);
        byte[] mask = new byte[W * H + 100];
        Arrays.fill(mask, W * H, mask.length, (byte) 42);
        segmenter.segment(scribbles, mask);
        assertArrayEquals(expectedMask, Arrays.copyOf(mask, W * H));
        for (int i = W * H; i < mask.length; i++) {
            assertEquals(42, mask[i], "bytes past width x height are not written");
        }
    }

    private void assertQueryStillWorks() {
        byte[] mask = new byte[W * H];
        segmenter.segment(STROKES, mask);
        assertArrayEquals(expectedMask, mask);
    }
}
