// The L*u*v* conversion of byte colours, one at a time and in runs.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <vector>

#include "rsst/luvconversion.h"
#include "synthetic_images.h"

namespace {

// The batched conversion of the engine's input gives each colour's own
// conversion bit for bit: dark colours on either side of the lightness knee,
// black, white and random ones, in runs of lengths around the batch sizes.
TEST(RsstLuv, RunsConvertLikeSingleColours) {
    std::vector<E_RgbPel> pels;
    for (int c = 0; c < 256; ++c) {
        pels.push_back(E_RgbPel{static_cast<unsigned char>(c), static_cast<unsigned char>(c),
                                static_cast<unsigned char>(c)});
    }
    const std::vector<E_RgbPel> random = bptseg::test::pelsOf(
        bptseg::test::noiseImage(5000, 1, 3, bptseg::test::NoiseDraw::Mt19937PerByte));
    pels.insert(pels.end(), random.begin(), random.end());
    const double* linear = linearByteTable();
    for (std::size_t n :
         {std::size_t{1}, std::size_t{5}, std::size_t{64}, std::size_t{67}, pels.size()}) {
        std::vector<LuvColour> run(n);
        luvOfByteRun(linear, pels.data(), n, run.data());
        for (std::size_t i = 0; i < n; ++i) {
            const LuvColour one = luvOfBytes(linear, pels[i].r, pels[i].g, pels[i].b);
            ASSERT_EQ(std::memcmp(&one, &run[i], sizeof one), 0) << "n " << n << " i " << i;
        }
    }
}

}  // namespace
