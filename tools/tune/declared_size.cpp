/*
 * Refuses an image by its declared dimensions before its pixels are decoded. The checks run from
 * cheap and absolute to machine-dependent: positive sides, the side limit, the engine's own count,
 * then the memory available to the process. Each failure throws with the path and the size in the
 * message.
 */
#include "declared_size.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <stdexcept>

#include "rsst/m_rsst.h"

namespace {

constexpr long long kMaxSide = 32767;

// An unlimited or unreadable limit becomes the largest value, so it drops out of the minimum in
// usableMemory.
std::uint64_t softLimit(int resource) {
    rlimit limit{};
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
        return UINT64_MAX;
    }
    return limit.rlim_cur;
}

// Rounds up in units of 2^20 bytes: 1 byte gives 1 MB, 1048577 bytes give 2 MB.
std::string megabytes(std::uint64_t bytes) {
    return std::to_string((bytes + (1u << 20) - 1) >> 20) + " MB";
}

}  // namespace

std::uint64_t usableMemory() {
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    std::uint64_t usable = UINT64_MAX;
    // sysconf returns -1 when it cannot tell; the resource limits then decide alone.
    if (pages > 0 && pageSize > 0) {
        usable = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    }
    return std::min({usable, softLimit(RLIMIT_AS), softLimit(RLIMIT_DATA)});
}

void checkDeclaredSize(const std::string& path, long long width, long long height,
                       std::uint64_t decodeBytes) {
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (width <= 0 || height <= 0) {
        throw std::runtime_error(path + ": the header declares " + size + " pixels");
    }
    // This has to come before the engine check, whose casts to int rely on small sides.
    if (width > kMaxSide || height > kMaxSide) {
        throw std::runtime_error(path + ": " + size +
                                 " pixels is too large, the library takes at most 32767 on a side");
    }
    // The engine's storage holds the image row as its first coordinate.
    if (!M_RSST::byteCountsFit(static_cast<int>(height), static_cast<int>(width))) {
        throw std::runtime_error(path + ": " + size +
                                 " pixels is more than the library's engine can count");
    }
    const std::uint64_t usable = usableMemory();
    if (decodeBytes > usable) {
        throw std::runtime_error(path + ": " + size + " pixels need " + megabytes(decodeBytes) +
                                 " to decode, more than the " + megabytes(usable) +
                                 " this process may use");
    }
}
