package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertSame;
import static org.junit.jupiter.api.Assertions.assertThrows;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.concurrent.CancellationException;
import java.util.concurrent.CountDownLatch;
import java.util.concurrent.TimeUnit;
import java.util.concurrent.atomic.AtomicReference;
import org.junit.jupiter.api.Test;
import org.junit.jupiter.api.Timeout;
import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.ValueSource;

/** Progress reports of init, and the ways of stopping it. */
@Timeout(120)
class BptSegmenterProgressTest {
    private static final TestPhotos.Rgb PHOTO = TestPhotos.readSample("coffee.png");
    private static final byte[] SCRIBBLES =
        TestPhotos.readScribbles("coffee-scribbles.png", PHOTO.width, PHOTO.height);

    private static byte[] maskOf(BptSegmenter segmenter) {
        byte[] mask = new byte[PHOTO.width * PHOTO.height];
        segmenter.segment(SCRIBBLES, mask);
        return mask;
    }

    /** The reports of one build, as the listener saw them, with the thread they came on. */
    private static final class Recorder implements ProgressListener {
        final List<Double> fractions = new ArrayList<>();
        final List<Thread> threads = new ArrayList<>();

        @Override
        public boolean progress(double fractionDone) {
            fractions.add(fractionDone);
            threads.add(Thread.currentThread());
            return true;
        }
    }

