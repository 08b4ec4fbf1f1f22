// The JNI helpers against a stand-in JNI function table: exception barrier,
// peer deletion, exception raising and pinned-array release, without a JVM.

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "binding/JniUtils.h"
#include "storage/memoryerror.h"

namespace {

// What the stand-in JVM has seen and holds.
struct FakeJvm {
    // This one value stands for the long field of every object, because getLongField and
    // setLongField ignore the object and field ID they are given.
    jlong peer = 0;
    bool hasField = true;
    bool classesExist = true;
    std::string thrownClass;
    std::string thrownMessage;
    int throws = 0;
    std::vector<std::string> foundClasses;
    std::vector<jint> releaseModes;
    int pinned = 0;
    // Stays -1 until throwNew copies the pinned count here, so a 0 tells a throw with nothing
    // pinned apart from no throw at all.
    int pinnedAtThrow = -1;
    int objectClassLookups = 0;
};

// The table's entries are plain function pointers with no room for state, so they reach the
// running test's FakeJvm through this pointer. SetUp sets it and TearDown clears it.
FakeJvm* g_jvm = nullptr;

// Opaque handles; the stand-in never dereferences them.
jclass fakeClass() {
    return reinterpret_cast<jclass>(0x10);
}
jfieldID fakeField() {
    return reinterpret_cast<jfieldID>(0x20);
}
jobject fakeObject() {
    return reinterpret_cast<jobject>(0x30);
}
jbyteArray fakeArray() {
    return reinterpret_cast<jbyteArray>(0x40);
}
// Each pin yields this same buffer whatever the array, so a test can compare data() with its
// address. Two arrays pinned at once share these bytes.
unsigned char g_bytes[4];

jclass JNICALL getObjectClass(JNIEnv*, jobject) {
    ++g_jvm->objectClassLookups;
    return fakeClass();
}
// Only the name "peer" with the signature "J", a Java long, gets a field ID; a wrong name or type
// looks like a missing field.
jfieldID JNICALL getFieldID(JNIEnv*, jclass, const char* name, const char* sig) {
    return g_jvm->hasField && std::string(name) == "peer" && std::string(sig) == "J" ? fakeField()
                                                                                     : nullptr;
}
jlong JNICALL getLongField(JNIEnv*, jobject, jfieldID) {
    return g_jvm->peer;
}
void JNICALL setLongField(JNIEnv*, jobject, jfieldID, jlong value) {
    g_jvm->peer = value;
}
jclass JNICALL findClass(JNIEnv*, const char* name) {
    // The name is recorded before the outcome is decided, so a failed lookup can be seen too.
    g_jvm->foundClasses.push_back(name);
    return g_jvm->classesExist ? fakeClass() : nullptr;
}
jint JNICALL throwNew(JNIEnv*, jclass, const char* message) {
    // All classes share one handle, so the class thrown is taken to be the one looked up last.
    // This needs an earlier findClass call, since back() on an empty vector is undefined.
    g_jvm->thrownClass = g_jvm->foundClasses.back();
    g_jvm->thrownMessage = message;
    ++g_jvm->throws;
    g_jvm->pinnedAtThrow = g_jvm->pinned;
    return 0;
}
void JNICALL deleteLocalRef(JNIEnv*, jobject) {}
void* JNICALL getCritical(JNIEnv*, jarray, jboolean*) {
    ++g_jvm->pinned;
    return g_bytes;
}
void JNICALL releaseCritical(JNIEnv*, jarray, void*, jint mode) {
    --g_jvm->pinned;
    // Modes are kept in the order of release, which shows which of several pins went first.
    g_jvm->releaseModes.push_back(mode);
}

// A native class that counts its live instances.
struct Counted {
    // Static, so it outlasts each fixture: an instance leaked by one test would upset the counts
    // in the next.
    static int live;
    Counted() { ++live; }
    ~Counted() { --live; }
};
int Counted::live = 0;

class JniUtilsTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_jvm = &jvm;
        // Clears every entry to null, so calling a JNI function that is not assigned below goes
        // through a null pointer instead of a leftover one.
        table = {};
        table.GetObjectClass = getObjectClass;
        table.GetFieldID = getFieldID;
        table.GetLongField = getLongField;
        table.SetLongField = setLongField;
        table.FindClass = findClass;
        table.ThrowNew = throwNew;
        table.DeleteLocalRef = deleteLocalRef;
        table.GetPrimitiveArrayCritical = getCritical;
        table.ReleasePrimitiveArrayCritical = releaseCritical;
        env.functions = &table;
    }
    void TearDown() override {
        // Frees a peer that the test left attached, which keeps the live count at 0 for the next
        // test. Where the peer is already destroyed the value is 0 and the delete does nothing.
        delete reinterpret_cast<Counted*>(jvm.peer);
        g_jvm = nullptr;
    }

    // Stores the pointer as a jlong, the form in which a Java object holds its native peer. It
    // overwrites the old value without deleting it.
    void attachPeer() { jvm.peer = reinterpret_cast<jlong>(new Counted); }

    // The field as the binding keeps it from the declaring class: null when
    // that class has no such field.
    jfieldID peerField() const { return jvm.hasField ? fakeField() : nullptr; }

    FakeJvm jvm;
    JNINativeInterface_ table;
    JNIEnv env;
};

