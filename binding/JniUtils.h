#ifndef BPTSEG_BINDING_JNIUTILS_H
#define BPTSEG_BINDING_JNIUTILS_H

#include <jni.h>

#include <exception>
#include <new>

#include "binding/JniBuildControl.h"
#include "storage/memoryerror.h"
#include "storage/runtime/buildcontrol.h"

// Helpers of the JNI layer: raising Java exceptions, the native object held in
// a Java long field, and pinned access to Java byte arrays.

// Raises a Java exception of the class named in JNI form ("java/lang/...").
// When the class cannot be found, the exception of the failed lookup stays
// pending instead.
void JniThrow(JNIEnv* env, const char* className, const char* message);

// The native object of class T whose address a Java object keeps in a long
// field (0 when it has none).
template <class T>
class JniPeer {
public:
    // The object the field refers to, or null when the field holds 0.
    static T* get(JNIEnv* env, jobject obj, jfieldID field) {
        return reinterpret_cast<T*>(env->GetLongField(obj, field));
    }

    // Stores the address of obj's new native object in the field.
    static void set(JNIEnv* env, jobject obj, jfieldID field, T* peer) {
        env->SetLongField(obj, field, reinterpret_cast<jlong>(peer));
    }

    // Destroys the native object the field refers to, if any, and clears the
    // field. The field is the one of the class that declares it, looked up
    // once: a subclass may declare a long field of the same name, which must
    // not be mistaken for it. False when there is no such field (null);
    // true otherwise, also when there was nothing to destroy.
    static bool del(JNIEnv* env, jobject obj, jfieldID field) {
        if (field == nullptr) {
            return false;
        }
        if (T* peer = get(env, obj, field)) {
            delete peer;
            env->SetLongField(obj, field, 0);
        }
        return true;
    }
};

// Critical (normally copy-free) access to the bytes of a Java byte array for
// one short stretch of native work. The array is released when the guard goes
// out of scope or on release(), whichever comes first, with the mode given at
// construction: JNI_ABORT for an array that was only read, 0 for one whose
// bytes must reach Java. No other JNI function may be called while a guard
// holds its array.
class JniPinnedBytes {
public:
    JniPinnedBytes(JNIEnv* env, jbyteArray array, jint releaseMode);
    ~JniPinnedBytes() { release(); }
    JniPinnedBytes(JniPinnedBytes&& other) noexcept;
    JniPinnedBytes& operator=(JniPinnedBytes&&) = delete;
    JniPinnedBytes(const JniPinnedBytes&) = delete;
    JniPinnedBytes& operator=(const JniPinnedBytes&) = delete;

    // Null when the JVM could not provide the bytes (an OutOfMemoryError is
    // then pending).
    unsigned char* data() const { return m_pBytes; }
    void release();

private:
    JNIEnv* m_pEnv;
    jbyteArray m_array;
    unsigned char* m_pBytes;
    jint m_iReleaseMode;
};

// Failure path of a native entry: destroys obj's native object, sets the
// field to 0 and, when the field exists, raises the Java exception.
template <class T>
void JniFail(JNIEnv* env, jobject obj, jfieldID field, const char* className,
             const char* message) noexcept {
    if (JniPeer<T>::del(env, obj, field)) {
        JniThrow(env, className, message);
    }
}

// Failure path of a build that was stopped (BuildStopped): takes obj's native
// object away (the field becomes 0) and hands it to a Java thread that frees
// it, so that the caller gets control back without waiting for gigabytes to
// be unmapped; where that is not possible it is destroyed here. When Java
// stopped the build by throwing from the progress callback, that exception
// reaches the caller unchanged; otherwise CancellationException is raised.
template <class T>
void JniFailStopped(JNIEnv* env, jobject obj, jfieldID field) noexcept {
    jthrowable cause = env->ExceptionOccurred();
    if (cause != nullptr) {
        env->ExceptionClear();
    }
    const bool hasField = field != nullptr;
    if (T* stopped = hasField ? JniPeer<T>::get(env, obj, field) : nullptr) {
        env->SetLongField(obj, field, 0);
        if (!JniBuildControl::releaseLater(env, reinterpret_cast<jlong>(stopped))) {
            delete stopped;
        }
    }
    if (cause != nullptr) {
        env->Throw(cause);
        env->DeleteLocalRef(cause);
    } else if (hasField) {
        JniThrow(env, "java/util/concurrent/CancellationException", "BptSegmenter.init: cancelled");
    }
}

// The one exception barrier of the native entries: runs body, and turns any
// C++ exception that leaves it into raise(className, message): OutOfMemoryError
// for an allocation failure (the library's own text for a checked allocation
// of the storages, the engine or the tree, a fixed text for std::bad_alloc),
// RuntimeException with the library's exact text for any other
// std::runtime_error (and the text of any other standard exception),
// RuntimeException for anything else. Every array the body pinned has been
// released by its guard before raise runs.
template <class Body, class Raise>
void JniBarrier(Body&& body, Raise&& raise) noexcept {
    try {
        body();
    } catch (const std::bad_alloc&) {
        raise("java/lang/OutOfMemoryError", "bptseg: native memory exhausted");
    } catch (const CMemoryError& e) {
        raise("java/lang/OutOfMemoryError", e.what());
    } catch (const std::exception& e) {
        raise("java/lang/RuntimeException", e.what());
    } catch (...) {
        raise("java/lang/RuntimeException", "bptseg: unknown native failure");
    }
}

// Runs body, the work of one native entry on obj's native object, behind the
// barrier: a failure takes the path of JniFail, a stopped build the path of
// JniFailStopped.
template <class T, class Body>
void JniRunGuarded(JNIEnv* env, jobject obj, jfieldID field, Body&& body) noexcept {
    JniBarrier(
        [&] {
            try {
                body();
            } catch (const bptseg::BuildStopped&) {
                JniFailStopped<T>(env, obj, field);
            }
        },
        [&](const char* className, const char* message) {
            JniFail<T>(env, obj, field, className, message);
        });
}

#endif
