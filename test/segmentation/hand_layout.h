#ifndef BPTSEG_TEST_SEGMENTATION_HAND_LAYOUT_H
#define BPTSEG_TEST_SEGMENTATION_HAND_LAYOUT_H

#include <array>
#include <memory>
#include <ostream>
#include <vector>

#include "segmentation/csemiautimgseg.h"
#include "synthetic_images.h"

// Small hand-made states of the segmentation object: an RGB image, a tree
// laid out by region, scribble and mask grids. They stand in for the engine
// so that the query can be checked on layouts whose zones are known.

using Rgb = std::array<unsigned char, 3>;

// A heap grid of ints with a row-pointer table, as the facade hands them over.
class IntGrid {
public:
    IntGrid(int rows, int columns, int fill)
        : m_columns(columns), m_data(static_cast<std::size_t>(rows) * columns, fill), m_rows(rows) {
        for (int r = 0; r < rows; ++r) {
            m_rows[r] = m_data.data() + static_cast<std::size_t>(r) * columns;
        }
    }
    int** rows() { return m_rows.data(); }
    int& at(int r, int c) { return m_rows[r][c]; }
    bool operator==(const IntGrid& other) const { return m_data == other.m_data; }
    bool operator!=(const IntGrid& other) const { return !(*this == other); }
    // Row after row, for failure messages.
    friend void PrintTo(const IntGrid& grid, std::ostream* out) {
        for (std::size_t i = 0; i < grid.m_data.size(); ++i) {
            *out << (i % grid.m_columns == 0 ? "\n" : " ") << grid.m_data[i];
        }
    }

private:
    int m_columns;
    std::vector<int> m_data;
    std::vector<int*> m_rows;
};

// Stores an image of the given size in the object's RGB storage.
inline void storeImage(CSemiAutImgSeg& seg, const std::vector<std::vector<Rgb>>& pixels) {
    const int rows = static_cast<int>(pixels.size());
    const int columns = static_cast<int>(pixels[0].size());
    bptseg::test::storeImage(
        seg.m_image,
        bptseg::test::paintImage(columns, rows, [&pixels](int r, int c) { return pixels[r][c]; }));
}

// Lays out a tree over the pixels whose region is not negative: one leaf per
// such pixel in row-major order, then for every region in increasing number
// a chain merging its leaves in leaf order, then a chain merging the regions'
// tops in region order. Each region whose scribbles are of one kind then
// becomes one zone below the mixed chain of tops. Returns the node at the
// top of every region.
inline std::vector<int> layTreeByRegion(CBinaryTree& tree,
                                        const std::vector<std::vector<int>>& region) {
    std::vector<std::vector<int>> leavesOf;
    std::vector<std::array<int, 2>> pixels;
    for (int r = 0; r < static_cast<int>(region.size()); ++r) {
        for (int c = 0; c < static_cast<int>(region[r].size()); ++c) {
            const int k = region[r][c];
            if (k < 0) {
                continue;
            }
            if (k >= static_cast<int>(leavesOf.size())) {
                leavesOf.resize(k + 1);
            }
            leavesOf[k].push_back(static_cast<int>(pixels.size()));
            pixels.push_back({r, c});
        }
    }
    const int n = static_cast<int>(pixels.size());
    tree.allocateTree(n);
    for (int i = 0; i < n; ++i) {
        tree.m_pNodes[i] = STreeNode{-1, -1, -1, pixels[i][0], pixels[i][1], -1, -1};
    }
    tree.m_iNumberOfNodes = n;
    auto merge = [&tree](int a, int b) {
        const int node = tree.m_iNumberOfNodes++;
        tree.m_pNodes[node] = STreeNode{a, b, -1, -1, -1, -1, -1};
        tree.m_pNodes[a].m_iParent = node;
        tree.m_pNodes[b].m_iParent = node;
        return node;
    };
    std::vector<int> tops;
    for (const std::vector<int>& leaves : leavesOf) {
        int top = leaves.at(0);
        for (std::size_t j = 1; j < leaves.size(); ++j) {
            top = merge(top, leaves[j]);
        }
        tops.push_back(top);
    }
    int root = tops.at(0);
    for (std::size_t j = 1; j < tops.size(); ++j) {
        root = merge(root, tops[j]);
    }
    return tops;
}

// An object holding the given image, with a tree laid out by region.
inline std::unique_ptr<CSemiAutImgSeg> makeLayout(const std::vector<std::vector<Rgb>>& pixels,
                                                  const std::vector<std::vector<int>>& region) {
    auto seg = std::make_unique<CSemiAutImgSeg>();
    storeImage(*seg, pixels);
    layTreeByRegion(seg->m_tree, region);
    return seg;
}

// An image whose pixel colour is the colour of its region.
inline std::vector<std::vector<Rgb>> paintRegions(const std::vector<std::vector<int>>& region,
                                                  const std::vector<Rgb>& colours) {
    std::vector<std::vector<Rgb>> pixels(region.size());
    for (std::size_t r = 0; r < region.size(); ++r) {
        for (int k : region[r]) {
            pixels[r].push_back(k < 0 ? Rgb{0, 0, 0} : colours.at(k));
        }
    }
    return pixels;
}

#endif
