#ifndef BPTSEG_SEGMENTATION_ZONESCAN_H
#define BPTSEG_SEGMENTATION_ZONESCAN_H

// The adjacency scan of a zone map: for every centre pixel (x, y) with x in
// 1 .. rows - 3 and y in 1 .. columns - 3, row by row, whose zone c is
// undecided, its four neighbours in the order (x - 1, y), (x + 1, y),
// (x, y - 1), (x, y + 1) whose zone differs from c are recorded as
// record(c, neighbour). The window leaves out the first row and column and
// the last two: the four neighbours then stay inside the area the tree
// covers (the image cut to even extents), where every pixel has a zone.
//
// zoneAt(x) gives the zone row x as something indexable by y;
// undecided(c) whether zone c is undecided.
// Centre rows first .. last - 1 of that window only (a band of it).
template <class ZoneRow, class Undecided, class Record>
void scanZoneNeighbours(int first, int last, int columns, ZoneRow zoneRow, Undecided undecided,
                        Record record) {
    for (int x = first; x < last; ++x) {
        const auto above = zoneRow(x - 1);
        const auto here = zoneRow(x);
        const auto below = zoneRow(x + 1);
        for (int y = 1; y <= columns - 3; ++y) {
            // Zone numbers stay below 2^31 (one per leaf at most) in every
            // width of map.
            const int c = static_cast<int>(here[y]);
            if (!undecided(c)) {
                continue;
            }
            const int around[4] = {static_cast<int>(above[y]), static_cast<int>(below[y]),
                                   static_cast<int>(here[y - 1]), static_cast<int>(here[y + 1])};
            for (int n : around) {
                if (n != c) {
                    record(c, n);
                }
            }
        }
    }
}

template <class ZoneRow, class Undecided, class Record>
void scanZoneNeighbours(int rows, int columns, ZoneRow zoneRow, Undecided undecided,
                        Record record) {
    scanZoneNeighbours(1, rows - 2, columns, zoneRow, undecided, record);
}

#endif
