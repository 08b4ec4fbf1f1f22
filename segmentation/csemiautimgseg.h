#ifndef BPTSEG_SEGMENTATION_CSEMIAUTIMGSEG_H
#define BPTSEG_SEGMENTATION_CSEMIAUTIMGSEG_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "rsst/m_rsst.h"
#include "segmentation/fast/zonedecisions.h"
#include "segmentation/zonetable.h"
#include "storage/s_cimagestorage.h"
#include "tree/cbinarytree.h"

#include <functional>
#include <vector>

class CompactLabels;
namespace bptseg::fastquery {
class LeafTops;
}  // namespace bptseg::fastquery

// Everything the library knows about one image: the image in RGB, the engine
// that builds the merge hierarchy, the binary partition tree, and the zone
// table that every scribble query fills (it grows to the zones a query has,
// at most one per leaf). The object is never copied.
//
// Members are public so that tests can lay out small trees and zone states by hand.
class CSemiAutImgSeg {
public:
    // Distance of a zone that touches no decided zone of a kind.
    static constexpr double NO_DISTANCE = 1000000.0;
    // Distances of a clean record.
    static constexpr double CLEAN_DISTANCE = ZoneTable::kCleanDistance;

    CSemiAutImgSeg();
    ~CSemiAutImgSeg();
    CSemiAutImgSeg(const CSemiAutImgSeg&) = delete;
    CSemiAutImgSeg& operator=(const CSemiAutImgSeg&) = delete;

    // Object, zone records, pre-segmentation (csemiautimgseg.cpp).
    void neighbourhoods_Clean(unsigned int zone);
    void pre_segment(int rowCount, int columnCount, unsigned char** red, unsigned char** green,
                     unsigned char** blue);
    // The same from interleaved RGB bytes, row after row, stored without
    // passing through three planes first; the observer, if any, watches the
    // build (see RsstObserver).
    void pre_segment(int rowCount, int columnCount, const unsigned char* rgb,
                     RsstObserver* observer = nullptr);
    // The two halves of that pre_segment, for a caller that must release the
    // photo's bytes before the long build: the bytes into the storage (its
    // only copy), then the tree built on the stored image.
    void storeRgbImage(int rowCount, int columnCount, const unsigned char* rgb);
    // The control, if any, follows the build and the check of its tree and
    // can stop them (BuildStopped).
    void buildStored(int rowCount, int columnCount, RsstObserver* observer = nullptr,
                     bptseg::BuildControl* control = nullptr);

    // Saved trees (csemiautimgseg_treefile.cpp). saveTree gives the file of
    // the tree pre_segment built; pre_segment_saved is pre_segment with the
    // tree taken from such a file instead of the engine, leaving the same
    // state for the queries, after checking the file against the photo
    // (failures: TreeFileError). treeFileBytes checks a file's header against
    // the photo and gives the length of the whole file.
    std::vector<unsigned char> saveTree();
    void pre_segment_saved(int rowCount, int columnCount, unsigned char** red,
                           unsigned char** green, unsigned char** blue, const unsigned char* file,
                           std::size_t size);
    static std::uint64_t treeFileBytes(const unsigned char* header, std::size_t size, int rowCount,
                                       int columnCount);

    // Scribble query (csemiautimgseg_query.cpp).
    bool initializeTreeFromScribbles(int** scribbleLabels);
    // Every mask element is written: the leaves' decisions, and on an odd
    // last row or column the value of the covered neighbour inside.
    void getMask(int** scribbleLabels, int** mask);
    // getMask without the road of block-laid trees: each step as written,
    // one after another (the reference that road is tested against).
    void answerStepByStep(int** scribbleLabels, int** mask);

    // Zones, their colours and neighbourhoods (csemiautimgseg_zones.cpp).
    void neighbourhoods_ExtractReg(CBinaryTree* tree);
    void neighbourhoods_UpdateListOfNeighbours(int zone, int neighbour);
    void calcMinFGBGDistances();
    void recalcFGBGMinDistances(int zone);

    // Decisions and mask construction (csemiautimgseg_assign.cpp).
    int assignUnlabelledZoneWithMaxConfid();
    void assignRegions();
    void updateLabels4AssignedZones();
    void constructMaskWithFilling(int** scribbleLabels);
    void constructMaskWithoutFilling(int** scribbleLabels);
    // getMask on a tree that checkBlockLayout accepted (every tree
    // pre_segment builds), leaving the same mask and the same state of the
    // tree and the zone table in fewer passes over the nodes, most of them on
    // the library's thread pool (segmentation/fast/), with no more threads
    // than the tree's size is worth. False, with the mask untouched, for a
    // tree it does not answer on (one not checked); the step-by-step road
    // then rewrites everything.
    bool answerOnBlockTree(int** scribbleLabels, int** mask);
    // The same on one row-major byte grid of labels (1, 0, -1) and one of
    // decisions, of the image's extents; both may be the same buffer.
    bool answerOnBlockTree(const signed char* scribbleLabels, signed char* mask);

    // Called, when set, after each step of the road of block trees with the
    // step's name, so that a benchmark can time them.
    std::function<void(const char* step)> queryStepObserver;

    ZoneTable m_neighbourhoods;
    // The block road's per-zone data, kept from query to query.
    bptseg::fastquery::ZoneLines m_zoneLines;
    S_CImageStorage m_image;
    M_RSST m_engine;
    CBinaryTree m_tree;

private:
    // The threads worth a query on this object's tree, the cap the query
    // puts on its passes: on a small photograph each pass lasts a few
    // hundred microseconds, and the pool's helpers spend them pulling the
    // lines of the tree over from the core that touched them last.
    int queryThreads() const;
    template <class Grids>
    bool answerOnBlockTreeWith(const Grids& grids);
    template <class Zone, class Grids>
    void answerZones(const Grids& grids, const CompactLabels& labels,
                     const bptseg::fastquery::LeafTops& leafTops, std::vector<int>& zoneLabels);
    void stepDone(const char* step) const {
        if (queryStepObserver) {
            queryStepObserver(step);
        }
    }
    // The two ends of pre_segment around the build of the tree: the image
    // into the storage, and what the queries need once the tree is complete
    // (run for a built and for a loaded tree alike).
    void storeImage(int rowCount, int columnCount, unsigned char** red, unsigned char** green,
                    unsigned char** blue);
    // With a control, a build being stopped leaves the check of the tree early.
    void prepareQueries(int rowCount, int columnCount, bptseg::BuildControl* control = nullptr);
    std::uint64_t photoChecksum();

    void summariseZoneColours(int zones);
    void collectNeighbours(int** zoneMap, int rows, int columns, int zones);
    double colourDistance(int a, int b) const;
};

#endif
