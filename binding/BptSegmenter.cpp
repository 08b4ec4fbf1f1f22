#include "binding/BptSegmenter.h"

#include <cstddef>
#include <stdexcept>

#include "binding/BptSegmenterImpl.h"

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

void BptSegmenter::init(int width, int height, const unsigned char* rgb) {
    m_impl->init(width, height, rgb);
}

void BptSegmenter::update(const unsigned char* scribbles, unsigned char* mask) {
    m_impl->update(scribbles, mask);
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

int BptSegmenter::width() const {
    return m_impl->width;
}

int BptSegmenter::height() const {
    return m_impl->height;
}

BptSegmenter::Impl::~Impl() {
    dealloc();
    seg.reset();
}

void BptSegmenter::Impl::alloc(int width, int height) {
    this->width = width;
    this->height = height;
    labelGrid.reset(new Image<int>(width, height, false));
    maskGrid.reset(new Image<int>(width, height, false));
}

void BptSegmenter::Impl::dealloc() {
    labelGrid.reset();
    maskGrid.reset();
}

void BptSegmenter::Impl::realloc(int width, int height) {
    // The old hierarchy goes before the new object is made, so two never
    // coexist.
    seg.reset();
    seg.reset(new CSemiAutImgSeg);
    if (labelGrid && maskGrid && width == this->width && height == this->height) {
        return;
    }
    dealloc();
    alloc(width, height);
}

void BptSegmenter::Impl::init(int width, int height, const unsigned char* rgb) {
    realloc(width, height);
    RgbPlanes planes(width, height, rgb);
    // Rows first, then the row length; the segmentation object keeps its own copy.
    seg->pre_segment(height, width, planes.red.rows.data(), planes.green.rows.data(),
                     planes.blue.rows.data());
}

void BptSegmenter::Impl::initFromTree(int width, int height, const unsigned char* rgb,
                                      const unsigned char* file, std::size_t size) {
    realloc(width, height);
    RgbPlanes planes(width, height, rgb);
    seg->pre_segment_saved(height, width, planes.red.rows.data(), planes.green.rows.data(),
                           planes.blue.rows.data(), file, size);
}

void BptSegmenter::Impl::update(const unsigned char* scribbles, unsigned char* mask) {
    if (!seg || !labelGrid || !maskGrid) {
        // No image yet: nothing to answer, and the mask stays as it is.
        return;
    }
    // The scribbles are only read through this grid.
    Image<unsigned char> scribbleGrid(width, height, const_cast<unsigned char*>(scribbles), false);
    Image<int>& labels = *labelGrid;
    for (int r = 0; r < height; ++r) {
        const unsigned char* in = scribbleGrid[r];
        int* out = labels[r];
        for (int c = 0; c < width; ++c) {
            out[c] = labelOfScribble(in[c]);
        }
    }
    seg->getMask(labelGrid->rows.data(), maskGrid->rows.data());
    Image<unsigned char> maskBytes(width, height, mask, false);
    Image<int>& decisions = *maskGrid;
    for (std::size_t r = 0; r < decisions.height; ++r) {
        const int* in = decisions[r];
        unsigned char* out = maskBytes[r];
        for (std::size_t c = 0; c < decisions.width; ++c) {
            out[c] = codeOfLabel(in[c]);
        }
    }
}
