// Queries on trees no build makes, loaded from valid tree files for the
// photo: chains as deep as the photo has pixels, balanced trees over leaves
// strewn at random, zones scattered over the whole photo. Every query is
// answered (most shapes make a zone of nearly every pixel, more than a fixed
// table of 15000 records once held) and the road of block-laid trees leaves
// exactly the state of the step-by-step road. Their speed is measured by
// bench/query_shapes_bench.cpp.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../binding/treefile_shapes.h"
#include "query_state.h"
#include "segmentation/csemiautimgseg.h"
#include "storage/runtime/threadpool.h"

namespace {

constexpr int kRows = 122;
constexpr int kColumns = 160;

struct Photo {
    int rows;
    int columns;
    PlaneImage planes;
    std::vector<unsigned char> rgb;    // interleaved, for the file's checksum
    std::vector<unsigned char> codes;  // scribbles in Java codes
    std::vector<int> labels;           // the same as labels (1, 0, -1)
};

// Two colours with a ramp, a foreground and a background stroke both near
// the left edge: leaves are numbered down pairs of columns, so a chain in
// leaf order holds both kinds early and every leaf merged after that is a
// zone of its own.
Photo makePhoto(int rows = kRows, int columns = kColumns) {
    const bptseg::test::RgbImage image =
        bptseg::test::halvesImage(columns, rows, bptseg::test::HalvesTexture::Ramped);
    Photo p{rows, columns, bptseg::test::planesOf(image), image.rgb, {}, {}};
    p.codes.assign(static_cast<std::size_t>(rows) * columns, 0);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * columns + c;
            if (r > rows / 4 && r < 3 * rows / 4 && (c == 20 || c == 21)) {
                p.codes[i] = 1;
            } else if (r > rows / 4 && r < 3 * rows / 4 && c == 26) {
                p.codes[i] = 2;
            }
            p.labels.push_back(p.codes[i] == 1 ? 1 : p.codes[i] == 2 ? 0 : -1);
        }
    }
    return p;
}

std::unique_ptr<CSemiAutImgSeg> load(Photo& photo, const std::vector<unsigned char>& file) {
    auto seg = std::make_unique<CSemiAutImgSeg>();
    bptseg::test::PlaneRows rows(photo.planes);
    seg->pre_segment_saved(photo.rows, photo.columns, rows.red(), rows.green(), rows.blue(),
                           file.data(), file.size());
    return seg;
}

class ForgedShapes : public ::testing::TestWithParam<std::string> {};

TEST_P(ForgedShapes, EveryQueryIsAnsweredAsTheStepByStepRoadAnswersIt) {
    Photo photo = makePhoto();
    const std::vector<unsigned char> file =
        forge::shapeFile(GetParam(), kColumns, kRows, photo.rgb,
                         forge::leafLabels(photo.codes, kColumns, kRows), 3000);
    auto seg = load(photo, file);
    ASSERT_GT(seg->m_tree.blockRows(), 0) << "the road of block-laid trees applies";

    const QueryState quick = queryViaGetMask(*seg, photo.labels, kRows, kColumns);
    const QueryState reference = queryStepByStep(*seg, photo.labels, kRows, kColumns);
    EXPECT_EQ("", queryStateDifference(quick, reference));
    EXPECT_EQ(quick.zoneCount, static_cast<int>(quick.records.size()));
    // Every scribbled pixel keeps its scribble.
    for (std::size_t i = 0; i < photo.labels.size(); ++i) {
        if (photo.labels[i] != -1) {
            ASSERT_EQ(quick.mask[i], photo.labels[i]) << i;
        }
    }
}

TEST(ForgedShapes, ChainsMakeMoreZonesThanAFixedTableHeld) {
    Photo photo = makePhoto();
    const std::vector<int> leafLabels = forge::leafLabels(photo.codes, kColumns, kRows);
    for (const char* shape : {"chain", "chain-left", "chain-random"}) {
        SCOPED_TRACE(shape);
        auto seg = load(photo, forge::shapeFile(shape, kColumns, kRows, photo.rgb, leafLabels));
        const QueryState state = queryViaGetMask(*seg, photo.labels, kRows, kColumns);
        EXPECT_GT(state.zoneCount, 15000);
    }
}

TEST(ForgedShapes, ZoneNumbersBeyondTwoBytesAnswerAsTheStepByStepRoad) {
    // A chain over 262 x 300 leaves: some 71000 zones, numbered in four bytes
    // on the road of block-laid trees.
    Photo photo = makePhoto(262, 300);
    auto seg =
        load(photo, forge::shapeFile("chain", photo.columns, photo.rows, photo.rgb,
                                     forge::leafLabels(photo.codes, photo.columns, photo.rows)));
    // One thread settles the internal records in its sweep; more copy the
    // parents out and write the records afterwards.
    for (int threads : {1, 0}) {
        SCOPED_TRACE(threads);
        setPoolThreadCount(threads);
        const QueryState quick = queryViaGetMask(*seg, photo.labels, photo.rows, photo.columns);
        EXPECT_GT(quick.zoneCount, 65535);
        EXPECT_EQ("", queryStateDifference(
                          quick, queryStepByStep(*seg, photo.labels, photo.rows, photo.columns)));
    }
    setPoolThreadCount(0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ForgedShapes, ::testing::ValuesIn(forge::shapeNames()),
                         [](const auto& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 c = c == '-' ? '_' : c;
                             }
                             return name;
                         });

}  // namespace
