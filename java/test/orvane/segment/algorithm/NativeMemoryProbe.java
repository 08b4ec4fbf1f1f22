package orvane.segment.algorithm;

import java.util.ArrayList;
import java.util.List;
import java.util.concurrent.CancellationException;

/**
 * Run in a JVM of its own by {@link BptSegmenterNativeMemoryTest}, with a small Java heap, so
 * that its resident memory is the native memory the loop leaves behind. Prints one line of
 * numbers in kilobytes: before the loop, the most seen during it, after it, the number of objects
 * kept, and the resident memory after the first third of the loop (those two once settled).
 *
 * <ul>
 *   <li>{@code held N W H}: resident memory before and after building N hierarchies kept alive;
 *   <li>{@code dropped N W H}: before, and the most seen while building N hierarchies on objects
 *       dropped without close();
 *   <li>{@code cancelled N W H}: before, and the most seen over N builds on one object, each
 *       stopped at 30 %.
 * </ul>
 */
final class NativeMemoryProbe {
    private NativeMemoryProbe() {}

    public static void main(String[] args) {
        String mode = args[0];
        int n = Integer.parseInt(args[1]);
        int width = Integer.parseInt(args[2]);
        int height = Integer.parseInt(args[3]);
        TestPhotos.Rgb image = TestPhotos.twoHalves(width, height, 5);
        List<BptSegmenter> kept = new ArrayList<>();
        BptSegmenter reused = new BptSegmenter();
        // Warm up the allocator and the JVM so that the baseline holds what they keep anyway.
        for (int i = 0; i < 3; i++) {
            step(mode, image, reused, kept);
        }
        kept.clear();
        reused.finish();
        System.gc();
        long before = TestPhotos.residentKilobytes();
        long most = before;
        long third = before;
        for (int i = 0; i < n; i++) {
            step(mode, image, reused, kept);
            most = Math.max(most, TestPhotos.residentKilobytes());
            if (i == n / 3) {
                third = settled();
            }
        }
        long after = settled();
        System.out.println(before + " " + most + " " + after + " " + kept.size() + " " + third);
    }

    /**
     * Resident memory once a stopped build's memory, which a thread of the library frees after
     * init has returned, has been given back.
     */
    private static long settled() {
        long last = TestPhotos.residentKilobytes();
        for (int i = 0; i < 50; i++) {
            try {
                Thread.sleep(100);
            } catch (InterruptedException e) {
                Thread.currentThread().interrupt();
                break;
            }
            long now = TestPhotos.residentKilobytes();
            if (i >= 4 && Math.abs(now - last) < 256) {
                return now;
            }
            last = now;
        }
        return last;
    }

    private static void step(
        String mode, TestPhotos.Rgb image, BptSegmenter reused, List<BptSegmenter> kept) {
        switch (mode) {
            case "held": {
                BptSegmenter segmenter = new BptSegmenter();
                segmenter.init(image.pixels, image.width, image.height);
                kept.add(segmenter);
                break;
            }
            case "dropped":
                new BptSegmenter().init(image.pixels, image.width, image.height);
                break;
            case "cancelled":
                try {
                    reused.init(image.pixels, image.width, image.height, f -> f < 0.3);
                    throw new AssertionError("the build was not stopped");
                } catch (CancellationException expected) {
                    // the point of the exercise
                }
                break;
            default:
                throw new IllegalArgumentException(mode);
        }
    }
}
