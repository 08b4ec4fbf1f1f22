#ifndef BPTSEG_TOOLS_TUNE_DECLARED_SIZE_H
#define BPTSEG_TOOLS_TUNE_DECLARED_SIZE_H

#include <cstdint>
#include <string>

// Checks the size an image file's header declares before anything is
// allocated for its pixels, so that a refused file costs no more than its
// header: each side 1..32767, the pixel count within what the engine can
// count, and decodeBytes (what decoding will allocate) within the memory this
// process may use. Throws std::runtime_error naming the file otherwise.
void checkDeclaredSize(const std::string& path, long long width, long long height,
                       std::uint64_t decodeBytes);

// The most memory this process may use: the machine's physical memory, or
// less when an address-space or data limit is set.
std::uint64_t usableMemory();

#endif
