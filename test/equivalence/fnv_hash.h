#ifndef BPTSEG_TEST_EQUIVALENCE_FNV_HASH_H
#define BPTSEG_TEST_EQUIVALENCE_FNV_HASH_H

#include <cstdint>
#include <cstring>

// 64-bit FNV-1a over the bytes of the values fed to it. Doubles are fed by
// their bit patterns, so two digests agree only if every bit agrees.
class Fnv1a {
public:
    void bytes(const void* data, std::size_t n) {
        const unsigned char* p = static_cast<const unsigned char*>(data);
        for (std::size_t i = 0; i < n; ++i) {
            m_hash ^= p[i];
            m_hash *= 1099511628211ULL;
        }
    }
    void addInt(std::int64_t v) { bytes(&v, sizeof v); }
    void addDouble(double v) {
        std::uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        bytes(&bits, sizeof bits);
    }
    std::uint64_t value() const { return m_hash; }

private:
    std::uint64_t m_hash = 14695981039346656037ULL;
};

#endif
