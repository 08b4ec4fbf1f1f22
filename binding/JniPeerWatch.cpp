#include "binding/JniPeerWatch.h"

JniPeerWatch::~JniPeerWatch() {
    JNIEnv* env = m_pEnv;
    jthrowable pending = env->ExceptionOccurred();
    if (pending != nullptr) {
        env->ExceptionClear();
    }
    if (env->GetLongField(m_obj, m_field) != m_before) {
        jclass cls = env->GetObjectClass(m_obj);
        jmethodID method = env->GetMethodID(cls, "peerChanged", "()V");
        env->DeleteLocalRef(cls);
        if (method != nullptr) {
            env->CallVoidMethod(m_obj, method);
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
