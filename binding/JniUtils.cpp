/*
 * Raises Java exceptions from native code and implements the guard that holds a Java array's bytes
 * until release.
 */
#include "binding/JniUtils.h"

void JniThrow(JNIEnv* env, const char* className, const char* message) {
    jclass cls = env->FindClass(className);
    if (cls != nullptr) {
        env->ThrowNew(cls, message);
    }
    env->DeleteLocalRef(cls);
}

JniPinnedBytes::JniPinnedBytes(JNIEnv* env, jbyteArray array, jint releaseMode)
    : m_pEnv(env),
      m_array(array),
      m_pBytes(static_cast<unsigned char*>(env->GetPrimitiveArrayCritical(array, nullptr))),
      m_iReleaseMode(releaseMode) {}

JniPinnedBytes::JniPinnedBytes(JniPinnedBytes&& other) noexcept
    : m_pEnv(other.m_pEnv),
      m_array(other.m_array),
      m_pBytes(other.m_pBytes),
      m_iReleaseMode(other.m_iReleaseMode) {
    // The moved-from guard's destructor now skips its release, so only the new guard gives the
    // array back.
    other.m_pBytes = nullptr;
}

void JniPinnedBytes::release() {
    if (m_pBytes != nullptr) {
        m_pEnv->ReleasePrimitiveArrayCritical(m_array, m_pBytes, m_iReleaseMode);
        // Makes the destructor's call do nothing after an explicit release.
        m_pBytes = nullptr;
    }
}
