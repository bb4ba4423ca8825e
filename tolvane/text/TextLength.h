#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "bridge/Compiler.h"
#include "tolvane/cpu/CpuFeatures.h"
#include "tolvane/text/TextLengthKernels.h"

#if NATIVES_HAS_SSE2
#include <emmintrin.h>
#endif

namespace tolvane {

// The length of the text in the `count` bytes at `bytes`: the index of the first zero byte, or
// `count` when there is none. Many bytes at a time (32 with SSE2, else 8), so that no platform's
// C library decides the speed: MinGW-w64's strnlen reads one byte at a time. From kWideLengthFrom
// bytes on, wider loads: glibc's memchr where it is the C library, else the AVX-512BW kernel where
// the processor has it. They find the end of a long text sooner, but they wait for the stores of a
// copy just made, which a short text's narrower loads take over as they stand (tools/bench's text
// length step with memchr at every length: +14.0 and +11.2 ns at 16 and 100 bytes; with these
// loads +4.3 and -0.3).
inline constexpr std::size_t kWideLengthFrom = 512;

inline std::size_t textLength(const char* bytes, std::size_t count) {
  if (count >= kWideLengthFrom) {
#if NATIVES_GLIBC
    const void* zero = std::memchr(bytes, 0, count);
    return zero != nullptr ? static_cast<std::size_t>(static_cast<const char*>(zero) - bytes)
                           : count;
#else
    if constexpr (kX86Kernels) {
      if (cpuHas(CpuFeature::kAvx512Bw)) return textLengthAvx512Bw(bytes, count);
    }
#endif
  }
  std::size_t i = 0;
#if NATIVES_HAS_SSE2
  const __m128i zero = _mm_setzero_si128();
  for (; i + 32 <= count; i += 32) {
    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i + 16));
    const __m128i zeros = _mm_or_si128(_mm_cmpeq_epi8(first, zero), _mm_cmpeq_epi8(second, zero));
    if (_mm_movemask_epi8(zeros) != 0) break;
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
}

}  // namespace tolvane
