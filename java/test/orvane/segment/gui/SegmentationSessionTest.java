package orvane.segment.gui;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNull;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.BlockingQueue;
import java.util.concurrent.CancellationException;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.LinkedBlockingQueue;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicInteger;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import orvane.segment.algorithm.ProgressiveSegmenter;
import orvane.segment.algorithm.ProgressiveSegmenter.Tree;
import orvane.segment.io.RgbImage;

/** The threading of a session, driven by a scripted segmenter and a hand-run callback queue. */
@Timeout(30)
class SegmentationSessionTest {
    private static final RgbImage IMAGE = new RgbImage(2, 2, new byte[12]);

    /** A segmenter that can be held inside its calls and counts them; codes the mask as fg. */
    static class ScriptedSegmenter implements Segmenter {
        final CountDownLatch initGate = new CountDownLatch(1);
        final CountDownLatch initEntered = new CountDownLatch(1);
        volatile CountDownLatch segmentGate = new CountDownLatch(0);
        final CountDownLatch segmentEntered = new CountDownLatch(1);
        final AtomicInteger inits = new AtomicInteger();
        final AtomicInteger closes = new AtomicInteger();
        final AtomicInteger cancels = new AtomicInteger();
        final AtomicInteger running = new AtomicInteger();
        final AtomicInteger overlaps = new AtomicInteger();
        final List<Byte> firstBytes = new ArrayList<>();
        volatile RuntimeException failNextSegment;

        @Override
        public void init(
            byte[] rgb, int width, int height, ProgressiveSegmenter.Listener listener) {
            init(rgb, width, height);
        }

        void init(byte[] rgb, int width, int height) {
            enter();
            inits.incrementAndGet();
            initEntered.countDown();
            await(initGate);
            running.decrementAndGet();
        }

        @Override
        public void cancel() {
            cancels.incrementAndGet();
        }

        @Override
        public Tree segment(byte[] scribbles, byte[] mask) {
            enter();
            try {
                segmentEntered.countDown();
                await(segmentGate);
                synchronized (firstBytes) {
                    firstBytes.add(scribbles[0]);
                }
                RuntimeException failure = failNextSegment;
                if (failure != null) {
                    failNextSegment = null;
                    throw failure;
                }
                java.util.Arrays.fill(mask, (byte) 1);
                return Tree.FULL;
            } finally {
                running.decrementAndGet();
            }
        }

        @Override
        public void close() {
            enter();
            closes.incrementAndGet();
            running.decrementAndGet();
        }

        private void enter() {
            if (running.incrementAndGet() > 1) {
                overlaps.incrementAndGet();
            }
        }

        private static void await(CountDownLatch latch) {
            try {
                latch.await();
            } catch (InterruptedException e) {
                throw new IllegalStateException(e);
            }
        }
    }

    /** Stands in for the event thread: reports queue up until the test runs them. */
    static final class Reports implements SegmentationSession.Listener {
        final BlockingQueue<Runnable> queue = new LinkedBlockingQueue<>();
        final List<String> seen = new ArrayList<>();
        final List<SegmentResult> results = new ArrayList<>();

        @Override
        public void initialised(long initNanos) {
            seen.add("init");
        }

        @Override
        public void segmented(SegmentResult result) {
            seen.add("segment " + result.revision());
            results.add(result);
        }

        @Override
        public void failed(String operation, Throwable error) {
            seen.add(operation + " failed: " + error.getMessage());
        }

        @Override
        public void ready(Tree tree) {
            seen.add("ready " + tree);
        }

        @Override
        public void cancelled() {
            seen.add("cancelled");
        }

        @Override
        public void building(Tree tree, double fraction, long elapsedNanos) {
            seen.add("building " + tree + " " + fraction);
        }

        /** Runs the next report; waits for it. */
        void runNext() throws InterruptedException {
            Runnable r = queue.poll(20, TimeUnit.SECONDS);
            assertTrue(r != null, "no report arrived; seen " + seen);
            r.run();
        }
    }

    private final ScriptedSegmenter segmenter = new ScriptedSegmenter();
    private final Reports reports = new Reports();
    private final SegmentationSession session =
        new SegmentationSession(IMAGE, () -> segmenter, reports.queue::add, reports);

    private static byte[] scribbles(int first) { return new byte[] {(byte) first, 2, 0, 0}; }

