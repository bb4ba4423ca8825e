#pragma once

#include <cstdint>
#include <optional>

namespace tolvane {

// A key pair of the chunked cipher, as numbers: n = p * q of two distinct primes drawn from the
// upper part of kPrimeTable (so n has eight digits and lies below 2^32), e the smallest number
// from 121 on that is coprime with phi = (p - 1) * (q - 1), and d its inverse modulo phi.
struct KeyPair {
  std::uint64_t d, n, e;
};

// A fresh key pair, its primes drawn from the operating system's random source; nothing when no
// pair was made. The random bytes are read for this pair alone and wiped before it returns.
std::optional<KeyPair> makeKeyPair();

}  // namespace tolvane
