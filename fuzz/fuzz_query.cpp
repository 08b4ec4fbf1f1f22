// Fuzz target of the scribble query: from the fuzzer's bytes, a small image
// painted from a few palette colours (so that equal colours, and with them
// ties in the merge order and in the decisions, abound) and several scribble
// maps queried in sequence on one tree. Every query is answered by the road
// of block-laid trees (int grids and byte grids, alternately on one and on
// several threads) and by the step-by-step road, and the whole state each
// leaves (mask, every node's label and zone, lists, counter, zone records
// and neighbour lists) must agree bit for bit. Inputs of odd length build the
// tree in the fast mode (so that the corpus keeps its meaning byte for byte),
// whose rounds then merge the palette's long runs of equal colours. The
// refined answer, made from the byte road's exact one, must be the same on
// one and on several threads (its model too), keep every scribbled pixel's
// label, and be the exact answer itself for a query without scribbles of
// both kinds.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "query_state.h"
#include "segmentation/refined/refinedquery.h"
#include "storage/runtime/threadpool.h"

namespace {

// The fuzzer's bytes, read front to back; zeros once they run out.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    int next() { return m_at < m_size ? m_data[m_at++] : 0; }
    int below(int n) { return next() % n; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

constexpr int kMinSide = 5;   // smaller images get no tree
constexpr int kMaxSide = 40;  // keeps one run well under a millisecond or so
constexpr int kMaxQueries = 8;

PlaneImage paint(Bytes& in) {
    PlaneImage image;
    image.rows = kMinSide + in.below(kMaxSide - kMinSide + 1);
    image.columns = kMinSide + in.below(kMaxSide - kMinSide + 1);
    const int colours = 1 + in.below(5);
    std::vector<std::uint8_t> palette;
    for (int i = 0; i < 3 * colours; ++i) {
        palette.push_back(static_cast<std::uint8_t>(in.next()));
    }
    // Runs of one palette colour along the rows: a byte gives colour and
    // run length.
    const int pixels = image.rows * image.columns;
    for (int p = 0; p < pixels;) {
        const int code = in.next();
        const int colour = code % colours;
        for (int run = 1 + code / colours % 8; run > 0 && p < pixels; --run, ++p) {
            image.red.push_back(palette[3 * colour]);
            image.green.push_back(palette[3 * colour + 1]);
            image.blue.push_back(palette[3 * colour + 2]);
        }
    }
    return image;
}

// A few strokes of internal labels (1, 0, and now and then a code that is
// neither) on an unlabelled grid.
std::vector<int> scribble(Bytes& in, int rows, int columns) {
    std::vector<int> labels(static_cast<std::size_t>(rows) * columns, -1);
    const int strokes = in.below(7);
    for (int s = 0; s < strokes; ++s) {
        const int kind = in.next();
        const int label = kind % 16 == 15 ? 3 : kind % 2;
        const int x0 = in.below(rows);
        const int y0 = in.below(columns);
        const int length = 1 + in.below(rows + columns);
        const bool across = kind & 0x40;
        for (int i = 0; i < length; ++i) {
            const int x = across ? x0 : x0 + i;
            const int y = across ? y0 + i : y0;
            if (x < rows && y < columns) {
                labels[static_cast<std::size_t>(x) * columns + y] = label;
            }
        }
    }
    return labels;
}

[[noreturn]] void fail(const char* road, const std::string& difference) {
    std::fprintf(stderr, "fuzz_query: %s and the step-by-step road differ:\n%s", road,
                 difference.c_str());
    std::abort();
}

// The road of block trees on byte grids, labels and mask in one buffer.
QueryState viaByteGrid(CSemiAutImgSeg& seg, const std::vector<int>& labels, bool& answered) {
    std::vector<signed char> grid(labels.begin(), labels.end());
    answered = seg.answerOnBlockTree(grid.data(), grid.data());
    return captureQueryState(seg, std::vector<int>(grid.begin(), grid.end()));
}

using bptseg::refined::RefinedModel;

[[noreturn]] void failRefined(const char* what) {
    std::fprintf(stderr, "fuzz_query: the refined query %s\n", what);
    std::abort();
}

// The tree's part of the refined query, made on one and on four threads: the
// same regions and borders, or the fuzzer is told.
std::unique_ptr<RefinedModel> refinedModel(CSemiAutImgSeg& seg, const PlaneImage& image) {
    const bptseg::refined::PixelView view{seg.m_image.getRgbArray(), image.rows, image.columns};
    setPoolThreadCount(1);
    auto one = std::make_unique<RefinedModel>(seg.m_tree, view);
    setPoolThreadCount(4);
    const RefinedModel four(seg.m_tree, view);
    const std::size_t pixels = static_cast<std::size_t>(image.rows) * image.columns;
    bool same = one->level().regionCount() == four.level().regionCount() &&
                one->borders().size() == four.borders().size() &&
                std::equal(one->level().map(), one->level().map() + pixels, four.level().map());
    for (std::size_t i = 0; same && i < one->borders().size(); ++i) {
        const auto& a = one->borders()[i];
        const auto& b = four.borders()[i];
        same = a.first == b.first && a.second == b.second && a.weight == b.weight;
    }
    if (!same) {
        failRefined("made another model on four threads than on one");
    }
    return one;
}

// The refined answer from the exact one, on one and on four threads.
void checkRefined(CSemiAutImgSeg& seg, const RefinedModel& model, const PlaneImage& image,
                  const std::vector<int>& labels, const std::vector<int>& exact) {
    const bptseg::refined::PixelView view{seg.m_image.getRgbArray(), image.rows, image.columns};
    const std::vector<signed char> grid(labels.begin(), labels.end());
    std::vector<signed char> answers[2];
    for (int run = 0; run < 2; ++run) {
        setPoolThreadCount(run == 0 ? 1 : 4);
        answers[run].assign(exact.begin(), exact.end());
        bptseg::refined::refineAnswer(model, view, grid.data(), answers[run].data());
    }
    if (answers[0] != answers[1]) {
        failRefined("answered otherwise on four threads than on one");
    }
    bool foreground = false;
    bool background = false;
    for (const STreeNode* leaf = seg.m_tree.m_pNodes;
         leaf < seg.m_tree.m_pNodes + seg.m_tree.m_iNumberOfLeaves; ++leaf) {
        const int label =
            labels[static_cast<std::size_t>(leaf->m_iRow) * image.columns + leaf->m_iColumn];
        foreground = foreground || label == 1;
        background = background || label == 0;
    }
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int refined = answers[0][i];
        if (!(foreground && background)) {
            if (refined != exact[i]) {
                failRefined("differs from the exact one without scribbles of both kinds");
            }
        } else if ((labels[i] == 1 || labels[i] == 0) && refined != labels[i]) {
            failRefined("lost a scribbled pixel's label");
        } else if (refined < -1 || refined > 1) {
            failRefined("wrote a value that is no decision");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes in(data, size);
    PlaneImage image = paint(in);
    auto seg = buildSegmentation(
        image, size % 2 == 1 ? bptseg::BuildMode::Fast : bptseg::BuildMode::Exact);
    if (seg->m_tree.blockRows() == 0) {
        fail("the engine", "built no block-laid tree\n");
    }
    const std::unique_ptr<RefinedModel> model = refinedModel(*seg, image);
    const int queries = 1 + in.below(kMaxQueries);
    for (int q = 0; q < queries; ++q) {
        std::vector<int> labels = scribble(in, image.rows, image.columns);
        setPoolThreadCount(q % 2 == 0 ? 1 : 4);
        bool answered = false;
        const QueryState bytes = viaByteGrid(*seg, labels, answered);
        const QueryState ints =
            queryBy(&CSemiAutImgSeg::getMask, *seg, labels, image.rows, image.columns);
        const QueryState reference = queryStepByStep(*seg, labels, image.rows, image.columns);
        const std::string intDifference = queryStateDifference(ints, reference);
        if (!intDifference.empty()) {
            fail("getMask", intDifference);
        }
        // Byte grids hold labels 1, 0 and -1 only; other codes are for int grids.
        bool plain = true;
        for (int v : labels) {
            plain = plain && v >= -1 && v <= 1;
        }
        if (!answered) {
            fail("the byte road", "refused a query on a block-laid tree\n");
        }
        const std::string byteDifference = queryStateDifference(bytes, reference);
        if (plain && !byteDifference.empty()) {
            fail("the byte road", byteDifference);
        }
        if (plain) {
            checkRefined(*seg, *model, image, labels, bytes.mask);
        }
    }
    setPoolThreadCount(0);
    return 0;
}
