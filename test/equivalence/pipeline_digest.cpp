#include "pipeline_digest.h"

#include <algorithm>
#include <memory>

#include "binding/BptSegmenterImpl.h"
#include "fnv_hash.h"
#include "rsst/m_rsst.h"
#include "rsst/rsst_observer.h"
#include "storage/rgbfill.h"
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

// The working planes of the build, then the converted planes of the
// engine's full conversion of the same storage (the build itself keeps only
// the working planes; before any smoothing both hold the same values).
std::uint64_t planesDigest(M_RSST& e, S_CImageStorage& image) {
    auto converted = std::make_unique<M_RSST>();
    converted->convertInput2LUV(&image);
    Fnv1a h;
    T_Array<double>* planes[] = {&e.m_filtL,          &e.m_filtU,          &e.m_filtV,
                                 &converted->m_convL, &converted->m_convU, &converted->m_convV};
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

// Digests the engine's state between the phases of its own driver.
class DigestObserver : public RsstObserver {
public:
    DigestObserver(PipelineDigest& d, S_CImageStorage& image) : m_d(d), m_image(image) {}

    void phaseBegin(M_RSST& e, bptseg::BuildPhase phase) override {
        if (phase == bptseg::BuildPhase::Stage1) {
            // The engine is a RecordingEngine (see replicaTree).
            e.m_pfJointProperties =
                static_cast<M_RSST::JointPropertiesFn>(&RecordingEngine::recordAndJoin);
        }
    }
    void phaseEnd(M_RSST& e, bptseg::BuildPhase phase) override {
        if (phase == bptseg::BuildPhase::Luv) {
            m_d.luv = planesDigest(e, m_image);
        } else if (phase == bptseg::BuildPhase::Stage1) {
            m_d.stage1 = static_cast<RecordingEngine&>(e).m_costs.value();
            m_d.heap = heapDigest(e);
        }
    }

private:
    PipelineDigest& m_d;
    S_CImageStorage& m_image;
};

// The engine's own driver on a second engine, watched phase by phase.
std::uint64_t replicaTree(const EquivalenceCase& c, PipelineDigest& d) {
    S_CImageStorage storage;
    fillStorageFromRgb(storage, c.height, c.width, c.rgb.data());
    RecordingEngine e;
    CBinaryTree tree;
    DigestObserver observer(d, storage);
    e.processFrame(storage, tree, &observer);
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
