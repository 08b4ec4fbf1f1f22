#ifndef BPTSEG_SEGMENTATION_REFINED_COLOURSEPARATION_H
#define BPTSEG_SEGMENTATION_REFINED_COLOURSEPARATION_H

#include "segmentation/refined/colourprior.h"

namespace bptseg::refined {

// How well colour tells the two kinds of one query's scribbles apart, judged
// on scribbles the colours were not taken from: the prior made of one half
// of the board's scribbles (see ScribbleHistograms) gives each scribbled
// pixel of the other half a foreground share; the score is the mean share
// the pixels of each kind get for their own kind, averaged over the two
// kinds and both ways round. 1 is a perfect split, 1/2 colours that tell
// nothing. Negative when no half holds both kinds while the other holds
// scribbles, so that nothing can be judged.
double colourSeparation(const ScribbleHistograms& histograms, int smoothing);

// The factor on the colour prior's pull for a separation score: 0 up to
// `low`, rising in a straight line to 1 at `high`, 1 above; 1 when the score
// could not be judged or when high <= low (the factor is off).
double separationFactor(double separation, double low, double high);

}  // namespace bptseg::refined

#endif
