/*
 * Keeps zone records in a sparse block that is allocated on first use. Reaching past the current
 * count cleans just the new records; clearing frees the neighbour nodes and then the block, so the
 * next access starts afresh.
 */
#include "segmentation/zonetable.h"

#include <new>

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

// Callers pass only a count above m_iReached; a smaller one would hide records from clear's loop
// and leak their neighbour nodes.
void ZoneTable::reach(int count) {
    if (!m_pRecords) {
        // A sparse block: only the pages of the records reached are ever
        // resident.
        m_pRecords.reset(static_cast<SNeighbourhood*>(
            allocateSparseBlock(static_cast<std::size_t>(m_iCapacity) * sizeof(SNeighbourhood))));
        if (!m_pRecords) {
            throw std::bad_alloc();
        }
    }
    SNeighbourhood* records = m_pRecords.get();
    for (int k = m_iReached; k < count; ++k) {
        // Zero memory: no list to free yet.
        records[k].m_pFirstNeighbour = nullptr;
        clean(records[k]);
    }
    m_iReached = count;
}

void ZoneTable::clear() {
    SNeighbourhood* records = m_pRecords.get();
    // The nodes are separate heap objects, so they must go while the block still holds the list
    // heads.
    for (int k = 0; k < m_iReached; ++k) {
        clean(records[k]);
    }
    m_pRecords.reset();
    m_iReached = 0;
}
