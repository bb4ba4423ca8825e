// The AVX-512BW kernel of textLength: 64 bytes a step, the last step's load masked to the bytes
// that remain.
#include "tolvane/cpu/CpuFeatures.h"

#if NATIVES_X86_KERNELS
#include <immintrin.h>

#include <cstdint>

#include "tolvane/text/TextLengthKernels.h"

namespace tolvane {

__attribute__((target("avx512f,avx512bw,bmi"))) std::size_t textLengthAvx512Bw(const char* bytes,
                                                                               std::size_t count) {
  std::size_t i = 0;
  for (; i + 64 <= count; i += 64) {
    const __m512i step = _mm512_loadu_si512(bytes + i);
    const std::uint64_t zeros = _mm512_testn_epi8_mask(step, step);
    if (zeros != 0) return i + _tzcnt_u64(zeros);
  }
  if (i == count) return count;
  // The bytes that remain, fewer than 64: a masked load reads none beyond them, and its other
  // bytes are zero, so the test takes only these.
  const __mmask64 rest = ~__mmask64{0} >> (64 - (count - i));
  const __m512i step = _mm512_maskz_loadu_epi8(rest, bytes + i);
  const std::uint64_t zeros = _mm512_mask_testn_epi8_mask(rest, step, step);
  return zeros != 0 ? i + _tzcnt_u64(zeros) : count;
}

}  // namespace tolvane

#endif