    @Test
    void requestsWaitForInitAndOnlyTheLatestOfThoseMadeMeanwhileRuns() throws Exception {
        session.start();
        session.requestSegment(1, scribbles(1));
        session.requestSegment(2, scribbles(2));
        session.requestSegment(3, scribbles(0));
        segmenter.initGate.countDown();
        reports.runNext();
        reports.runNext();
        reports.runNext();
        assertEquals(List.of("init", "ready FULL", "segment 3"), reports.seen);
        assertEquals(List.of((byte) 0), segmenter.firstBytes);
        assertEquals(0, segmenter.overlaps.get());
        session.close();
        assertTrue(session.awaitReleased(20, TimeUnit.SECONDS));
    }

    @Test
    void whileAQueryRunsNewRequestsReplaceEachOther() throws Exception {
        segmenter.initGate.countDown();
        segmenter.segmentGate = new CountDownLatch(1);
        session.start();
        reports.runNext();
        reports.runNext();
        session.requestSegment(1, scribbles(1));
        assertTrue(segmenter.segmentEntered.await(20, TimeUnit.SECONDS));
        session.requestSegment(2, scribbles(2));
        session.requestSegment(3, scribbles(1));
        session.requestSegment(4, scribbles(0));
        segmenter.segmentGate.countDown();
        reports.runNext();
        reports.runNext();
        assertEquals(List.of("init", "ready FULL", "segment 1", "segment 4"), reports.seen);
        assertEquals(List.of((byte) 1, (byte) 0), segmenter.firstBytes);
        assertArrayEquals(new byte[] {1, 1, 1, 1}, reports.results.get(1).mask());
        assertTrue(reports.results.get(1).hasBackground());
        session.close();
        assertTrue(session.awaitReleased(20, TimeUnit.SECONDS));
        assertEquals(0, segmenter.overlaps.get());
    }

    @Test
    void closingDuringInitClosesTheSegmenterAfterItAndReportsNothing() throws Exception {
        session.start();
        session.requestSegment(1, scribbles(1));
        assertTrue(segmenter.initEntered.await(20, TimeUnit.SECONDS));
        session.close();
        session.requestSegment(2, scribbles(1));
        assertTrue(!session.awaitReleased(200, TimeUnit.MILLISECONDS), "closed while in init");
        assertEquals(1, segmenter.cancels.get(), "closing stops the build");
        segmenter.initGate.countDown();
        assertTrue(session.awaitReleased(20, TimeUnit.SECONDS));
        assertEquals(1, segmenter.closes.get());
        // Reports already queued are dropped when they run after close.
        while (!reports.queue.isEmpty()) {
            reports.queue.poll().run();
        }
        assertEquals(List.of(), reports.seen);
        assertEquals(List.of(), segmenter.firstBytes);
        session.close();
        assertEquals(1, segmenter.closes.get());
    }

    @Test
    void blankScribblesAreNotSentToTheLibrary() throws Exception {
        segmenter.initGate.countDown();
        session.start();
        reports.runNext();
        reports.runNext();
        session.requestSegment(7, new byte[4]);
        reports.runNext();
        SegmentResult blank = reports.results.get(0);
        assertNull(blank.mask());
        assertEquals(7, blank.revision());
        assertEquals(4, blank.overlay().length);
        assertEquals(List.of(), segmenter.firstBytes);
        session.close();
    }

    @Test
    void aFailedQueryIsReportedAndTheHierarchyIsBuiltAgain() throws Exception {
        segmenter.initGate.countDown();
        session.start();
        reports.runNext();
        reports.runNext();
        segmenter.failNextSegment = new RuntimeException("too many zones");
        session.requestSegment(1, scribbles(1));
        reports.runNext();
        reports.runNext();
        reports.runNext();
        // The rebuilt hierarchy answers the latest scribbles by itself, then the new request.
        reports.runNext();
        session.requestSegment(2, scribbles(1));
        reports.runNext();
        assertEquals(List.of("init", "ready FULL", "segment failed: too many zones", "init",
                         "ready FULL", "segment 1", "segment 2"),
            reports.seen);
        assertEquals(2, segmenter.inits.get());
        session.close();
        assertTrue(session.awaitReleased(20, TimeUnit.SECONDS));
        assertEquals(1, segmenter.closes.get());
    }

