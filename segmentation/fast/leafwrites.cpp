#include "segmentation/fast/leafwrites.h"

#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bptseg::fastquery {

void storeLeafRun(STreeNode* nodes, int first, int count, const STreeNode* made) {
    unsigned char* to = reinterpret_cast<unsigned char*>(nodes + first);
    const unsigned char* from = reinterpret_cast<const unsigned char*>(made);
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(STreeNode);
    std::size_t done = 0;
#if defined(__SSE2__)
    constexpr std::size_t kLine = 64;
    done = std::min(bytes, (kLine - reinterpret_cast<std::uintptr_t>(to) % kLine) % kLine);
    std::memcpy(to, from, done);
    for (; done + kLine <= bytes; done += kLine) {
        for (std::size_t k = 0; k < kLine; k += 16) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + k)));
        }
    }
#endif
    std::memcpy(to + done, from + done, bytes - done);
}

void fenceLeafRuns() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

bool streamLeafRecords(int leaves) {
    constexpr int kLeavesThatStayInCache = 1 << 18;
    return leaves >= kLeavesThatStayInCache;
}

}  // namespace bptseg::fastquery
