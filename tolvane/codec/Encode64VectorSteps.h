#pragma once

// The 16-byte steps that the vector kernels of encode64 share; included by the kernel files
// only, which the build compiles where NATIVES_X86_KERNELS (tolvane/cpu/CpuFeatures.h) holds.
#include <immintrin.h>

#include "tolvane/codec/Base64Alphabet.h"

namespace tolvane::encode64_steps {

// The four rows of the alphabet in registers (SSE2, which every x86-64 processor has).
struct AlphabetRowRegisters {
  __m128i row0, row1, row2, row3;
};

__attribute__((always_inline)) inline AlphabetRowRegisters alphabetRowRegisters() {
  return {_mm_load_si128(reinterpret_cast<const __m128i*>(kAlphabetRows[0].data())),
          _mm_load_si128(reinterpret_cast<const __m128i*>(kAlphabetRows[1].data())),
          _mm_load_si128(reinterpret_cast<const __m128i*>(kAlphabetRows[2].data())),
          _mm_load_si128(reinterpret_cast<const __m128i*>(kAlphabetRows[3].data()))};
}

// The 6-bit values of four groups of three bytes, one value per byte in the order of the
// characters: the groups are the first twelve bytes of `bytes`.
__attribute__((target("ssse3"), always_inline)) inline __m128i sextetsOf(__m128i bytes) {
  // Each group spread over four bytes, then its four values moved into one byte each.
  bytes = _mm_shuffle_epi8(bytes, _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1));
  const __m128i high =
      _mm_mulhi_epu16(_mm_and_si128(bytes, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
  const __m128i low =
      _mm_mullo_epi16(_mm_and_si128(bytes, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
  return _mm_or_si128(high, low);
}

// The characters of sixteen 6-bit values. Each value picks its column in all four rows by its low
// four bits (the shuffles read only those and bit 7, which a value below 64 leaves clear), then
// bit 4, shifted up to each byte's top bit, chooses between rows 0 and 1 and between rows 2 and
// 3, and bit 5 between the two pairs. A 16-bit shift moves no bit of one byte to the top of the
// other, so both bytes of every 16-bit element get their own bit.
__attribute__((target("sse4.1"), always_inline)) inline __m128i charactersOf(
    __m128i values, const AlphabetRowRegisters& rows) {
  const __m128i bit4 = _mm_slli_epi16(values, 3), bit5 = _mm_slli_epi16(values, 2);
  const __m128i rows01 = _mm_blendv_epi8(_mm_shuffle_epi8(rows.row0, values),
                                         _mm_shuffle_epi8(rows.row1, values), bit4);
  const __m128i rows23 = _mm_blendv_epi8(_mm_shuffle_epi8(rows.row2, values),
                                         _mm_shuffle_epi8(rows.row3, values), bit4);
  return _mm_blendv_epi8(rows01, rows23, bit5);
}

}  // namespace tolvane::encode64_steps
