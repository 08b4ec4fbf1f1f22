// bptseg-native-smoke LIBRARY VERSION: loads a shipped library (dlopen,
// LoadLibrary), as the JVM would, and drives its JNI entry points through a
// stand-in JNI function table: the version entry, init and segment on a small
// two-colour image, a query with a zone per pixel, a tree file that fails its
// check inside the library (so a C++ exception is thrown and caught within
// the library's own, statically linked runtime) and finish; then a build
// large enough for the worker pool, the unload hook (which must leave no
// thread of the library behind), unloading, and the same once more from a
// fresh load. Built for every platform the jar carries and run under
// emulation where needed, so that the shipped file itself, not only the code
// it is built from, is known to work there. Exits 1 on any failure.
#include <jni.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "native_host.h"

namespace {

// What the stand-in virtual machine holds: one Java object with its peer
// field, byte arrays and strings behind opaque handles, and the pending
// exception.
struct FakeArray {
    // A handle is the address of the FakeArray and not of its bytes, so the length travels with
    // the handle.
    std::vector<jbyte> bytes;
};

// All state is in one global of this type. The JNI functions below ignore their env and object
// arguments, so one object at a time can be modelled.
struct FakeJvm {
    // Whatever the library stores in the object's long field: main expects it non-zero after init
    // and zero after finish or a failed query.
    jlong peer = 0;
    // Set by a throw and by a failed lookup alike, as in a real virtual machine. It stays set
    // until exceptionClear or main resets it.
    bool pending = false;
    std::string thrownClass;
    std::string thrownMessage;
    // Every class has the same handle, so throwNew cannot tell from its argument which class is
    // meant. It takes the name of the latest FindClass instead.
    std::string lastFoundClass;
    // Held through unique_ptr because handles are raw addresses: the vector may move its elements
    // as it grows, but the arrays stay where they are. Nothing is removed, so a handle stays valid
    // to the end of the process.
    std::vector<std::unique_ptr<FakeArray>> arrays;
    std::vector<std::unique_ptr<std::string>> strings;
};

FakeJvm g_jvm;

// The fixed handles are plain markers that the functions here never dereference. They are non-zero
// so that the library does not take them for a failed lookup.
jclass fakeClass() {
    return reinterpret_cast<jclass>(0x10);
}
jobject fakeObject() {
    return reinterpret_cast<jobject>(0x30);
}
// Undoes the cast of newArray, so it must only be given handles that came from there.
FakeArray& arrayOf(jarray a) {
    return *reinterpret_cast<FakeArray*>(a);
}
// Takes the bytes by value: an array made from a test vector is a copy, and what the library
// writes shows only through arrayOf on the handle.
jbyteArray newArray(std::vector<jbyte> bytes) {
    g_jvm.arrays.push_back(std::make_unique<FakeArray>(FakeArray{std::move(bytes)}));
    return reinterpret_cast<jbyteArray>(g_jvm.arrays.back().get());
}

// Put into every table slot before the real functions, so that a call to an entry nobody supplied
// ends with a message instead of a jump through a null pointer.
[[noreturn]] void unimplemented() {
    std::fprintf(stderr, "native smoke: the library called a JNI function the stand-in lacks\n");
    std::abort();
}

jclass JNICALL getObjectClass(JNIEnv*, jobject) {
    return fakeClass();
}
jclass JNICALL findClass(JNIEnv*, const char* name) {
    g_jvm.lastFoundClass = name;
    return fakeClass();
}
jfieldID JNICALL getFieldID(JNIEnv*, jclass, const char* name, const char* sig) {
    if (std::strcmp(name, "peer") == 0 && std::strcmp(sig, "J") == 0) {
        return reinterpret_cast<jfieldID>(0x20);
    }
    if (std::strcmp(name, "buildModeCode") == 0 && std::strcmp(sig, "I") == 0) {
        return reinterpret_cast<jfieldID>(0x28);
    }
    g_jvm.pending = true;  // NoSuchFieldError
    return nullptr;
}
jlong JNICALL getLongField(JNIEnv*, jobject, jfieldID) {
    return g_jvm.peer;
}
void JNICALL setLongField(JNIEnv*, jobject, jfieldID, jlong value) {
    g_jvm.peer = value;
}
jint JNICALL getIntField(JNIEnv*, jobject, jfieldID) {
    return 0;  // the exact build
}
jint JNICALL throwNew(JNIEnv*, jclass, const char* message) {
    g_jvm.pending = true;
    g_jvm.thrownClass = g_jvm.lastFoundClass;
    g_jvm.thrownMessage = message;
    return 0;
}
jboolean JNICALL exceptionCheck(JNIEnv*) {
    return g_jvm.pending ? JNI_TRUE : JNI_FALSE;
}
// The stand-in class has no methods: the library's progress and cleaner
// callbacks find none, as for a class without them, and clear the error.
jmethodID JNICALL getMethodID(JNIEnv*, jclass, const char*, const char*) {
    g_jvm.pending = true;  // NoSuchMethodError
    return nullptr;
}
jthrowable JNICALL exceptionOccurred(JNIEnv*) {
    return g_jvm.pending ? reinterpret_cast<jthrowable>(0x40) : nullptr;
}
void JNICALL exceptionClear(JNIEnv*) {
    g_jvm.pending = false;
}
jint JNICALL throwObject(JNIEnv*, jthrowable) {
    g_jvm.pending = true;
    return 0;
}
void JNICALL deleteLocalRef(JNIEnv*, jobject) {}
jobject JNICALL newGlobalRef(JNIEnv*, jobject obj) {
    return obj;
}
void JNICALL deleteGlobalRef(JNIEnv*, jobject) {}
jweak JNICALL newWeakGlobalRef(JNIEnv*, jobject obj) {
    return obj;
}
jsize JNICALL getArrayLength(JNIEnv*, jarray a) {
    return static_cast<jsize>(arrayOf(a).bytes.size());
}
void* JNICALL getCritical(JNIEnv*, jarray a, jboolean* isCopy) {
    if (isCopy != nullptr) {
        *isCopy = JNI_FALSE;
    }
    return arrayOf(a).bytes.data();
}
void JNICALL releaseCritical(JNIEnv*, jarray, void*, jint) {}
jbyte* JNICALL getBytes(JNIEnv*, jbyteArray a, jboolean* isCopy) {
    return static_cast<jbyte*>(getCritical(nullptr, a, isCopy));
}
void JNICALL releaseBytes(JNIEnv*, jbyteArray, jbyte*, jint) {}
void JNICALL getRegion(JNIEnv*, jbyteArray a, jsize start, jsize length, jbyte* out) {
    std::memcpy(out, arrayOf(a).bytes.data() + start, static_cast<std::size_t>(length));
}
void JNICALL setRegion(JNIEnv*, jbyteArray a, jsize start, jsize length, const jbyte* in) {
    std::memcpy(arrayOf(a).bytes.data() + start, in, static_cast<std::size_t>(length));
}
jbyteArray JNICALL newByteArray(JNIEnv*, jsize length) {
    return newArray(std::vector<jbyte>(static_cast<std::size_t>(length)));
}
jstring JNICALL newStringUTF(JNIEnv*, const char* text) {
    g_jvm.strings.push_back(std::make_unique<std::string>(text));
    return reinterpret_cast<jstring>(g_jvm.strings.back().get());
}

JNINativeInterface_ g_functions;
JNIEnv_ g_env;
JNIInvokeInterface_ g_invoke;
JavaVM_ g_vm;

// Accepts whatever JNI version is asked for and hands out the single environment, on any thread.
jint JNICALL getEnv(JavaVM*, void** env, jint) {
    *env = &g_env;
    return JNI_OK;
}

void fillTables() {
    void** slots = reinterpret_cast<void**>(&g_functions);
    for (std::size_t i = 0; i < sizeof g_functions / sizeof(void*); ++i) {
        slots[i] = reinterpret_cast<void*>(&unimplemented);
    }
    g_functions.GetObjectClass = getObjectClass;
    g_functions.FindClass = findClass;
    g_functions.GetFieldID = getFieldID;
    g_functions.GetLongField = getLongField;
    g_functions.SetLongField = setLongField;
    g_functions.GetIntField = getIntField;
    g_functions.ThrowNew = throwNew;
    g_functions.ExceptionCheck = exceptionCheck;
    g_functions.GetMethodID = getMethodID;
    g_functions.GetStaticMethodID = getMethodID;
    g_functions.ExceptionOccurred = exceptionOccurred;
    g_functions.ExceptionClear = exceptionClear;
    g_functions.Throw = throwObject;
    g_functions.DeleteLocalRef = deleteLocalRef;
    g_functions.NewGlobalRef = newGlobalRef;
    g_functions.DeleteGlobalRef = deleteGlobalRef;
    g_functions.NewWeakGlobalRef = newWeakGlobalRef;
    g_functions.DeleteWeakGlobalRef = deleteGlobalRef;
    g_functions.GetArrayLength = getArrayLength;
    g_functions.GetPrimitiveArrayCritical = getCritical;
    g_functions.ReleasePrimitiveArrayCritical = releaseCritical;
    g_functions.GetByteArrayElements = getBytes;
    g_functions.ReleaseByteArrayElements = releaseBytes;
    g_functions.GetByteArrayRegion = getRegion;
    g_functions.SetByteArrayRegion = setRegion;
    g_functions.NewByteArray = newByteArray;
    g_functions.NewStringUTF = newStringUTF;
    g_env.functions = &g_functions;
    void** invokeSlots = reinterpret_cast<void**>(&g_invoke);
    for (std::size_t i = 0; i < sizeof g_invoke / sizeof(void*); ++i) {
        invokeSlots[i] = reinterpret_cast<void*>(&unimplemented);
    }
    g_invoke.GetEnv = getEnv;
    g_vm.functions = &g_invoke;
}

// Prints the outcome and returns it. Callers fold it into their result with &=, so the checks
// after a failed one still run.
bool check(bool ok, const std::string& what) {
    std::printf("%s %s\n", ok ? "ok  " : "FAIL", what.c_str());
    return ok;
}

template <class F>
F entry(void* library, const char* name) {
    void* symbol = bptseg::host::findSymbol(library, name);
    if (symbol == nullptr) {
        std::fprintf(stderr, "native smoke: the library does not export %s\n", name);
        std::exit(1);
    }
    return reinterpret_cast<F>(symbol);
}

using InitFn = void (*)(JNIEnv*, jobject, jbyteArray, jint, jint);
using SegmentFn = void (*)(JNIEnv*, jobject, jbyteArray, jbyteArray);
using FinishFn = jboolean (*)(JNIEnv*, jobject);
using InitSavedFn = void (*)(JNIEnv*, jobject, jbyteArray, jint, jint, jbyteArray);
using VersionFn = jstring (*)(JNIEnv*, jclass);
using OnLoadFn = jint (*)(JavaVM*, void*);
using OnUnloadFn = void (*)(JavaVM*, void*);

// Left half dark red, right half light blue; a foreground stroke down the
// left half and a background stroke down the right one.
void twoHalves(int width, int height, std::vector<jbyte>& rgb, std::vector<jbyte>& scribbles) {
    rgb.assign(3 * static_cast<std::size_t>(width) * height, 0);
    scribbles.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            // Pixels are stored row by row, three bytes each: x = 3, y = 2 at width 64 is pixel
            // 131, whose colour starts at byte 393.
            const std::size_t p = static_cast<std::size_t>(y) * width + x;
            const bool left = x < width / 2;
            // Java bytes are signed: 150 is stored as -106, which has the same bits.
            rgb[3 * p] = static_cast<jbyte>(left ? 150 : 40);
            rgb[3 * p + 1] = static_cast<jbyte>(left ? 20 : 120);
            rgb[3 * p + 2] = static_cast<jbyte>(left ? 30 : 220);
        }
        // At width 64 the strokes run down columns 8 and 56, one in each half.
        scribbles[static_cast<std::size_t>(y) * width + 8] = 1;
        scribbles[static_cast<std::size_t>(y) * width + width - 8] = 2;
    }
}

