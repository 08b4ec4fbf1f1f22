// The native methods of orvane.segment.algorithm.BptSegmenter. Each entry
// checks its arguments, pins what it needs, calls the facade once, releases
// and translates failures into Java exceptions; no algorithm lives here.

#include <jni.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "binding/BptSegmenter.h"
#include "binding/JniBuildControl.h"
#include "binding/JniPeerWatch.h"
#include "binding/JniUtils.h"
#include "storage/runtime/threadpool.h"
#include "tree/treefile.h"

namespace {

// The Java class whose long field holds the address of the object's
// BptSegmenter.
constexpr const char* kClassName = "orvane/segment/algorithm/BptSegmenter";
constexpr const char* kPeerField = "peer";
constexpr const char* kPeerSignature = "J";
// The int field naming the build mode the next init uses: the ordinal of
// BuildMode (0 EXACT, 1 FAST).
constexpr const char* kBuildModeField = "buildModeCode";
constexpr const char* kBuildModeSignature = "I";

// The storages address each extent with a signed 16-bit coordinate.
constexpr jint kMaxExtent = 32767;

// The peer field of the class that declares it, looked up once when the
// library is loaded. Never looked up through the object's own class: a
// subclass may declare a long field of the same name, and reading that one
// would hand its value to the native side as an address. A weak reference:
// the class, and with it the field ID, lives as long as its class loader,
// and so as long as the library (the JVM unloads the library with the
// loader); a strong one would keep the loader from ever being collected.
jclass g_declaringClass = nullptr;
jfieldID g_peerField = nullptr;
jfieldID g_buildModeField = nullptr;

jfieldID peerField(JNIEnv*, jobject) {
    return g_peerField;
}

// The native object of obj, for a look at what it holds; null without one.
const BptSegmenter* heldSegmenter(JNIEnv* env, jobject obj) {
    jfieldID field = peerField(env, obj);
    return field == nullptr ? nullptr : JniPeer<BptSegmenter>::get(env, obj, field);
}

// Raises className with a printf-formatted message; always returns false so
// that a check can end with it.
bool reject(JNIEnv* env, const char* className, const char* format, ...) {
    char message[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    JniThrow(env, className, message);
    return false;
}

constexpr const char* kIllegalArgument = "java/lang/IllegalArgumentException";
constexpr const char* kNullPointer = "java/lang/NullPointerException";

// Whether array (not null) holds at least needed bytes; raises otherwise.
bool checkLength(JNIEnv* env, jbyteArray array, std::int64_t needed, const char* what) {
    const jsize length = env->GetArrayLength(array);
    if (length < needed) {
        return reject(env, kIllegalArgument, "BptSegmenter.%s array holds %ld bytes, %lld needed",
                      what, static_cast<long>(length), static_cast<long long>(needed));
    }
    return true;
}

bool checkInitArguments(JNIEnv* env, jbyteArray image, jint width, jint height) {
    if (image == nullptr) {
        return reject(env, kNullPointer, "BptSegmenter.init: image array is null");
    }
    if (width < 0 || width > kMaxExtent) {
        return reject(env, kIllegalArgument, "BptSegmenter.init: width %d outside 0..%d",
                      static_cast<int>(width), static_cast<int>(kMaxExtent));
    }
    if (height < 0 || height > kMaxExtent) {
        return reject(env, kIllegalArgument, "BptSegmenter.init: height %d outside 0..%d",
                      static_cast<int>(height), static_cast<int>(kMaxExtent));
    }
    if (!BptSegmenter::sizeFits(width, height)) {
        return reject(env, kIllegalArgument,
                      "BptSegmenter.init: an image of %d x %d pixels is too large for the library",
                      static_cast<int>(width), static_cast<int>(height));
    }
    return checkLength(env, image, std::int64_t{3} * width * height,
                       "init: image (3 x width x height)");
}

bool checkSegmentArrays(JNIEnv* env, jbyteArray scribbles, jbyteArray mask) {
    if (scribbles == nullptr) {
        return reject(env, kNullPointer, "BptSegmenter.segment: scribbles array is null");
    }
    if (mask == nullptr) {
        return reject(env, kNullPointer, "BptSegmenter.segment: mask array is null");
    }
    return true;
}

bool checkSegmentLengths(JNIEnv* env, jbyteArray scribbles, jbyteArray mask,
                         const BptSegmenter& segmenter) {
    const std::int64_t pixels = std::int64_t{segmenter.width()} * segmenter.height();
    return checkLength(env, scribbles, pixels, "segment: scribbles (width x height of init)") &&
           checkLength(env, mask, pixels, "segment: mask (width x height of init)");
}

// Runs the body of a saved-tree entry behind the barrier: a refused file
// becomes the caller's IllegalArgumentException, and no failure touches the
// object's hierarchy.
template <class Body>
void runTreeFileCall(JNIEnv* env, Body&& body) noexcept {
    JniBarrier(
        [&] {
            try {
                body();
            } catch (const TreeFileError& e) {
                JniThrow(env, kIllegalArgument, e.what());
            }
        },
        [env](const char* className, const char* message) { JniThrow(env, className, message); });
}

// The prologue of the entries that give obj a new hierarchy: the peer field,
// the watch over it, and the arguments of init; body(field) runs once they
// pass (else the Java exception is pending).
template <class Body>
void runInitEntry(JNIEnv* env, jobject obj, jbyteArray image, jint width, jint height,
                  Body&& body) {
    jfieldID field = peerField(env, obj);
    if (field == nullptr) {
        return;
    }
    JniPeerWatch watch(env, obj, g_declaringClass, field);
    if (!checkInitArguments(env, image, width, height)) {
        return;
    }
    body(field);
}

// The bytes of a Java array, copied (the array is not pinned meanwhile).
std::vector<unsigned char> copyOf(JNIEnv* env, jbyteArray array, std::size_t bytes) {
    std::vector<unsigned char> copy(bytes);
    env->GetByteArrayRegion(array, 0, static_cast<jsize>(bytes),
                            reinterpret_cast<jbyte*>(copy.data()));
    return copy;
}

}  // namespace

extern "C" {

// Finds the class through the loader that loads the library (the one of
// BptSegmenter), keeps it and the ID of its peer field. A class without that
// field makes the load fail, with the lookup's exception pending.
JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) != JNI_OK) {
        return JNI_ERR;
    }
    jclass cls = env->FindClass(kClassName);
    if (cls == nullptr) {
        return JNI_ERR;
    }
    jfieldID field = env->GetFieldID(cls, kPeerField, kPeerSignature);
    jfieldID mode =
        field != nullptr ? env->GetFieldID(cls, kBuildModeField, kBuildModeSignature) : nullptr;
    if (mode != nullptr) {
        g_declaringClass = static_cast<jclass>(env->NewWeakGlobalRef(cls));
    }
    env->DeleteLocalRef(cls);
    if (mode == nullptr || g_declaringClass == nullptr) {
        return JNI_ERR;
    }
    g_peerField = field;
    g_buildModeField = mode;
    JniBuildControl::setDeclaringClass(env, g_declaringClass);
    return JNI_VERSION_1_8;
}