    @Test
    void afterAFailedInitNoQueryReachesTheSegmenter() throws Exception {
        Reports failing = new Reports();
        ScriptedSegmenter broken = new ScriptedSegmenter() {
            @Override
            void init(byte[] rgb, int width, int height) {
                throw new IllegalArgumentException("image too large");
            }
        };
        SegmentationSession s =
            new SegmentationSession(IMAGE, () -> broken, failing.queue::add, failing);
        s.start();
        s.requestSegment(1, scribbles(1));
        failing.runNext();
        s.close();
        assertTrue(s.awaitReleased(20, TimeUnit.SECONDS));
        assertEquals(List.of("init failed: image too large"), failing.seen);
        assertEquals(List.of(), broken.firstBytes);
        assertEquals(1, broken.closes.get());
    }

    /** A segmenter with a preview: ready(PREVIEW) at once, FULL when the gate opens. */
    static final class PreviewSegmenter extends ScriptedSegmenter {
        volatile Tree tree;

        @Override
        public void init(
            byte[] rgb, int width, int height, ProgressiveSegmenter.Listener listener) {
            assertTrue(listener.progress(Tree.PREVIEW, 1.0));
            tree = Tree.PREVIEW;
            listener.ready(Tree.PREVIEW);
            assertTrue(listener.progress(Tree.FULL, 0.5));
            init(rgb, width, height);
            tree = Tree.FULL;
            listener.ready(Tree.FULL);
        }

        @Override
        public Tree segment(byte[] scribbles, byte[] mask) {
            Tree answering = tree;
            super.segment(scribbles, mask);
            return answering;
        }
    }

    @Test
    void thePreviewAnswersFirstAndTheFullHierarchyAnswersTheSameScribblesAgain() throws Exception {
        PreviewSegmenter preview = new PreviewSegmenter();
        SegmentationSession s =
            new SegmentationSession(IMAGE, () -> preview, reports.queue::add, reports);
        s.start();
        s.requestSegment(5, scribbles(1));
        while (reports.results.isEmpty()) {
            reports.runNext();
        }
        assertEquals(Tree.PREVIEW, reports.results.get(0).tree());
        preview.initGate.countDown();
        while (reports.results.size() < 2) {
            reports.runNext();
        }
        SegmentResult full = reports.results.get(1);
        assertEquals(Tree.FULL, full.tree());
        assertEquals(5, full.revision());
        // The end of init is reported after init returns, and the full tree's
        // answer may come before it.
        while (!reports.seen.contains("init")) {
            reports.runNext();
        }
        assertTrue(reports.seen.containsAll(List.of("ready PREVIEW", "ready FULL", "init")),
            "" + reports.seen);
        assertTrue(
            reports.seen.indexOf("building PREVIEW 1.0") < reports.seen.indexOf("ready PREVIEW")
                || !reports.seen.contains("building PREVIEW 1.0"),
            "" + reports.seen);
        s.close();
        assertTrue(s.awaitReleased(20, TimeUnit.SECONDS));
    }

    @Test
    void cancellingTheBuildStopsItThroughTheProgressListenerAndSaysSo() throws Exception {
        CountDownLatch building = new CountDownLatch(1);
        ScriptedSegmenter endless = new ScriptedSegmenter() {
            @Override
            public void init(
                byte[] rgb, int width, int height, ProgressiveSegmenter.Listener listener) {
                double f = 0;
                while (listener.progress(Tree.FULL, f)) {
                    building.countDown();
                    f = Math.min(0.99, f + 1e-6);
                    Thread.onSpinWait();
                }
                throw new CancellationException("stopped");
            }
        };
        SegmentationSession s =
            new SegmentationSession(IMAGE, () -> endless, reports.queue::add, reports);
        s.start();
        s.requestSegment(1, scribbles(1));
        assertTrue(building.await(20, TimeUnit.SECONDS));
        s.cancelBuild();
        while (!reports.seen.contains("cancelled")) {
            reports.runNext();
        }
        assertTrue(s.buildStopped());
        assertEquals(1, endless.cancels.get());
        assertEquals(List.of(), endless.firstBytes, "no query without a hierarchy");
        s.close();
        assertTrue(s.awaitReleased(20, TimeUnit.SECONDS));
        assertEquals(1, endless.closes.get());
    }
}