bool countMatches(const std::vector<jbyte>& mask, int w, int h) {
    int right = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            right += mask[static_cast<std::size_t>(y) * w + x] == (x < w / 2 ? 1 : 2);
        }
    }
    return check(right == w * h, "segment: " + std::to_string(right) + " of " +
                                     std::to_string(w * h) + " pixels on their stroke's side");
}

// The version entry, builds and queries, a tree file the library refuses,
// and finish.
bool exercise(void* library, const std::string& expectedVersion) {
    JNIEnv* env = &g_env;
    bool ok = true;
    if (void* onLoad = bptseg::host::findSymbol(library, "JNI_OnLoad")) {
        ok &= check(reinterpret_cast<OnLoadFn>(onLoad)(&g_vm, nullptr) >= JNI_VERSION_1_8,
                    "JNI_OnLoad accepts the virtual machine");
    }
    const auto version =
        entry<VersionFn>(library, "Java_orvane_segment_algorithm_NativeLoader_libraryVersion");
    const std::string reported = *reinterpret_cast<std::string*>(version(env, fakeClass()));
    ok &=
        check(reported == expectedVersion, "version " + reported + ", expected " + expectedVersion);

    const auto init =
        entry<InitFn>(library, "Java_orvane_segment_algorithm_BptSegmenter_nativeInit");
    const auto segment =
        entry<SegmentFn>(library, "Java_orvane_segment_algorithm_BptSegmenter_segment");
    const auto finish =
        entry<FinishFn>(library, "Java_orvane_segment_algorithm_BptSegmenter_finish");

    const int w = 64, h = 48;
    std::vector<jbyte> rgb, scribbles;
    twoHalves(w, h, rgb, scribbles);
    init(env, fakeObject(), newArray(rgb), w, h);
    ok &= check(!g_jvm.pending && g_jvm.peer != 0, "init builds a hierarchy");
    jbyteArray mask = newArray(std::vector<jbyte>(static_cast<std::size_t>(w) * h, 77));
    segment(env, fakeObject(), newArray(scribbles), mask);
    ok &= !g_jvm.pending && countMatches(arrayOf(mask).bytes, w, h);

    // A chess-board of scribbles makes every pixel a zone of its own, more
    // than a fixed zone table of 15000 records held: the query is answered
    // (every pixel keeps its own scribble) and the hierarchy stays.
    const int n = 160;
    std::vector<jbyte> board(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            board[static_cast<std::size_t>(y) * n + x] = static_cast<jbyte>((x + y) % 2 ? 1 : 2);
        }
    }
    std::vector<jbyte> bigRgb, unused;
    twoHalves(n, n, bigRgb, unused);
    init(env, fakeObject(), newArray(bigRgb), n, n);
    const jlong boardPeer = g_jvm.peer;
    jbyteArray boardMask = newArray(std::vector<jbyte>(static_cast<std::size_t>(n) * n));
    segment(env, fakeObject(), newArray(board), boardMask);
    ok &= check(!g_jvm.pending && g_jvm.peer == boardPeer && arrayOf(boardMask).bytes == board,
                "a query with a zone per pixel is answered" +
                    (g_jvm.pending ? ", not " + g_jvm.thrownClass + ": " + g_jvm.thrownMessage
                                   : std::string()));
    g_jvm.pending = false;

    // A tree file that ends inside its header: the file check raises a C++
    // exception inside the library (its message formatted with %zu, which
    // the C runtime of each system must support), the binding catches it and
    // the object keeps its hierarchy.
    const auto initSaved =
        entry<InitSavedFn>(library, "Java_orvane_segment_algorithm_BptSegmenter_initSaved");
    initSaved(env, fakeObject(), newArray(bigRgb), n, n, newArray(std::vector<jbyte>(10, 7)));
    ok &= check(g_jvm.pending && g_jvm.thrownClass == "java/lang/IllegalArgumentException" &&
                    g_jvm.thrownMessage == "tree file ends inside its header (10 of 56 bytes)" &&
                    g_jvm.peer == boardPeer,
                "a truncated tree file raises " + g_jvm.thrownClass + ": " + g_jvm.thrownMessage);
    g_jvm.pending = false;

    init(env, fakeObject(), newArray(rgb), w, h);
    ok &= check(finish(env, fakeObject()) == JNI_TRUE && g_jvm.peer == 0 && !g_jvm.pending,
                "finish frees the hierarchy");

    // A photograph-sized build and query, whose passes run on the pool.
    const int big = 1024;
    twoHalves(big, big, bigRgb, scribbles);
    init(env, fakeObject(), newArray(bigRgb), big, big);
    mask = newArray(std::vector<jbyte>(static_cast<std::size_t>(big) * big));
    segment(env, fakeObject(), newArray(scribbles), mask);
    ok &= !g_jvm.pending && countMatches(arrayOf(mask).bytes, big, big);
    ok &= check(finish(env, fakeObject()) == JNI_TRUE, "finish after the large build");
    g_jvm.arrays.clear();
    return ok;
}

