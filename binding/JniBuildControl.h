#ifndef BPTSEG_BINDING_JNIBUILDCONTROL_H
#define BPTSEG_BINDING_JNIBUILDCONTROL_H

#include <jni.h>

#include <chrono>

#include "storage/runtime/buildcontrol.h"

// The progress of one init, passed on to the Java object's private methods
// buildStarted(long pixels), once, and buildProgress(double fraction), which
// check the thread's
// interrupt status and the object's cancel requests and calls the listener
// given to init. That method stops the build by throwing: the Java exception
// stays pending, the build unwinds as BuildStopped, and the binding hands the
// exception to the caller of init unchanged.
//
// Calls reach Java only from the thread of init (the JNIEnv belongs to it;
// the control gets progress calls on that thread alone), once the fraction
// has grown by another half per cent, or else once 10 ms have passed since
// the last call; a checkpoint more than 1 % ahead of the last call is
// reached in calls 1 % apart. A call costs about a microsecond, so the checks
// cost nothing that can be measured.
class JniBuildControl final : public bptseg::BuildControl {
public:
    // Reports the start of the build of an image of that many pixels
    // (fraction 0); throws BuildStopped when Java refuses it (an interrupted
    // thread, for instance). A class without the methods gets no calls. The
    // methods are those of declaringClass (the class declaring the peer
    // field), called without virtual dispatch.
    JniBuildControl(JNIEnv* env, jobject obj, jclass declaringClass, jlong pixels);

    // The class declaring the Java callbacks, set once when the library is
    // loaded; its static releaseLater(long) takes over the native object of
    // a stopped build and frees it on a thread of its own.
    static void setDeclaringClass(JNIEnv* env, jclass declaringClass);
    // Hands the native object at address over to that method; false (the
    // caller then frees it) when there is none or it failed.
    static bool releaseLater(JNIEnv* env, jlong address);
    // The build is complete: reports 1, which the listener may still refuse.
    void finished();

private:
    void progress(double fraction) override;
    void call(double fraction);
    void stopIfThrown();

    static constexpr double kStep = 0.005;
    static constexpr double kMaxStep = 0.01;
    static constexpr std::chrono::milliseconds kInterval{10};

    JNIEnv* m_pEnv;
    jobject m_obj;
    jclass m_class;
    jmethodID m_method = nullptr;
    jmethodID m_started = nullptr;
    double m_dHighest = 0;
    double m_dLastSent = 0;
    std::chrono::steady_clock::time_point m_lastSentAt;
};

#endif
