#ifndef BPTSEG_RSST_M_RSST_NAMEDREGIONS_H
#define BPTSEG_RSST_M_RSST_NAMEDREGIONS_H

#include "rsst/m_rsst.h"

// The regions named by the survivor's links on entry to a link update: a
// link of the absorbed region is a duplicate exactly when its other region is
// among them. Up to Table of them are kept in a local table; past that, the
// engine's per-region marks take over (the number of the current update in
// each named region's mark).
template <int Table>
class RsstNamedRegions {
public:
    explicit RsstNamedRegions(M_RSST& engine) : m_engine(engine) {}

    void add(int region) {
        if (m_puiMarks == nullptr && m_iCount == Table) {
            m_puiMarks = m_engine.rsst_linkMarks();
            m_uiRound = ++m_engine.m_uiLinkMarkRound;
            for (int i = 0; i < m_iCount; ++i) {
                m_puiMarks[m_iTable[i]] = m_uiRound;
            }
        }
        if (m_puiMarks != nullptr) {
            m_puiMarks[region] = m_uiRound;
        } else {
            m_iTable[m_iCount++] = region;
        }
    }

    bool contains(int region) const {
        if (m_puiMarks != nullptr) {
            return m_puiMarks[region] == m_uiRound;
        }
        for (int i = 0; i < m_iCount; ++i) {
            if (m_iTable[i] == region) {
                return true;
            }
        }
        return false;
    }

private:
    M_RSST& m_engine;
    unsigned int* m_puiMarks = nullptr;
    unsigned int m_uiRound = 0;
    int m_iTable[Table];
    int m_iCount = 0;
};

#endif
