#include "pipeline_digest.h"

#include <algorithm>

#include "binding/BptSegmenterImpl.h"
#include "fnv_hash.h"
#include "rsst/m_rsst.h"
#include "storage/s_cimagestorage.h"
#include "tree/cbinarytree.h"

namespace {

std::uint64_t treeDigest(const CBinaryTree& tree) {
    Fnv1a h;
    h.addInt(tree.m_iNumberOfNodes);
    h.addInt(tree.m_iNumberOfLeaves);
    for (int i = 0; i < tree.m_iNumberOfNodes; ++i) {
        const STreeNode& n = tree.m_pNodes[i];
        h.addInt(n.m_iLeftChild);
        h.addInt(n.m_iRightChild);
        h.addInt(n.m_iParent);
        h.addInt(n.m_iRow);
        h.addInt(n.m_iColumn);
    }
    return h.value();
}

std::uint64_t planesDigest(M_RSST& e) {
    Fnv1a h;
    T_Array<double>* planes[] = {&e.m_filtL, &e.m_filtU, &e.m_filtV,
                                 &e.m_convL, &e.m_convU, &e.m_convV};
    for (T_Array<double>* plane : planes) {
        double** t = plane->getPtr2Array();
        for (int x = 0; x < e.m_sWidth; ++x)
            for (int y = 0; y < e.m_sHeight; ++y)
                h.addDouble(t[x][y]);
    }
    return h.value();
}

void addRegion(Fnv1a& h, const M_RSST& e, int region) {
    const M_RSST::RSSTRegion& r = e.m_pRegions[region];
    h.addDouble(r.m_dL);
    h.addDouble(r.m_dU);
    h.addDouble(r.m_dV);
    h.addInt(r.m_uiSize);
    h.addInt(e.rsst_treeNode(region));
    for (int p = region; p >= 0; p = e.rsst_nextPixel(p)) {
        h.addInt(p);
    }
}

// Every heap slot in order (cost bits, slot, both regions) and every live
// region the first time a link names it.
std::uint64_t heapDigest(const M_RSST& e) {
    Fnv1a h;
    h.addInt(e.m_uiNumberOfLinks);
    h.addInt(e.m_uiNumberOfRegions);
    std::vector<char> seen(static_cast<std::size_t>(e.m_sWidth) * e.m_sHeight, 0);
    for (unsigned k = 1; k <= e.m_uiNumberOfLinks; ++k) {
        const M_RSST::RSSTLink& l = e.rsst_heapLink(k);
        h.addDouble(e.m_pHeap[k].m_dCost);
        h.addInt(l.m_uiHeapIndex);
        h.addInt(l.m_iRegion1);
        h.addInt(l.m_iRegion2);
        for (int r : {l.m_iRegion1, l.m_iRegion2}) {
            if (!seen[r]) {
                seen[r] = 1;
                addRegion(h, e, r);
            }
        }
    }
    return h.value();
}

// Stage 1 with the cost of every merged link recorded: the link is still in
// slot 1 of the heap while the joint properties of its regions are formed.
class RecordingEngine : public M_RSST {
public:
    void recordAndJoin(RSSTRegion* absorbed, RSSTRegion* survivor) {
        m_costs.addDouble(m_pHeap[1].m_dCost);
        jointProperties_ColorMean(absorbed, survivor);
    }
    Fnv1a m_costs;
};

// The driver's phases on a fresh engine, so that the states between them can
// be digested.
std::uint64_t replicaTree(const EquivalenceCase& c, PipelineDigest& d) {
    S_CImageStorage storage;
    storage.allocateStorage(static_cast<short>(c.height), static_cast<short>(c.width), COLOR_RGB);
    for (int row = 0; row < c.height; ++row)
        for (int col = 0; col < c.width; ++col) {
            const unsigned char* p = &c.rgb[3 * (static_cast<std::size_t>(row) * c.width + col)];
            storage.writePixelRgb(static_cast<short>(row), static_cast<short>(col), p[0], p[1],
                                  p[2]);
        }
    RecordingEngine e;
    CBinaryTree tree;
    e.convertInput2LUV(&storage);
    d.luv = planesDigest(e);
    e.setSizeDependentParameters();
    e.m_pTree = &tree;
    tree.allocateTree(e.m_sWidth * e.m_sHeight);
    e.rsst_initRSST(&tree);
    e.m_pfJointProperties = static_cast<M_RSST::JointPropertiesFn>(&RecordingEngine::recordAndJoin);
    e.merge_AvgColorAndSize(false, INITREGNUM);
    d.stage1 = e.m_costs.value();
    d.heap = heapDigest(e);
    const int regions = static_cast<int>(e.m_uiNumberOfRegions);
    e.allocateLUVModels(regions);
    e.extractLUVModels();
    e.allocateContours(regions);
    e.extractContours();
    e.merge_ColorAndContour();
    e.deallocateLUVModels();
    e.deallocateContours();
    e.rsst_freeMemory();
    return treeDigest(tree);
}

}  // namespace

PipelineDigest digestPipeline(const EquivalenceCase& c, bool& treesAgree) {
    PipelineDigest d;
    const std::uint64_t replica = replicaTree(c, d);

    BptSegmenter::Impl facade;
    facade.init(c.width, c.height, c.rgb.data());
    const CBinaryTree& tree = facade.seg->m_tree;
    d.tree = treeDigest(tree);
    treesAgree = replica == d.tree;

    // The case's scribbles, then foreground and background exchanged, then the
    // scribbles again: every mask byte of the three answers.
    std::vector<unsigned char> swapped(c.scribbles);
    for (unsigned char& s : swapped)
        s = s == 1 ? 2 : s == 2 ? 1 : s;
    Fnv1a masks;
    std::vector<unsigned char> mask(c.scribbles.size());
    const std::vector<unsigned char>* queries[] = {&c.scribbles, &swapped, &c.scribbles};
    for (const std::vector<unsigned char>* marks : queries) {
        std::fill(mask.begin(), mask.end(), 77);
        facade.update(marks->data(), mask.data());
        masks.bytes(mask.data(), mask.size());
    }
    d.masks = masks.value();

    const M_RSST& e = facade.seg->m_engine;
    Fnv1a stage2;
    const int first = std::min<int>(static_cast<int>(INITREGNUM), tree.m_iNumberOfLeaves);
    for (int n = first; n >= 2; --n) {
        stage2.addDouble(e.m_dStatMinCost[n]);
        stage2.addDouble(e.m_dStatSizeRatio[n]);
        d.colVariat.push_back(e.m_dStatColVariat[n]);
        d.contrast.push_back(e.m_dStatContrast[n]);
    }
    d.stage2 = stage2.value();
    return d;
}
