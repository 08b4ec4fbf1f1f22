package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertThrows;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import org.junit.jupiter.api.AfterEach;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;

/** Both build modes through the JNI path: the mode of a tree, its files, threads, previews. */
class BptSegmenterBuildModeTest {
    private static final TestPhotos.Rgb COFFEE = TestPhotos.readSample("coffee.png");
    private static final byte[] SCRIBBLES =
        TestPhotos.readScribbles("coffee-scribbles.png", COFFEE.width, COFFEE.height);

    @AfterEach
    void defaultThreads() {
        BptSegmenter.setThreads(0);
    }

    private static byte[] mask(BptSegmenter segmenter) {
        byte[] mask = new byte[COFFEE.width * COFFEE.height];
        segmenter.segment(SCRIBBLES, mask);
        return mask;
    }

    @ParameterizedTest
    @EnumSource(BuildMode.class)
    void treeFilesKeepTheModeAndTheMasks(BuildMode mode) throws IOException {
        ByteArrayOutputStream file = new ByteArrayOutputStream();
        byte[] built;
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(COFFEE.pixels, COFFEE.width, COFFEE.height, mode, null);
            assertEquals(mode, segmenter.getBuildMode());
            segmenter.saveTree(file);
            built = mask(segmenter);
        }
        // The header's flags (offset 12): bit 0 says the fast build made the tree.
        assertEquals(mode == BuildMode.FAST ? 1 : 0, file.toByteArray()[12]);
        try (BptSegmenter loaded = new BptSegmenter()) {
            loaded.initFromTree(COFFEE.pixels, COFFEE.width, COFFEE.height,
                new ByteArrayInputStream(file.toByteArray()));
            assertEquals(mode, loaded.getBuildMode());
            assertArrayEquals(built, mask(loaded));
        }
    }

    @Test
    void theFastTreeIsTheSameForEveryThreadCount() {
        byte[][] masks = new byte[2][];
        int[] threads = {1, 8};
        for (int i = 0; i < threads.length; i++) {
            BptSegmenter.setThreads(threads[i]);
            try (BptSegmenter segmenter = new BptSegmenter()) {
                segmenter.init(COFFEE.pixels, COFFEE.width, COFFEE.height, BuildMode.FAST, null);
                masks[i] = mask(segmenter);
            }
        }
        assertArrayEquals(masks[0], masks[1]);
    }

    @Test
    void theModeFollowsTheLatestInit() {
        try (BptSegmenter segmenter = new BptSegmenter()) {
            assertEquals(BuildMode.EXACT, segmenter.getBuildMode());
            segmenter.init(COFFEE.pixels, COFFEE.width, COFFEE.height, BuildMode.FAST, null);
            assertEquals(BuildMode.FAST, segmenter.getBuildMode());
            segmenter.init(COFFEE.pixels, COFFEE.width, COFFEE.height);
            assertEquals(BuildMode.EXACT, segmenter.getBuildMode());
            assertThrows(NullPointerException.class,
                () -> segmenter.init(COFFEE.pixels, COFFEE.width, COFFEE.height, null, null));
            segmenter.finish();
            assertEquals(BuildMode.EXACT, segmenter.getBuildMode());
        }
    }

    @Test
    void theProgressiveSegmenterBuildsInTheGivenMode() {
        byte[] expected;
        try (BptSegmenter direct = new BptSegmenter()) {
            direct.init(COFFEE.pixels, COFFEE.width, COFFEE.height, BuildMode.FAST, null);
            expected = mask(direct);
        }
        try (ProgressiveSegmenter progressive = new ProgressiveSegmenter()) {
            progressive.init(COFFEE.pixels, COFFEE.width, COFFEE.height, BuildMode.FAST, null);
            byte[] mask = new byte[COFFEE.width * COFFEE.height];
            assertEquals(ProgressiveSegmenter.Tree.FULL, progressive.segment(SCRIBBLES, mask));
            assertArrayEquals(expected, mask);
        }
    }
}
