#ifndef BPTSEG_RSST_FAST_FASTHANDOFF_H
#define BPTSEG_RSST_FAST_FASTHANDOFF_H

#include "rsst/fast/fastgraph.h"

class M_RSST;

namespace bptseg::fast {

// Writes the graph into the engine's own records, as the engine's merges
// would have left them: region records and ends by region number (the head
// pixel), one link per pair of adjacent regions (the larger region first,
// the one that survives its merge; of two of one size the one of smaller
// index) in every list, the heap built by insertions in link order, and the
// region count. The engine's stage-1 loop then goes on from there.
void handOff(const FastGraph& graph, M_RSST& engine);

}  // namespace bptseg::fast

#endif