    @Test
    void progressRisesFromZeroToOneInSmallStepsOnTheCallingThreadAndChangesNoResult()
        throws IOException {
        byte[] plain;
        ByteArrayOutputStream plainTree = new ByteArrayOutputStream();
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(PHOTO.pixels, PHOTO.width, PHOTO.height);
            plain = maskOf(segmenter);
            segmenter.saveTree(plainTree);
        }
        Recorder recorder = new Recorder();
        try (BptSegmenter segmenter = new BptSegmenter()) {
            segmenter.init(PHOTO.pixels, PHOTO.width, PHOTO.height, recorder);
            assertArrayEquals(plain, maskOf(segmenter), "the same mask with a listener");
            ByteArrayOutputStream tree = new ByteArrayOutputStream();
            segmenter.saveTree(tree);
            assertArrayEquals(plainTree.toByteArray(), tree.toByteArray(), "the same tree");
        }
        List<Double> f = recorder.fractions;
        assertEquals(0.0, f.get(0));
        assertEquals(1.0, f.get(f.size() - 1));
        double widest = 0;
        for (int i = 1; i < f.size(); i++) {
            assertTrue(f.get(i) >= f.get(i - 1), "report " + i + " went back: " + f);
            widest = Math.max(widest, f.get(i) - f.get(i - 1));
        }
        assertTrue(widest <= 0.0101, "a step of " + widest + " between two reports");
        for (Thread t : recorder.threads) {
            assertSame(Thread.currentThread(), t);
        }
    }

    @Test
    void aListenerThatStopsAtThirtyPercentLeavesNoTreeAndTheObjectStaysUsable() {
        byte[] expected;
        try (BptSegmenter reference = new BptSegmenter()) {
            reference.init(PHOTO.pixels, PHOTO.width, PHOTO.height);
            expected = maskOf(reference);
        }
        try (BptSegmenter segmenter = new BptSegmenter()) {
            // A tree from before must go too: a stopped init never leaves an old or half tree.
            segmenter.init(PHOTO.pixels, PHOTO.width, PHOTO.height);
            List<Double> seen = new ArrayList<>();
            assertThrows(CancellationException.class,
                () -> segmenter.init(PHOTO.pixels, PHOTO.width, PHOTO.height, f -> {
                    seen.add(f);
                    return f < 0.3;
                }));
            double last = seen.get(seen.size() - 1);
            assertTrue(last >= 0.3 && last < 0.32, "stopped at " + last);
            assertEquals(0, TestPhotos.peer(segmenter));
            byte[] untouched = new byte[PHOTO.width * PHOTO.height];
            Arrays.fill(untouched, (byte) 42);
            byte[] mask = untouched.clone();
            segmenter.segment(SCRIBBLES, mask);
            assertArrayEquals(untouched, mask, "segment does nothing without a tree");

            segmenter.init(PHOTO.pixels, PHOTO.width, PHOTO.height);
            assertArrayEquals(expected, maskOf(segmenter));
        }
    }

    @Test
    void anExceptionOfTheListenerReachesTheCallerUnchanged() {
        IllegalStateException thrown = new IllegalStateException("from the listener");
        try (BptSegmenter segmenter = new BptSegmenter()) {
            IllegalStateException caught = assertThrows(IllegalStateException.class,
                () -> segmenter.init(PHOTO.pixels, PHOTO.width, PHOTO.height, f -> {
                    if (f > 0.5) {
                        throw thrown;
                    }
                    return true;
                }));
            assertSame(thrown, caught);
            assertEquals(0, TestPhotos.peer(segmenter));
        }
    }

    /** Runs init on a thread of its own; returns what it threw (null for nothing). */
    private static final class BuildThread extends Thread {
        final BptSegmenter segmenter = new BptSegmenter();
        final CountDownLatch running = new CountDownLatch(1);
        final AtomicReference<Throwable> thrown = new AtomicReference<>();
        volatile boolean interruptedAfter;

        @Override
        public void run() {
            try {
                segmenter.init(PHOTO.pixels, PHOTO.width, PHOTO.height, f -> {
                    if (f > 0.05) {
                        running.countDown();
                    }
                    return true;
                });
            } catch (Throwable t) {
                thrown.set(t);
            }
            interruptedAfter = Thread.currentThread().isInterrupted();
        }

        Throwable outcome() throws InterruptedException {
            join(TimeUnit.SECONDS.toMillis(60));
            assertTrue(!isAlive(), "init did not stop");
            return thrown.get();
        }
    }

    @Test
    void interruptingTheThreadStopsItsInitAndKeepsTheInterruptStatus() throws Exception {
        BuildThread build = new BuildThread();
        build.start();
        assertTrue(build.running.await(60, TimeUnit.SECONDS));
        build.interrupt();
        assertTrue(build.outcome() instanceof CancellationException, "" + build.thrown.get());
        assertTrue(build.interruptedAfter);
        assertEquals(0, TestPhotos.peer(build.segmenter));
    }

    @Test
    void anInterruptedThreadDoesNotStartTheThreeArgumentInit() {
        try (BptSegmenter segmenter = new BptSegmenter()) {
            Thread.currentThread().interrupt();
            try {
                assertThrows(CancellationException.class,
                    () -> segmenter.init(PHOTO.pixels, PHOTO.width, PHOTO.height));
            } finally {
                assertTrue(Thread.interrupted(), "the interrupt status stays set");
            }
            assertEquals(0, TestPhotos.peer(segmenter));
        }
    }

    @Test
    void cancelAndCloseFromAnotherThreadStopTheRunningInit() throws Exception {
        BuildThread cancelled = new BuildThread();
        cancelled.start();
        assertTrue(cancelled.running.await(60, TimeUnit.SECONDS));
        cancelled.segmenter.cancel();
        assertTrue(cancelled.outcome() instanceof CancellationException, "" + cancelled.thrown);
        assertEquals(0, TestPhotos.peer(cancelled.segmenter));
        // The request was for that build only: the next one runs to its end.
        cancelled.segmenter.init(PHOTO.pixels, PHOTO.width, PHOTO.height);
        assertTrue(TestPhotos.peer(cancelled.segmenter) != 0);
        cancelled.segmenter.close();

        BuildThread closed = new BuildThread();
        closed.start();
        assertTrue(closed.running.await(60, TimeUnit.SECONDS));
        closed.segmenter.close();
        assertEquals(0, TestPhotos.peer(closed.segmenter));
        assertTrue(closed.outcome() instanceof CancellationException, "" + closed.thrown);
    }

    /**
     * A stop that arrives after init was called but before its build takes the object's lock
     * (here held by the test, as a running call would hold it) still stops that build, with
     * either way of asking for it.
     */
    @ParameterizedTest
    @ValueSource(strings = {"cancel", "close"})
    void aStopBeforeTheBuildTakesTheLockStopsIt(String how) throws Exception {
        BuildThread waiting = new BuildThread();
        synchronized (waiting.segmenter) {
            waiting.start();
            long deadline = System.nanoTime() + TimeUnit.SECONDS.toNanos(60);
            while (waiting.getState() != Thread.State.BLOCKED && System.nanoTime() < deadline) {
                Thread.sleep(1);
            }
            assertEquals(Thread.State.BLOCKED, waiting.getState(), "init waits for the lock");
            if (how.equals("cancel")) {
                waiting.segmenter.cancel();
            } else {
                waiting.segmenter.close();
            }
        }
        assertTrue(waiting.outcome() instanceof CancellationException, "" + waiting.thrown.get());
        assertEquals(0, TestPhotos.peer(waiting.segmenter));
        // That stop was for the init under way only.
        waiting.segmenter.init(PHOTO.pixels, PHOTO.width, PHOTO.height);
        assertTrue(TestPhotos.peer(waiting.segmenter) != 0);
        waiting.segmenter.close();
    }
}
