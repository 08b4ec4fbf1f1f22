#ifndef BPTSEG_TEST_RSST_RSST_PARTITION_H
#define BPTSEG_TEST_RSST_RSST_PARTITION_H

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "messages.h"
#include "rsst/m_rsst.h"
#include "tree/cbinarytree.h"

// A hand-made partition of a W x H image, for setting up the engine the way
// stage 1 would leave it without running stage 1.
struct Partition {
    int width = 0;
    int height = 0;
    std::vector<int> labels;  // region number of pixel p = y * width + x
    std::vector<double> L, U, V;

    Partition(int w, int h)
        : width(w), height(h), labels(w * h, 0), L(w * h, 0.0), U(w * h, 0.0), V(w * h, 0.0) {}

    int& label(int x, int y) { return labels[y * width + x]; }
    void colour(int x, int y, double l, double u, double v) {
        L[y * width + x] = l;
        U[y * width + x] = u;
        V[y * width + x] = v;
    }
    // Labels every pixel with f(x, y) and gives it the colour of its region.
    void fill(const std::function<int(int, int)>& f) {
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                label(x, y) = f(x, y);
            }
        }
    }
    void colourRegion(int region, double l, double u, double v) {
        for (int p = 0; p < width * height; ++p) {
            if (labels[p] == region) {
                L[p] = l;
                U[p] = u;
                V[p] = v;
            }
        }
    }
};

// Sets the engine to the state of `part`: planes, regions (size, mean colour
// of their pixels, pixel list from the region's own pixel on, the others in
// pixel order), one link per pair of
// 4-adjacent regions in the heap (created in scan order, horizontal pairs
// first, each with the earlier pixel's region first), both maps allocated.
// With a tree, each region gets one node of its own, numbered in order of the
// region numbers. The region number must be the number of one of its pixels.
inline void buildPartition(M_RSST& e, const Partition& part, unsigned int contourWindow,
                           CBinaryTree* tree = nullptr) {
    const int w = part.width;
    const int h = part.height;
    const int n = w * h;
    for (int p = 0; p < n; ++p) {
        if (part.labels[p] < 0 || part.labels[p] >= n ||
            part.labels[part.labels[p]] != part.labels[p]) {
            throw std::logic_error("buildPartition: region number is not one of its pixels");
        }
    }
    e.m_sWidth = static_cast<short>(w);
    e.m_sHeight = static_cast<short>(h);
    e.m_uiImageSize = static_cast<unsigned int>(n);
    e.m_uiContourWindow = contourWindow;

    T_Array<double>* planes[6] = {&e.m_convL, &e.m_convU, &e.m_convV,
                                  &e.m_filtL, &e.m_filtU, &e.m_filtV};
    const std::vector<double>* values[6] = {&part.L, &part.U, &part.V, &part.L, &part.U, &part.V};
    for (int k = 0; k < 6; ++k) {
        planes[k]->allocateArray(e.m_sWidth, e.m_sHeight);
        for (int p = 0; p < n; ++p) {
            planes[k]->getPtr2Array()[p % w][p / w] = (*values[k])[p];
        }
    }
    e.m_regionMap.allocateArray(e.m_sWidth, e.m_sHeight);
    e.m_contourMap.allocateArray(e.m_sWidth, e.m_sHeight);

    using Region = M_RSST::RSSTRegion;
    e.m_pRegions = static_cast<Region*>(e.rsst_emalloc(n * static_cast<int>(sizeof(Region))));
    e.m_pRegionEnds = static_cast<M_RSST::RSSTRegionEnds*>(
        e.rsst_emalloc(n * static_cast<int>(sizeof(M_RSST::RSSTRegionEnds))));
    e.m_piNextPixel = static_cast<int*>(e.rsst_emalloc(n * static_cast<int>(sizeof(int))));
    for (int r = 0; r < n; ++r) {
        e.m_pRegions[r] = Region{0.0, 0.0, 0.0, 0, 0};
        e.m_pRegionEnds[r] = M_RSST::RSSTRegionEnds{-1, -1};
        e.m_piNextPixel[r] = -1;
    }
    // Every list starts with the region's own pixel (the engine's layout
    // rule), the other pixels follow in pixel order.
    std::set<int> regions;
    for (int r = 0; r < n; ++r) {
        if (part.labels[r] == r) {
            regions.insert(r);
            e.m_pRegionEnds[r].m_iLastPixel = r;
        }
    }
    for (int p = 0; p < n; ++p) {
        const int r = part.labels[p];
        Region& region = e.m_pRegions[r];
        if (p != r) {
            e.m_piNextPixel[e.m_pRegionEnds[r].m_iLastPixel] = p;
            e.m_pRegionEnds[r].m_iLastPixel = p;
        }
        region.m_uiSize += 1;
        region.m_dL += part.L[p];
        region.m_dU += part.U[p];
        region.m_dV += part.V[p];
    }
    for (int r : regions) {
        Region& region = e.m_pRegions[r];
        region.m_dL /= region.m_uiSize;
        region.m_dU /= region.m_uiSize;
        region.m_dV /= region.m_uiSize;
    }
    e.m_uiNumberOfRegions = static_cast<unsigned int>(regions.size());

    std::vector<std::pair<int, int>> pairs;
    std::set<std::pair<int, int>> seen;
    auto consider = [&](int p, int q) {
        const int a = part.labels[p];
        const int b = part.labels[q];
        if (a != b && seen.insert({std::min(a, b), std::max(a, b)}).second) {
            pairs.push_back({a, b});
        }
    };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x + 1 < w; ++x) {
            consider(y * w + x, y * w + x + 1);
        }
    }
    for (int y = 0; y + 1 < h; ++y) {
        for (int x = 0; x < w; ++x) {
            consider(y * w + x, (y + 1) * w + x);
        }
    }
    const int links = static_cast<int>(pairs.size());
    e.m_pHeap = static_cast<M_RSST::RSSTHeapEntry*>(
        e.rsst_emalloc((links + 1) * static_cast<int>(sizeof(M_RSST::RSSTHeapEntry))));
    e.m_pLinks = static_cast<M_RSST::RSSTLink*>(
        e.rsst_emalloc((links + 1) * static_cast<int>(sizeof(M_RSST::RSSTLink))));
    e.m_pHeap[0] = M_RSST::RSSTHeapEntry{-1.0, 0};
    e.m_pLinks[0] = M_RSST::RSSTLink{0, -1, -1, {0, 0}};
    e.m_uiNumberOfLinks = 0;
    e.m_pfLinkCost = &M_RSST::linkCost_ColorAndSize;
    for (const auto& pr : pairs) {
        e.rsst_setLink(pr.first, pr.second);
    }

    e.m_pTree = tree;
    if (tree != nullptr) {
        tree->allocateTree(n);
        for (int r : regions) {
            const int node = tree->m_iNumberOfNodes++;
            tree->m_pNodes[node] = STreeNode{-1, -1, -1, r % w, r / w, -1, -1};
            e.m_pRegionEnds[r].m_iTreeNode = node;
        }
        tree->m_iNumberOfLeaves = tree->m_iNumberOfNodes;
    }
}

// Models and contours of the partition, as the driver extracts them after stage 1.
inline void extractModelsAndContours(M_RSST& e) {
    e.allocateLUVModels(static_cast<int>(e.m_uiNumberOfRegions));
    e.extractLUVModels();
    e.allocateContours(static_cast<int>(e.m_uiNumberOfRegions));
    e.extractContours();
}

#endif
