#include "binding/JniBuildControl.h"

namespace {

jclass g_class = nullptr;  // a global reference kept by the binding
jmethodID g_releaseLater = nullptr;

}  // namespace

void JniBuildControl::setDeclaringClass(JNIEnv* env, jclass declaringClass) {
    g_class = declaringClass;
    g_releaseLater = env->GetStaticMethodID(declaringClass, "releaseLater", "(J)V");
    if (g_releaseLater == nullptr) {
        env->ExceptionClear();  // a class without it: stopped builds are freed at once
    }
}

bool JniBuildControl::releaseLater(JNIEnv* env, jlong address) {
    if (g_class == nullptr || g_releaseLater == nullptr) {
        return false;
    }
    env->CallStaticVoidMethod(g_class, g_releaseLater, address);
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return false;
    }
    return true;
}

JniBuildControl::JniBuildControl(JNIEnv* env, jobject obj, jclass declaringClass, jlong pixels)
    : m_pEnv(env), m_obj(obj), m_class(declaringClass) {
    m_started = env->GetMethodID(declaringClass, "buildStarted", "(J)V");
    if (m_started != nullptr) {
        m_method = env->GetMethodID(declaringClass, "buildProgress", "(D)V");
    }
    if (m_method == nullptr) {
        env->ExceptionClear();  // NoSuchMethodError: a class without progress
        return;
    }
    m_pEnv->CallNonvirtualVoidMethod(m_obj, m_class, m_started, pixels);
    m_lastSentAt = std::chrono::steady_clock::now();
    stopIfThrown();
}

void JniBuildControl::progress(double fraction) {
    if (m_method == nullptr) {
        return;
    }
    // Monotonic whatever the caller passes, and never beyond 1 before the end.
    const double next = fraction < 1 ? fraction : 1;
    if (next > m_dHighest) {
        // A checkpoint far ahead (a quick phase, or a pass whose pieces all
        // ran on the pool's threads) is reached in steps of 1 %, so that the
        // listener sees every per cent of the work done.
        while (next > m_dLastSent + kMaxStep) {
            call(m_dLastSent + kMaxStep);
        }
        m_dHighest = next;
    }
    if (m_dHighest >= m_dLastSent + kStep) {
        call(m_dHighest);
        return;
    }
    if (std::chrono::steady_clock::now() - m_lastSentAt >= kInterval) {
        call(m_dHighest);
    }
}

void JniBuildControl::finished() {
    if (m_method != nullptr && m_dLastSent < 1) {
        m_dHighest = 1;
        call(1);
    }
}

void JniBuildControl::call(double fraction) {
    m_dLastSent = fraction;
    m_pEnv->CallNonvirtualVoidMethod(m_obj, m_class, m_method, static_cast<jdouble>(fraction));
    m_lastSentAt = std::chrono::steady_clock::now();
    stopIfThrown();
}

void JniBuildControl::stopIfThrown() {
    if (m_pEnv->ExceptionCheck()) {
        requestStop();  // the pool's threads stop at their next piece
        throw bptseg::BuildStopped{};
    }
}
