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
//
// A burst of expensive pieces would make that estimate many times the work
// actually left (the burst of stage 1 on a dark noisy photo ends after a
// fifth of the pieces, but the recent rate prices all the pieces left at
// it), and the fraction would stand still for the whole burst. So the
// estimate is capped at the larger of the pieces left at the average rate
// so far and kBurst times the work done so far: a burst is taken to last at
// most that long, and while it goes on, the fraction moves by a share of
// what is left that shrinks as the burst grows.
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
    // How much more work than done so far a burst is assumed to have left:
    // on the slow photographs measured, 4 kept the fraction moving through
    // the burst (from 46 to 72 % between 5 and 75 % of the work, where the
    // recent rate alone stood at 30 to 37 %) and changed nothing elsewhere.
    static constexpr double kBurst = 4;

private:
    double m_dPieces;
    double m_dFraction = 0;
    double m_dPiecesSeen = 0;
    double m_dWorkSeen = 0;
    double m_dRate = -1;  // work per piece, recent; negative before the first update
};

}  // namespace bptseg

#endif
