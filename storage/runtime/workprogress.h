#ifndef BPTSEG_STORAGE_RUNTIME_WORKPROGRESS_H
#define BPTSEG_STORAGE_RUNTIME_WORKPROGRESS_H

namespace bptseg {

// The fraction done of a pass whose number of pieces is known but whose work
// per piece is not, and may change a hundredfold from one stretch of pieces
// to the next (stage 1's merges: a few list nodes each on most photographs,
// tens of thousands each while one region absorbs a flat area pixel by
// pixel). Counting pieces would leave the fraction standing still through
// the expensive ones; counting work alone needs the total in advance.
//
// So the work still to come is estimated as the pieces left times the recent
// work per piece (averaged over the last kWindow of the pieces), and every
// update moves the fraction by the share the new work has of the new work
// plus that estimate. With a steady rate the fraction is the work done over
// the total; when the rate changes, the estimate is revised and the fraction
// goes on from where it is, faster or slower, but never back. It is 1 once
// every piece is done.
class WorkProgress {
public:
    explicit WorkProgress(double pieces) : m_dPieces(pieces) {}

    // `pieces` of the pieces are done, after `work` units of work in all
    // (both never decrease). Returns the fraction of the pass done, 0 to 1.
    double update(double pieces, double work);
    double fraction() const { return m_dFraction; }

    // The stretch of the pieces, as a share of them all, over which the rate
    // of work is averaged: long enough to smooth the bursts of single
    // merges, short enough to follow a change within a few per cent.
    static constexpr double kWindow = 0.02;

private:
    double m_dPieces;
    double m_dFraction = 0;
    double m_dPiecesSeen = 0;
    double m_dWorkSeen = 0;
    double m_dRate = -1;  // work per piece, recent; negative before the first update
};

}  // namespace bptseg

#endif
