#include "segmentation/refined/piecegroups.h"

namespace bptseg::refined {

PieceGroups groupRegions(const FineLevel& level, const std::vector<int>& kinds, int groupRegions) {
    const int regions = level.regionCount();
    const int uppers = level.upperCount();
    // Kinds of every upper node, from its children: children come before
    // their parent in node order.
    std::vector<int> upperKinds(uppers, 0);
    for (int r = 0; r < regions; ++r) {
        if (level.regionParent(r) >= 0) {
            upperKinds[level.regionParent(r)] |= kinds[r];
        }
    }
    for (int u = 0; u < uppers; ++u) {
        if (level.upperParent(u) >= 0) {
            upperKinds[level.upperParent(u)] |= upperKinds[u];
        }
    }
    // Upper node u exists in the cut of k regions when u < regions - k.
    const int existing = regions - groupRegions;
    auto inGroup = [&](int u) { return u >= 0 && u < existing && upperKinds[u] != kBothKinds; };
    auto inZone = [&](int u) { return u >= 0 && upperKinds[u] != kBothKinds; };
    // Top-down: parents have larger numbers.
    std::vector<int> groupTop(uppers, -1);
    std::vector<int> zoneTop(uppers, -1);
    for (int u = uppers - 1; u >= 0; --u) {
        const int p = level.upperParent(u);
        if (inGroup(u)) {
            groupTop[u] = inGroup(p) ? groupTop[p] : u;
        }
        if (inZone(u)) {
            zoneTop[u] = inZone(p) ? zoneTop[p] : u;
        }
    }
    PieceGroups out;
    out.group.resize(regions);
    out.zone.resize(regions);
    out.zoneKinds.resize(regions);
    for (int r = 0; r < regions; ++r) {
        const int p = level.regionParent(r);
        const bool mixed = kinds[r] == kBothKinds;
        out.group[r] = !mixed && inGroup(p) ? regions + groupTop[p] : r;
        const bool zoneAbove = !mixed && inZone(p);
        out.zone[r] = zoneAbove ? regions + zoneTop[p] : r;
        out.zoneKinds[r] = zoneAbove ? upperKinds[zoneTop[p]] : kinds[r];
    }
    return out;
}

}  // namespace bptseg::refined