// fail throws inside the barrier; javaClass and message are what must then reach throwNew.
struct BarrierCase {
    const char* name;
    std::function<void()> fail;
    const char* javaClass;
    const char* message;
};

TEST_F(JniUtilsTest, EachFailureDestroysThePeerAndRaisesItsJavaException) {
    const BarrierCase cases[] = {
        {"bad_alloc", [] { throw std::bad_alloc(); }, "java/lang/OutOfMemoryError",
         "bptseg: native memory exhausted"},
        {"the library's allocation failure",
         [] { MemoryErrorMsg("M_RSST::rsst_emalloc(n) -> memory allocation error."); },
         "java/lang/OutOfMemoryError", "M_RSST::rsst_emalloc(n) -> memory allocation error."},
        {"runtime_error",
         [] {
             throw std::runtime_error(
                 "T_Array::getPtr2Array( void ), Array has NOT been allocated!");
         },
         "java/lang/RuntimeException",
         "T_Array::getPtr2Array( void ), Array has NOT been allocated!"},
        {"other standard exception", [] { throw std::out_of_range("vector index"); },
         "java/lang/RuntimeException", "vector index"},
        {"not an exception class", [] { throw 42; }, "java/lang/RuntimeException",
         "bptseg: unknown native failure"},
    };
    for (const BarrierCase& c : cases) {
        SCOPED_TRACE(c.name);
        jvm = FakeJvm();
        attachPeer();
        ASSERT_EQ(Counted::live, 1);
        JniRunGuarded<Counted>(&env, fakeObject(), peerField(), c.fail);
        EXPECT_EQ(Counted::live, 0);
        EXPECT_EQ(jvm.peer, 0);
        EXPECT_EQ(jvm.throws, 1);
        EXPECT_EQ(jvm.thrownClass, c.javaClass);
        EXPECT_EQ(jvm.thrownMessage, c.message);
    }
}

TEST_F(JniUtilsTest, SuccessKeepsThePeerAndRaisesNothing) {
    attachPeer();
    const jlong before = jvm.peer;
    // An empty body returns normally, so the same pointer must still be in the field and its
    // object alive.
    JniRunGuarded<Counted>(&env, fakeObject(), peerField(), [] {});
    EXPECT_EQ(jvm.peer, before);
    EXPECT_EQ(Counted::live, 1);
    EXPECT_EQ(jvm.throws, 0);
}

