// Times the merge loop of the first stage on one photograph, resampled, and
// prints a digest of the finished tree, so that two builds of the engine can
// be compared on the same pixels by running them in turn (A/B):
//
//   bptseg-stage1-bench PHOTO.png MEGAPIXELS [REPEAT] [THREADS]
//
// One line per build: stage-1 milliseconds, microseconds per merge, the
// whole build in milliseconds and the tree's digest.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "png_image.h"
#include "resample.h"
#include "rsst/m_rsst.h"
#include "rsst/rsst_observer.h"
#include "storage/rgbfill.h"
#include "storage/runtime/threadpool.h"
#include "storage/s_cimagestorage.h"
#include "timing.h"
#include "tree/cbinarytree.h"

namespace {

using bench::Clock;
using bench::msSince;

class Stage1Timer : public RsstObserver {
public:
    void phaseBegin(M_RSST&, bptseg::BuildPhase phase) override {
        if (phase == bptseg::BuildPhase::Stage1)
            m_start = Clock::now();
    }
    void phaseEnd(M_RSST& engine, bptseg::BuildPhase phase) override {
        if (phase == bptseg::BuildPhase::Stage1) {
            ms = msSince(m_start);
            merges = engine.m_uiMergesDone;
        }
    }
    double ms = 0;
    unsigned int merges = 0;

private:
    Clock::time_point m_start;
};

std::uint64_t treeDigest(const CBinaryTree& tree) {
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](long long v) {
        h ^= static_cast<std::uint64_t>(v);
        h *= 1099511628211ull;
    };
    for (int i = 0; i < tree.m_iNumberOfNodes; ++i) {
        const STreeNode& n = tree.m_pNodes[i];
        mix(n.m_iParent);
        mix(n.m_iLeftChild);
        mix(n.m_iRightChild);
    }
    return h;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr,
                     "usage: bptseg-stage1-bench PHOTO.png MEGAPIXELS [REPEAT] [THREADS]\n");
        return 2;
    }
    const PngImage photo = readPngRgb(argv[1]);
    const double megapixels = std::atof(argv[2]);
    const int repeat = argc > 3 ? std::atoi(argv[3]) : 1;
    if (argc > 4)
        setPoolThreadCount(std::atoi(argv[4]));
    const double factor =
        std::sqrt(megapixels * 1e6 / (static_cast<double>(photo.width) * photo.height));
    const PngImage img = resampleBilinear(photo, factor);
    for (int r = 0; r < repeat; ++r) {
        Clock::time_point t = Clock::now();
        S_CImageStorage storage;
        fillStorageFromRgb(storage, img.height, img.width, img.data.data());
        auto engine = std::make_unique<M_RSST>();
        CBinaryTree tree;
        Stage1Timer timer;
        engine->processFrame(storage, tree, &timer);
        const double build = msSince(t);
        std::printf("%dx%d stage1 %.1f ms %.3f us/merge build %.1f ms digest %016llx\n", img.width,
                    img.height, timer.ms, 1000.0 * timer.ms / timer.merges, build,
                    static_cast<unsigned long long>(treeDigest(tree)));
        std::fflush(stdout);
    }
    return 0;
}
