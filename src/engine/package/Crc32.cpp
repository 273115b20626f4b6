// The zip checksum (CRC-32), several times faster than zlib's where the processor multiplies without carry.
#include "engine/package/Crc32.h"

#include <zlib.h>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define CORVANEL_FOLDED_CRC 1
#endif

namespace engine::package {

#ifdef CORVANEL_FOLDED_CRC
namespace {

#define CORVANEL_CLMUL __attribute__((target("pclmul,sse4.1")))

// One 128-bit fold: x multiplied forward by the constants in k, added to the next block.
CORVANEL_CLMUL inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), _mm_clmulepi64_si128(x, k, 0x00)), next);
}

// Folds 16-byte blocks with carry-less multiplication (Intel, "Fast CRC Computation for Generic
// Polynomials Using PCLMULQDQ"), for the bit-reflected polynomial of zip; size is at least 64 and a
// multiple of 16; crc is the register value (the checksum inverted).
CORVANEL_CLMUL std::uint32_t foldedCrc(const unsigned char* data, std::size_t size, std::uint32_t crc)
{
    alignas(16) static const std::uint64_t k1k2[] = {0x0154442bd4, 0x01c6e41596};
    alignas(16) static const std::uint64_t k3k4[] = {0x01751997d0, 0x00ccaa009e};
    alignas(16) static const std::uint64_t k5k0[] = {0x0163cd6124, 0x0000000000};
    alignas(16) static const std::uint64_t poly[] = {0x01db710641, 0x01f7011641};
    auto load = [](const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); };

    __m128i x1 = load(data), x2 = load(data + 16), x3 = load(data + 32), x4 = load(data + 48);
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k1k2));
    data += 64;
    size -= 64;
    while (size >= 64) {
        x1 = fold(x1, x0, load(data));
        x2 = fold(x2, x0, load(data + 16));
        x3 = fold(x3, x0, load(data + 32));
        x4 = fold(x4, x0, load(data + 48));
        data += 64;
        size -= 64;
    }
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(k3k4));
    x1 = fold(x1, x0, x2);
    x1 = fold(x1, x0, x3);
    x1 = fold(x1, x0, x4);
    while (size >= 16) {
        x1 = fold(x1, x0, load(data));
        data += 16;
        size -= 16;
    }
    // 128 bits to 64, then Barrett reduction to 32.
    x2 = _mm_clmulepi64_si128(x1, x0, 0x10);
    const __m128i mask = _mm_setr_epi32(~0, 0, ~0, 0);
    x1 = _mm_xor_si128(_mm_srli_si128(x1, 8), x2);
    x0 = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(k5k0));
    x2 = _mm_srli_si128(x1, 4);
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask), x0, 0x00), x2);
    x0 = _mm_load_si128(reinterpret_cast<const __m128i*>(poly));
    x2 = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask), x0, 0x10), mask);
    x2 = _mm_clmulepi64_si128(x2, x0, 0x00);
    x1 = _mm_xor_si128(x1, x2);
    return static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
}

} // namespace
#endif

std::uint32_t Crc32(std::uint32_t crc, const unsigned char* data, std::size_t size)
{
#ifdef CORVANEL_FOLDED_CRC
    static const bool folding = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
    if (folding && size >= 64) {
        const std::size_t blocks = size & ~std::size_t{15};
        crc = ~foldedCrc(data, blocks, ~crc);
        data += blocks;
        size -= blocks;
    }
#endif
    return static_cast<std::uint32_t>(crc32_z(crc, data, size));
}

} // namespace engine::package
