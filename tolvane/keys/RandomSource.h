#pragma once

#include <cstddef>

#include "tolvane/keys/PrimeTable.h"

namespace tolvane {

// What a draw gives when the random source fails: outside the table, so no key-pair draw ever
// accepts it and a failing source can only make key generation fail.
inline constexpr unsigned kNoPrimeIndex = static_cast<unsigned>(kPrimeTableSize);

// Uniformly distributed indices into kPrimeTable (0 to kPrimeTableSize - 1) from the operating
// system's cryptographically strong random source (getrandom, or BCryptGenRandom on Windows).
// One object serves one key pair: it reads the bytes for `expectedDraws` draws at once, and reads
// again only when rejection sampling has used them up. Nothing is kept beyond the object, whose
// bytes are wiped when it ends; objects on several threads share nothing.
class PrimeIndexSource {
 public:
  explicit PrimeIndexSource(std::size_t expectedDraws);
  ~PrimeIndexSource();
  PrimeIndexSource(const PrimeIndexSource&) = delete;
  PrimeIndexSource& operator=(const PrimeIndexSource&) = delete;

  // The next index, or kNoPrimeIndex when the source fails.
  unsigned draw();

 private:
  static constexpr std::size_t kBytesPerDraw = 2;
  static constexpr std::size_t kMaxDrawsPerRead = 32;

  bool refill(std::size_t draws);

  unsigned char bytes_[kBytesPerDraw * kMaxDrawsPerRead];
  std::size_t size_ = 0;
  std::size_t position_ = 0;
  std::size_t expectedDraws_;
  bool failed_ = false;
};

}  // namespace tolvane