TEST_F(JniUtilsTest, PinnedArraysAreReleasedBeforeTheFailureIsRaised) {
    attachPeer();
    // Unwinding destroys the two locals in reverse order: output releases first with mode 0, then
    // input with JNI_ABORT, hence {0, JNI_ABORT} below. Both must be gone before ThrowNew, as JNI
    // forbids other JNI calls while an array is held critically.
    JniRunGuarded<Counted>(&env, fakeObject(), peerField(), [&] {
        JniPinnedBytes input(&env, fakeArray(), JNI_ABORT);
        JniPinnedBytes output(&env, fakeArray(), 0);
        throw std::runtime_error("failure");
    });
    EXPECT_EQ(jvm.throws, 1);
    EXPECT_EQ(jvm.pinnedAtThrow, 0);
    EXPECT_EQ(jvm.releaseModes, (std::vector<jint>{0, JNI_ABORT}));
}

TEST_F(JniUtilsTest, DelWithoutPeerReturnsTrueAndDelWithoutFieldFalse) {
    EXPECT_TRUE(JniPeer<Counted>::del(&env, fakeObject(), peerField()));
    EXPECT_EQ(jvm.peer, 0);

    attachPeer();
    // From here peerField() returns null, so del has no way to reach the peer and must leave it
    // alive. TearDown deletes it through jvm.peer directly.
    jvm.hasField = false;
    EXPECT_FALSE(JniPeer<Counted>::del(&env, fakeObject(), peerField()));
    EXPECT_EQ(Counted::live, 1);
    EXPECT_NE(jvm.peer, 0);

    // Without the field the barrier cannot clear it and raises nothing of its own.
    JniRunGuarded<Counted>(&env, fakeObject(), peerField(), [] { throw std::runtime_error("x"); });
    EXPECT_EQ(jvm.throws, 0);
    EXPECT_EQ(Counted::live, 1);
    jvm.hasField = true;
}

TEST_F(JniUtilsTest, TheFieldIsNeverLookedUpThroughTheObjectsOwnClass) {
    // A subclass may declare a long field of the same name; only the field ID
    // of the declaring class, given by the caller, may be used.
    attachPeer();
    // The failure already destroys the peer here, so the del that follows meets a field of 0 and
    // still returns true.
    JniRunGuarded<Counted>(&env, fakeObject(), peerField(), [] { throw std::runtime_error("x"); });
    EXPECT_TRUE(JniPeer<Counted>::del(&env, fakeObject(), peerField()));
    EXPECT_EQ(jvm.objectClassLookups, 0);
    EXPECT_EQ(Counted::live, 0);
}

TEST_F(JniUtilsTest, ThrowWithAMissingClassRaisesNothingItself) {
    jvm.classesExist = false;
    JniThrow(&env, "java/lang/RuntimeException", "message");
    EXPECT_EQ(jvm.throws, 0);
    // The single recorded name shows that the class was looked up once before the throw was given
    // up.
    EXPECT_EQ(jvm.foundClasses, (std::vector<std::string>{"java/lang/RuntimeException"}));
}

TEST_F(JniUtilsTest, PinnedBytesReleaseOnceWithTheirMode) {
    {
        JniPinnedBytes scribbles(&env, fakeArray(), JNI_ABORT);
        EXPECT_EQ(scribbles.data(), g_bytes);
        EXPECT_EQ(jvm.pinned, 1);
        // An early release empties the holder, so its destructor at the closing brace must not
        // release again; a second release would add a mode to the list checked at the end.
        scribbles.release();
        EXPECT_EQ(scribbles.data(), nullptr);
        EXPECT_EQ(jvm.pinned, 0);
    }
    {
        JniPinnedBytes mask(&env, fakeArray(), 0);
        // The move hands over both the pin and its mode. Only moved releases at the end of the
        // block, which adds a single 0 to the modes.
        JniPinnedBytes moved(std::move(mask));
        EXPECT_EQ(mask.data(), nullptr);
        EXPECT_EQ(moved.data(), g_bytes);
    }
    EXPECT_EQ(jvm.pinned, 0);
    EXPECT_EQ(jvm.releaseModes, (std::vector<jint>{JNI_ABORT, 0}));
}

}  // namespace
