#ifndef BPTSEG_TEST_TUNING_HAND_ENGINE_H
#define BPTSEG_TEST_TUNING_HAND_ENGINE_H

// Builds an engine's stage-2 state by hand: extents, regions with pixel lists
// and mean colours, links in the heap. The blocks are taken the engine's way
// (rsst_emalloc), so that the engine's own release takes them back.

#include <cstring>
#include <stdexcept>
#include <vector>

#include "rsst/m_rsst.h"

class HandEngine {
public:
    HandEngine(M_RSST& engine, short width, short height) : m_engine(engine) {
        const int pixels = width * height;
        m_capacity = 2 * pixels + 1;
        engine.m_sWidth = width;
        engine.m_sHeight = height;
        engine.m_uiImageSize = static_cast<unsigned int>(pixels);
        engine.m_pRegions = static_cast<M_RSST::RSSTRegion*>(
            engine.rsst_emalloc(pixels * static_cast<int>(sizeof(M_RSST::RSSTRegion))));
        std::memset(engine.m_pRegions, 0, sizeof(M_RSST::RSSTRegion) * pixels);
        engine.m_pRegionEnds = static_cast<M_RSST::RSSTRegionEnds*>(
            engine.rsst_emalloc(pixels * static_cast<int>(sizeof(M_RSST::RSSTRegionEnds))));
        std::memset(engine.m_pRegionEnds, 0, sizeof(M_RSST::RSSTRegionEnds) * pixels);
        std::memset(engine.rsst_coldRegions(), 0, sizeof(M_RSST::RSSTRegionCold) * pixels);
        engine.m_piNextPixel =
            static_cast<int*>(engine.rsst_emalloc(pixels * static_cast<int>(sizeof(int))));
        engine.m_pHeap = static_cast<M_RSST::RSSTHeapEntry*>(engine.rsst_emalloc(
            (m_capacity + 1) * static_cast<int>(sizeof(M_RSST::RSSTHeapEntry))));
        engine.m_pHeap[0] = M_RSST::RSSTHeapEntry{-1.0, 0};
        engine.m_pLinks = static_cast<M_RSST::RSSTLink*>(
            engine.rsst_emalloc((m_capacity + 1) * static_cast<int>(sizeof(M_RSST::RSSTLink))));
        std::memset(engine.m_pLinks, 0, sizeof(M_RSST::RSSTLink) * (m_capacity + 1));
        engine.m_uiNumberOfLinks = 0;
        engine.m_uiNumberOfRegions = 0;
    }

    // Region r holds `pixels` in this list order, with the given mean colour.
    // The engine's lists start with the region's own pixel.
    M_RSST::RSSTRegion& region(int r, const std::vector<int>& pixels, double l, double u,
                               double v) {
        if (pixels.empty() || pixels[0] != r) {
            throw std::logic_error("HandEngine: a region's list starts with its own pixel");
        }
        M_RSST::RSSTRegion& region = m_engine.m_pRegions[r];
        region.m_dL = l;
        region.m_dU = u;
        region.m_dV = v;
        region.m_uiSize = static_cast<unsigned int>(pixels.size());
        for (std::size_t i = 0; i < pixels.size(); ++i) {
            m_engine.m_piNextPixel[pixels[i]] = i + 1 < pixels.size() ? pixels[i + 1] : -1;
        }
        m_engine.m_pRegionEnds[r].m_iLastPixel = pixels.back();
        ++m_engine.m_uiNumberOfRegions;
        return region;
    }

    // The stage-2 fields of region r.
    M_RSST::RSSTRegionCold& cold(int r) { return m_engine.m_pRegionCold[r]; }

    // A link in the next heap slot, known to both regions.
    M_RSST::RSSTLink& link(int region1, int region2) {
        const unsigned int k = newLink(region1, region2);
        const unsigned int slot = ++m_engine.m_uiNumberOfLinks;
        M_RSST::RSSTLink& link = m_engine.m_pLinks[k];
        link.m_uiHeapIndex = slot;
        m_engine.m_pHeap[slot] = M_RSST::RSSTHeapEntry{0.0, k};
        return link;
    }

    // A link that has left the heap but is still in both regions' lists.
    M_RSST::RSSTLink& deadLink(int region1, int region2) {
        M_RSST::RSSTLink& link = m_engine.m_pLinks[newLink(region1, region2)];
        link.m_uiHeapIndex = 0;
        return link;
    }

private:
    unsigned int newLink(int region1, int region2) {
        const unsigned int k = static_cast<unsigned int>(++m_created);
        M_RSST::RSSTLink& link = m_engine.m_pLinks[k];
        link.m_iRegion1 = region1;
        link.m_iRegion2 = region2;
        attach(link, 0, k, m_engine.m_pRegions[region1]);
        attach(link, 1, k, m_engine.m_pRegions[region2]);
        return k;
    }

    static void attach(M_RSST::RSSTLink& link, unsigned side, unsigned k,
                       M_RSST::RSSTRegion& region) {
        link.m_uiNext[side] = region.m_uiLinks;
        region.m_uiLinks = M_RSST::rsst_linkNode(k, side);
    }

    M_RSST& m_engine;
    int m_capacity = 0;
    int m_created = 0;
};

#endif
