#ifndef BPTSEG_RSST_M_RSST_LINKARENA_H
#define BPTSEG_RSST_M_RSST_LINKARENA_H

// Layout of the link arena of stage 1 (m_rsst_linkarena.cpp). A region's
// block starts at word b >= 1 (word 0 is never a block, so 0 means none):
//   arena[b]     the owning region, or kFreeBlock once the block is given up;
//   arena[b + 1] the length, and the base-2 logarithm of the capacity in the
//                top bits;
//   then `capacity` words: the link numbers of the region's list, the tail
//   first, so that putting a link in front of the list is an append.
// Blocks lie one after the other; a free block keeps its header, so that a
// walk from word 1 finds every block.
namespace rsst_arena {

constexpr unsigned int kFreeBlock = 0xFFFFFFFFu;
constexpr unsigned int kHeaderWords = 2;
constexpr unsigned int kLengthBits = 27;
constexpr unsigned int kLengthMask = (1u << kLengthBits) - 1;
// Every block of the fresh graph holds up to four links.
constexpr unsigned int kFirstCapacityLog2 = 2;

constexpr unsigned int lengthOf(unsigned int header) {
    return header & kLengthMask;
}
constexpr unsigned int capacityOf(unsigned int header) {
    return 1u << (header >> kLengthBits);
}
constexpr unsigned int blockWords(unsigned int header) {
    return kHeaderWords + capacityOf(header);
}
constexpr unsigned int headerOf(unsigned int length, unsigned int capacityLog2) {
    return length | (capacityLog2 << kLengthBits);
}
// The smallest capacity of at least `need` entries (and at least the first one).
inline unsigned int capacityLog2For(unsigned int need) {
    unsigned int log2 = kFirstCapacityLog2;
    while ((1u << log2) < need) {
        ++log2;
    }
    return log2;
}

}  // namespace rsst_arena

#endif
