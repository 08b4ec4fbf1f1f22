#include "segmentation/zonetable.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

// Records of a table's first block: a query of a few zones fits in one
// allocation of a few kilobytes.
constexpr std::int64_t kFirstRecords = 64;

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

void ZoneTable::FreeRecords::operator()(SNeighbourhood* records) const {
    std::free(records);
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
        void* moved = std::realloc(m_pRecords.get(),
                                   static_cast<std::size_t>(allocated) * sizeof(SNeighbourhood));
        if (moved == nullptr) {
            throw std::bad_alloc();
        }
        m_pRecords.release();
        m_pRecords.reset(static_cast<SNeighbourhood*>(moved));
        m_iAllocated = static_cast<int>(allocated);
    }
    SNeighbourhood* records = m_pRecords.get();
    for (int k = m_iReached; k < count; ++k) {
        // Fresh memory: no list to free yet.
        records[k].m_pFirstNeighbour = nullptr;
        clean(records[k]);
    }
    m_iReached = count;
}

void ZoneTable::clear() {
    SNeighbourhood* records = m_pRecords.get();
    for (int k = 0; k < m_iReached; ++k) {
        clean(records[k]);
    }
    m_pRecords.reset();
    m_iReached = 0;
    m_iAllocated = 0;
}
