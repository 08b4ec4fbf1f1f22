#ifndef BPTSEG_BINDING_BPTSEGMENTERIMPL_H
#define BPTSEG_BINDING_BPTSEGMENTERIMPL_H

#include <cstddef>
#include <memory>

#include "binding/BptSegmenter.h"
#include "binding/Image.h"
#include "segmentation/csemiautimgseg.h"

// The facade's state: the segmentation object of the current image and the
// two label grids that every query reuses. Members are public so that tests
// can see which objects survive an init.
class BptSegmenter::Impl {
public:
    Impl() = default;
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void alloc(int width, int height);
    void dealloc();
    void realloc(int width, int height);
    void init(int width, int height, const unsigned char* rgb);
    void initFromTree(int width, int height, const unsigned char* rgb, const unsigned char* file,
                      std::size_t size);
    void update(const unsigned char* scribbles, unsigned char* mask);

    std::unique_ptr<CSemiAutImgSeg> seg;
    std::unique_ptr<Image<int>> labelGrid;  // internal scribble labels
    std::unique_ptr<Image<int>> maskGrid;   // internal mask labels
    int width = 0;
    int height = 0;
};

#endif
