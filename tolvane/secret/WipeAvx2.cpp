// The AVX2 kernel of wipeBytes: 32 bytes a store, the first and the last overlapping the aligned
// ones between them; fewer than 32 bytes take two overlapping stores of half the width or less.
#include "tolvane/cpu/CpuFeatures.h"

#if NATIVES_X86_KERNELS
#include <immintrin.h>

#include <cstdint>

#include "tolvane/secret/WipeKernels.h"

namespace tolvane {

__attribute__((target("avx2"))) void wipeBytesAvx2(void* bytes, std::size_t size) {
  auto* out = static_cast<unsigned char*>(bytes);
  if (size >= 32) {
    const __m256i zero = _mm256_setzero_si256();
    unsigned char* const end = out + size;
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), zero);
    // From the first 32-byte boundary after `out`: stores that no cache line splits.
    unsigned char* at = out + (32 - (reinterpret_cast<std::uintptr_t>(out) & 31));
    for (; at + 32 <= end; at += 32) {
      // Hides `at` from the optimizer: GCC would turn the loop into a call of memset, the very
      // call that this kernel replaces.
      __asm__("" : "+r"(at));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(at), zero);
    }
    if (at < end) _mm256_storeu_si256(reinterpret_cast<__m256i*>(end - 32), zero);
  } else if (size >= 16) {
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), zero);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + size - 16), zero);
  } else if (size >= 8) {
    const std::uint64_t zero = 0;
    __builtin_memcpy(out, &zero, 8);
    __builtin_memcpy(out + size - 8, &zero, 8);
  } else if (size >= 4) {
    const std::uint32_t zero = 0;
    __builtin_memcpy(out, &zero, 4);
    __builtin_memcpy(out + size - 4, &zero, 4);
  } else if (size > 0) {
    out[0] = 0;
    out[size / 2] = 0;
    out[size - 1] = 0;
  }
}

}  // namespace tolvane

#endif
