#include "binding/BptSegmenter.h"

#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "binding/BptSegmenterImpl.h"
#include "segmentation/refined/refinedquery.h"
#include "storage/runtime/buildcontrol.h"
#include "storage/runtime/threadpool.h"

namespace {

// Java scribble byte to internal label: 1 foreground, 2 background, else none.
// Written as selections rather than a switch so that the loops over whole
// rows compile to vector code.
int labelOfScribble(unsigned char code) {
    return code == 1 ? 1 : (code == 2 ? 0 : -1);
}

// Internal mask label to Java mask byte: 1 foreground, 2 background, 0 undecided.
unsigned char codeOfLabel(int label) {
    return static_cast<unsigned char>(label == 1 ? 1 : (label == 0 ? 2 : 0));
}

// The interleaved RGB bytes split into three planes, which live only for the
// duration of one init.
struct RgbPlanes {
    RgbPlanes(int width, int height, const unsigned char* rgb)
        : red(width, height, true), green(width, height, true), blue(width, height, true) {
        for (int r = 0; r < height; ++r) {
            unsigned char* redRow = red[r];
            unsigned char* greenRow = green[r];
            unsigned char* blueRow = blue[r];
            for (int c = 0; c < width; ++c) {
                redRow[c] = rgb[0];
                greenRow[c] = rgb[1];
                blueRow[c] = rgb[2];
                rgb += 3;
            }
        }
    }
    Image<unsigned char> red;
    Image<unsigned char> green;
    Image<unsigned char> blue;
};

}  // namespace

BptSegmenter::BptSegmenter() : m_impl(new Impl) {}

BptSegmenter::~BptSegmenter() = default;

void BptSegmenter::init(int width, int height, const unsigned char* rgb,
                        bptseg::BuildControl* control, bptseg::BuildMode mode) {
    m_impl->init(width, height, rgb, control, mode);
}

void BptSegmenter::load(int width, int height, const unsigned char* rgb) {
    m_impl->load(width, height, rgb);
}

void BptSegmenter::build(bptseg::BuildControl* control, bptseg::BuildMode mode) {
    m_impl->build(control, mode);
}

void BptSegmenter::update(const unsigned char* scribbles, unsigned char* mask,
                          bptseg::QueryMode mode) {
    m_impl->update(scribbles, mask, mode);
}

void BptSegmenter::initFromTree(int width, int height, const unsigned char* rgb,
                                const unsigned char* file, std::size_t size) {
    m_impl->initFromTree(width, height, rgb, file, size);
}

std::vector<unsigned char> BptSegmenter::saveTree() const {
    if (!m_impl->seg) {
        throw std::logic_error("BptSegmenter::saveTree: no tree before init");
    }
    return m_impl->seg->saveTree();
}

std::uint64_t BptSegmenter::savedTreeBytes(const unsigned char* header, std::size_t size, int width,
                                           int height) {
    return CSemiAutImgSeg::treeFileBytes(header, size, height, width);
}

bool BptSegmenter::sizeFits(int width, int height) {
    return M_RSST::byteCountsFit(height, width);
}

int BptSegmenter::width() const {
    return m_impl->width;
}

int BptSegmenter::height() const {
    return m_impl->height;
}

bptseg::BuildMode BptSegmenter::buildMode() const {
    return m_impl->seg ? m_impl->seg->m_engine.m_eBuildMode : bptseg::BuildMode::Exact;
}

BptSegmenter::Impl::~Impl() {
    seg.reset();
}

void BptSegmenter::Impl::realloc(int width, int height) {
    // The old hierarchy goes before the new object is made, so two never
    // coexist.
    seg.reset();
    refined = bptseg::refined::RefinedModel();
    seg.reset(new CSemiAutImgSeg);
    this->width = width;
    this->height = height;
}

void BptSegmenter::Impl::init(int width, int height, const unsigned char* rgb,
                              bptseg::BuildControl* control, bptseg::BuildMode mode) {
    load(width, height, rgb);
    build(control, mode);
}

void BptSegmenter::Impl::load(int width, int height, const unsigned char* rgb) {
    realloc(width, height);
    // Rows first, then the row length; the segmentation object keeps its own copy.
    seg->storeRgbImage(height, width, rgb);
}

