#pragma once

// The steps of key-pair generation, for KeyPair.cpp and for the tests, which draw their primes
// from a script. Nothing here is compiled into the library on its own: makeKeyPair instantiates
// makeKeyPairWith with the operating system's random source.

#include <cstdint>
#include <optional>

#include "tolvane/keys/KeyPair.h"
#include "tolvane/keys/PrimeTable.h"
#include "tolvane/keys/RandomSource.h"

namespace tolvane::keys_internal {

inline constexpr int kDrawsPerPrime = 100;
inline constexpr std::int32_t kFirstExponentCandidate = 121;
inline constexpr int kExponentCandidates = 100;

// Euclid's algorithm with truncating remainders (the sign follows a): gcdInt(a, 0) is a.
constexpr std::int32_t gcdInt(std::int32_t a, std::int32_t b) {
  while (b != 0) {
    // Every remainder by -1 is 0, so Euclid ends at -1; computing INT32_MIN % -1 would overflow.
    if (b == -1) return -1;
    const std::int32_t remainder = a % b;
    a = b;
    b = remainder;
  }
  return a;
}

// The first of up to kDrawsPerPrime draws that is a key prime index other than `excluded`.
template <typename Draw>
std::optional<unsigned> drawKeyPrimeIndex(Draw& draw, unsigned excluded) {
  for (int attempt = 0; attempt < kDrawsPerPrime; ++attempt) {
    const unsigned value = draw();
    if (value >= kFirstKeyPrimeIndex && value <= kLastKeyPrimeIndex && value != excluded) {
      return value;
    }
  }
  return std::nullopt;
}

// The smallest candidate from 121 on that is coprime with phi; nothing when none of them is.
constexpr std::optional<std::int32_t> publicExponentFor(std::int32_t phi) {
  for (std::int32_t candidate = kFirstExponentCandidate;
       candidate < kFirstExponentCandidate + kExponentCandidates; ++candidate) {
    if (gcdInt(phi, candidate) == 1) return candidate;
  }
  return std::nullopt;
}

// The inverse of e modulo phi (0 < d < phi) by the extended Euclidean algorithm; nothing when
// they are not coprime. Every value stays within phi, so 64-bit integers are exact.
constexpr std::optional<std::int64_t> inverseModulo(std::int64_t e, std::int64_t phi) {
  std::int64_t r0 = phi, r1 = e % phi;
  std::int64_t t0 = 0, t1 = 1;
  while (r1 != 0) {
    const std::int64_t quotient = r0 / r1;
    const std::int64_t r2 = r0 - quotient * r1;
    const std::int64_t t2 = t0 - quotient * t1;
    r0 = r1;
    r1 = r2;
    t0 = t1;
    t1 = t2;
  }
  if (r0 != 1) return std::nullopt;
  return t0 < 0 ? t0 + phi : t0;
}

// A key pair from the prime indices that `draw` gives (a callable returning unsigned); nothing
// when no pair was made.
template <typename Draw>
std::optional<KeyPair> makeKeyPairWith(Draw& draw) {
  const std::optional<unsigned> first = drawKeyPrimeIndex(draw, kNoPrimeIndex);
  if (!first) return std::nullopt;
  const std::optional<unsigned> second = drawKeyPrimeIndex(draw, *first);
  if (!second) return std::nullopt;

  // Both primes lie below 10,000, so both products stay far below 2^31.
  const std::int32_t p = kPrimeTable[*first];
  const std::int32_t q = kPrimeTable[*second];
  const std::int32_t phi = (p - 1) * (q - 1);
  const std::optional<std::int32_t> e = publicExponentFor(phi);
  if (!e) return std::nullopt;
  const std::optional<std::int64_t> d = inverseModulo(*e, phi);
  if (!d) return std::nullopt;
  return KeyPair{static_cast<std::uint64_t>(*d),
                 static_cast<std::uint64_t>(p) * static_cast<std::uint64_t>(q),
                 static_cast<std::uint64_t>(*e)};
}

}  // namespace tolvane::keys_internal
