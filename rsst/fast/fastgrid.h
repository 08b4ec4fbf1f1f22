#ifndef BPTSEG_RSST_FAST_FASTGRID_H
#define BPTSEG_RSST_FAST_FASTGRID_H

#include "rsst/fast/fastgraph.h"

class M_RSST;
class CBinaryTree;

namespace bptseg::fast {

// The fast build's first graph: one region per pixel of the engine's working
// planes (dense index = pixel index y * width + x), linked to its 4-adjacent
// pixels. Also writes the tree's leaves in the engine's block order, every
// pixel alone in its list of m_piNextPixel (which it allocates), and the
// engine's region count. The engine's region records are allocated sparse:
// only the regions left for the engine's own merges are written there.
FastGraph gridGraph(M_RSST& engine, CBinaryTree& tree);

}  // namespace bptseg::fast

#endif
