package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertNotEquals;

import java.io.ByteArrayInputStream;
import java.io.ByteArrayOutputStream;
import java.lang.reflect.Field;
import org.junit.jupiter.api.Test;

/**
 * The cleaner's record of the native object follows every change of the peer field, so that a
 * dropped object frees exactly the native object it holds: never one the native side has freed
 * already, never none while it holds one.
 */
class BptSegmenterCleanerTest {
    private static final int W = 160;
    private static final int H = 120;
    private static final TestPhotos.Rgb IMAGE = TestPhotos.twoHalves(W, H, 3);

    /**
     * The address the cleaner would free for this object (0 for nothing). Also used by the child
     * JVM of BptSegmenterOutOfMemoryTest, where a query fails.
     */
    static long registered(BptSegmenter segmenter) throws ReflectiveOperationException {
        Field f = BptSegmenter.class.getDeclaredField("nativeObject");
        f.setAccessible(true);
        Object record = f.get(segmenter);
        if (record == null) {
            return 0;
        }
        Field address = record.getClass().getDeclaredField("address");
        address.setAccessible(true);
        return address.getLong(record);
    }

    private static void assertTracked(BptSegmenter segmenter, String after) throws Exception {
        assertEquals(TestPhotos.peer(segmenter), registered(segmenter), "after " + after);
    }

    @Test
    void everyCallThatChangesThePeerUpdatesTheCleanersRecord() throws Exception {
        BptSegmenter segmenter = new BptSegmenter();
        assertTracked(segmenter, "construction");
        segmenter.init(IMAGE.pixels, W, H);
        assertNotEquals(0, TestPhotos.peer(segmenter));
        assertTracked(segmenter, "init");
        long first = TestPhotos.peer(segmenter);
        segmenter.init(IMAGE.pixels, W, H, f -> true);
        assertTracked(segmenter, "a second init");
        assertNotEquals(0, first);

        ByteArrayOutputStream tree = new ByteArrayOutputStream();
        segmenter.saveTree(tree);
        segmenter.initFromTree(IMAGE.pixels, W, H, new ByteArrayInputStream(tree.toByteArray()));
        assertTracked(segmenter, "initFromTree");

        // A query that fails (only for want of memory) takes the tree with it: checked in the
        // child JVM of BptSegmenterOutOfMemoryTest.

        segmenter.init(IMAGE.pixels, W, H);
        segmenter.finish();
        assertTracked(segmenter, "finish");
        segmenter.init(IMAGE.pixels, W, H);
        segmenter.close();
        assertTracked(segmenter, "close");
    }
}
