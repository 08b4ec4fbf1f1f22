#include "segmentation/neighbourindex.h"

namespace {

std::size_t hashOf(std::uint64_t key, std::size_t mask) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
}

constexpr std::size_t kFirstSlots = 64;

}  // namespace

NeighbourIndex::Slot& NeighbourIndex::slotOf(std::uint64_t key) {
    const std::size_t mask = m_vSlots.size() - 1;
    for (std::size_t i = hashOf(key, mask);; i = (i + 1) & mask) {
        Slot& slot = m_vSlots[i];
        if (slot.key == key || slot.key == kEmpty) {
            return slot;
        }
    }
}

void NeighbourIndex::grow() {
    std::vector<Slot> old(m_vSlots.empty() ? kFirstSlots : 2 * m_vSlots.size(),
                          Slot{kEmpty, nullptr});
    old.swap(m_vSlots);
    for (const Slot& slot : old) {
        if (slot.key != kEmpty) {
            slotOf(slot.key) = slot;
        }
    }
}

SNeighbour* appendNeighbour(SNeighbourhood& record, int neighbour, int count) {
    SNeighbour* node = new SNeighbour{neighbour, count, record.m_pLastNeighbour, nullptr};
    if (record.m_pLastNeighbour == nullptr) {
        record.m_pFirstNeighbour = node;
    } else {
        record.m_pLastNeighbour->m_pNext = node;
    }
    record.m_pLastNeighbour = node;
    return node;
}

void NeighbourIndex::insert(std::uint64_t key, SNeighbour* node) {
    if (2 * (m_iUsed + 1) > m_vSlots.size()) {
        grow();
    }
    slotOf(key) = Slot{key, node};
    ++m_iUsed;
}

void NeighbourIndex::add(SNeighbourhood& record, int zone, int neighbour, int count) {
    if (m_vHashed[zone] != 0) {
        const std::uint64_t key = keyOf(zone, neighbour);
        Slot& slot = slotOf(key);
        if (slot.key == key) {
            slot.node->m_iCount += count;
        } else {
            insert(key, appendNeighbour(record, neighbour, count));
        }
        return;
    }
    int walked = 0;
    for (SNeighbour* node = record.m_pFirstNeighbour; node != nullptr; node = node->m_pNext) {
        if (node->m_iZone == neighbour) {
            node->m_iCount += count;
            return;
        }
        ++walked;
    }
    appendNeighbour(record, neighbour, count);
    if (walked + 1 > kWalked) {
        // The list has grown long: from now on its nodes are found by hash.
        m_vHashed[zone] = 1;
        for (SNeighbour* node = record.m_pFirstNeighbour; node != nullptr; node = node->m_pNext) {
            insert(keyOf(zone, node->m_iZone), node);
        }
    }
}

void PairCounter::grow() {
    const std::size_t slots = m_vSlotEntries.empty() ? kFirstSlots : 2 * m_vSlotEntries.size();
    m_vSlotEntries.assign(slots, 0);
    m_vSlotKeys.assign(slots, 0);
    const std::size_t mask = slots - 1;
    for (std::size_t e = 0; e < m_vEntries.size(); ++e) {
        const std::uint64_t key = keyOf(m_vEntries[e].zone, m_vEntries[e].neighbour);
        std::size_t i = hashOf(key, mask);
        while (m_vSlotEntries[i] != 0) {
            i = (i + 1) & mask;
        }
        m_vSlotEntries[i] = static_cast<int>(e) + 1;
        m_vSlotKeys[i] = key;
    }
}

void PairCounter::note(int zone, int neighbour) {
    if (m_iLast >= 0 && m_vEntries[m_iLast].zone == zone &&
        m_vEntries[m_iLast].neighbour == neighbour) {
        ++m_vEntries[m_iLast].count;
        return;
    }
    if (2 * (m_vEntries.size() + 1) > m_vSlotEntries.size()) {
        grow();
    }
    const std::uint64_t key = keyOf(zone, neighbour);
    const std::size_t mask = m_vSlotEntries.size() - 1;
    std::size_t i = hashOf(key, mask);
    for (; m_vSlotEntries[i] != 0; i = (i + 1) & mask) {
        if (m_vSlotKeys[i] == key) {
            m_iLast = m_vSlotEntries[i] - 1;
            ++m_vEntries[m_iLast].count;
            return;
        }
    }
    m_iLast = static_cast<int>(m_vEntries.size());
    m_vEntries.push_back(Entry{zone, neighbour, 1});
    m_vSlotEntries[i] = m_iLast + 1;
    m_vSlotKeys[i] = key;
}
