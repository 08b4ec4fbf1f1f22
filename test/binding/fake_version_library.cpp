// A stand-in libbptseg.so that reports another version than the build's, for
// the tests of the Java loader's version check. It has no other entry.
#include <jni.h>

extern "C" JNIEXPORT jstring JNICALL
Java_orvane_segment_algorithm_NativeLoader_libraryVersion(JNIEnv* env, jclass) {
    return env->NewStringUTF("0.0.0-fake");
}
