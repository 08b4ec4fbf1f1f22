#ifndef BPTSEG_TUNING_TUNING_FILE_H
#define BPTSEG_TUNING_TUNING_FILE_H

#include <cstdio>
#include <cstdlib>
#include <memory>

// A C stream that is closed on every path out of the tuning tools. Writers
// whose result is fclose's call closeFile explicitly.
struct TuningFileClose {
    void operator()(std::FILE* file) const { std::fclose(file); }
};
using TuningFile = std::unique_ptr<std::FILE, TuningFileClose>;

inline TuningFile openTuningFile(const char* path, const char* mode) {
    return TuningFile(path == nullptr ? nullptr : std::fopen(path, mode));
}

inline int closeTuningFile(TuningFile& file) {
    return std::fclose(file.release());
}

// A floats block from the C heap, released on every path.
struct TuningFree {
    void operator()(void* p) const { std::free(p); }
};
using TuningFloats = std::unique_ptr<float[], TuningFree>;

// Values at or below this are separators between examples in the tuning files.
constexpr double TUNING_SEPARATOR_LIMIT = -999999999.0;
// The separator written between examples.
constexpr double TUNING_SEPARATOR = -1000000000.0;

#endif
