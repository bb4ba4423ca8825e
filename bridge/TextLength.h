#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bridge/Compiler.h"

#if NATIVES_HAS_SSE2
#include <emmintrin.h>
#endif

namespace bridge {

// The length of the text in the `count` bytes at `bytes`: the index of the first zero byte, or
// `count` when there is none. glibc's memchr where it is the C library; elsewhere many bytes at a
// time (64 with SSE2, else 8), so that no other C library decides the speed: MinGW-w64's strnlen
// reads one byte at a time.
inline std::size_t textLength(const char* bytes, std::size_t count) {
#if NATIVES_GLIBC
  const void* zero = std::memchr(bytes, 0, count);
  return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes) : count;
#else
  std::size_t i = 0;
#if NATIVES_HAS_SSE2
  // 64 bytes a step: the byte-wise minimum of four loads is zero exactly when one of their bytes
  // is, so that one compare and one mask test the step; then 16 at a time.
  const __m128i zero = _mm_setzero_si128();
  const auto load = [bytes](std::size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + at));
  };
  for (; i + 64 <= count; i += 64) {
    const __m128i least =
        _mm_min_epu8(_mm_min_epu8(load(i), load(i + 16)), _mm_min_epu8(load(i + 32), load(i + 48)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(least, zero)) != 0) break;
  }
  for (; i + 16 <= count; i += 16) {
    const int zeros = _mm_movemask_epi8(_mm_cmpeq_epi8(load(i), zero));
    if (zeros != 0) return i + trailingZeros32(static_cast<std::uint32_t>(zeros));
  }
#endif
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    // Not zero exactly when one of the eight bytes is zero.
    if (((word - kOnes) & ~word & kHighs) != 0) break;
  }
  for (; i < count; ++i) {
    if (bytes[i] == '\0') return i;
  }
  return count;
#endif
}

}  // namespace bridge
