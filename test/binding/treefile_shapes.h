#ifndef BPTSEG_TEST_BINDING_TREEFILE_SHAPES_H
#define BPTSEG_TEST_BINDING_TREEFILE_SHAPES_H

// Trees of unusual shapes over the leaves of a photo, as the inner nodes of a
// tree file (treefile_forge.h): valid files for the photo that no build would
// make, for the tests and the benchmark of queries on them. Leaves are
// always the engine's 2 x 2 block order (the file cannot say otherwise);
// only the inner nodes are made up.
//
//   chain            every merge absorbs the next leaf (in index order) into
//                    one growing region: depth n, the surviving side deep
//   chain-left       the same with the growing region as the absorbed child
//   chain-random     the chain over the leaves in a random order
//   balanced         leaves merged pairwise, level by level, in index order
//   balanced-random  the same over the leaves in a random order
//   comb             a chain of balanced subtrees of 1024 leaves each
//   split            the scribbled leaves of each kind in a balanced subtree,
//                    the other leaves in a chain under the root beside them
//   scatter          the scribbled leaves of each kind in a balanced subtree,
//                    the others dealt at random into `scatterZones` subtrees:
//                    as many zones, each strewn over the whole photo

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "treefile_forge.h"

namespace forge {

using Children = std::vector<std::pair<long long, long long>>;

inline const std::vector<std::string>& shapeNames() {
    static const std::vector<std::string> names = {"chain",    "chain-left",      "chain-random",
                                                   "balanced", "balanced-random", "comb",
                                                   "split",    "scatter"};
    return names;
}

// Merges `items` (node numbers) one after another into a chain; new nodes
// are numbered from `next`. Returns the top node.
inline long long chainOf(const std::vector<long long>& items, bool growingAbsorbed, long long& next,
                         Children& out) {
    long long top = items[0];
    for (std::size_t i = 1; i < items.size(); ++i) {
        out.emplace_back(growingAbsorbed ? top : items[i], growingAbsorbed ? items[i] : top);
        top = next++;
    }
    return top;
}

// Merges `items` pairwise, level by level. Returns the top node.
inline long long balancedOf(const std::vector<long long>& items, long long& next, Children& out) {
    std::deque<long long> queue(items.begin(), items.end());
    while (queue.size() > 1) {
        const long long a = queue.front();
        queue.pop_front();
        const long long b = queue.front();
        queue.pop_front();
        out.emplace_back(a, b);
        queue.push_back(next++);
    }
    return queue.front();
}

inline std::vector<long long> leafList(long long leaves, bool shuffled) {
    std::vector<long long> v(static_cast<std::size_t>(leaves));
    for (long long i = 0; i < leaves; ++i) {
        v[static_cast<std::size_t>(i)] = i;
    }
    if (shuffled) {
        std::mt19937_64 rng(29);
        std::shuffle(v.begin(), v.end(), rng);
    }
    return v;
}

// The label (1, 0, -1) of every leaf of a photo of `width` x `height` pixels,
// from its scribble map in Java codes (1 foreground, 2 background).
inline std::vector<int> leafLabels(const std::vector<unsigned char>& codes, int width, int height) {
    const long long halfRows = (height & ~1) / 2;
    const long long leaves = halfRows * 2 * (width & ~1);
    std::vector<int> labels(static_cast<std::size_t>(leaves), -1);
    for (long long leaf = 0; leaf < leaves; ++leaf) {
        const long long block = leaf >> 2;
        const long long pair = block / halfRows;
        const long long row = 2 * (block - pair * halfRows) + (leaf & 1);
        const long long column = 2 * pair + ((leaf >> 1) & 1);
        const unsigned char code = codes[static_cast<std::size_t>(row * width + column)];
        labels[static_cast<std::size_t>(leaf)] = code == 1 ? 1 : code == 2 ? 0 : -1;
    }
    return labels;
}

// The inner nodes of `shape` over `leaves` leaves whose labels (for split
// and scatter) are `labels`.
inline Children shapeChildren(const std::string& shape, long long leaves,
                              const std::vector<int>& labels, std::size_t scatterZones = 14000) {
    Children out;
    out.reserve(static_cast<std::size_t>(leaves));
    long long next = leaves;
    if (shape == "chain" || shape == "chain-left" || shape == "chain-random") {
        chainOf(leafList(leaves, shape == "chain-random"), shape == "chain-left", next, out);
    } else if (shape == "balanced" || shape == "balanced-random") {
        balancedOf(leafList(leaves, shape == "balanced-random"), next, out);
    } else if (shape == "comb") {
        const std::vector<long long> all = leafList(leaves, false);
        std::vector<long long> tops;
        for (std::size_t first = 0; first < all.size(); first += 1024) {
            const std::size_t last = std::min(all.size(), first + 1024);
            tops.push_back(balancedOf(
                std::vector<long long>(all.begin() + first, all.begin() + last), next, out));
        }
        chainOf(tops, false, next, out);
    } else if (shape == "split" || shape == "scatter") {
        std::vector<long long> fg, bg;
        std::vector<std::vector<long long>> parts(shape == "split" ? 1 : scatterZones);
        std::mt19937_64 rng(29);
        for (long long i = 0; i < leaves; ++i) {
            const int l = labels[static_cast<std::size_t>(i)];
            (l == 1 ? fg : l == 0 ? bg : parts[rng() % parts.size()]).push_back(i);
        }
        std::vector<long long> tops;
        for (const std::vector<long long>* kind : {&fg, &bg}) {
            if (!kind->empty()) {
                tops.push_back(balancedOf(*kind, next, out));
            }
        }
        for (const std::vector<long long>& part : parts) {
            if (!part.empty()) {
                tops.push_back(shape == "split" ? chainOf(part, false, next, out)
                                                : balancedOf(part, next, out));
            }
        }
        chainOf(tops, false, next, out);
    }
    return out;
}

// The whole tree file of `shape` for a photo of `width` x `height` pixels
// whose interleaved RGB bytes are `rgb` and whose leaves carry `labels`.
inline std::vector<unsigned char> shapeFile(const std::string& shape, int width, int height,
                                            const std::vector<unsigned char>& rgb,
                                            const std::vector<int>& labels,
                                            std::size_t scatterZones = 14000) {
    Tree tree;
    tree.header.width = static_cast<std::uint32_t>(width);
    tree.header.height = static_cast<std::uint32_t>(height);
    tree.header.photoChecksum = fnv1a(rgb.data(), rgb.size());
    const long long leaves = static_cast<long long>(width & ~1) * (height & ~1);
    tree.header.leaves = static_cast<std::uint32_t>(leaves);
    tree.header.nodes = static_cast<std::uint32_t>(2 * leaves - 1);
    tree.children = shapeChildren(shape, leaves, labels, scatterZones);
    return file(tree);
}

}  // namespace forge

#endif
