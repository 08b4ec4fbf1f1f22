#ifndef BPTSEG_BENCH_REPORT_H
#define BPTSEG_BENCH_REPORT_H

#include <cstdio>
#include <string>

namespace bench {

// A results table to standard output and, when `out` names a file, into it too.
inline void printTable(const std::string& table, const std::string& out) {
    std::fputs(table.c_str(), stdout);
    if (!out.empty()) {
        if (std::FILE* f = std::fopen(out.c_str(), "w")) {
            std::fputs(table.c_str(), f);
            std::fclose(f);
        }
    }
}

}  // namespace bench

#endif
