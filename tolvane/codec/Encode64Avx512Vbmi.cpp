// The AVX-512 VBMI kernel of encode64: 64 characters per step from byte permutes, the last step
// masked; a text shorter than one step goes to the SSE4.1 kernel.
#include "tolvane/cpu/CpuFeatures.h"

#if NATIVES_X86_KERNELS
#include <immintrin.h>

#include <cstdint>

#include "tolvane/codec/Base64Alphabet.h"
#include "tolvane/codec/Encode64Kernels.h"

namespace tolvane {

namespace {

// Every byte. The kernel takes the zero-masking forms with this mask: GCC 12's plain forms start
// from an undefined register that -Wmaybe-uninitialized reports; the instructions are the same.
constexpr __mmask64 kAll = ~__mmask64{0};

// Sixteen groups (48 bytes) into 64 characters. `bytes` holds the groups in its first 48 bytes.
__attribute__((target("avx512f,avx512bw,avx512vbmi"), always_inline)) inline __m512i charactersOf(
    __m512i bytes, __m512i alphabet) {
  // Group k (bytes 3k, 3k + 1, 3k + 2, called b0, b1, b2) spread over the 32-bit lane k as the
  // bytes b1, b0, b2, b1, lowest first: its four values then lie at bits 10, 4, 22 and 16 of the
  // lane, each the low six bits of the byte taken from there.
  const __m512i spread = _mm512_maskz_permutexvar_epi8(
      kAll,
      _mm512_set_epi32(0x2e2f2d2e, 0x2b2c2a2b, 0x28292728, 0x25262425, 0x22232122, 0x1f201e1f,
                       0x1c1d1b1c, 0x191a1819, 0x16171516, 0x13141213, 0x10110f10, 0x0d0e0c0d,
                       0x0a0b090a, 0x07080607, 0x04050304, 0x01020001),
      bytes);
  // Bit offsets of the eight characters of two neighbouring lanes (one 64-bit element).
  const __m512i values =
      _mm512_maskz_multishift_epi64_epi8(kAll, _mm512_set1_epi64(0x3036242a1016040a), spread);
  // The permute reads the low six bits of each value: the alphabet in one register.
  return _mm512_maskz_permutexvar_epi8(kAll, values, alphabet);
}

}  // namespace

// Sixteen groups (48 bytes of `in`) into 64 characters at `out` per step; the last step takes the
// whole groups left, fewer than sixteen, with masked loads and stores that touch neither a byte
// beyond the `count` at `in` nor a character beyond theirs at `out`. Fewer than 48 bytes go to the
// SSE4.1 kernel, four groups a step: the copy into the Java array, which reads the characters next,
// cannot take them from a masked store before it reaches memory, and waits (tools/bench's encode64
// step at 16 bytes: +10.5 ns with one masked step, +7.1 without), which a long text's last step
// hides and a short text's only step does not.
__attribute__((target("avx512f,avx512bw,avx512vbmi"))) std::size_t encodeBlocksAvx512Vbmi(
    char* out, const unsigned char* in, std::size_t count) {
  if (count < 48) return encodeBlocksSse41(out, in, count);
  std::size_t i = 0;
  const __m512i alphabet = _mm512_loadu_si512(kAlphabet);
  for (; i + 48 <= count; i += 48, out += 64) {
    const __m512i bytes = _mm512_maskz_loadu_epi8(0xffffffffffffu, in + i);
    _mm512_storeu_si512(out, charactersOf(bytes, alphabet));
  }
  const std::size_t groups = (count - i) / 3;
  if (groups != 0) {
    const __mmask64 loaded = _cvtu64_mask64((std::uint64_t{1} << (3 * groups)) - 1);
    const __mmask64 stored = _cvtu64_mask64((std::uint64_t{1} << (4 * groups)) - 1);
    const __m512i bytes = _mm512_maskz_loadu_epi8(loaded, in + i);
    _mm512_mask_storeu_epi8(out, stored, charactersOf(bytes, alphabet));
    i += 3 * groups;
  }
  return i;
}

}  // namespace tolvane
#endif
