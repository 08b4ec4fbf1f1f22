// Allocation failures of the storages, the engine and the tree raise
// CMemoryError, a std::runtime_error with the library's exact text, so that
// the Java binding can tell them from other failures. Provoked for real: a
// child process lowers its address-space limit and asks for more.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <typeinfo>

#include "rsst/m_rsst.h"
#include "storage/memoryerror.h"
#include "storage/runtime/bigblock.h"
#include "storage/s_regionstorage.h"
#include "storage/t_array.h"
#include "tree/cbinarytree.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define BPTSEG_SANITIZED 1
#endif

namespace {

TEST(MemoryError, IsARuntimeErrorWithTheGivenText) {
    try {
        MemoryErrorMsg("CBinaryTree::allocateTree, Memory allocation error!");
        FAIL() << "nothing raised";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(typeid(e), typeid(CMemoryError));
        EXPECT_STREQ(e.what(), "CBinaryTree::allocateTree, Memory allocation error!");
    }
}

#ifndef BPTSEG_SANITIZED
// The text of the CMemoryError f raises, "" for none, "other: <text>" for any
// other exception.
std::string memoryErrorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const CMemoryError& e) {
        return e.what();
    } catch (const std::exception& e) {
        return std::string("other: ") + e.what();
    }
    return "";
}

// Runs in the child: each allocation asks for far more than the lowered limit
// leaves. Reports every mismatch on stderr and exits 1 if any.
void allocationsUnderALowLimit() {
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    // 1.5 GB: enough for the test binary, not for any of the requests below.
    limit.rlim_cur = rlim_t{3} << 29;
    if (setrlimit(RLIMIT_AS, &limit) != 0) {
        std::fprintf(stderr, "cannot lower the limit\n");
        std::_Exit(2);
    }
    struct Case {
        const char* text;
        std::function<void()> allocate;
    };
    const Case cases[] = {
        {"M_RSST::rsst_emalloc(n) -> memory allocation error.",
         [] {
             auto engine = std::make_unique<M_RSST>();
             void* block = engine->rsst_emalloc(2000000000);
             releaseBigBlock(block);
         }},
        {"CBinaryTree::allocateTree, Memory allocation error!",
         [] {
             CBinaryTree tree;
             tree.allocateTree(400000000);
         }},
        {"T_array::allocateArray( short int width, short int heigth ), Memory allocation error!",
         [] {
             T_Array<double> array;
             array.allocateArray(32767, 32767);
         }},
        {"S_RegionStorage -> Memory allocation error!",
         [] { S_RegionStorage storage(32767, 32767); }},
    };
    int failures = 0;
    for (const Case& c : cases) {
        const std::string got = memoryErrorOf(c.allocate);
        if (got != c.text) {
            std::fprintf(stderr, "expected \"%s\", got \"%s\"\n", c.text, got.c_str());
            ++failures;
        }
    }
    // The memory given back, a small allocation succeeds again.
    if (memoryErrorOf([] {
            CBinaryTree tree;
            tree.allocateTree(1000);
        }) != "") {
        std::fprintf(stderr, "a small tree failed after the large ones\n");
        ++failures;
    }
    std::_Exit(failures == 0 ? 0 : 1);
}
#endif

TEST(MemoryErrorDeathTest, CheckedAllocationsRaiseItUnderALowAddressSpaceLimit) {
#ifdef BPTSEG_SANITIZED
    GTEST_SKIP() << "the sanitizers reserve more address space than the limit leaves";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(allocationsUnderALowLimit(), ::testing::ExitedWithCode(0), "");
#endif
}

}  // namespace
