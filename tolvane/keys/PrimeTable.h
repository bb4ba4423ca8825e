#pragma once

#include <cstddef>
#include <cstdint>

namespace tolvane {

// All primes below 10,000, in ascending order. Key pairs take their two primes from the upper
// part of the table only (kFirstKeyPrimeIndex to kLastKeyPrimeIndex: 4547 to 9973), so that every
// modulus has eight digits.
inline constexpr std::size_t kPrimeTableSize = 1229;
extern const std::int32_t kPrimeTable[kPrimeTableSize];

inline constexpr unsigned kFirstKeyPrimeIndex = 615;
inline constexpr unsigned kLastKeyPrimeIndex = 1228;

}  // namespace tolvane
