package orvane.segment.gui;

import static org.junit.jupiter.api.Assertions.assertArrayEquals;
import static org.junit.jupiter.api.Assertions.assertEquals;

import org.junit.jupiter.params.ParameterizedTest;
import org.junit.jupiter.params.provider.CsvSource;

class MaskCodesTest {
    @ParameterizedTest(name = "mask code {0} is grey {1}")
    @CsvSource({"1, 255", "2, 0", "0, 128", "3, 128", "-1, 128"})
    void maskCodesBecomeTheCommandLineToolsGreys(byte code, int grey) {
        assertEquals(grey, MaskCodes.maskGrey(code));
        assertArrayEquals(new byte[] {(byte) grey}, MaskCodes.maskToGrey(new byte[] {code}));
        int[] cutout = MaskCodes.cutout(new byte[] {10, 20, 30}, new byte[] {code}, 1, 1);
        assertEquals(grey << 24 | 0x0a141e, cutout[0]);
    }
}
