// Runs the bptseg-tune command-line tool on real images in a temporary folder.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <zlib.h>

#include <fcntl.h>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "png_image.h"
#include "pnm_check.h"
#include "tuning_fixture.h"

namespace {

class TuneToolTest : public TuningDirTest {
protected:
    // Runs the tool with the given arguments; returns its exit status.
    int runTool(const std::string& arguments) {
        const std::string command =
            std::string("'") + BPTSEG_TUNE_TOOL + "' " + arguments + " > stdout.txt 2> stderr.txt";
        const int status = std::system(command.c_str());
        m_stdout = readFile("stdout.txt");
        m_stderr = readFile("stderr.txt");
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Runs the tool on one image into the folder "out" without a shell, and
    // returns the most memory it held resident, in kilobytes.
    long peakResidentKb(const std::string& image, int& status) {
        const std::string tool = BPTSEG_TUNE_TOOL;
        std::vector<char*> argv = {const_cast<char*>(tool.c_str()),
                                   const_cast<char*>(image.c_str()), const_cast<char*>("out"),
                                   nullptr};
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, "stdout.txt", O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        posix_spawn_file_actions_addopen(&files, 2, "stderr.txt", O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        pid_t pid = 0;
        const int spawned = posix_spawn(&pid, tool.c_str(), &files, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&files);
        EXPECT_EQ(spawned, 0);
        int raw = 0;
        rusage usage{};
        EXPECT_EQ(wait4(pid, &raw, 0, &usage), pid);
        status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        m_stdout = readFile("stdout.txt");
        m_stderr = readFile("stderr.txt");
        return usage.ru_maxrss;
    }

    std::string m_stdout;
    std::string m_stderr;
};

// The signature and header chunk of an 8-bit RGB PNG, no pixel data after it.
std::string pngHeaderOnly(std::uint32_t width, std::uint32_t height) {
    std::string chunk = "IHDR";
    for (std::uint32_t v : {width, height}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            chunk += static_cast<char>((v >> shift) & 0xFF);
        }
    }
    chunk += std::string("\x08\x02\x00\x00\x00", 5);
    const uLong crc =
        crc32(0, reinterpret_cast<const Bytef*>(chunk.data()), static_cast<uInt>(chunk.size()));
    std::string png("\x89PNG\r\n\x1a\n", 8);
    png += std::string("\x00\x00\x00\x0d", 4) + chunk;
    for (int shift = 24; shift >= 0; shift -= 8) {
        png += static_cast<char>((crc >> shift) & 0xFF);
    }
    return png;
}

// A 5 x 5 colour pattern, as a raw (P6) or plain (P3) pixmap.
std::string pattern5x5(bool plain) {
    std::string text = plain ? "P3\n# a comment\n5 5\n255\n" : "P6\n5 5\n255\n";
    for (int row = 0; row < 5; ++row) {
        for (int column = 0; column < 5; ++column) {
            const int rgb[3] = {(row * 53 + column * 17) % 256, (column * 61) % 256,
                                (row * column * 29) % 256};
            for (int c : rgb) {
                if (plain) {
                    text += std::to_string(c) + " ";
                } else {
                    text += static_cast<char>(c);
                }
            }
        }
    }
    return text;
}

std::vector<std::vector<long>> readTree(const std::string& text) {
    std::vector<std::vector<long>> nodes;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::vector<long> node;
        for (long v; fields >> v;) {
            node.push_back(v);
        }
        nodes.push_back(node);
    }
    return nodes;
}

TEST_F(TuneToolTest, TreeOfA5x5ImageHas31NodesAndOneRoot) {
    writeFile("pattern.ppm", pattern5x5(false));
    ASSERT_EQ(runTool("--tree pattern.ppm out"), 0) << m_stderr;
    const std::string text = readFile("out/tree.txt");
    const auto nodes = readTree(text);
    ASSERT_EQ(nodes.size(), 31u);  // 4 x 4 processed: 16 leaves, 15 merges
    int roots = 0;
    std::set<std::pair<long, long>> pixels;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto& n = nodes[i];
        ASSERT_EQ(n.size(), 6u) << "line " << i;
        EXPECT_EQ(n[0], static_cast<long>(i));
        if (n[3] == -1) {
            ++roots;
        } else {
            EXPECT_GT(n[3], n[0]) << "a parent follows its children";
        }
        if (i < 16) {
            EXPECT_EQ(n[1], -1);
            EXPECT_EQ(n[2], -1);
            EXPECT_TRUE(n[4] >= 0 && n[4] < 4 && n[5] >= 0 && n[5] < 4) << "line " << i;
            pixels.insert({n[4], n[5]});
        } else {
            EXPECT_LT(n[1], n[0]);
            EXPECT_LT(n[2], n[0]);
            EXPECT_EQ(nodes[n[1]][3], n[0]);
            EXPECT_EQ(nodes[n[2]][3], n[0]);
        }
    }
    EXPECT_EQ(roots, 1);
    EXPECT_EQ(nodes.back()[3], -1) << "the last node is the root";
    EXPECT_EQ(pixels.size(), 16u);
    // Six integers separated by single spaces, every line ended.
    const auto rows = lines(text);
    for (size_t i = 0; i < rows.size(); ++i) {
        std::string expected;
        for (long v : nodes[i]) {
            expected += (expected.empty() ? "" : " ") + std::to_string(v);
        }
        EXPECT_EQ(rows[i], expected);
    }
    EXPECT_EQ(text.back(), '\n');

