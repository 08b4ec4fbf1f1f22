// The native method of orvane.segment.algorithm.NativeLoader: the version this
// library was built as, so that the loader can refuse a library that does not
// belong to its classes.

#include <jni.h>

#ifndef BPTSEG_VERSION
#error "BPTSEG_VERSION must name the project's version"
#endif

extern "C" JNIEXPORT jstring JNICALL
Java_orvane_segment_algorithm_NativeLoader_libraryVersion(JNIEnv* env, jclass) {
    return env->NewStringUTF(BPTSEG_VERSION);
}
