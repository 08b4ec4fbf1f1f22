#ifndef BPTSEG_TREE_TREEFILE_H
#define BPTSEG_TREE_TREEFILE_H

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "tree/cbinarytree.h"

// Saved trees: the merge hierarchy of one photo as a file, so that it is built
// once and loaded wherever the photo is opened again. docs/tree-files.md
// describes the layout field by field.
//
// Only the inner nodes' two children are stored: the leaves are the engine's
// 2 x 2 block layout over the photo cut to even extents (tree/blocklayout.h),
// which follows from the photo's size, and parents follow from children.
//
// A file is outside input: the reader checks every field before it is used
// and every size before anything is allocated, and refuses a file with a
// TreeFileError whose text names what was wrong.

// A refused tree file. Deliberately not a runtime_error: the binding turns it
// into the caller's argument error and keeps the object it was loading into
// as it was.
class TreeFileError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

struct TreeFileHeader {
    std::uint32_t version = 0;
    std::uint32_t flags = 0;   // treefile::kFlag... bits
    std::uint32_t width = 0;   // photo: pixels per row
    std::uint32_t height = 0;  // photo: rows
    std::uint64_t photoChecksum = 0;
    std::uint32_t leaves = 0;
    std::uint32_t nodes = 0;  // leaves included
    std::uint64_t nodesBytes = 0;
    std::uint64_t nodesChecksum = 0;

    std::uint64_t fileBytes() const;
};

namespace treefile {

constexpr std::size_t kHeaderBytes = 56;
constexpr std::uint32_t kVersion = 1;
// Header flags. kFlagFastBuild: the fast build mode made the tree (files
// without it were made by the exact build, as every file before the flag).
constexpr std::uint32_t kFlagFastBuild = 1;
constexpr std::uint32_t kKnownFlags = kFlagFastBuild;
// The largest extent any storage accepts (signed 16-bit coordinates).
constexpr std::uint32_t kMaxExtent = 32767;

// Raises TreeFileError with "tree file " and the formatted text.
#ifdef __MINGW32__
// MinGW's C++ builds format with MinGW's own C99 printf, not msvcrt's (which
// knows no %zu); the checker must be told.
[[noreturn]] void refuse(const char* format, ...) __attribute__((format(gnu_printf, 1, 2)));
#else
[[noreturn]] void refuse(const char* format, ...) __attribute__((format(printf, 1, 2)));
#endif

// Leaves of the tree the engine builds for a photo of width x height pixels:
// one per pixel of the photo cut to even extents, none below 5 rows or columns.
std::uint32_t leavesOf(std::uint32_t width, std::uint32_t height);

// The file of a tree in block layout (checked by checkBlockLayout) or of an
// empty tree, for a photo of width x height pixels with the given checksum.
std::vector<unsigned char> write(const CBinaryTree& tree, int width, int height,
                                 std::uint64_t photoChecksum, std::uint32_t flags = 0);

// Whether the library can build the tree of a photo of width x height pixels.
using PixelLimit = bool (*)(int width, int height);

// The header at the start of `bytes`, checked on its own: magic, version,
// extents within kMaxExtent and `fits`, counts that fit the extents, a nodes
// section of a length the counts allow. Needs only kHeaderBytes; says nothing
// about the rest.
TreeFileHeader readHeader(const unsigned char* bytes, std::size_t size, PixelLimit fits);

// Fills `tree` from a whole file whose header `header` is: the nodes section
// must have the header's length and checksum, and describe one tree over the
// leaves (every child in range and before its parent, every node the child of
// exactly one node but the root). Leaves get their pixels in block order.
// The tree is allocated as the engine allocates it; on a refusal it may be
// left partly filled.
void readNodes(const TreeFileHeader& header, const unsigned char* bytes, std::size_t size,
               CBinaryTree& tree);

}  // namespace treefile

#endif