    // The plain pixmap of the same pixels gives the same tree.
    writeFile("pattern-plain.ppm", pattern5x5(true));
    ASSERT_EQ(runTool("--tree pattern-plain.ppm plain"), 0) << m_stderr;
    EXPECT_EQ(readFile("plain/tree.txt"), text);
}

TEST_F(TuneToolTest, TooSmallImageOnlyWarns) {
    std::string text = "P3\n4 6\n255\n";
    for (int i = 0; i < 4 * 6 * 3; ++i) {
        text += "7 ";
    }
    writeFile("small.ppm", text);
    EXPECT_EQ(runTool("--tree small.ppm out"), 1);
    EXPECT_NE(m_stderr.find("\nWARNING: \nInput image too small!\n"), std::string::npos);
    EXPECT_FALSE(exists("out/tree.txt"));
    EXPECT_FALSE(exists("out/contours.ppm"));
}

TEST_F(TuneToolTest, BadArguments) {
    EXPECT_EQ(runTool(""), 2);
    EXPECT_NE(m_stderr.find("usage: bptseg-tune"), std::string::npos);
    EXPECT_EQ(runTool("missing.png out"), 1);
    EXPECT_NE(m_stderr.find("missing.png"), std::string::npos);
    writeFile("short.ppm", "P6\n5 5\n255\nabc");
    EXPECT_EQ(runTool("short.ppm out"), 1);
    EXPECT_NE(m_stderr.find("raster shorter"), std::string::npos);
}

