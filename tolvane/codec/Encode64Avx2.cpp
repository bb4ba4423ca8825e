// The AVX2 kernel of encode64: 32 characters per step, and at most one step of 16 at the end.
#include "tolvane/cpu/CpuFeatures.h"

#if NATIVES_X86_KERNELS
#include "tolvane/codec/Encode64Kernels.h"
#include "tolvane/codec/Encode64VectorSteps.h"

namespace tolvane {

// Eight groups (24 bytes of `in`) into 32 characters at `out` per step, then at most one step of
// four groups as the SSE4.1 kernel does. In a step the register's low half holds its first four
// groups in bytes 4 to 15, the high half the next four in bytes 0 to 11. The step at byte i > 0
// reads the 32 bytes from i - 4, the first step bytes 0 to 15 and 12 to 27: every step reads up
// to byte i + 28, and takes place only while that is within the `count` bytes at `in`, and no
// read is before `in`.
__attribute__((target("avx2"))) std::size_t encodeBlocksAvx2(char* out, const unsigned char* in,
                                                             std::size_t count) {
  const encode64_steps::AlphabetRowRegisters rows = encode64_steps::alphabetRowRegisters();
  std::size_t i = 0;
  if (count >= 28) {
    const __m256i rows0 = _mm256_broadcastsi128_si256(rows.row0);
    const __m256i rows1 = _mm256_broadcastsi128_si256(rows.row1);
    const __m256i rows2 = _mm256_broadcastsi128_si256(rows.row2);
    const __m256i rows3 = _mm256_broadcastsi128_si256(rows.row3);
    // Each group spread over four bytes as sextetsOf spreads it, from bytes 4 to 15 in the low
    // half and from bytes 0 to 11 in the high half.
    const __m256i spread =
        _mm256_setr_epi8(5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14,  //
                         1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    // The first step's halves as the later ones have them: its first twelve bytes moved up by
    // four.
    __m256i bytes =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_slli_si128(
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), 4)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
    for (;;) {
      // The four values of each group moved into one byte each, as sextetsOf does.
      bytes = _mm256_shuffle_epi8(bytes, spread);
      const __m256i high = _mm256_mulhi_epu16(
          _mm256_and_si256(bytes, _mm256_set1_epi32(0x0fc0fc00)), _mm256_set1_epi32(0x04000040));
      const __m256i low = _mm256_mullo_epi16(_mm256_and_si256(bytes, _mm256_set1_epi32(0x003f03f0)),
                                             _mm256_set1_epi32(0x01000010));
      const __m256i values = _mm256_or_si256(high, low);
      // The lookup of charactersOf, thirty-two at a time.
      const __m256i bit4 = _mm256_slli_epi16(values, 3), bit5 = _mm256_slli_epi16(values, 2);
      const __m256i rows01 = _mm256_blendv_epi8(_mm256_shuffle_epi8(rows0, values),
                                                _mm256_shuffle_epi8(rows1, values), bit4);
      const __m256i rows23 = _mm256_blendv_epi8(_mm256_shuffle_epi8(rows2, values),
                                                _mm256_shuffle_epi8(rows3, values), bit4);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                          _mm256_blendv_epi8(rows01, rows23, bit5));
      i += 24;
      out += 32;
      if (i + 28 > count) break;
      bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i - 4));
    }
  }
  if (i + 16 <= count) {
    const __m128i values =
        encode64_steps::sextetsOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), encode64_steps::charactersOf(values, rows));
    i += 12;
  }
  return i;
}

}  // namespace tolvane
#endif
