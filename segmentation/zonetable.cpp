#include "segmentation/zonetable.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Records of a table's first block: a query of a few zones fits in one
// allocation of a few kilobytes.
constexpr std::int64_t kFirstRecords = 64;

constexpr std::size_t kRecordAlignment = 64;
static_assert(sizeof(SNeighbourhood) % kRecordAlignment == 0, "records fill whole lines");

}  // namespace

void ZoneTable::clean(SNeighbourhood& record) {
    SNeighbour* node = record.m_pFirstNeighbour;
    while (node != nullptr) {
        SNeighbour* next = node->m_pNext;
        delete node;
        node = next;
    }
    record.m_dV = 0;
    record.m_dU = 0;
    record.m_dL = 0;
    record.m_pLastNeighbour = nullptr;
    record.m_pFirstNeighbour = nullptr;
    record.m_iLabel = -1;
    record.m_iNumberOfPixels = 0;
    record.m_dMinDistFg = kCleanDistance;
    record.m_dMinDistBg = kCleanDistance;
}

void ZoneTable::FreeBlock::operator()(void* block) const {
    std::free(block);
}

void ZoneTable::reach(int count) {
    if (count > m_iAllocated) {
        // Geometric growth: a query that reaches its records one by one (as
        // the step-by-step scan of the leaves does) moves them a few times in
        // all, not once per record. Records are plain data, lists included
        // (they point at their nodes, nothing points back), so moving them is
        // copying their bytes.
        const std::int64_t grown = std::max<std::int64_t>(
            {count, std::int64_t{m_iAllocated} + m_iAllocated / 2, kFirstRecords});
        const std::int64_t allocated = std::min<std::int64_t>(grown, INT_MAX);
        // Each record on a cache line of its own: the decisions read the
        // records of neighbouring zones at random, one line each.
        void* block = std::malloc(static_cast<std::size_t>(allocated) * sizeof(SNeighbourhood) +
                                  kRecordAlignment);
        if (block == nullptr) {
            throw std::bad_alloc();
        }
        const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block);
        auto* moved = reinterpret_cast<SNeighbourhood*>((at + kRecordAlignment - 1) /
                                                        kRecordAlignment * kRecordAlignment);
        if (m_iReached > 0) {
            std::memcpy(static_cast<void*>(moved), m_pRecords,
                        static_cast<std::size_t>(m_iReached) * sizeof(SNeighbourhood));
        }
        m_pBlock.reset(block);
        m_pRecords = moved;
        m_iAllocated = static_cast<int>(allocated);
    }
    SNeighbourhood* records = m_pRecords;
    for (int k = m_iReached; k < count; ++k) {
        // Fresh memory: no list to free yet.
        records[k].m_pFirstNeighbour = nullptr;
        clean(records[k]);
    }
    m_iReached = count;
}

void ZoneTable::clear() {
    SNeighbourhood* records = m_pRecords;
    for (int k = 0; k < m_iReached; ++k) {
        clean(records[k]);
    }
    m_pBlock.reset();
    m_pRecords = nullptr;
    m_iReached = 0;
    m_iAllocated = 0;
}
