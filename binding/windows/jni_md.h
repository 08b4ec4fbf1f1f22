// The machine-dependent part of the JNI headers for Windows, which the JDKs of
// other systems do not carry: a cross build puts this folder before the
// build machine's JNI headers, so that their jni.h takes these definitions.
// They are the ones the JNI interface fixes for Windows: exported entry
// points, the standard calling convention (the only one on x86-64), a 32-bit
// jint that is a long (long is 32 bits wide there) and a 64-bit jlong (the
// __int64 of Microsoft's compilers).
#ifndef BPTSEG_WINDOWS_JNI_MD_H
#define BPTSEG_WINDOWS_JNI_MD_H

#ifndef _WIN32
#error "this jni_md.h describes Windows only"
#endif

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef long jint;
typedef long long jlong;
typedef signed char jbyte;

#endif
