package orvane.segment.gui;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.File;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.EnumSource;
import orvane.segment.algorithm.BptSegmenter;
import orvane.segment.algorithm.BuildMode;
import orvane.segment.algorithm.QueryMode;
import orvane.segment.io.ImageFiles;
import orvane.segment.io.RgbImage;
import orvane.segment.io.Scribbles;

/** The tool's path to the library, on the sample, against a direct call of the public API. */
@Timeout(120)
class NativeSessionTest {
    static File sample(String name) {
        return new File(System.getProperty("bptseg.samples", "samples"), name);
    }

    /**
     * The library warns of a photo of 4 rows with a line it leaves open on standard error; the
     * tool ends it there, and ends nothing for a photo large enough.
     */
    @Test
    void theTooSmallWarningsLineIsEnded() {
        java.io.PrintStream before = System.err;
        java.io.ByteArrayOutputStream captured = new java.io.ByteArrayOutputStream();
        try (NativeSegmenter small = new NativeSegmenter(BuildMode.FAST);
             NativeSegmenter large = new NativeSegmenter(BuildMode.FAST)) {
            System.setErr(new java.io.PrintStream(captured, true));
            small.init(new byte[3 * 8 * 4], 8, 4, null);
            assertEquals(System.lineSeparator(), captured.toString());
            captured.reset();
            large.init(new byte[3 * 8 * 8], 8, 8, null);
            assertEquals("", captured.toString());
        } finally {
            System.setErr(before);
        }
    }

    @ParameterizedTest
    @EnumSource(BuildMode.class)
    void theSessionsMaskOfTheSampleIsTheLibrarysMask(BuildMode mode) throws Exception {
        RgbImage image = ImageFiles.readRgb(sample("coffee.png").toPath());
        byte[] codes =
            Scribbles.read(sample("coffee-scribbles.png").toPath(), image.width(), image.height())
                .codes();
        // The tool paints the file as strokes; the map they give is what it sends.
        ImageDocument doc = new ImageDocument(sample("coffee.png"), image);
        doc.paintAndCommit(ScribbleImport.toStrokes(codes, image.width(), image.height()));
        assertArrayEquals(codes, doc.canvas().snapshot());

        LinkedBlockingQueue<Object> reports = new LinkedBlockingQueue<>();
        SegmentationSession session = new SegmentationSession(image,
            () -> new NativeSegmenter(mode), Runnable::run, new SegmentationSession.Listener() {
                @Override
                public void initialised(long initNanos) {}

                @Override
                public void segmented(SegmentResult result) {
                    reports.add(result);
                }

                @Override
                public void failed(String operation, Throwable error) {
                    reports.add(error);
                }
            });
        session.start();
        session.requestSegment(doc.canvas().revision(), doc.canvas().snapshot());
        Object report = reports.poll(100, TimeUnit.SECONDS);
        session.close();
        assertTrue(session.awaitReleased(100, TimeUnit.SECONDS));
        assertTrue(report instanceof SegmentResult, "got " + report);
        SegmentResult result = (SegmentResult) report;

        byte[] expected = new byte[image.width() * image.height()];
        try (BptSegmenter direct = new BptSegmenter()) {
            direct.init(image.rgb(), image.width(), image.height(), mode, null);
            assertEquals(mode, direct.getBuildMode());
            // The session answers in the refined mode unless told otherwise.
            direct.segment(codes, expected, QueryMode.REFINED);
        }
        assertArrayEquals(expected, result.mask());
        assertEquals(doc.canvas().revision(), result.revision());
        int foreground = 0;
        for (byte b : expected) {
            foreground += b == 1 ? 1 : 0;
        }
        assertTrue(foreground > 0 && foreground < expected.length, "a real cut: " + foreground);
    }
}
