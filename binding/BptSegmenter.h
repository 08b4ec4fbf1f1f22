#ifndef BPTSEG_BINDING_BPTSEGMENTER_H
#define BPTSEG_BINDING_BPTSEGMENTER_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rsst/buildmode.h"

namespace bptseg {
class BuildControl;
}

namespace bptseg {

// How a scribble query is answered: Exact by the tree's zones alone (the
// default, bit for bit the classic answer), Refined by a random walk over
// the pieces of a fine cut of the tree that starts from it (see
// segmentation/refined/refinedquery.h).
enum class QueryMode { Exact = 0, Refined = 1 };

}  // namespace bptseg

// The native object behind one Java BptSegmenter. It hides the segmentation
// object and translates between the byte maps Java exchanges and the internal
// grids and label codes.
//
// Java scribble bytes: 1 foreground, 2 background, anything else none.
// Java mask bytes: 1 foreground, 2 background, 0 undecided.
class BptSegmenter {
public:
    BptSegmenter();
    ~BptSegmenter();
    BptSegmenter(const BptSegmenter&) = delete;
    BptSegmenter& operator=(const BptSegmenter&) = delete;

    // rgb: width * height pixels, row after row, three bytes each (r, g, b).
    // control, if given, follows the build and can stop it (BuildStopped).
    // mode chooses the engine's stage 1 (rsst/buildmode.h).
    void init(int width, int height, const unsigned char* rgb,
              bptseg::BuildControl* control = nullptr,
              bptseg::BuildMode mode = bptseg::BuildMode::Exact);
    // init in two halves: load keeps its own copy of the photo, so that the
    // caller may release rgb before build makes the hierarchy.
    void load(int width, int height, const unsigned char* rgb);
    void build(bptseg::BuildControl* control = nullptr,
               bptseg::BuildMode mode = bptseg::BuildMode::Exact);
    // scribbles and mask: width * height bytes of the latest init; they may be
    // the same buffer (every scribble byte is read before any mask byte is
    // written). Before any init it does nothing; after an init that failed
    // the object is only fit to be destroyed.
    void update(const unsigned char* scribbles, unsigned char* mask,
                bptseg::QueryMode mode = bptseg::QueryMode::Exact);
    // Saved trees (tree/treefile.h). initFromTree is init with the tree read
    // from a file instead of built; it raises TreeFileError when the file is
    // not one of this photo's trees, and leaves this object fit only to be
    // destroyed then. saveTree gives the file of the latest init's tree.
    // savedTreeBytes checks a file's first treefile::kHeaderBytes bytes
    // against a photo and gives the length of the whole file.
    void initFromTree(int width, int height, const unsigned char* rgb, const unsigned char* file,
                      std::size_t size);
    std::vector<unsigned char> saveTree() const;
    static std::uint64_t savedTreeBytes(const unsigned char* header, std::size_t size, int width,
                                        int height);
    // Whether a photo of these extents is within the supported size (at most
    // MAX_PIXELS of the engine after the cut to even extents); init refuses
    // larger ones.
    static bool sizeFits(int width, int height);
    // Extents of the latest init (0 before any), so that the JNI layer can
    // check the lengths of the arrays it hands to update.
    int width() const;
    // The mode that built the latest init's tree, or the one a loaded tree
    // file names; Exact before any init.
    bptseg::BuildMode buildMode() const;
    int height() const;

    class Impl;

private:
    std::unique_ptr<Impl> m_impl;
};

#endif
