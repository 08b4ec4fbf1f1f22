#ifndef BPTSEG_RSST_STAGE2_M_RSST_COLOURVARIATION_H
#define BPTSEG_RSST_STAGE2_M_RSST_COLOURVARIATION_H

#include "rsst/m_rsst.h"

// calcAvgColVariat for the merge loop of stage 2 without a pass over the
// image before every merge. Every region keeps the moments of the pixels
// that calcAvgColVariat sums (all but the first node of its pixel list):
// their number n, their mean colour c and the sum M of their squared
// distances from c. The sum of squared distances from the region's own mean
// m is then M + n |m - c|^2, so the statistic needs one term per region. The
// value equals calcAvgColVariat's up to the rounding of the sums, which are
// taken in another order.
//
// Regions are found by their colour-model index, which stage 2 gives every
// linked region and which stays unique while regions merge.
namespace bptseg {

class ColourVariation {
public:
    // Moments of every linked region from its pixel list and the working planes.
    void start(M_RSST& engine);
    // Folds the absorbed region into the survivor: its first pixel, which the
    // survivor's list will no longer start with, joins the summed pixels.
    void merge(M_RSST& engine, int absorbed, int survivor);
    // The statistic of the current partition, over the regions that have a
    // link, as calcAvgColVariat visits them.
    double average(const M_RSST& engine) const;

private:
    struct Moments {
        double count = 0.0;
        double meanL = 0.0;
        double meanU = 0.0;
        double meanV = 0.0;
        double spread = 0.0;  // sum of squared distances from the mean
    };
    static Moments combine(const Moments& a, const Moments& b);

    Moments m_regions[INITREGNUM];
};

}  // namespace bptseg

#endif
