#ifndef BPTSEG_TREE_CHECKSUM64_H
#define BPTSEG_TREE_CHECKSUM64_H

#include <cstddef>
#include <cstdint>

// 64-bit FNV-1a over a run of bytes, fed in pieces: the same sum whether the
// bytes come in one call or row by row. Saved trees use it to bind a file to
// its photo and to notice a damaged nodes section; it is no defence against a
// forger, which is why a loaded tree is checked node by node as well.
class Checksum64 {
public:
    static constexpr std::uint64_t kOffset = 14695981039346656037ull;
    static constexpr std::uint64_t kPrime = 1099511628211ull;

    void add(const unsigned char* bytes, std::size_t count) {
        std::uint64_t h = m_uiValue;
        for (std::size_t i = 0; i < count; ++i) {
            h = (h ^ bytes[i]) * kPrime;
        }
        m_uiValue = h;
    }
    std::uint64_t value() const { return m_uiValue; }

private:
    std::uint64_t m_uiValue = kOffset;
};

#endif
