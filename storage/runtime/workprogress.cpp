#include "storage/runtime/workprogress.h"

#include <algorithm>

namespace bptseg {

double WorkProgress::update(double pieces, double work) {
    if (pieces >= m_dPieces) {
        m_dFraction = 1;
        return m_dFraction;
    }
    const double newPieces = pieces - m_dPiecesSeen;
    const double newWork = work - m_dWorkSeen;
    if (newPieces <= 0 || newWork <= 0) {
        return m_dFraction;
    }
    m_dPiecesSeen = pieces;
    m_dWorkSeen = work;
    const double rate = newWork / newPieces;
    if (m_dRate < 0) {
        m_dRate = rate;
    } else {
        // An average of the rates weighted by pieces, forgetting with a
        // scale of kWindow of the pieces.
        const double weight = std::min(1.0, newPieces / (kWindow * m_dPieces));
        m_dRate += (rate - m_dRate) * weight;
    }
    const double left = m_dPieces - pieces;
    const double ahead = std::min(left * m_dRate, std::max(left * (work / pieces), kBurst * work));
    m_dFraction += (1 - m_dFraction) * (newWork / (newWork + ahead));
    return m_dFraction;
}

}  // namespace bptseg
