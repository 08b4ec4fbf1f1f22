#ifndef BPTSEG_SEGMENTATION_REFINED_PIECEGROUPS_H
#define BPTSEG_SEGMENTATION_REFINED_PIECEGROUPS_H

#include <vector>

#include "segmentation/refined/finelevel.h"

namespace bptseg::refined {

// Scribble kinds a region or subtree holds: bit 0 foreground, bit 1 background.
constexpr int kForegroundKind = 1;
constexpr int kBackgroundKind = 2;
constexpr int kBothKinds = 3;

// How the regions of a fine level hang together for one query.
struct PieceGroups {
    // The group of every region: the highest subtree over it that exists in
    // the cut of `groupRegions` regions and holds scribbles of at most one
    // kind (so a group never reaches across a place where both kinds of
    // scribbles meet). Equal numbers, equal groups; a region that holds both
    // kinds is a group of its own.
    std::vector<int> group;
    // The region's zone: the highest subtree over it that holds at most one
    // kind, at any height (what the exact query calls the zone), numbered as
    // the groups are; and the scribble kinds it holds.
    std::vector<int> zone;
    std::vector<int> zoneKinds;
};

// kinds: the scribble kinds of every region.
PieceGroups groupRegions(const FineLevel& level, const std::vector<int>& kinds, int groupRegions);

}  // namespace bptseg::refined

#endif
