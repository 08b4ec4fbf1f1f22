#ifndef BPTSEG_BINDING_BPTSEGMENTERIMPL_H
#define BPTSEG_BINDING_BPTSEGMENTERIMPL_H

#include <cstddef>
#include <memory>

#include "binding/BptSegmenter.h"
#include "binding/Image.h"
#include "segmentation/csemiautimgseg.h"
#include "segmentation/refined/refinedmodel.h"

// The facade's state: the segmentation object of the current image and its
// extents. A query works in the caller's mask buffer (scribble labels in,
// decisions out, one byte per pixel), so nothing per pixel is held between
// queries beside the tree and the image; the int grids of the step-by-step
// road live only for a query that takes it. Members are public so that tests
// can see which objects survive an init.
class BptSegmenter::Impl {
public:
    Impl() = default;
    ~Impl();
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void realloc(int width, int height);
    void init(int width, int height, const unsigned char* rgb,
              bptseg::BuildControl* control = nullptr,
              bptseg::BuildMode mode = bptseg::BuildMode::Exact);
    void load(int width, int height, const unsigned char* rgb);
    void build(bptseg::BuildControl* control = nullptr,
               bptseg::BuildMode mode = bptseg::BuildMode::Exact);
    void initFromTree(int width, int height, const unsigned char* rgb, const unsigned char* file,
                      std::size_t size);
    void update(const unsigned char* scribbles, unsigned char* mask,
                bptseg::QueryMode mode = bptseg::QueryMode::Exact);

    std::unique_ptr<CSemiAutImgSeg> seg;
    // What the refined query needs of the tree, made once the tree is built
    // or loaded (two bytes a pixel).
    bptseg::refined::RefinedModel refined;
    int width = 0;
    int height = 0;

private:
    void answerStepByStep(signed char* labels);
    // The refined query's per-tree part; a stop requested on control meanwhile
    // ends it as it ends the build (BuildStopped).
    void prepareRefined(const bptseg::BuildControl* control = nullptr);
    bptseg::refined::PixelView pixels() const;
};

#endif
