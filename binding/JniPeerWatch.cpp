#include "binding/JniPeerWatch.h"

JniPeerWatch::~JniPeerWatch() {
    JNIEnv* env = m_pEnv;
    jthrowable pending = env->ExceptionOccurred();
    if (pending != nullptr) {
        env->ExceptionClear();
    }
    if (env->GetLongField(m_obj, m_field) != m_before) {
        // The declaring class's own method, called without virtual dispatch: a
        // subclass cannot take its place.
        jmethodID method = env->GetMethodID(m_class, "peerChanged", "()V");
        if (method != nullptr) {
            env->CallNonvirtualVoidMethod(m_obj, m_class, method);
        }
        // A class without the method has no cleaner to tell; nothing the
        // method could throw may replace the call's own outcome.
        env->ExceptionClear();
    }
    if (pending != nullptr) {
        env->Throw(pending);
        env->DeleteLocalRef(pending);
    }
}
