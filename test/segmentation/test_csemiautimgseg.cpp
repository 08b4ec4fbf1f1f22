#include "segmentation/csemiautimgseg.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "hand_layout.h"
#include "storage/runtime/buildcontrol.h"
#include "storage/runtime/buildphases.h"
#include "synthetic_images.h"

namespace {

// Records checked for a clean state: as many as the fixed table of the past
// held (the table now grows to any count, and records not reached yet read
// clean).
constexpr int kRecordsChecked = 15000;

// The state of a record between queries. The distances start at 5000000, above the 1000000 that
// stands for a missing neighbour of a kind in the tests of the zone decisions.
void expectClean(const SNeighbourhood& record) {
    EXPECT_EQ(record.m_pFirstNeighbour, nullptr);
    EXPECT_EQ(record.m_pLastNeighbour, nullptr);
    EXPECT_EQ(record.m_iLabel, -1);
    EXPECT_EQ(record.m_iNumberOfPixels, 0);
    EXPECT_EQ(record.m_dL, 0.0);
    EXPECT_EQ(record.m_dU, 0.0);
    EXPECT_EQ(record.m_dV, 0.0);
    EXPECT_EQ(record.m_dMinDistFg, 5000000.0);
    EXPECT_EQ(record.m_dMinDistBg, 5000000.0);
}

// Three planes of rows x columns zero bytes with row-pointer tables.
struct Planes {
    Planes(int rows, int columns)
        : image{rows, columns, std::vector<unsigned char>(rows * columns),
                std::vector<unsigned char>(rows * columns),
                std::vector<unsigned char>(rows * columns)},
          tables(image) {}
    unsigned char** plane(int p) {
        return p == 0 ? tables.red() : p == 1 ? tables.green() : tables.blue();
    }
    bptseg::test::PlaneImage image;
    bptseg::test::PlaneRows tables;
};

TEST(CSemiAutImgSeg, ConstructedObjectIsEmpty) {
    auto seg = std::make_unique<CSemiAutImgSeg>();
    for (int k = 0; k < kRecordsChecked; ++k) {
        const SNeighbourhood& record = seg->m_neighbourhoods[k];
        ASSERT_EQ(record.m_pFirstNeighbour, nullptr);
        ASSERT_EQ(record.m_pLastNeighbour, nullptr);
    }
    EXPECT_EQ(seg->m_image.getWidth(), -1);
    EXPECT_EQ(seg->m_image.getHeight(), -1);
    EXPECT_EQ(seg->m_tree.m_pNodes, nullptr);
    EXPECT_EQ(seg->m_tree.m_iNumberOfLeaves, 0);
}

TEST(CSemiAutImgSeg, CleanFreesTheListAndResetsTheRecord) {
    auto seg = std::make_unique<CSemiAutImgSeg>();
    seg->neighbourhoods_Clean(7);
    // Two entries, so that cleaning has to walk the list and not just free its first node.
    seg->neighbourhoods_UpdateListOfNeighbours(7, 3);
    seg->neighbourhoods_UpdateListOfNeighbours(7, 4);
    SNeighbourhood& record = seg->m_neighbourhoods[7];
    ASSERT_NE(record.m_pFirstNeighbour, nullptr);
    // Every field is moved away from its clean value, so that a field the reset forgets is
    // noticed.
    record.m_iLabel = 1;
    record.m_iNumberOfPixels = 12;
    record.m_dL = record.m_dU = record.m_dV = 3.5;
    record.m_dMinDistFg = record.m_dMinDistBg = 1.0;
    seg->neighbourhoods_Clean(7);
    expectClean(record);
}

TEST(CSemiAutImgSeg, DestructorFreesListsLeftInAnyRecord) {
    // Lists left behind by earlier queries, in the first and last records; the
    // leak checker of the sanitizer build sees any node the destructor misses.
    auto seg = std::make_unique<CSemiAutImgSeg>();
    for (unsigned int zone : {0u, 14999u}) {
        seg->neighbourhoods_Clean(zone);
        seg->neighbourhoods_UpdateListOfNeighbours(static_cast<int>(zone), 1);
        seg->neighbourhoods_UpdateListOfNeighbours(static_cast<int>(zone), 2);
    }
    // Makes sure the last record really owns a list before the object is destroyed; otherwise the
    // test would prove nothing about it.
    EXPECT_NE(seg->m_neighbourhoods[14999].m_pLastNeighbour, nullptr);
    seg.reset();
    EXPECT_EQ(seg, nullptr);
}

TEST(CSemiAutImgSeg, PreSegmentStoresTheImageRowFirst) {
    // 4 rows is too small for a hierarchy, so only the storage is filled.
    const int rows = 4;
    const int columns = 6;
    Planes planes(rows, columns);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // Red and green differ for every pixel and are not symmetric in r and c, so swapped
            // coordinates are noticed; the offsets 100 and 200 keep the three planes apart.
            planes.plane(0)[r][c] = static_cast<unsigned char>(10 * r + c);
            planes.plane(1)[r][c] = static_cast<unsigned char>(100 + 10 * r + c);
            planes.plane(2)[r][c] = static_cast<unsigned char>(200 + r + c);
        }
    }
    auto seg = std::make_unique<CSemiAutImgSeg>();
    seg->pre_segment(rows, columns, planes.plane(0), planes.plane(1), planes.plane(2));
    // The storage takes the row as its first coordinate, so its width is the number of rows and
    // its height the number of columns.
    ASSERT_EQ(seg->m_image.getWidth(), rows);
    ASSERT_EQ(seg->m_image.getHeight(), columns);
    EXPECT_EQ(seg->m_image.getColorModel(), COLOR_RGB);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            unsigned char red = 0;
            unsigned char green = 0;
            unsigned char blue = 0;
            seg->m_image.readPixelRgb(static_cast<short>(r), static_cast<short>(c), red, green,
                                      blue);
            EXPECT_EQ(red, planes.plane(0)[r][c]);
            EXPECT_EQ(green, planes.plane(1)[r][c]);
            EXPECT_EQ(blue, planes.plane(2)[r][c]);
        }
    }
}