// Files whose header declares far more pixels than they hold, or than the
// library takes: refused from the header, before the pixels are allocated.
TEST_F(TuneToolTest, HeaderDeclaredSizesAreRefusedBeforeThePixelsAreAllocated) {
    struct Case {
        const char* file;
        std::string contents;
        const char* why;
    };
    const Case cases[] = {
        // 20 bytes; its pixels would take 3.2 GB.
        {"huge.ppm", "P6 32767 32767 255\n", "more than the library's engine can count"},
        {"wide.ppm", "P6 40000 8 255\n", "at most 32767 on a side"},
        {"huge.png", pngHeaderOnly(20000, 20000), "more than the library's engine can count"},
        // Within the library's limits, but the file is far too short for them.
        {"short.png", pngHeaderOnly(5000, 5000), "cannot hold the 5000 x 5000 pixels"},
        {"short.ppm", "P6 5000 5000 255\n", "raster shorter than the header says"},
        {"short-plain.ppm", "P3 5000 5000 255\n1 2 3\n", "raster shorter than the header says"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        writeFile(c.file, c.contents);
        int status = 0;
        const long peakKb = peakResidentKb(c.file, status);
        EXPECT_EQ(status, 1);
        const std::string expected = "bptseg-tune: ";
        EXPECT_EQ(m_stderr.compare(0, expected.size(), expected), 0) << m_stderr;
        EXPECT_NE(m_stderr.find(c.file), std::string::npos) << m_stderr;
        EXPECT_NE(m_stderr.find(c.why), std::string::npos) << m_stderr;
        EXPECT_EQ(lines(m_stderr).size(), 1u) << m_stderr;
        // The smallest of these would take 75 MB once decoded; a refusal costs
        // little more than the tool itself.
        EXPECT_LT(peakKb, 48 * 1024) << m_stderr;
        EXPECT_FALSE(exists("out"));
    }
}

TEST_F(TuneToolTest, OpenFailuresNameTheFileAndWhy) {
    EXPECT_EQ(runTool("missing.png out"), 1);
    EXPECT_EQ(m_stderr.rfind("bptseg-tune: cannot open ", 0), 0u) << m_stderr;
    EXPECT_NE(m_stderr.find("missing.png: No such file or directory\n"), std::string::npos)
        << m_stderr;
    std::filesystem::create_directory("folder.png");
    EXPECT_EQ(runTool("folder.png out"), 1);
    EXPECT_NE(m_stderr.find("folder.png: it is a folder"), std::string::npos) << m_stderr;
}

// The photographs: both pictures are valid and as large as the Parts say,
// the logs hold one line per region count, and the counts are printed.
class TuneToolSampleTest : public TuneToolTest, public ::testing::WithParamInterface<const char*> {
protected:
    void SetUp() override { TuneToolTest::SetUp(); }
    void TearDown() override { TuneToolTest::TearDown(); }
};

TEST_P(TuneToolSampleTest, WritesValidPicturesAndLogs) {
    const std::string path = samplePath(GetParam());
    const PngImage photo = readPngRgb(path);
    ASSERT_EQ(runTool("'" + path + "' out"), 0) << m_stderr;

    AsciiPnm contours;
    ASSERT_TRUE(readAsciiPnm("out/contours.ppm", contours));
    EXPECT_EQ(contours.magic, "P2");
    // The engine's x is the image row.
    EXPECT_EQ(contours.width, photo.height / 2 * 2);
    EXPECT_EQ(contours.height, photo.width / 2 * 2);
    EXPECT_EQ(contours.maxval, 255);
    long drawn = 0;
    for (int v : contours.samples) {
        drawn += v != 0;
    }
    EXPECT_GT(drawn, 0) << "contour pixels are drawn";

    AsciiPnm shades;
    ASSERT_TRUE(readAsciiPnm("out/shades.ppm", shades, false));
    EXPECT_EQ(shades.magic, "P3");
    EXPECT_EQ(shades.width, 1200);
    // 100 regions at the start of stage 2: 106 rows of strips and a black row each.
    EXPECT_EQ(shades.height, 10700);
    EXPECT_NE(m_stdout.find("regions at the start of stage 2: 100\n"), std::string::npos);

    for (const char* log : {"log_ColorVar.txt", "log_ColorContrast.txt", "log_CombinedCost.txt",
                            "costs.txt", "line.txt"}) {
        EXPECT_EQ(lines(readFile(std::string("out/") + log)).size(), 98u) << log;
    }
    EXPECT_TRUE(exists("out/linep.txt"));
    EXPECT_FALSE(exists("out/tree.txt"));
    for (const char* label : {"optimal number of regions (colour variation and contrast): ",
                              "optimal number of regions (cumulative merge cost): "}) {
        const size_t at = m_stdout.find(label);
        ASSERT_NE(at, std::string::npos) << m_stdout;
        const int count = std::atoi(m_stdout.c_str() + at + std::string(label).size());
        EXPECT_GE(count, 2);
        EXPECT_LE(count, 99);
    }
}

INSTANTIATE_TEST_SUITE_P(Photographs, TuneToolSampleTest,
                         ::testing::Values("coffee.png", "astronaut.png"));

}  // namespace
