#pragma once

#include <cstddef>
#include <cstdint>

#include "bridge/Compiler.h"

namespace tolvane {

// Exact modular arithmetic for a modulus n with 2 <= n < 2^32, where every product of two
// residues fits 64 bits. Reduction is Barrett's: a 64-bit value x is divided by n through its
// product with floor((2^64 - 1) / n), whose quotient is at most two short, so that no
// exponentiation step needs a hardware division.
class WordModulus {
 public:
  static constexpr std::uint64_t kLimit = std::uint64_t{1} << 32;

  // n must lie in 2 to 2^32 - 1.
  explicit WordModulus(std::uint64_t n) : n_(n), reciprocal_(~std::uint64_t{0} / n) {}

  std::uint64_t value() const { return n_; }

  // x mod n, for any 64-bit x.
  std::uint64_t reduce(std::uint64_t x) const {
    const std::uint64_t quotient = bridge::multiplyHigh(x, reciprocal_);
    std::uint64_t rest = x - quotient * n_;
    if (rest >= n_) rest -= n_;
    if (rest >= n_) rest -= n_;
    return rest;
  }

  // (a * b) mod n for residues a, b < n.
  std::uint64_t multiply(std::uint64_t a, std::uint64_t b) const { return reduce(a * b); }

 private:
  std::uint64_t n_;
  std::uint64_t reciprocal_;
};

// values[i] = values[i]^exponent mod n for residues values[i] < n, all with the same exponent:
// one pass over the exponent's bits serves every value, and the values' squarings and
// multiplications, independent of each other, overlap in the processor.
void powerAll(std::uint64_t* values, std::size_t count, std::uint64_t exponent,
              const WordModulus& modulus);

// The ways powerAll can exponentiate: Barrett's reduction on 64-bit words for every modulus, and
// on x86-64 (GCC or clang; on Windows x64 with the assembler's unaligned vector moves) Montgomery
// multiplication on AVX2 vectors for an odd n below 2^31. Both give the same results. powerAll
// takes the AVX2 path wherever it can; the tests and benchmarks name each one to check and
// measure it on its own.
enum class PowerAllPath { kBarrett, kAvx2 };

// Whether this build and this processor can run `path` for `modulus`.
bool canPowerAllWith(PowerAllPath path, const WordModulus& modulus);

// What powerAll does, on `path`, which canPowerAllWith must accept for `modulus`.
void powerAllWith(PowerAllPath path, std::uint64_t* values, std::size_t count,
                  std::uint64_t exponent, const WordModulus& modulus);

}  // namespace tolvane
