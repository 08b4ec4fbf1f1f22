/*
 * Gives each test its own working directory plus small file helpers. SetUp creates the folder and
 * enters it, and TearDown leaves and deletes it. The static helpers resolve relative names against
 * the current directory, so between those two calls they act on the test's folder.
 */
#ifndef BPTSEG_TEST_TUNING_TUNING_FIXTURE_H
#define BPTSEG_TEST_TUNING_TUNING_FIXTURE_H

// The tuning tools write fixed names into the current directory: every test
// runs inside a fresh temporary folder, removed afterwards.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

class TuningDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "bptseg-tuning-XXXXXX");
        std::vector<char> buffer(pattern.begin(), pattern.end());
        // mkdtemp replaces the X's in place, so it needs a writable, null-terminated buffer.
        buffer.push_back('\0');
        ASSERT_NE(mkdtemp(buffer.data()), nullptr);
        m_dir = buffer.data();
        m_previous = std::filesystem::current_path();
        std::filesystem::current_path(m_dir);
    }

    void TearDown() override {
        // Leaving comes first, so that the process does not stay in a deleted directory.
        std::filesystem::current_path(m_previous);
        std::filesystem::remove_all(m_dir);
    }

public:
    static std::string readFile(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static void writeFile(const std::string& name, const std::string& text) {
        std::ofstream out(name, std::ios::binary);
        out << text;
    }

    static bool exists(const std::string& name) { return std::filesystem::exists(name); }

    static std::vector<std::string> lines(const std::string& text) {
        std::vector<std::string> out;
        std::istringstream in(text);
        // A final line break adds no entry: "a\nb\n" gives two lines, "a\n\nb" three.
        for (std::string line; std::getline(in, line);) {
            out.push_back(line);
        }
        return out;
    }

protected:
    std::filesystem::path m_dir;
    std::filesystem::path m_previous;
};

#endif
