#ifndef BPTSEG_TEST_TUNING_HAND_ENGINE_H
#define BPTSEG_TEST_TUNING_HAND_ENGINE_H

// Builds an engine's stage-2 state by hand: extents, regions with pixel lists
// and mean colours, links in the heap. The blocks are taken the engine's way
// (rsst_emalloc, link records behind slot 0 of the heap), so that the
// engine's own release takes them back.

#include <cstring>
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
        engine.m_pPixels = static_cast<M_RSST::RSSTPixel*>(
            engine.rsst_emalloc(pixels * static_cast<int>(sizeof(M_RSST::RSSTPixel))));
        engine.m_ppLPA = static_cast<M_RSST::RSSTLink**>(
            engine.rsst_emalloc((m_capacity + 1) * static_cast<int>(sizeof(M_RSST::RSSTLink*))));
        engine.m_ppLPA[0] = static_cast<M_RSST::RSSTLink*>(
            engine.rsst_emalloc((m_capacity + 1) * static_cast<int>(sizeof(M_RSST::RSSTLink))));
        std::memset(engine.m_ppLPA[0], 0, sizeof(M_RSST::RSSTLink) * (m_capacity + 1));
        engine.m_pLinkNodes = static_cast<M_RSST::RSSTLinkNode*>(
            engine.rsst_emalloc(2 * m_capacity * static_cast<int>(sizeof(M_RSST::RSSTLinkNode))));
        engine.m_uiNumberOfLinks = 0;
        engine.m_uiNumberOfRegions = 0;
    }

    // Region r holds `pixels` in this list order, with the given mean colour.
    M_RSST::RSSTRegion& region(int r, const std::vector<int>& pixels, double l, double u,
                               double v) {
        M_RSST::RSSTRegion& region = m_engine.m_pRegions[r];
        region.m_dL = l;
        region.m_dU = u;
        region.m_dV = v;
        region.m_uiSize = static_cast<unsigned int>(pixels.size());
        M_RSST::RSSTPixel* previous = nullptr;
        for (int p : pixels) {
            M_RSST::RSSTPixel* node = &m_engine.m_pPixels[p];
            node->m_iPixel = p;
            node->m_pNext = nullptr;
            if (previous == nullptr) {
                region.m_pFirstPixel = node;
            } else {
                previous->m_pNext = node;
            }
            previous = node;
        }
        region.m_pLastPixel = previous;
        ++m_engine.m_uiNumberOfRegions;
        return region;
    }

    // A link in the next heap slot, known to both regions.
    M_RSST::RSSTLink& link(int region1, int region2) {
        M_RSST::RSSTLink& link = newLink(region1, region2);
        const unsigned int slot = ++m_engine.m_uiNumberOfLinks;
        link.m_uiHeapIndex = slot;
        m_engine.m_ppLPA[slot] = &link;
        return link;
    }

    // A link that has left the heap but is still in both regions' lists.
    M_RSST::RSSTLink& deadLink(int region1, int region2) {
        M_RSST::RSSTLink& link = newLink(region1, region2);
        link.m_uiHeapIndex = 0;
        return link;
    }

private:
    M_RSST::RSSTLink& newLink(int region1, int region2) {
        const int k = ++m_created;
        M_RSST::RSSTLink& link = m_engine.m_ppLPA[0][k];
        link.m_dCost = 0.0;
        link.m_iRegion1 = region1;
        link.m_iRegion2 = region2;
        M_RSST::RSSTLinkNode* nodes = &m_engine.m_pLinkNodes[2 * (k - 1)];
        attach(nodes[0], link, m_engine.m_pRegions[region1]);
        attach(nodes[1], link, m_engine.m_pRegions[region2]);
        return link;
    }

    static void attach(M_RSST::RSSTLinkNode& node, M_RSST::RSSTLink& link,
                       M_RSST::RSSTRegion& region) {
        node.m_pLink = &link;
        node.m_pNext = region.m_pLinks;
        region.m_pLinks = &node;
    }

    M_RSST& m_engine;
    int m_capacity = 0;
    int m_created = 0;
};

#endif
