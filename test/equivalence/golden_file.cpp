/*
 * Writes digests as text and reads them back into a map keyed by case name. The first word of a
 * line selects which part of the case's entry it fills, so the three lines of a case may come in
 * any order. Reader and writer share the field table, which fixes the order of the hashes within a
 * line.
 */
#include "golden_file.h"

#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

// Must stay parallel to the pointers in fieldOf; the loops over the fields use the literal count
// 6.
const char* const kFields[] = {"luv", "stage1", "heap", "tree", "masks", "stage2"};

std::uint64_t* fieldOf(PipelineDigest& d, int i) {
    std::uint64_t* fields[] = {&d.luv, &d.stage1, &d.heap, &d.tree, &d.masks, &d.stage2};
    return fields[i];
}

// %.17g keeps every bit of a double; not-a-number is written as "nan".
std::string values(const std::vector<double>& v) {
    std::string out = std::to_string(v.size());
    for (double x : v) {
        char text[40];
        std::snprintf(text, sizeof text, " %.17g", x);
        out += text;
    }
    return out;
}

std::vector<double> readValues(std::istringstream& in) {
    std::size_t count = 0;
    in >> count;
    std::vector<double> v;
    for (std::size_t i = 0; i < count; ++i) {
        std::string word;
        in >> word;
        // Values are read as words and converted by strtod because it accepts "nan", which stream
        // extraction into a double need not.
        v.push_back(std::strtod(word.c_str(), nullptr));
    }
    return v;
}

}  // namespace

std::string digestHex(std::uint64_t v) {
    char text[32];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

std::map<std::string, PipelineDigest> readGolden(const std::string& path) {
    std::ifstream file(path);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::map<std::string, PipelineDigest> digests;
    std::string line;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream in(line);
        std::string kind, name;
        in >> kind >> name;
        // Creates the entry at the first line naming the case; later lines add to it.
        PipelineDigest& d = digests[name];
        if (kind == "case") {
            for (int i = 0; i < 6; ++i) {
                std::string field;
                in >> field;
                // The name is matched with its '=' and in table order, so a missing or swapped
                // field throws.
                const std::string key = std::string(kFields[i]) + "=";
                if (field.compare(0, key.size(), key) != 0) {
                    throw std::runtime_error("bad golden line: " + line);
                }
                *fieldOf(d, i) = std::strtoull(field.c_str() + key.size(), nullptr, 16);
            }
        } else if (kind == "colvariat") {
            d.colVariat = readValues(in);
        } else if (kind == "contrast") {
            d.contrast = readValues(in);
        } else {
            throw std::runtime_error("bad golden line: " + line);
        }
    }
    return digests;
}

void writeGolden(const std::string& path, const std::map<std::string, PipelineDigest>& digests,
                 const std::string& header) {
    std::ofstream file(path);
    if (!file)
        throw std::runtime_error("cannot write " + path);
    // Written as given: its lines must start with '#' and end in a newline, or readGolden would
    // take them for data.
    file << header;
    for (const auto& [name, d] : digests) {
        // fieldOf returns a pointer to non-const, so it needs a copy of the const map entry.
        PipelineDigest copy = d;
        file << "case " << name;
        for (int i = 0; i < 6; ++i)
            file << ' ' << kFields[i] << '=' << digestHex(*fieldOf(copy, i));
        file << "\ncolvariat " << name << ' ' << values(d.colVariat) << "\ncontrast " << name << ' '
             << values(d.contrast) << '\n';
    }
}
