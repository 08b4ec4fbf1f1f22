#include <algorithm>
#include <cassert>
#include <cmath>

#include "segmentation/csemiautimgseg.h"
#include "segmentation/neighbourindex.h"
#include "segmentation/zonecolour.h"
#include "segmentation/zonescan.h"
#include "storage/s_imagestorage.h"

void CSemiAutImgSeg::neighbourhoods_ExtractReg(CBinaryTree* tree) {
    if (tree == nullptr) {
        return;
    }
    const int rows = m_image.getWidth();
    const int columns = m_image.getHeight();
    const int leaves = tree->m_iNumberOfLeaves;
    const int zones = tree->m_iNumberOfZones;
    // The table grows to the zones of the query (at most one per leaf), so
    // any number of them is answered; from here on the records stay where
    // they are.
    if (zones > 0) {
        m_neighbourhoods.records(zones);
    }
    for (int k = 0; k < zones; ++k) {
        neighbourhoods_Clean(static_cast<unsigned int>(k));
    }

    S_ImageStorage zoneStorage(static_cast<short>(rows), static_cast<short>(columns), TYPE_INT);
    int** zoneMap = zoneStorage.getIntArray();
    for (int x = 0; x < rows; ++x) {
        for (int y = 0; y < columns; ++y) {
            zoneMap[x][y] = -1;
        }
    }

    const STreeNode* nodes = tree->m_pNodes;
    for (int i = 0; i < leaves; ++i) {
        const STreeNode& leaf = nodes[i];
        const int x = leaf.m_iRow;
        const int y = leaf.m_iColumn;
        const int k = leaf.m_iZone;
        zoneMap[x][y] = k;
        SNeighbourhood& zone = m_neighbourhoods[k];
        zone.m_iLabel = leaf.m_iLabel;
        zone.m_iNumberOfPixels += 1;
        unsigned char r = 0;
        unsigned char g = 0;
        unsigned char b = 0;
        m_image.readPixelRgb(static_cast<short>(x), static_cast<short>(y), r, g, b);
        zone.m_dL += r;
        zone.m_dU += g;
        zone.m_dV += b;
    }

    summariseZoneColours(zones);
    if (rows > 3 && columns > 3) {
        collectNeighbours(zoneMap, rows, columns, zones);
    }
}

void CSemiAutImgSeg::summariseZoneColours(int zones) {
    for (int k = 0; k < zones; ++k) {
        SNeighbourhood& zone = m_neighbourhoods[k];
        const LuvColour luv =
            luvOfZoneMean(zone.m_dL, zone.m_dU, zone.m_dV, zone.m_iNumberOfPixels);
        zone.m_dL = luv.l;
        zone.m_dU = luv.u;
        zone.m_dV = luv.v;
    }
}

void CSemiAutImgSeg::collectNeighbours(int** zoneMap, int rows, int columns, int zones) {
    // A zone met only outside the scan's window gets no entries, so lists may
    // be one-sided. Each adjacency seen is what
    // neighbourhoods_UpdateListOfNeighbours records, found by the index
    // rather than by a walk along the list.
    NeighbourIndex index(zones);
    scanZoneNeighbours(
        rows, columns, [zoneMap](int x) { return zoneMap[x]; },
        [this](int c) {
            assert(c >= 0);
            return m_neighbourhoods[c].m_iLabel == -1;
        },
        [this, &index](int c, int n) {
            assert(n >= 0);
            index.add(m_neighbourhoods[c], c, n, 1);
        });
}

void CSemiAutImgSeg::neighbourhoods_UpdateListOfNeighbours(int zone, int neighbour) {
    SNeighbourhood& record = m_neighbourhoods[zone];
    for (SNeighbour* node = record.m_pFirstNeighbour; node != nullptr; node = node->m_pNext) {
        if (node->m_iZone == neighbour) {
            node->m_iCount += 1;
            return;
        }
    }
    SNeighbour* node = new SNeighbour{neighbour, 1, record.m_pLastNeighbour, nullptr};
    if (record.m_pLastNeighbour == nullptr) {
        record.m_pFirstNeighbour = node;
    } else {
        record.m_pLastNeighbour->m_pNext = node;
    }
    record.m_pLastNeighbour = node;
}

double CSemiAutImgSeg::colourDistance(int a, int b) const {
    // Both records reached before either is read: reaching one may move the
    // table.
    const SNeighbourhood* records = m_neighbourhoods.records(std::max(a, b) + 1);
    const SNeighbourhood& p = records[a];
    const SNeighbourhood& q = records[b];
    const double dl = p.m_dL - q.m_dL;
    const double du = p.m_dU - q.m_dU;
    const double dv = p.m_dV - q.m_dV;
    return (dl * dl + du * du) + dv * dv;
}

void CSemiAutImgSeg::calcMinFGBGDistances() {
    const int zones = m_tree.m_iNumberOfZones;
    // The lists name zones of this query only: with all of them reached, no
    // record moves during the loop.
    if (zones > 0) {
        m_neighbourhoods.records(zones);
    }
    for (int k = 0; k < zones; ++k) {
        SNeighbourhood& zone = m_neighbourhoods[k];
        if (zone.m_iLabel != -1) {
            continue;
        }
        zone.m_dMinDistFg = NO_DISTANCE;
        zone.m_dMinDistBg = NO_DISTANCE;
        for (const SNeighbour* node = zone.m_pFirstNeighbour; node != nullptr;
             node = node->m_pNext) {
            const int d = node->m_iZone;
            const int label = m_neighbourhoods[d].m_iLabel;
            if (label == -1) {
                continue;
            }
            const double distance = colourDistance(k, d);
            double& stored = label == 1 ? zone.m_dMinDistFg : zone.m_dMinDistBg;
            if (distance < stored) {
                stored = distance;
            }
        }
    }
}

void CSemiAutImgSeg::recalcFGBGMinDistances(int zone) {
    const int zones = m_tree.m_iNumberOfZones;
    if (zone < 0 || zone >= zones) {
        return;
    }
    m_neighbourhoods.records(zones);
    const bool foreground = m_neighbourhoods[zone].m_iLabel == 1;
    for (const SNeighbour* node = m_neighbourhoods[zone].m_pFirstNeighbour; node != nullptr;
         node = node->m_pNext) {
        const int d = node->m_iZone;
        SNeighbourhood& other = m_neighbourhoods[d];
        if (other.m_iLabel != -1) {
            continue;
        }
        const double distance = colourDistance(zone, d);
        double& stored = foreground ? other.m_dMinDistFg : other.m_dMinDistBg;
        if (distance < stored) {
            stored = distance;
        }
    }
}
