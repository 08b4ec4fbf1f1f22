#include "tree/treefile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "tree/blocklayout.h"
#include "tree/checksum64.h"

std::uint64_t TreeFileHeader::fileBytes() const {
    return treefile::kHeaderBytes + nodesBytes;
}

namespace treefile {

namespace {

const unsigned char kMagic[8] = {0x89, 'B', 'P', 'T', 'R', 'E', 'E', '\n'};

// Bytes an inner node takes in the nodes section: two numbers of 1 to 5 bytes.
constexpr std::uint64_t kMinNodeBytes = 2;
constexpr std::uint64_t kMaxNodeBytes = 10;
// Five bytes carry 35 bits. Node indices stay below 2^31 at the largest extents, so a zigzagged
// distance fits 32 bits and the two tag bits make it 34.
constexpr int kMaxNumberBytes = 5;

// Stores the lowest byte first whatever the byte order of the machine: 0x01020304 becomes 04 03 02
// 01.
void put32(unsigned char* at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

void put64(unsigned char* at, std::uint64_t value) {
    for (int i = 0; i < 8; ++i) {
        at[i] = static_cast<unsigned char>(value >> (8 * i));
    }
}

// Goes from the last byte down, so that at[0] ends up in the lowest eight bits, as put32 laid it
// out.
std::uint32_t get32(const unsigned char* at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | at[i];
    }
    return value;
}

std::uint64_t get64(const unsigned char* at) {
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i) {
        value = (value << 8) | at[i];
    }
    return value;
}

// Folds the sign into the lowest bit so that small distances of either sign give small codes: 0,
// -1, 1, -2 become 0, 1, 2, 3. The shift by 63 yields all ones for a negative value, which flips
// the doubled bits: -3 doubles to -6 and comes out as 5.
std::uint64_t zigzag(std::int64_t value) {
    return (static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63);
}

// The low bit selects whether the halved value is flipped back: 5 gives 2 with the bit set, hence
// -3.
std::int64_t unzigzag(std::uint64_t value) {
    return static_cast<std::int64_t>(value >> 1) ^ -static_cast<std::int64_t>(value & 1);
}

// Seven bits per byte, lowest group first, with the high bit set on all bytes but the last. 300 is
// written as 0xAC 0x02; zero still takes one byte.
void putNumber(std::vector<unsigned char>& out, std::uint64_t value) {
    while (value >= 0x80) {
        out.push_back(static_cast<unsigned char>(value | 0x80));
        value >>= 7;
    }
    out.push_back(static_cast<unsigned char>(value));
}

// One child of inner node `node`: an inner child as its signed distance below
// the node, a leaf as its signed distance from the leaf named before it. Both
// are small on the trees the engine builds (merges are local in time and in
// the image), which is what makes the file about half the size of plain
// 32-bit indices.
std::uint64_t childCode(int node, int child, int leaves, int& lastLeaf) {
    // The extra 1 makes the node directly before this one code as 0; node 10 with child 8 gives
    // distance 1, code 2. An inner child leaves lastLeaf as it is, and decodeChild must do the
    // same.
    if (child >= leaves) {
        return zigzag(static_cast<std::int64_t>(node) - child - 1);
    }
    // The distance may be negative: leaf 3 after leaf 5 is -2, stored as 3. The running leaf
    // carries on from one inner node to the next.
    const std::int64_t delta = static_cast<std::int64_t>(child) - lastLeaf;
    lastLeaf = child;
    return zigzag(delta);
}

void putHeader(unsigned char* at, const TreeFileHeader& h) {
    std::memcpy(at, kMagic, sizeof kMagic);
    put32(at + 8, h.version);
    put32(at + 12, h.flags);
    put32(at + 16, h.width);
    put32(at + 20, h.height);
    put64(at + 24, h.photoChecksum);
    put32(at + 32, h.leaves);
    put32(at + 36, h.nodes);
    put64(at + 40, h.nodesBytes);
    put64(at + 48, h.nodesChecksum);
}

// Reads the numbers of the nodes section one by one, refusing one that runs
// past the end or past five bytes.
class NumberReader {
public:
    NumberReader(const unsigned char* begin, const unsigned char* end) : m_p(begin), m_end(end) {}

