package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/** The sample photographs end to end through the JNI path. */
class BptSegmenterSamplesTest {
    @ParameterizedTest
    @ValueSource(strings = {"coffee", "astronaut"})
    void completeMaskKeepsEveryScribble(String sample) {
        TestPhotos.Rgb image = TestPhotos.readSample(sample + ".png");
        byte[] scribbles =
            TestPhotos.readScribbles(sample + "-scribbles.png", image.width, image.height);
        byte[] mask = new byte[image.width * image.height];
        try (BptSegmenter segmenter = new BptSegmenter()) {
            long t0 = System.nanoTime();
            segmenter.init(image.pixels, image.width, image.height);
            long t1 = System.nanoTime();
            segmenter.segment(scribbles, mask);
            long t2 = System.nanoTime();
            System.out.printf("%s %dx%d: init %.1f ms, segment %.1f ms%n", sample, image.width,
                image.height, (t1 - t0) / 1e6, (t2 - t1) / 1e6);
        }
        int foreground = 0;
        int background = 0;
        for (int i = 0; i < mask.length; i++) {
            byte decision = mask[i];
            assertTrue(decision == TestPhotos.FOREGROUND || decision == TestPhotos.BACKGROUND,
                "pixel " + i + " undecided (" + decision + ")");
            if (scribbles[i] == TestPhotos.FOREGROUND || scribbles[i] == TestPhotos.BACKGROUND) {
                assertEquals(scribbles[i], decision, "scribbled pixel " + i);
            }
            if (decision == TestPhotos.FOREGROUND) {
                foreground++;
            } else {
                background++;
            }
        }
        assertTrue(foreground > 0 && background > 0, "both kinds present");
    }
}
