#ifndef BPTSEG_TEST_BINDING_TREEFILE_FORGE_H
#define BPTSEG_TEST_BINDING_TREEFILE_FORGE_H

// Tree files written from the documented layout (docs/tree-files.md) by the
// tests themselves, so that a case can hold any field or child index a hostile
// file might; and the same checksum, written out again.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

namespace forge {

inline std::uint64_t fnv1a(const unsigned char* p, std::size_t n) {
    std::uint64_t h = 14695981039346656037ull;
    for (std::size_t i = 0; i < n; ++i) {
        h = (h ^ p[i]) * 1099511628211ull;
    }
    return h;
}

struct Header {
    std::uint32_t version = 1;
    std::uint32_t flags = 0;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint64_t photoChecksum = 0;
    std::uint32_t leaves = 0;
    std::uint32_t nodes = 0;
};

struct Tree {
    Header header;
    // Children of the inner nodes leaves, leaves + 1, ...: (absorbed, survivor).
    std::vector<std::pair<long long, long long>> children;
};

inline void putLe(std::vector<unsigned char>& out, std::size_t at, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out[at + i] = static_cast<unsigned char>(v >> (8 * i));
    }
}

inline void putVarint(std::vector<unsigned char>& out, std::uint64_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<unsigned char>(0x80 | (v & 0x7F)));
        v >>= 7;
    }
    out.push_back(static_cast<unsigned char>(v));
}

inline std::uint64_t zigzag(long long v) {
    return v >= 0 ? 2 * static_cast<std::uint64_t>(v) : 2 * static_cast<std::uint64_t>(-v) - 1;
}

// The nodes section of `tree`, coded as documented: per inner node i the
// first number is 4 * code(absorbed) + tags, the second code(survivor); an
// inner child c codes as zigzag(i - 1 - c), a leaf as zigzag of its distance
// from the leaf named before it (0 at the start).
inline std::vector<unsigned char> nodesSection(const Tree& tree) {
    std::vector<unsigned char> out;
    long long lastLeaf = 0;
    const long long leaves = tree.header.leaves;
    auto code = [&](long long node, long long child) {
        if (child >= leaves) {
            return zigzag(node - 1 - child);
        }
        const long long delta = child - lastLeaf;
        lastLeaf = child;
        return zigzag(delta);
    };
    long long node = leaves;
    for (const auto& [a, s] : tree.children) {
        const std::uint64_t tags = (a >= leaves ? 1 : 0) | (s >= leaves ? 2 : 0);
        putVarint(out, code(node, a) * 4 + tags);
        putVarint(out, code(node, s));
        ++node;
    }
    return out;
}

// A whole file: header and nodes section, lengths and checksum filled in.
inline std::vector<unsigned char> file(const Header& h, const std::vector<unsigned char>& nodes) {
    std::vector<unsigned char> out(56 + nodes.size());
    const unsigned char magic[8] = {0x89, 'B', 'P', 'T', 'R', 'E', 'E', '\n'};
    std::memcpy(out.data(), magic, 8);
    putLe(out, 8, h.version, 4);
    putLe(out, 12, h.flags, 4);
    putLe(out, 16, h.width, 4);
    putLe(out, 20, h.height, 4);
    putLe(out, 24, h.photoChecksum, 8);
    putLe(out, 32, h.leaves, 4);
    putLe(out, 36, h.nodes, 4);
    putLe(out, 40, nodes.size(), 8);
    putLe(out, 48, fnv1a(nodes.data(), nodes.size()), 8);
    std::copy(nodes.begin(), nodes.end(), out.begin() + 56);
    return out;
}

inline std::vector<unsigned char> file(const Tree& tree) {
    return file(tree.header, nodesSection(tree));
}

}  // namespace forge

#endif