    // Returns the next number and moves past it; the node index serves the messages alone. The end
    // is tested before each byte is read, so a number cut off by the end of the section is refused
    // instead of read beyond it.
    std::uint64_t next(std::uint32_t node) {
        std::uint64_t value = 0;
        for (int i = 0; i < kMaxNumberBytes; ++i) {
            if (m_p == m_end) {
                refuse("ends inside the nodes section, at inner node %u", node);
            }
            const unsigned char byte = *m_p++;
            value |= static_cast<std::uint64_t>(byte & 0x7F) << (7 * i);
            if ((byte & 0x80) == 0) {
                return value;
            }
        }
        // Reached when the fifth byte still has its high bit set. As refuse does not return, no
        // value is needed here.
        refuse("holds a malformed number (more than %d bytes) at inner node %u", kMaxNumberBytes,
               node);
    }
    std::size_t left() const { return static_cast<std::size_t>(m_end - m_p); }

private:
    const unsigned char* m_p;
    const unsigned char* m_end;
};

// The first coordinate runs over rows and the second over columns, so blocks go down a pair of
// columns before moving to the next pair: leaves 0 to 3 are (0,0), (1,0), (0,1), (1,1), and with
// more than two rows leaf 4 is (2,0). The node array must have room for evenRows * evenColumns
// leaves.
void placeLeaves(CBinaryTree& tree, int evenRows, int evenColumns) {
    STreeNode* leaf = tree.m_pNodes;
    for (int y = 0; y < evenColumns; y += 2) {
        for (int x = 0; x < evenRows; x += 2) {
            const int pixels[4][2] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
            for (const auto& p : pixels) {
                *leaf++ = STreeNode{-1, -1, -1, p[0], p[1], -1, 0};
            }
        }
    }
}

// The node a child code names, checked to be a node that may be a child of
// `node`: in range, and before it.
int decodeChild(std::uint32_t node, bool inner, std::uint64_t code, const TreeFileHeader& h,
                std::int64_t& lastLeaf) {
    const std::int64_t delta = unzigzag(code);
    if (!inner) {
        const std::int64_t leaf = lastLeaf + delta;
        if (leaf < 0 || leaf >= h.leaves) {
            refuse("inner node %u names leaf %lld, outside the leaves 0..%u", node,
                   static_cast<long long>(leaf), h.leaves - 1);
        }
        // Moved on after the range check, so the next difference starts from a leaf that exists.
        lastLeaf = leaf;
        return static_cast<int>(leaf);
    }
    // Inverts childCode: code 2 is distance 1, so node 10 names node 8. The arithmetic is in 64
    // bits because a code from the file can hold more than 32 and the result may be negative until
    // checked.
    const std::int64_t child = static_cast<std::int64_t>(node) - 1 - delta;
    if (child >= static_cast<std::int64_t>(h.nodes) || child < h.leaves) {
        refuse("inner node %u names inner node %lld, outside the inner nodes %u..%u", node,
               static_cast<long long>(child), h.leaves, h.nodes - 1);
    }
    // Also catches a node naming itself. Since children have smaller indices than their parents,
    // no cycle can form.
    if (child >= node) {
        refuse(
            "inner node %u names node %lld as a child, which does not come before it "
            "(children come before their parents; a cycle?)",
            node, static_cast<long long>(child));
    }
    return static_cast<int>(child);
}

// One bit per node: whether an inner node has named it as a child so far. A
// bitmap rather than the records' parent fields, because the children of the
// inner nodes lie all over the node array and the bitmap (a bit per node)
// stays in cache where the records (28 bytes each) do not: the checks then
// cost little beside reading the file.
class ChildMarks {
public:
    // Rounded up to whole words: 65 nodes take two.
    explicit ChildMarks(std::uint32_t nodes) : m_bits((nodes + 63) / 64, 0) {}