void BptSegmenter::Impl::build(bptseg::BuildControl* control, bptseg::BuildMode mode) {
    seg->m_engine.m_eBuildMode = mode;
    seg->buildStored(height, width, nullptr, control);
    prepareRefined(control);
}

bptseg::refined::PixelView BptSegmenter::Impl::pixels() const {
    return {seg->m_image.getRgbArray(), height, width};
}

void BptSegmenter::Impl::prepareRefined(const bptseg::BuildControl* control) {
    // No tree (a photo under 5 rows or columns): the refined query is the exact one.
    if (seg->m_tree.m_iNumberOfLeaves > 0) {
        refined = bptseg::refined::RefinedModel(seg->m_tree, pixels(), {}, control);
    }
}

void BptSegmenter::Impl::initFromTree(int width, int height, const unsigned char* rgb,
                                      const unsigned char* file, std::size_t size) {
    realloc(width, height);
    RgbPlanes planes(width, height, rgb);
    seg->pre_segment_saved(height, width, planes.red.rows.data(), planes.green.rows.data(),
                           planes.blue.rows.data(), file, size);
    prepareRefined();
}

namespace {

constexpr std::size_t kTranslateGrain = std::size_t{1} << 20;

// out[i] = translate(in[i]) for i in [begin, end), where out may be in: 64
// bytes at a time through a block of the stack, a loop the compiler turns
// into vector instructions (which it does not for a loop whose two buffers
// may overlap).
template <class Translate>
void translateBytes(const unsigned char* in, unsigned char* out, std::size_t begin, std::size_t end,
                    Translate translate) {
    constexpr std::size_t kBlock = 64;
    unsigned char block[kBlock];
    std::size_t i = begin;
    for (; i + kBlock <= end; i += kBlock) {
        std::memcpy(block, in + i, kBlock);
        for (std::size_t k = 0; k < kBlock; ++k) {
            block[k] = translate(block[k]);
        }
        std::memcpy(out + i, block, kBlock);
    }
    for (; i < end; ++i) {
        out[i] = translate(in[i]);
    }
}

}  // namespace

void BptSegmenter::Impl::update(const unsigned char* scribbles, unsigned char* mask,
                                bptseg::QueryMode mode) {
    if (!seg) {
        // No image yet: nothing to answer, and the mask stays as it is.
        return;
    }
    // The labels go into the mask buffer (element by element, so scribbles
    // may be that very buffer), the query turns them into decisions in
    // place, and those become mask bytes.
    const std::size_t pixels = static_cast<std::size_t>(width) * height;
    signed char* grid = reinterpret_cast<signed char*>(mask);
    parallelForRange(pixels, kTranslateGrain, [&](int, std::size_t begin, std::size_t end) {
        translateBytes(scribbles, mask, begin, end, [](unsigned char code) {
            return static_cast<unsigned char>(labelOfScribble(code));
        });
    });
    // The refined query starts from the exact answer and needs the labels
    // beside it: a copy of them for this query.
    std::vector<signed char> labels;
    if (mode == bptseg::QueryMode::Refined) {
        labels.assign(grid, grid + pixels);
    }
    if (!seg->answerOnBlockTree(grid, grid)) {
        answerStepByStep(grid);
    }
    if (mode == bptseg::QueryMode::Refined && !refined.empty()) {
        bptseg::refined::refineAnswer(refined, this->pixels(), labels.data(), grid);
    }
    parallelForRange(pixels, kTranslateGrain, [&](int, std::size_t begin, std::size_t end) {
        translateBytes(mask, mask, begin, end, [](unsigned char label) {
            return codeOfLabel(static_cast<signed char>(label));
        });
    });
}

void BptSegmenter::Impl::answerStepByStep(signed char* labels) {
    // Trees the engine did not lay out (none, for an image under 5 rows or
    // columns): the int grids of the step-by-step road, for this query only.
    Image<int> labelGrid(width, height, false);
    Image<int> maskGrid(width, height, false);
    for (std::size_t i = 0; i < labelGrid.size; ++i) {
        labelGrid.data[i] = labels[i];
    }
    seg->answerStepByStep(labelGrid.rows.data(), maskGrid.rows.data());
    for (std::size_t i = 0; i < maskGrid.size; ++i) {
        labels[i] = static_cast<signed char>(maskGrid.data[i]);
    }
}