// Called by the JVM once the class loader is collected, before it unloads the
// library, on a thread of its own and without the system's loader lock: the
// pool's helpers are stopped and joined here, where that cannot deadlock, so
// that none runs the library's code once it is unmapped.
JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
    stopPool();
    JNIEnv* env = nullptr;
    if (g_declaringClass != nullptr &&
        vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) == JNI_OK) {
        env->DeleteWeakGlobalRef(g_declaringClass);
    }
    g_declaringClass = nullptr;
    g_peerField = nullptr;
    g_buildModeField = nullptr;
}

JNIEXPORT void JNICALL Java_orvane_segment_algorithm_BptSegmenter_nativeInit(
    JNIEnv* env, jobject obj, jbyteArray image, jint width, jint height) {
    runInitEntry(env, obj, image, width, height, [&](jfieldID field) {
        // Reusing a Java object for a new image must not leak the old hierarchy.
        JniPeer<BptSegmenter>::del(env, obj, field);
        JniRunGuarded<BptSegmenter>(env, obj, field, [&] {
            // Progress and cancellation of the build; reports its start, before
            // anything is pinned.
            JniBuildControl control(env, obj, g_declaringClass, jlong{width} * height);
            // The build takes long; the image is pinned only while the segmenter
            // stores its own copy, so the JVM's collector is not held up meanwhile.
            auto* segmenter = new BptSegmenter();
            JniPeer<BptSegmenter>::set(env, obj, field, segmenter);
            {
                JniPinnedBytes pixels(env, image, JNI_ABORT);
                if (pixels.data() == nullptr) {
                    return;  // OutOfMemoryError pending; the object holds no hierarchy
                }
                segmenter->load(width, height, pixels.data());
            }
            const bptseg::BuildMode mode = env->GetIntField(obj, g_buildModeField) == 1
                                               ? bptseg::BuildMode::Fast
                                               : bptseg::BuildMode::Exact;
            segmenter->build(&control, mode);
            control.finished();
        });
    });
}