TEST(CSemiAutImgSeg, ImageWithASideOfFourGivesNoTreeAndUndecidedMasks) {
    const int rows = 4;
    const int columns = 100;
    Planes planes(rows, columns);
    auto seg = std::make_unique<CSemiAutImgSeg>();
    seg->pre_segment(rows, columns, planes.plane(0), planes.plane(1), planes.plane(2));
    EXPECT_EQ(seg->m_tree.m_iNumberOfLeaves, 0);
    EXPECT_EQ(seg->m_tree.m_iNumberOfNodes, 0);
    for (int k = 0; k < kRecordsChecked; ++k) {
        const SNeighbourhood& record = seg->m_neighbourhoods[k];
        expectClean(record);
    }

    IntGrid scribbles(rows, columns, -1);
    scribbles.at(1, 1) = 1;
    scribbles.at(2, 50) = 0;
    IntGrid mask(rows, columns, 5);
    seg->getMask(scribbles.rows(), mask.rows());
    EXPECT_EQ(mask, IntGrid(rows, columns, -1));
}

TEST(CSemiAutImgSeg, PreSegmentBuildsTheHierarchyOverTheEvenArea) {
    const int rows = 7;
    const int columns = 9;
    Planes planes(rows, columns);
    for (int p = 0; p < 3; ++p) {
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                planes.plane(p)[r][c] = static_cast<unsigned char>((r * 37 + c * 11 + p * 5) % 256);
            }
        }
    }
    auto seg = std::make_unique<CSemiAutImgSeg>();
    seg->pre_segment(rows, columns, planes.plane(0), planes.plane(1), planes.plane(2));
    ASSERT_EQ(seg->m_tree.m_iNumberOfLeaves, 6 * 8);
    EXPECT_EQ(seg->m_tree.m_iNumberOfNodes, 2 * 6 * 8 - 1);
    std::vector<int> seen(rows * columns, 0);
    for (int i = 0; i < seg->m_tree.m_iNumberOfLeaves; ++i) {
        const STreeNode& leaf = seg->m_tree.m_pNodes[i];
        ASSERT_GE(leaf.m_iRow, 0);
        ASSERT_LT(leaf.m_iRow, rows - 1);
        ASSERT_GE(leaf.m_iColumn, 0);
        ASSERT_LT(leaf.m_iColumn, columns - 1);
        ++seen[leaf.m_iRow * columns + leaf.m_iColumn];
    }
    for (int r = 0; r < rows - 1; ++r) {
        for (int c = 0; c < columns - 1; ++c) {
            EXPECT_EQ(seen[r * columns + c], 1) << r << "," << c;
        }
    }
    for (int k = 0; k < kRecordsChecked; ++k) {
        const SNeighbourhood& record = seg->m_neighbourhoods[k];
        expectClean(record);
    }
}

