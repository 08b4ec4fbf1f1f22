// Fuzz target of the tree-file loader: any bytes, loaded as the tree file of
// one small fixed photo, must either load into a tree that answers a query in
// both modes (the refined answer keeping every scribble) or be refused with
// TreeFileError; nothing else may happen (no crash, no other exception, no
// read outside the input, no allocation the photo does not bound).
//
// Random bytes rarely get past the checksums, so inputs whose first byte is
// odd have the header fields that bind a file to its photo (extents, counts,
// photo checksum, nodes length and checksum) set to what this photo needs,
// and what follows is taken as the nodes section: that drives the fuzzer into
// the node decoder and the structure checks.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "binding/BptSegmenterImpl.h"
#include "tree/checksum64.h"
#include "tree/treefile.h"

namespace {

constexpr int kWidth = 10;
constexpr int kHeight = 8;

struct Photo {
    std::vector<unsigned char> rgb;
    std::vector<unsigned char> scribbles;
    std::uint64_t checksum = 0;

    Photo() {
        for (int r = 0; r < kHeight; ++r) {
            for (int c = 0; c < kWidth; ++c) {
                rgb.push_back(static_cast<unsigned char>(c < kWidth / 2 ? 200 : 30));
                rgb.push_back(static_cast<unsigned char>(17 * r + 5 * c));
                rgb.push_back(static_cast<unsigned char>(c < kWidth / 2 ? 40 : 210));
                scribbles.push_back(c == 1 ? 1 : (c == kWidth - 2 ? 2 : 0));
            }
        }
        Checksum64 sum;
        sum.add(rgb.data(), rgb.size());
        checksum = sum.value();
    }
};

const Photo& photo() {
    static const Photo instance;
    return instance;
}

void put(std::vector<unsigned char>& file, std::size_t at, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        file[at + i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// A header that fits the photo, with the fuzzer's bytes as the nodes section.
std::vector<unsigned char> fittedFile(const std::uint8_t* data, std::size_t size) {
    const unsigned char magic[8] = {0x89, 'B', 'P', 'T', 'R', 'E', 'E', '\n'};
    std::vector<unsigned char> file(treefile::kHeaderBytes, 0);
    for (int i = 0; i < 8; ++i) {
        file[i] = magic[i];
    }
    const std::uint32_t leaves = treefile::leavesOf(kWidth, kHeight);
    put(file, 8, treefile::kVersion, 4);
    put(file, 16, kWidth, 4);
    put(file, 20, kHeight, 4);
    put(file, 24, photo().checksum, 8);
    put(file, 32, leaves, 4);
    // The second input byte picks the node count, so that short node lists
    // (several roots) are reached as well as complete ones.
    const std::uint32_t missing = size > 1 ? data[1] % 4 : 0;
    put(file, 36, 2 * leaves - 1 - missing, 4);
    const std::uint8_t* section = data + (size > 1 ? 2 : size);
    const std::size_t sectionBytes = size > 1 ? size - 2 : 0;
    put(file, 40, sectionBytes, 8);
    Checksum64 sum;
    sum.add(section, sectionBytes);
    put(file, 48, sum.value(), 8);
    file.insert(file.end(), section, section + sectionBytes);
    return file;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<unsigned char> file;
    if (size > 0 && (data[0] & 1) != 0) {
        file = fittedFile(data + 1, size - 1);
    } else {
        file.assign(data, data + size);
    }
    BptSegmenter::Impl segmenter;
    try {
        segmenter.initFromTree(kWidth, kHeight, photo().rgb.data(), file.data(), file.size());
    } catch (const TreeFileError&) {
        return 0;
    }
    std::vector<unsigned char> mask(photo().scribbles.size());
    segmenter.update(photo().scribbles.data(), mask.data());
    segmenter.update(photo().scribbles.data(), mask.data(), bptseg::QueryMode::Refined);
    for (std::size_t i = 0; segmenter.seg->m_tree.m_iNumberOfLeaves > 0 && i < mask.size(); ++i) {
        const unsigned char code = photo().scribbles[i];
        if ((code == 1 || code == 2) && mask[i] != code) {
            std::fprintf(stderr, "fuzz_treefile: the refined query lost scribble %zu\n", i);
            std::abort();
        }
    }
    return 0;
}
