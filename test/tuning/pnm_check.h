/*
 * Loads the whole file into one string and moves a single position through it, so the header and
 * the samples pass through the same tokenizer and the same digit-only parser. The three header
 * numbers fix how many samples must follow, and the loop after them checks range and count token
 * by token. A problem comes back as a gtest failure that names the path, so callers can wrap the
 * call in EXPECT_TRUE or ASSERT_TRUE.
 */
#ifndef BPTSEG_TEST_TUNING_PNM_CHECK_H
#define BPTSEG_TEST_TUNING_PNM_CHECK_H

// A strict reader of the ASCII greymaps (P2) and pixmaps (P3) the tools
// write: header, comments, and exactly width x height x channels samples,
// each within 0 .. maxval, nothing after them but white space.

#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct AsciiPnm {
    std::string magic;
    long width = 0;
    long height = 0;
    long maxval = 0;
    std::vector<int> samples;
};

namespace pnm_check_detail {

// Next token, skipping white space and '#' comments; false at the end.
inline bool nextToken(const std::string& text, size_t& pos, std::string& token) {
    // A '#' opens a comment only where a token could start, in the header or among the samples.
    // Inside a token, as in 12#x, it stays part of the token, and toNumber then refuses it.
    while (pos < text.size()) {
        if (text[pos] == '#') {
            while (pos < text.size() && text[pos] != '\n') {
                ++pos;
            }
        } else if (std::isspace(static_cast<unsigned char>(text[pos]))) {
            ++pos;
        } else {
            break;
        }
    }
    if (pos >= text.size()) {
        return false;
    }
    const size_t start = pos;
    while (pos < text.size() && !std::isspace(static_cast<unsigned char>(text[pos]))) {
        ++pos;
    }
    token.assign(text, start, pos - start);
    return true;
}

// Digits only, so a sign or a decimal point fails. The limit of nine digits keeps the result at
// 999999999 or less, which fits even a 32-bit long. After a false return value may hold the digits
// read so far.
inline bool toNumber(const std::string& token, long& value) {
    if (token.empty() || token.size() > 9) {
        return false;
    }
    value = 0;
    for (char c : token) {
        if (c < '0' || c > '9') {
            return false;
        }
        value = value * 10 + (c - '0');
    }
    return true;
}

}  // namespace pnm_check_detail

// With keepSamples false only the count is checked (big pictures).
inline ::testing::AssertionResult readAsciiPnm(const std::string& path, AsciiPnm& out,
                                               bool keepSamples = true) {
    using namespace pnm_check_detail;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return ::testing::AssertionFailure() << path << " cannot be opened";
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    size_t pos = 0;
    std::string token;
    if (!nextToken(text, pos, token) || (token != "P2" && token != "P3")) {
        return ::testing::AssertionFailure() << path << ": magic is not P2 or P3";
    }
    out.magic = token;
    long* fields[3] = {&out.width, &out.height, &out.maxval};
    for (long* field : fields) {
        if (!nextToken(text, pos, token) || !toNumber(token, *field)) {
            return ::testing::AssertionFailure() << path << ": bad header field '" << token << "'";
        }
    }
    if (out.width <= 0 || out.height <= 0 || out.maxval <= 0 || out.maxval > 65535) {
        return ::testing::AssertionFailure() << path << ": header out of range";
    }
    const long channels = out.magic == "P3" ? 3 : 1;
    // A 2 x 2 picture needs 4 samples as P2 and 12 as P3.
    const long expected = out.width * out.height * channels;
    // Drops the samples of an earlier read, so one AsciiPnm can be reused.
    out.samples.clear();
    if (keepSamples) {
        out.samples.reserve(static_cast<size_t>(expected));
    }
    long count = 0;
    long value = 0;
    while (nextToken(text, pos, token)) {
        if (!toNumber(token, value) || value > out.maxval) {
            return ::testing::AssertionFailure()
                   << path << ": bad sample '" << token << "' at " << count;
        }
        // Tested before storing: with 12 expected, the 13th token arrives while count is 12 and
        // fails at once.
        if (count == expected) {
            return ::testing::AssertionFailure() << path << ": more samples than the header says";
        }
        if (keepSamples) {
            out.samples.push_back(static_cast<int>(value));
        }
        ++count;
    }
    if (count != expected) {
        return ::testing::AssertionFailure()
               << path << ": " << count << " samples, header says " << expected;
    }
    return ::testing::AssertionSuccess();
}

#endif
