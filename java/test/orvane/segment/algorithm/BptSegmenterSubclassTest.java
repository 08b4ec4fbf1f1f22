package orvane.segment.algorithm;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import java.util.List;
import org.junit.jupiter.api.Test;

/**
 * Subclasses cannot reach the native object: a field of their own named {@code peer} is never
 * taken for it, and no copy can share it. Each case runs in a child JVM, so that a crash fails
 * the test rather than the run.
 */
class BptSegmenterSubclassTest {
    private static final int W = 160;
    private static final int H = 160;

    @Test
    void subclassWithItsOwnPeerFieldIsAnsweredCorrectly() throws Exception {
        ChildJvm child = ChildJvm.run(Child.class, List.of(), "shadow");
        assertEquals(0, child.status, child.toString());
        assertTrue(child.hasLine("mask: foreground and background"), child.toString());
        assertTrue(child.hasLine("own peer: 3054198966"), "left as the subclass set it\n" + child);
        assertTrue(child.hasLine("native peer: set"), child.toString());
        assertTrue(child.hasLine("after finish: 0"), child.toString());
    }

    @Test
    void cloneIsRefusedSoNoTwoObjectsShareANativeObject() throws Exception {
        ChildJvm child = ChildJvm.run(Child.class, List.of(), "clone");
        assertEquals(0, child.status, child.toString());
        assertTrue(child.hasLine("clone: java.lang.CloneNotSupportedException"), child.toString());
        assertTrue(child.hasLine("mask: foreground and background"), child.toString());
    }

    /** A subclass that keeps a long of its own under the same name. */
    static class Shadowing extends BptSegmenter { long peer = 0xB60B60B6L; }

    /** A subclass that would copy itself. */
    static class Copying extends BptSegmenter implements Cloneable {
        Copying copy() throws CloneNotSupportedException { return (Copying) super.clone(); }
    }

    /** The child: runs one case and prints what it saw. */
    static final class Child {
        public static void main(String[] args) throws Exception {
            TestPhotos.Rgb image = TestPhotos.twoHalves(W, H, 3);
            byte[] scribbles = TestPhotos.twoStrokes(W, H);
            byte[] mask = new byte[W * H];
            if (args[0].equals("shadow")) {
                Shadowing s = new Shadowing();
                s.init(image.pixels, W, H);
                s.peer = 0xB60B60B6L;
                s.segment(scribbles, mask);
                System.out.println("mask: " + verdict(mask));
                System.out.println("own peer: " + s.peer);
                System.out.println("native peer: " + (TestPhotos.peer(s) != 0 ? "set" : "0"));
                s.finish();
                System.out.println("after finish: " + TestPhotos.peer(s));
            } else {
                Copying original = new Copying();
                original.init(image.pixels, W, H);
                try {
                    Copying copy = original.copy();
                    copy.finish();
                    System.out.println("clone: made a copy");
                } catch (CloneNotSupportedException e) {
                    System.out.println("clone: " + e.getClass().getName());
                }
                original.segment(scribbles, mask);
                System.out.println("mask: " + verdict(mask));
                original.close();
            }
        }

        private static String verdict(byte[] mask) {
            boolean fg = mask[80 * W + 10] == TestPhotos.FOREGROUND;
            boolean bg = mask[80 * W + 150] == TestPhotos.BACKGROUND;
            return fg && bg ? "foreground and background" : "wrong";
        }
    }
}
