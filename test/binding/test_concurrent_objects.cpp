// Separate objects used on separate threads at the same time give the results
// each gives alone. Under the ThreadSanitizer build (preset tsan) these runs
// also prove that they share nothing unguarded, the node-update counter
// included.

#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "binding/BptSegmenter.h"
#include "synthetic_images.h"
#include "tree/cbinarytree.h"

namespace {

constexpr int kWidth = 48;
constexpr int kHeight = 40;

// Two noisy halves of distinct colour; the seed makes each object's image its own.
std::vector<unsigned char> halves(unsigned seed) {
    return bptseg::test::halvesImage(kWidth, kHeight, bptseg::test::HalvesTexture::Noisy, seed).rgb;
}

// Query q: a foreground stroke in the left half, a background one in the right,
// each in a column of its own so that every query differs.
std::vector<unsigned char> strokes(int q) {
    std::vector<unsigned char> scribbles(kWidth * kHeight, 0);
    for (int r = 2; r < kHeight - 2; ++r) {
        scribbles[r * kWidth + 2 + q % 10] = 1;
        scribbles[r * kWidth + kWidth - 3 - q % 10] = 2;
    }
    return scribbles;
}

constexpr int kQueries = 12;

// One object's whole life: init, then every query; the masks in order.
std::vector<std::vector<unsigned char>> run(unsigned seed) {
    BptSegmenter segmenter;
    const std::vector<unsigned char> rgb = halves(seed);
    segmenter.init(kWidth, kHeight, rgb.data());
    std::vector<std::vector<unsigned char>> masks;
    for (int q = 0; q < kQueries; ++q) {
        const std::vector<unsigned char> scribbles = strokes(q);
        std::vector<unsigned char> mask(kWidth * kHeight, 0);
        segmenter.update(scribbles.data(), mask.data());
        masks.push_back(mask);
    }
    return masks;
}

TEST(ConcurrentObjects, TwoSegmentersAtOnceAnswerAsEachAlone) {
    const std::vector<std::vector<unsigned char>> aloneA = run(1);
    const std::vector<std::vector<unsigned char>> aloneB = run(2);
    std::vector<std::vector<unsigned char>> a;
    std::vector<std::vector<unsigned char>> b;
    std::thread first([&] { a = run(1); });
    std::thread second([&] { b = run(2); });
    first.join();
    second.join();
    EXPECT_EQ(a, aloneA);
    EXPECT_EQ(b, aloneB);
}

// A chain tree over n leaves: node n + k merges the previous top with leaf k + 1.
void buildChain(CBinaryTree& tree, int n) {
    tree.allocateTree(n);
    for (int i = 0; i < 2 * n - 1; ++i) {
        tree.m_pNodes[i] = STreeNode{-1, -1, -1, i < n ? 0 : -1, i < n ? i : -1, -1, 0};
    }
    int top = 0;
    for (int k = 0; k + 1 < n; ++k) {
        const int node = n + k;
        tree.m_pNodes[node].m_iLeftChild = top;
        tree.m_pNodes[node].m_iRightChild = k + 1;
        tree.m_pNodes[top].m_iParent = node;
        tree.m_pNodes[k + 1].m_iParent = node;
        top = node;
    }
    tree.m_iNumberOfNodes = 2 * n - 1;
}

// Leaf 0 foreground, the last leaf background, every other node unlabelled.
void scribbleEnds(CBinaryTree& tree, int n) {
    for (int i = 0; i < 2 * n - 1; ++i) {
        tree.m_pNodes[i].m_iLabel = -1;
    }
    tree.m_pNodes[0].m_iLabel = 1;
    tree.m_pNodes[n - 1].m_iLabel = 0;
    tree.m_piFgLeaves[0] = 0;
    tree.m_piBgLeaves[0] = n - 1;
    tree.m_iNumberOfFgLeaves = 1;
    tree.m_iNumberOfBgLeaves = 1;
}

TEST(ConcurrentObjects, TwoTreesPropagatingAtOnceKeepTheCounterWhole) {
    constexpr int kLeaves = 400;
    // Alone, a propagation on the chain writes every internal node once for
    // the foreground walk (n - 1) and the root once for the background walk
    // (it meets the foreground nodes only at the root, turning it mixed).
    CBinaryTree alone;
    buildChain(alone, kLeaves);
    scribbleEnds(alone, kLeaves);
    alone.propagateLabelsFromLeafes2Root();
    const int expected = glob_NumberOfNodeUpdated;
    EXPECT_EQ(expected, kLeaves);

    constexpr int kRounds = 200;
    auto propagate = [&] {
        CBinaryTree tree;
        buildChain(tree, kLeaves);
        for (int round = 0; round < kRounds; ++round) {
            scribbleEnds(tree, kLeaves);
            tree.propagateLabelsFromLeafes2Root();
        }
    };
    std::thread first(propagate);
    std::thread second(propagate);
    first.join();
    second.join();
    // Each propagation resets the counter and adds its own writes once: whatever
    // the interleaving, the last value is a whole count of one or two
    // propagations, never a torn one.
    EXPECT_TRUE(glob_NumberOfNodeUpdated == expected || glob_NumberOfNodeUpdated == 2 * expected)
        << glob_NumberOfNodeUpdated;
}

}  // namespace
