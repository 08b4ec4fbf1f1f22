#ifndef BPTSEG_RSST_BUILDCONTROL_H
#define BPTSEG_RSST_BUILDCONTROL_H

#include <atomic>

// Thrown through the engine to end a build that was asked to stop. It is not
// a failure, so it is no std::exception: no handler meant for errors takes it
// for one. Only the Java binding catches it; every object the build made is
// released by the unwinding.
struct BuildStopped {};

// Progress and cancellation of one hierarchy build, given by the caller of
// the build and consulted by the engine at its checkpoints. The checkpoints
// change nothing the build computes: with or without a control object, and
// whatever it reports, a build that completes gives the same bits.
class BuildControl {
public:
    virtual ~BuildControl() = default;

    // The fraction of the build done so far, 0 to 1, never decreasing.
    // Called on the thread that started the build, between steps of the
    // build, as often as every few microseconds: implementations keep it
    // cheap. Throws BuildStopped to end the build.
    virtual void progress(double fraction) = 0;

    // From any thread: asks the build to stop at its next checkpoint.
    void requestStop() noexcept { m_bStop.store(true, std::memory_order_relaxed); }
    bool stopRequested() const noexcept { return m_bStop.load(std::memory_order_relaxed); }

    // For the pieces of parallel work, on any thread: ends the piece once a
    // stop was requested.
    void throwIfStopped() const {
        if (stopRequested()) {
            throw BuildStopped{};
        }
    }

private:
    std::atomic<bool> m_bStop{false};
};

#endif