JNIEXPORT jint JNICALL Java_orvane_segment_algorithm_BptSegmenter_treeBuildMode(JNIEnv* env,
                                                                                jobject obj) {
    const BptSegmenter* segmenter = heldSegmenter(env, obj);
    return segmenter != nullptr && segmenter->buildMode() == bptseg::BuildMode::Fast ? 1 : 0;
}

namespace {

void segmentWithMode(JNIEnv* env, jobject obj, jbyteArray scribbles, jbyteArray mask,
                     bptseg::QueryMode mode) {
    jfieldID field = peerField(env, obj);
    if (field == nullptr) {
        return;
    }
    JniPeerWatch watch(env, obj, g_declaringClass, field);
    if (!checkSegmentArrays(env, scribbles, mask)) {
        return;
    }
    BptSegmenter* segmenter = JniPeer<BptSegmenter>::get(env, obj, field);
    if (segmenter == nullptr || !checkSegmentLengths(env, scribbles, mask, *segmenter)) {
        return;
    }
    JniRunGuarded<BptSegmenter>(env, obj, field, [&] {
        // The query walks the whole tree; no Java array stays pinned meanwhile,
        // so the JVM's collector runs on. The scribbles are copied in, answered
        // in place (every scribble byte is read before a mask byte is
        // written) and the answer copied out: 1 B/px of native memory for the
        // length of the call. A failed query leaves the Java mask untouched.
        const jsize pixels = segmenter->width() * segmenter->height();
        std::unique_ptr<unsigned char[]> bytes(new unsigned char[pixels > 0 ? pixels : 1]);
        env->GetByteArrayRegion(scribbles, 0, pixels, reinterpret_cast<jbyte*>(bytes.get()));
        if (env->ExceptionCheck()) {
            return;  // the JVM's exception is pending; the hierarchy stays usable
        }
        segmenter->update(bytes.get(), bytes.get(), mode);
        env->SetByteArrayRegion(mask, 0, pixels, reinterpret_cast<const jbyte*>(bytes.get()));
    });
}

}  // namespace

JNIEXPORT void JNICALL Java_orvane_segment_algorithm_BptSegmenter_segment(JNIEnv* env, jobject obj,
                                                                          jbyteArray scribbles,
                                                                          jbyteArray mask) {
    segmentWithMode(env, obj, scribbles, mask, bptseg::QueryMode::Exact);
}

// segment(scribbles, mask, mode): the mode's ordinal, 0 EXACT, 1 REFINED.
JNIEXPORT void JNICALL Java_orvane_segment_algorithm_BptSegmenter_segmentInMode(
    JNIEnv* env, jobject obj, jbyteArray scribbles, jbyteArray mask, jint mode) {
    segmentWithMode(env, obj, scribbles, mask,
                    mode == 1 ? bptseg::QueryMode::Refined : bptseg::QueryMode::Exact);
}

JNIEXPORT jboolean JNICALL Java_orvane_segment_algorithm_BptSegmenter_finish(JNIEnv* env,
                                                                             jobject obj) {
    jfieldID field = peerField(env, obj);
    if (field == nullptr) {
        return JNI_FALSE;  // as del answers, with the lookup's exception pending
    }
    JniPeerWatch watch(env, obj, g_declaringClass, field);
    return JniPeer<BptSegmenter>::del(env, obj, field) ? JNI_TRUE : JNI_FALSE;
}

