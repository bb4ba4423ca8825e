#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The five outputs of one makeKeyPair call, and its result.
struct KeyPairTexts {
  int result = 0;
  std::string d, n, publicBlob, e, privateBlob;
};

// makeKeyPair drawing from `draws` in order, then from kNoPrimeIndex for ever. `drawsTaken`, when
// given, receives the number of draws it made.
KeyPairTexts makeKeyPairFrom(const std::vector<unsigned>& draws, std::size_t* drawsTaken = nullptr);
// makeKeyPair on the operating system's random source.
KeyPairTexts makeRandomKeyPair();

// base^exponent mod modulus, by square and multiply on 64-bit integers: an oracle independent of
// the number library, for moduli below 2^32.
std::uint64_t modularPower(std::uint64_t base, std::uint64_t exponent, std::uint64_t modulus);

// The plain form of a CipherText for the given chunk values, computed with the oracle above.
std::string plainFormOf(const std::vector<std::uint64_t>& chunkValues, std::uint64_t e,
                        std::uint64_t n);

// A PublicKeyBlob for any decoded text: its encoding with the codec's oracle.
std::string blobOf(const std::string& decoded);
