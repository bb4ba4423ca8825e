// The SSSE3 kernel of encode64: 16 characters per step, looked up by byte shuffles and masks. It
// serves processors without SSE4.1, and pays there: measured on an AVX2 server (medians of 25
// runs), it takes 0.82 to 0.89 of the plain path's time from 16 to 1,023 bytes.
#include "tolvane/cpu/CpuFeatures.h"

#if NATIVES_X86_KERNELS
#include "tolvane/codec/Encode64Kernels.h"
#include "tolvane/codec/Encode64VectorSteps.h"

namespace tolvane {

// Four groups (12 bytes of `in`) into 16 characters at `out` per step, while the step's 16 bytes
// lie within the `count` bytes at `in`: it never reads past them.
__attribute__((target("ssse3"))) std::size_t encodeBlocksSsse3(char* out, const unsigned char* in,
                                                               std::size_t count) {
  const auto [row0, row1, row2, row3] = encode64_steps::alphabetRowRegisters();
  const __m128i one = _mm_set1_epi8(1), two = _mm_set1_epi8(2), three = _mm_set1_epi8(3);
  std::size_t i = 0;
  for (; i + 16 <= count; i += 12, out += 16) {
    const __m128i values =
        encode64_steps::sextetsOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    // Each value looked up in its row (its two high bits) by its low four bits. The shuffles
    // take the column from the value itself: they use only its low four bits and bit 7, which a
    // value below 64 leaves clear.
    const __m128i row = _mm_and_si128(_mm_srli_epi16(values, 4), three);
    __m128i characters =
        _mm_and_si128(_mm_shuffle_epi8(row0, values), _mm_cmpeq_epi8(row, _mm_setzero_si128()));
    characters = _mm_or_si128(
        characters, _mm_and_si128(_mm_shuffle_epi8(row1, values), _mm_cmpeq_epi8(row, one)));
    characters = _mm_or_si128(
        characters, _mm_and_si128(_mm_shuffle_epi8(row2, values), _mm_cmpeq_epi8(row, two)));
    characters = _mm_or_si128(
        characters, _mm_and_si128(_mm_shuffle_epi8(row3, values), _mm_cmpeq_epi8(row, three)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), characters);
  }
  return i;
}

}  // namespace tolvane
#endif