// The unload hook stops the library's threads; then the library is unloaded
// (where the system does so) without waiting for anything.
bool unload(void* library, const char* path, int threadsBefore) {
    bool ok = true;
    const int threadsLoaded = bptseg::host::threadCount();
    const auto onUnload = entry<OnUnloadFn>(library, "JNI_OnUnload");
    onUnload(&g_vm, nullptr);
    // A joined thread can stay listed by the system for a moment after the
    // join (under user-mode emulation longer): the count gets a few seconds.
    int threadsAfter = bptseg::host::threadCount();
    for (int wait = 0; wait < 100 && threadsAfter != threadsBefore; ++wait) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        threadsAfter = bptseg::host::threadCount();
    }
    ok &= check(threadsAfter == threadsBefore,
                "JNI_OnUnload leaves " + std::to_string(threadsAfter) + " threads (" +
                    std::to_string(threadsBefore) + " before the load, " +
                    std::to_string(threadsLoaded) + " after the builds)");
    ok &= check(bptseg::host::closeLibrary(library), "the library unloads");
    if (bptseg::host::unloadsOnLastClose) {
        ok &= check(!bptseg::host::stillMapped(path), "the library is no longer mapped");
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: bptseg-native-smoke LIBRARY VERSION\n");
        return 2;
    }
    fillTables();
    const int threadsBefore = bptseg::host::threadCount();
    bool ok = true;
    for (int round = 1; round <= 2; ++round) {
        std::printf("load %d\n", round);
        std::string error;
        void* library = bptseg::host::openLibrary(argv[1], error);
        if (library == nullptr) {
            std::fprintf(stderr, "native smoke: %s\n", error.c_str());
            return 1;
        }
        ok &= exercise(library, argv[2]);
        ok &= unload(library, argv[1], threadsBefore);
    }
    return ok ? 0 : 1;
}
