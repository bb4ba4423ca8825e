// The AVX-512BW kernel of wipeBytes: 64 bytes a store, the first and the last overlapping the
// aligned ones between them; fewer than 64 bytes take one store masked to them.
#include "tolvane/cpu/CpuFeatures.h"

#if NATIVES_X86_KERNELS
#include <immintrin.h>

#include <cstdint>

#include "tolvane/secret/WipeKernels.h"

namespace tolvane {

__attribute__((target("avx512f,avx512bw"))) void wipeBytesAvx512Bw(void* bytes, std::size_t size) {
  auto* out = static_cast<unsigned char*>(bytes);
  const __m512i zero = _mm512_setzero_si512();
  if (size < 64) {
    // The first `size` bits: a masked store writes none of the bytes beyond them.
    if (size > 0) _mm512_mask_storeu_epi8(out, ~__mmask64{0} >> (64 - size), zero);
    return;
  }
  unsigned char* const end = out + size;
  _mm512_storeu_si512(out, zero);
  // From the first 64-byte boundary after `out`: stores that no cache line splits.
  unsigned char* at = out + (64 - (reinterpret_cast<std::uintptr_t>(out) & 63));
  for (; at + 64 <= end; at += 64) {
    // Hides `at` from the optimizer: GCC would turn the loop into a call of memset, the very call
    // that this kernel replaces.
    __asm__("" : "+r"(at));
    _mm512_storeu_si512(at, zero);
  }
  if (at < end) _mm512_storeu_si512(end - 64, zero);
}

}  // namespace tolvane

#endif