    // False when the node was named before.
    bool mark(int node) {
        // Node 70 is bit 6 of word 1.
        std::uint64_t& word = m_bits[static_cast<std::size_t>(node) >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (node & 63);
        const bool fresh = (word & bit) == 0;
        word |= bit;
        return fresh;
    }
    bool marked(int node) const {
        return (m_bits[static_cast<std::size_t>(node) >> 6] >> (node & 63)) & 1;
    }

private:
    std::vector<std::uint64_t> m_bits;
};

// The inner node before `parent` that names `child`, for the message.
int firstParentOf(const STreeNode* nodes, int leaves, int parent, int child) {
    // A linear search, run just when a refusal is being worded. It relies on the records of the
    // inner nodes before `parent` being written already.
    for (int i = leaves; i < parent; ++i) {
        if (nodes[i].m_iLeftChild == child || nodes[i].m_iRightChild == child) {
            return i;
        }
    }
    return -1;
}

void adopt(const STreeNode* nodes, int leaves, ChildMarks& marks, int parent, int child) {
    if (!marks.mark(child)) {
        refuse("uses node %d twice: it is a child of inner node %d and of inner node %d", child,
               firstParentOf(nodes, leaves, parent, child), parent);
    }
}

// The last node cannot have been named, because children precede parents. With adopt refusing a
// second parent, a mark on the remaining nodes means that each has exactly one parent of larger
// index, so the way up from any of them ends at the last node.
void checkSingleRoot(const ChildMarks& marks, int nodes) {
    const int last = nodes - 1;
    for (int i = 0; i < last; ++i) {
        if (!marks.marked(i)) {
            refuse(
                "has a second root: node %d has no parent (only the last node, %d, may be "
                "without one)",
                i, last);
        }
    }
}

// Every node's parent from the children, once the children are known to be
// one tree.
void linkParents(STreeNode* nodes, int leaves, int count) {
    constexpr int kAhead = 8;  // children checked already: in range
    for (int i = leaves; i < count; ++i) {
        if (i + kAhead < count) {
            // The second argument asks for the cache line for writing. The children lie scattered
            // over the array, so their records are requested eight nodes before they are needed.
            __builtin_prefetch(&nodes[nodes[i + kAhead].m_iLeftChild].m_iParent, 1);
            __builtin_prefetch(&nodes[nodes[i + kAhead].m_iRightChild].m_iParent, 1);
        }
        nodes[nodes[i].m_iLeftChild].m_iParent = i;
        nodes[nodes[i].m_iRightChild].m_iParent = i;
    }
}

}  // namespace

void refuse(const char* format, ...) {
    char text[320];
    va_list args;
    va_start(args, format);
    // A message longer than the buffer is cut to fit, with its terminator kept.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    throw TreeFileError(std::string("tree file ") + text);
}

std::uint32_t leavesOf(std::uint32_t width, std::uint32_t height) {
    if (width <= 4 || height <= 4) {
        return 0;
    }
    // Clears the lowest bit of both extents: 7 x 5 pixels give 6 * 4 = 24 leaves. Within
    // kMaxExtent the product fits 32 bits.
    return (width & ~1u) * (height & ~1u);
}

std::vector<unsigned char> write(const CBinaryTree& tree, int width, int height,
                                 std::uint64_t photoChecksum, std::uint32_t flags) {
    const int leaves = tree.m_iNumberOfLeaves;
    const int nodes = tree.m_iNumberOfNodes;
    const bool empty = nodes == 0 && leavesOf(width, height) == 0;
    const bool blocks = tree.blockRows() == (height & ~1) && tree.blockColumns() == (width & ~1) &&
                        tree.blockRows() > 0 &&
                        static_cast<std::uint32_t>(leaves) == leavesOf(width, height);
    if (!empty && !blocks) {
        throw std::logic_error("treefile::write: the tree is not in the engine's block layout");
    }
    std::vector<unsigned char> out(kHeaderBytes);
    out.reserve(kHeaderBytes + 4 * static_cast<std::size_t>(nodes - leaves));
    int lastLeaf = 0;
    for (int i = leaves; i < nodes; ++i) {
        const STreeNode& node = tree.m_pNodes[i];
        const std::uint64_t tags =
            (node.m_iLeftChild >= leaves ? 1u : 0u) | (node.m_iRightChild >= leaves ? 2u : 0u);
        putNumber(out, childCode(i, node.m_iLeftChild, leaves, lastLeaf) * 4 + tags);
        putNumber(out, childCode(i, node.m_iRightChild, leaves, lastLeaf));
    }
    Checksum64 sum;
    sum.add(out.data() + kHeaderBytes, out.size() - kHeaderBytes);
    TreeFileHeader h;
    h.version = kVersion;
    h.flags = flags;
    h.width = static_cast<std::uint32_t>(width);
    h.height = static_cast<std::uint32_t>(height);
    h.photoChecksum = photoChecksum;
    h.leaves = static_cast<std::uint32_t>(empty ? 0 : leaves);
    h.nodes = static_cast<std::uint32_t>(nodes);
    h.nodesBytes = out.size() - kHeaderBytes;
    h.nodesChecksum = sum.value();
    putHeader(out.data(), h);
    return out;
}

TreeFileHeader readHeader(const unsigned char* bytes, std::size_t size, PixelLimit fits) {
    if (size < kHeaderBytes) {
        refuse("ends inside its header (%zu of %zu bytes)", size, kHeaderBytes);
    }
    if (std::memcmp(bytes, kMagic, sizeof kMagic) != 0) {
        refuse("does not start with the tree file magic bytes: not a tree file");
    }
    TreeFileHeader h;
    h.version = get32(bytes + 8);
    if (h.version != kVersion) {
        refuse("has version %u; this library reads version %u", h.version, kVersion);
    }
    h.flags = get32(bytes + 12);
    if ((h.flags & ~kKnownFlags) != 0) {
        refuse("sets flags 0x%x that this version does not know", h.flags & ~kKnownFlags);
    }
    h.width = get32(bytes + 16);
    h.height = get32(bytes + 20);
    if (h.width == 0 || h.height == 0 || h.width > kMaxExtent || h.height > kMaxExtent) {
        refuse("is for a photo of %u x %u pixels, outside 1..%u pixels per side", h.width, h.height,
               kMaxExtent);
    }
    if (!fits(static_cast<int>(h.width), static_cast<int>(h.height))) {
        refuse("is for a photo of %u x %u pixels, above the library's pixel limit", h.width,
               h.height);
    }
    h.photoChecksum = get64(bytes + 24);
    h.leaves = get32(bytes + 32);
    h.nodes = get32(bytes + 36);
    h.nodesBytes = get64(bytes + 40);
    h.nodesChecksum = get64(bytes + 48);
    const std::uint32_t leaves = leavesOf(h.width, h.height);
    if (h.leaves != leaves) {
        refuse("declares %u leaves; a photo of %u x %u pixels has %u", h.leaves, h.width, h.height,
               leaves);
    }
    const std::uint64_t mostNodes = leaves == 0 ? 0 : 2 * static_cast<std::uint64_t>(leaves) - 1;
    if (h.nodes < leaves || h.nodes > mostNodes) {
        refuse("declares %u nodes; a tree over %u leaves has %llu", h.nodes, leaves,
               static_cast<unsigned long long>(mostNodes));
    }
    const std::uint64_t inner = h.nodes - leaves;
    if (h.nodesBytes < kMinNodeBytes * inner || h.nodesBytes > kMaxNodeBytes * inner) {
        refuse("declares a nodes section of %llu bytes, which cannot hold %llu inner nodes",
               static_cast<unsigned long long>(h.nodesBytes),
               static_cast<unsigned long long>(inner));
    }
    return h;
}

// Expects a header that readHeader returned for the same bytes; the counts and extents in it are
// used without being checked again.
void readNodes(const TreeFileHeader& h, const unsigned char* bytes, std::size_t size,
               CBinaryTree& tree) {
    if (size < h.fileBytes()) {
        refuse("ends inside its nodes section (%llu of %llu bytes)",
               static_cast<unsigned long long>(size - kHeaderBytes),
               static_cast<unsigned long long>(h.nodesBytes));
    }
    if (size > h.fileBytes()) {
        refuse("goes on for %llu bytes after its nodes section",
               static_cast<unsigned long long>(size - h.fileBytes()));
    }
    const unsigned char* section = bytes + kHeaderBytes;
    Checksum64 sum;
    sum.add(section, h.nodesBytes);
    // Compared before the tree is touched, so a file of the wrong length or checksum leaves the
    // caller's tree as it was. Refusals further down come after the old tree is gone.
    if (sum.value() != h.nodesChecksum) {
        refuse("is damaged: the checksum of its nodes section does not match");
    }
    tree.deallocateTree();
    if (h.leaves == 0) {
        return;  // a photo too small for a tree: the engine leaves it empty too
    }
    // The engine's allocation: two nodes per leaf.
    tree.allocateTree(static_cast<int>(h.leaves));
    const int evenRows = static_cast<int>(h.height & ~1u);
    const int evenColumns = static_cast<int>(h.width & ~1u);
    placeLeaves(tree, evenRows, evenColumns);
    tree.m_iNumberOfLeaves = static_cast<int>(h.leaves);
    tree.m_iNumberOfNodes = static_cast<int>(h.leaves);

    NumberReader numbers(section, section + h.nodesBytes);
    STreeNode* nodes = tree.m_pNodes;
    const int leaves = static_cast<int>(h.leaves);
    ChildMarks marks(h.nodes);
    std::int64_t lastLeaf = 0;
    for (std::uint32_t i = h.leaves; i < h.nodes; ++i) {
        const std::uint64_t first = numbers.next(i);
        // Both numbers are read before either is decoded, since the tag for the second sits in the
        // first.
        const std::uint64_t second = numbers.next(i);
        const int left = decodeChild(i, (first & 1) != 0, first >> 2, h, lastLeaf);
        const int right = decodeChild(i, (first & 2) != 0, second, h, lastLeaf);
        // Tested before adopt, whose message looks for an earlier parent and would find none when
        // one node names the same child twice.
        if (left == right) {
            refuse("inner node %u names node %d as both its children", i, left);
        }
        const int node = static_cast<int>(i);
        adopt(nodes, leaves, marks, node, left);
        adopt(nodes, leaves, marks, node, right);
        // The parent stays -1 until linkParents runs. The node count grows along with the records,
        // so it covers just the nodes filled in so far if a later node is refused.
        nodes[node] = STreeNode{left, right, -1, -1, -1, -1, 0};
        tree.m_iNumberOfNodes = node + 1;
    }
    if (numbers.left() != 0) {
        refuse("holds %zu bytes in its nodes section after the last inner node", numbers.left());
    }
    checkSingleRoot(marks, tree.m_iNumberOfNodes);
    linkParents(nodes, leaves, tree.m_iNumberOfNodes);
}

}  // namespace treefile