TEST(CSemiAutImgSeg, FailedPreSegmentLeavesAnObjectThatCanBeDestroyed) {
    // 40000 rows wrap to a negative extent when narrowed to the storage's 16 bits.
    auto seg = std::make_unique<CSemiAutImgSeg>();
    std::vector<unsigned char> row(1, 0);
    // All 40000 entries point to the same single byte. That is enough for a one-column image, and
    // every row pointer stays valid if it is read. Narrowed to 16 bits the count becomes 40000 -
    // 65536 = -25536.
    std::vector<unsigned char*> table(40000, row.data());
    std::string message;
    try {
        seg->pre_segment(40000, 1, table.data(), table.data(), table.data());
    } catch (const std::runtime_error& e) {
        message = e.what();
    }
    EXPECT_EQ(message,
              "T_Array::allocateArray( short int width, short int heigth ) -> Allocation error! "
              "(wrong array dimensions)");
    EXPECT_EQ(seg->m_tree.m_pNodes, nullptr);
    seg.reset();
}

}  // namespace

// Follows a build as the binding's control does and counts the checkpoints
// of the tree check that ends it (those within its pass); stops the build at
// the first of them when asked to.
class TreeCheckControl final : public bptseg::BuildControl {
public:
    explicit TreeCheckControl(bool stopInTreeCheck) : m_bStop(stopInTreeCheck) {}
    int treeCheckpoints = 0;
    double last = 0;

private:
    void progress(double fraction) override {
        last = fraction;
        if (fraction >= bptseg::passStart(bptseg::BuildPass::TreeCheck) && fraction < 1) {
            ++treeCheckpoints;
            if (m_bStop) {
                throw bptseg::BuildStopped{};
            }
        }
    }
    bool m_bStop;
};

void buildWithControl(CSemiAutImgSeg& seg, int side, TreeCheckControl& control) {
    std::vector<unsigned char> rgb(3 * side * side);
    for (std::size_t i = 0; i < rgb.size(); ++i) {
        rgb[i] = static_cast<unsigned char>((i * 2654435761u) >> 24);
    }
    seg.storeRgbImage(side, side, rgb.data());
    seg.buildStored(side, side, nullptr, &control);
}

TEST(CSemiAutImgSeg, TheTreeCheckAfterABuildHasCheckpointsThatCanStopIt) {
    const int side = 256;  // 131071 nodes: a checkpoint in the leaves and one in the inner nodes
    auto seg = std::make_unique<CSemiAutImgSeg>();
    TreeCheckControl follow(false);
    buildWithControl(*seg, side, follow);
    EXPECT_GE(follow.treeCheckpoints, 2);
    EXPECT_EQ(follow.last, 1.0) << "the end of the check is the end of the build";
    EXPECT_EQ(seg->m_tree.blockRows(), side);

    auto stopped = std::make_unique<CSemiAutImgSeg>();
    TreeCheckControl stop(true);
    EXPECT_THROW(buildWithControl(*stopped, side, stop), bptseg::BuildStopped);
    EXPECT_EQ(stop.treeCheckpoints, 1);
    EXPECT_EQ(stopped->m_tree.blockRows(), 0);
}
