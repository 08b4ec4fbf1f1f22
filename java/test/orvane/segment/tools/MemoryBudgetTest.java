package orvane.segment.tools;

import static org.junit.jupiter.api.Assertions.assertEquals;
import static org.junit.jupiter.api.Assertions.assertTrue;

import org.junit.jupiter.api.Test;

/** The default batch budget from whichever figures the system offers. */
class MemoryBudgetTest {
    private static final long GIB = 1L << 30;

    @Test
    void threeQuartersOfTheSmallerKnownFigure() {
        long none = Long.MAX_VALUE;
        // available (-1: unknown), container limit (none), expected budget
        long[][] cases = {
            {8 * GIB, none, 6 * GIB}, // Linux without a limit, or Windows (the JVM's figure)
            {8 * GIB, 4 * GIB, 3 * GIB}, // a container's limit below what is free
            {2 * GIB, 4 * GIB, 3 * GIB / 2}, // less free than the limit allows
            {-1, 4 * GIB, 3 * GIB}, // nothing known but the limit
            {-1, none, 2 * GIB}, // nothing known at all
        };
        for (long[] c : cases) {
            assertEquals(c[2], MemoryBudget.budgetOf(c[0], c[1]), c[0] + " free, limit " + c[1]);
        }
    }

    @Test
    void thisMachinesBudgetIsPartOfItsMemory() {
        long bytes = MemoryBudget.defaultBytes();
        long total = ((com.sun.management.OperatingSystemMXBean)
                          java.lang.management.ManagementFactory.getOperatingSystemMXBean())
                         .getTotalMemorySize();
        assertTrue(bytes > 0 && bytes < total, bytes + " of " + total);
    }
}
