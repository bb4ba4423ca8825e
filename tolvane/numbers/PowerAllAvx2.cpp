// The AVX2 kernel of powerAll: Montgomery multiplication on four residues per vector.
#include "tolvane/cpu/CpuFeatures.h"

#if NATIVES_X86_KERNELS
#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "tolvane/numbers/PowerAllKernels.h"
#include "tolvane/secret/Wipe.h"

namespace tolvane {

namespace {

// Montgomery multiplication with R = 2^32 for an odd n < 2^31, four residues at a time, one in
// the low half of each 64-bit lane of a vector (the high halves stay zero). The product of a
// and b is a * b / R mod n: with t = a * b and m = t * n' mod R, where n' = -1/n mod R, t + m * n
// is a multiple of R, and u = (t + m * n) / R is congruent to a * b / R. Three products per
// step, as Barrett's reduction has, but 32 x 32-bit ones: each vpmuludq makes four and the
// processor starts two per cycle, where its single scalar multiplier makes one 64-bit product.
//
// No step overflows 64 bits and u stays below 2n:
// - strict, for n < 2^31 and a, b < n: t < n^2 < 2^62 and m * n < 2^32 * n < 2^63, so
//   t + m * n < 2^64, and u < n^2 / R + n < 2n. One conditional subtraction brings u below n.
// - lazy, for n < 2^30 and a, b < 2n: t < 4n^2 < 2^62 and m * n < 2^62, and
//   u < 4n^2 / R + n < 2n because 4n < R. The residues stay below 2n with no subtraction at
//   all, which shortens the chain of squarings; one subtraction at the end brings them below n.
//
// Residues enter as a * R mod n (the product of a and R^2 mod n) and leave as the product of
// their form and 1, which is at most n, and n only where the residue is 0 but held as n: one
// subtraction makes it exact.
struct MontgomeryConstants {
  std::uint64_t n, negativeInverse, one, rSquared;  // n' = -1/n mod R; R mod n; R^2 mod n
};

MontgomeryConstants montgomeryConstantsOf(std::uint64_t n) {
  const auto low = static_cast<std::uint32_t>(n);
  // Newton's iteration for 1/n mod 2^32: n is its own inverse mod 8 (3 bits), and each step
  // doubles the bits that are right.
  std::uint32_t inverse = low;
  for (int step = 0; step < 4; ++step) inverse *= 2u - low * inverse;
  const std::uint64_t one = (std::uint64_t{1} << 32) % n;
  return {n, std::uint32_t{0} - inverse, one, one * one % n};
}

// The vectors of one call: the constants broadcast to every lane.
struct MontgomeryVectors {
  __m256i n, negativeInverse, one, rSquared;
};

__attribute__((target("avx2"))) inline MontgomeryVectors montgomeryVectorsOf(
    const MontgomeryConstants& constants) {
  return {_mm256_set1_epi64x(static_cast<long long>(constants.n)),
          _mm256_set1_epi64x(static_cast<long long>(constants.negativeInverse)),
          _mm256_set1_epi64x(static_cast<long long>(constants.one)),
          _mm256_set1_epi64x(static_cast<long long>(constants.rSquared))};
}

// u - n where u >= n, else u, for lanes below 2^32: there u - n wraps above u when u < n (the
// high halves, zero, stay zero).
__attribute__((target("avx2"))) inline __m256i subtractOnce(__m256i u, __m256i n) {
  return _mm256_min_epu32(u, _mm256_sub_epi32(u, n));
}

template <bool kLazy>
__attribute__((target("avx2"))) inline __m256i montgomeryProduct(__m256i a, __m256i b,
                                                                 const MontgomeryVectors& k) {
  const __m256i t = _mm256_mul_epu32(a, b);
  const __m256i m = _mm256_mul_epu32(t, k.negativeInverse);  // its low half is t * n' mod R
  const __m256i u = _mm256_srli_epi64(_mm256_add_epi64(t, _mm256_mul_epu32(m, k.n)), 32);
  if (kLazy) return u;
  return subtractOnce(u, k.n);
}

// The lanes of vector `index` that hold one of the `count` values.
__attribute__((target("avx2"))) inline __m256i laneMask(std::size_t count, std::size_t index) {
  const auto left = static_cast<long long>(count - 4 * index);
  return _mm256_cmpgt_epi64(_mm256_set1_epi64x(left), _mm256_setr_epi64x(0, 1, 2, 3));
}

// Values 4 * index to 4 * index + 3 (those below `count`; at least one is) as Montgomery
// residues.
template <bool kLazy>
__attribute__((target("avx2"))) inline __m256i loadResidues(const std::uint64_t* values,
                                                            std::size_t count, std::size_t index,
                                                            const MontgomeryVectors& k) {
  const __m256i value = _mm256_maskload_epi64(
      reinterpret_cast<const long long*>(values + 4 * index), laneMask(count, index));
  return montgomeryProduct<kLazy>(value, k.rSquared, k);
}

// The ordinary residues of a vector of Montgomery residues, stored into values 4 * index on.
template <bool kLazy>
__attribute__((target("avx2"))) inline void storeResidues(std::uint64_t* values, std::size_t count,
                                                          std::size_t index, __m256i residues,
                                                          const MontgomeryVectors& k) {
  const __m256i value =
      subtractOnce(montgomeryProduct<kLazy>(residues, _mm256_set1_epi64x(1), k), k.n);
  _mm256_maskstore_epi64(reinterpret_cast<long long*>(values + 4 * index), laneMask(count, index),
                         value);
}

// Up to 16 values, in kVectors vectors (count > 4 * (kVectors - 1)). The squarings form one
// chain per vector that waits on the latency of each step, so the few vectors stay in
// registers: four named pairs of power and result, of which the first kVectors are used, and
// no array in memory.
template <std::size_t kVectors, bool kLazy>
__attribute__((target("avx2"))) void powerFewVectors(std::uint64_t* values, std::size_t count,
                                                     std::uint64_t exponent,
                                                     const MontgomeryConstants& constants) {
  static_assert(kVectors >= 1 && kVectors <= 4, "four pairs of registers");
  const MontgomeryVectors k = montgomeryVectorsOf(constants);
  const __m256i zero = _mm256_setzero_si256();
  __m256i power0 = loadResidues<kLazy>(values, count, 0, k);
  __m256i power1 = kVectors > 1 ? loadResidues<kLazy>(values, count, 1, k) : zero;
  __m256i power2 = kVectors > 2 ? loadResidues<kLazy>(values, count, 2, k) : zero;
  __m256i power3 = kVectors > 3 ? loadResidues<kLazy>(values, count, 3, k) : zero;
  __m256i result0 = k.one, result1 = k.one, result2 = k.one, result3 = k.one;
  for (std::uint64_t rest = exponent; rest != 0; rest >>= 1) {
    if ((rest & 1u) != 0) {
      result0 = montgomeryProduct<kLazy>(result0, power0, k);
      if (kVectors > 1) result1 = montgomeryProduct<kLazy>(result1, power1, k);
      if (kVectors > 2) result2 = montgomeryProduct<kLazy>(result2, power2, k);
      if (kVectors > 3) result3 = montgomeryProduct<kLazy>(result3, power3, k);
    }
    if (rest == 1) break;
    power0 = montgomeryProduct<kLazy>(power0, power0, k);
    if (kVectors > 1) power1 = montgomeryProduct<kLazy>(power1, power1, k);
    if (kVectors > 2) power2 = montgomeryProduct<kLazy>(power2, power2, k);
    if (kVectors > 3) power3 = montgomeryProduct<kLazy>(power3, power3, k);
  }
  storeResidues<kLazy>(values, count, 0, result0, k);
  if (kVectors > 1) storeResidues<kLazy>(values, count, 1, result1, k);
  if (kVectors > 2) storeResidues<kLazy>(values, count, 2, result2, k);
  if (kVectors > 3) storeResidues<kLazy>(values, count, 3, result3, k);
}

// The most vectors exponentiated together: enough independent squarings to keep both
// multipliers busy between the steps of one chain.
constexpr std::size_t kManyVectors = 8;

// 17 to 32 values, in kVectors vectors (count > 4 * (kVectors - 1)): more pairs than registers,
// so the powers and results are arrays, which the compiler keeps in registers as far as they go
// and which are wiped at the end.
template <std::size_t kVectors, bool kLazy>
__attribute__((target("avx2"))) void powerManyVectors(std::uint64_t* values, std::size_t count,
                                                      std::uint64_t exponent,
                                                      const MontgomeryConstants& constants) {
  static_assert(kVectors > 4 && kVectors <= kManyVectors, "more vectors than four pairs");
  const MontgomeryVectors k = montgomeryVectorsOf(constants);
  __m256i power[kVectors], result[kVectors];
  // The loops are unrolled so that every access has a fixed index and can be a register.
#pragma GCC unroll 8
  for (std::size_t v = 0; v < kVectors; ++v) {
    power[v] = loadResidues<kLazy>(values, count, v, k);
    result[v] = k.one;
  }
  for (std::uint64_t rest = exponent; rest != 0; rest >>= 1) {
    if ((rest & 1u) != 0) {
#pragma GCC unroll 8
      for (std::size_t v = 0; v < kVectors; ++v) {
        result[v] = montgomeryProduct<kLazy>(result[v], power[v], k);
      }
    }
    if (rest == 1) break;
#pragma GCC unroll 8
    for (std::size_t v = 0; v < kVectors; ++v) {
      power[v] = montgomeryProduct<kLazy>(power[v], power[v], k);
    }
  }
#pragma GCC unroll 8
  for (std::size_t v = 0; v < kVectors; ++v) storeResidues<kLazy>(values, count, v, result[v], k);
  wipeBytes(power, sizeof power);
  wipeBytes(result, sizeof result);
}

// Groups of up to kManyVectors vectors, each by the function for its number of vectors. The
// named registers of powerFewVectors pay where a group has four vectors: measured against
// powerManyVectors for the same counts (key-sized n, medians of 21 runs, on an AVX2 server), equal
// for one to three vectors (0.97 to 1.03), and for 16 values 44.6 against 59.0 ns with a 7-bit
// exponent and 127 against 140 ns with a 27-bit one.
template <bool kLazy>
void powerAllMontgomery(std::uint64_t* values, std::size_t count, std::uint64_t exponent,
                        std::uint64_t n) {
  const MontgomeryConstants constants = montgomeryConstantsOf(n);
  constexpr std::size_t kGroup = 4 * kManyVectors;
  for (std::size_t start = 0; start < count; start += kGroup) {
    const std::size_t size = count - start < kGroup ? count - start : kGroup;
    std::uint64_t* group = values + start;
    switch ((size + 3) / 4) {
      case 1:
        powerFewVectors<1, kLazy>(group, size, exponent, constants);
        break;
      case 2:
        powerFewVectors<2, kLazy>(group, size, exponent, constants);
        break;
      case 3:
        powerFewVectors<3, kLazy>(group, size, exponent, constants);
        break;
      case 4:
        powerFewVectors<4, kLazy>(group, size, exponent, constants);
        break;
      case 5:
        powerManyVectors<5, kLazy>(group, size, exponent, constants);
        break;
      case 6:
        powerManyVectors<6, kLazy>(group, size, exponent, constants);
        break;
      case 7:
        powerManyVectors<7, kLazy>(group, size, exponent, constants);
        break;
      default:
        powerManyVectors<8, kLazy>(group, size, exponent, constants);
        break;
    }
  }
}

}  // namespace

void powerAllAvx2(std::uint64_t* values, std::size_t count, std::uint64_t exponent,
                  std::uint64_t n) {
  // Every generated key's n, a product of two odd primes below 10^8, takes the lazy form.
  if (n < (std::uint64_t{1} << 30)) {
    powerAllMontgomery<true>(values, count, exponent, n);
  } else {
    powerAllMontgomery<false>(values, count, exponent, n);
  }
}

}  // namespace tolvane
#endif
