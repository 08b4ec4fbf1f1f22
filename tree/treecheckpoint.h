#ifndef BPTSEG_TREE_TREECHECKPOINT_H
#define BPTSEG_TREE_TREECHECKPOINT_H

// A point, every kTreeCheckpointNodes nodes of a pass over a whole tree, where
// a caller that may have to abandon the work gets control; it may throw to
// end the pass. Empty by default: then it does nothing.
struct TreeCheckpoint {
    void (*reached)(void* context) = nullptr;
    void* context = nullptr;

    void operator()() const {
        if (reached != nullptr) {
            reached(context);
        }
    }
};

constexpr int kTreeCheckpointNodes = 1 << 16;

#endif