JNIEXPORT jbyteArray JNICALL Java_orvane_segment_algorithm_BptSegmenter_encodeTree(JNIEnv* env,
                                                                                   jobject obj) {
    jfieldID field = peerField(env, obj);
    if (field == nullptr) {
        return nullptr;
    }
    BptSegmenter* segmenter = JniPeer<BptSegmenter>::get(env, obj, field);
    if (segmenter == nullptr) {
        return nullptr;  // no hierarchy: the Java side says so
    }
    jbyteArray result = nullptr;
    runTreeFileCall(env, [&] {
        const std::vector<unsigned char> file = segmenter->saveTree();
        if (file.size() > static_cast<std::size_t>(INT32_MAX)) {
            JniThrow(env, kIllegalArgument,
                     "BptSegmenter.saveTree: the tree file would exceed 2 GB");
            return;
        }
        result = env->NewByteArray(static_cast<jsize>(file.size()));
        if (result != nullptr) {  // else OutOfMemoryError pending
            env->SetByteArrayRegion(result, 0, static_cast<jsize>(file.size()),
                                    reinterpret_cast<const jbyte*>(file.data()));
        }
    });
    return result;
}

JNIEXPORT jlong JNICALL Java_orvane_segment_algorithm_BptSegmenter_savedTreeLength(
    JNIEnv* env, jclass, jbyteArray image, jbyteArray header, jint width, jint height) {
    if (!checkInitArguments(env, image, width, height)) {
        return -1;
    }
    if (header == nullptr) {
        reject(env, kNullPointer, "BptSegmenter.initFromTree: header array is null");
        return -1;
    }
    jlong length = -1;
    runTreeFileCall(env, [&] {
        const std::vector<unsigned char> bytes =
            copyOf(env, header, static_cast<std::size_t>(env->GetArrayLength(header)));
        length = static_cast<jlong>(
            BptSegmenter::savedTreeBytes(bytes.data(), bytes.size(), width, height));
    });
    return length;
}

JNIEXPORT void JNICALL Java_orvane_segment_algorithm_BptSegmenter_initSaved(
    JNIEnv* env, jobject obj, jbyteArray image, jint width, jint height, jbyteArray file) {
    runInitEntry(env, obj, image, width, height, [&](jfieldID field) {
        if (file == nullptr) {
            reject(env, kNullPointer, "BptSegmenter.initFromTree: tree file array is null");
            return;
        }
        // Loaded into an object of its own, which replaces this object's one only
        // once the file has passed every check: a refused file leaves the
        // hierarchy the object had.
        runTreeFileCall(env, [&] {
            const std::vector<unsigned char> bytes =
                copyOf(env, file, static_cast<std::size_t>(env->GetArrayLength(file)));
            const std::vector<unsigned char> rgb =
                copyOf(env, image, std::size_t{3} * width * height);
            std::unique_ptr<BptSegmenter> fresh(new BptSegmenter());
            fresh->initFromTree(width, height, rgb.data(), bytes.data(), bytes.size());
            JniPeer<BptSegmenter>::del(env, obj, field);
            JniPeer<BptSegmenter>::set(env, obj, field, fresh.release());
        });
    });
}

// The process-wide thread count of the hierarchy build (the pool is shared by
// every object); the Java side checks the argument.
JNIEXPORT void JNICALL Java_orvane_segment_algorithm_BptSegmenter_nativeSetThreads(JNIEnv*, jclass,
                                                                                   jint threads) {
    setPoolThreadCount(threads);
}

JNIEXPORT jint JNICALL Java_orvane_segment_algorithm_BptSegmenter_nativeGetThreads(JNIEnv*,
                                                                                   jclass) {
    return poolThreadCount();
}

// The size given to the init of the hierarchy held, the width in the high 32
// bits and the height in the low ones; 0 without a hierarchy.
JNIEXPORT jlong JNICALL Java_orvane_segment_algorithm_BptSegmenter_nativeSize(JNIEnv* env,
                                                                              jobject obj) {
    const BptSegmenter* segmenter = heldSegmenter(env, obj);
    if (segmenter == nullptr) {
        return 0;
    }
    return static_cast<jlong>(static_cast<std::uint64_t>(segmenter->width()) << 32 |
                              static_cast<std::uint32_t>(segmenter->height()));
}

// The cleaner's way of freeing the native object of a Java object that became
// unreachable without finish(); no call of that object can be running then.
JNIEXPORT void JNICALL Java_orvane_segment_algorithm_BptSegmenter_free(JNIEnv*, jclass,
                                                                       jlong address) {
    delete reinterpret_cast<BptSegmenter*>(address);
}

}  // extern "C"
