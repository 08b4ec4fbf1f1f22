#ifndef BPTSEG_BINDING_JNIPEERWATCH_H
#define BPTSEG_BINDING_JNIPEERWATCH_H

#include <jni.h>

// Watches the Java object's peer field over one native call. When the call
// ends with another value there than it began with (an init made a new native
// object, finish or a failure freed one), it calls the object's private method
// peerChanged(), which registers the object's current native object with the
// cleaner that frees it should the Java object be dropped without close().
// A Java exception pending at that point is set aside for the call and raised
// again afterwards, so it reaches the caller unchanged.
class JniPeerWatch {
public:
    // declaringClass: the class that declares the peer field and the method.
    JniPeerWatch(JNIEnv* env, jobject obj, jclass declaringClass, jfieldID field)
        : m_pEnv(env),
          m_obj(obj),
          m_class(declaringClass),
          m_field(field),
          m_before(env->GetLongField(obj, field)) {}
    ~JniPeerWatch();
    JniPeerWatch(const JniPeerWatch&) = delete;
    JniPeerWatch& operator=(const JniPeerWatch&) = delete;

private:
    JNIEnv* m_pEnv;
    jobject m_obj;
    jclass m_class;
    jfieldID m_field;
    jlong m_before;
};

#endif
