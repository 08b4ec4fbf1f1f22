#ifndef BPTSEG_STORAGE_RUNTIME_BUILDCONTROL_H
#define BPTSEG_STORAGE_RUNTIME_BUILDCONTROL_H

#include <atomic>
#include <thread>

#include "storage/runtime/buildphases.h"

namespace bptseg {

// Thrown through the engine to end a build that was asked to stop. It is not
// a failure, so it is no std::exception: no handler meant for errors takes it
// for one. Only the Java binding catches it; every object the build made is
// released by the unwinding.
struct BuildStopped {};

// Progress and cancellation of one hierarchy build: made by the caller of the
// build on the thread that runs it, passed to the pipeline's driver and to
// the tree check, and consulted at their checkpoints. The checkpoints change
// nothing the build computes: with or without a control, and whatever it
// reports, a build that completes gives the same bits.
class BuildControl {
public:
    BuildControl() : m_owner(std::this_thread::get_id()) {}
    virtual ~BuildControl() = default;
    BuildControl(const BuildControl&) = delete;
    BuildControl& operator=(const BuildControl&) = delete;

    // A checkpoint: `fraction` (0 to 1) of the build is done. On the thread
    // that made the control it goes to progress; on every thread it ends
    // the build once a stop was requested. Throws BuildStopped.
    void reached(double fraction) {
        if (std::this_thread::get_id() == m_owner) {
            progress(fraction);
        }
        throwIfStopped();
    }
    // The same for `done` of the `total` pieces of one pass.
    void passDone(BuildPass pass, double done, double total) {
        const double from = passStart(pass);
        const double to = passEnd(pass);
        reached(from + (to - from) * (total > 0 && done < total ? done / total : 1.0));
    }

    // From any thread: asks the build to stop at its next checkpoint.
    void requestStop() noexcept { m_bStop.store(true, std::memory_order_relaxed); }
    bool stopRequested() const noexcept { return m_bStop.load(std::memory_order_relaxed); }
    void throwIfStopped() const {
        if (stopRequested()) {
            throw BuildStopped{};
        }
    }

protected:
    // The fraction of the build done so far, on the thread that made the
    // control, between steps of the build, as often as every few
    // microseconds: implementations keep it cheap. The fractions a build
    // reports never decrease. Throws BuildStopped to end the build.
    virtual void progress(double fraction) = 0;

private:
    std::thread::id m_owner;
    std::atomic<bool> m_bStop{false};
};

// The progress of one pass for code that may run without a control (the
// tools and tests call the passes on their own): a null control makes every
// call nothing.
class PassProgress {
public:
    PassProgress() = default;
    PassProgress(BuildControl* control, BuildPass pass) : m_pControl(control), m_pass(pass) {}

    // `done` of the pass's `total` pieces are finished. Throws BuildStopped.
    void piecesDone(double done, double total) const {
        if (m_pControl != nullptr) {
            m_pControl->passDone(m_pass, done, total);
        }
    }
    bool active() const { return m_pControl != nullptr; }

private:
    BuildControl* m_pControl = nullptr;
    BuildPass m_pass = BuildPass::StoreImage;
};

}  // namespace bptseg

#endif
