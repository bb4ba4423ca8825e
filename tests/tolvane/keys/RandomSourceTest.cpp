#include <gtest/gtest.h>

#include <vector>

#include "tolvane/keys/RandomSource.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

// One index from a source of its own, as key generation draws them.
unsigned drawPrimeIndex() {
  PrimeIndexSource source(1);
  return source.draw();
}

TEST(DrawPrimeIndex, CoversTheTableUniformly) {
  constexpr std::size_t kPerIndex = 400;
  std::vector<std::size_t> counts(kPrimeTableSize, 0);
  for (std::size_t i = 0; i < kPerIndex * kPrimeTableSize; ++i) {
    const unsigned index = drawPrimeIndex();
    ASSERT_LT(index, kPrimeTableSize);
    ++counts[index];
  }
  double chiSquare = 0;
  for (std::size_t index = 0; index < kPrimeTableSize; ++index) {
    EXPECT_GT(counts[index], 0u) << index;
    const double deviation = static_cast<double>(counts[index]) - kPerIndex;
    chiSquare += deviation * deviation / kPerIndex;
  }
  // 1,228 degrees of freedom: mean 1,228, standard deviation about 50. A source that favours part
  // of the table (a stuck byte, a narrower range) lands far above; a sound one passes this bound
  // but for a chance of about 10^-13.
  EXPECT_LT(chiSquare, 1228 + 8 * 50);
}

}  // namespace

namespace {

// The source of one key pair reads the bytes of many draws at once: its draws must be as uniform
// as single ones, also past its first read.
TEST(PrimeIndexSource, DrawsOfOneReadAndOfTheNextAreUniform) {
  constexpr std::size_t kPerIndex = 400;
  constexpr std::size_t kDrawsPerSource = 40;  // past the first read of 16
  std::vector<std::size_t> counts(kPrimeTableSize, 0);
  for (std::size_t i = 0; i < kPerIndex * kPrimeTableSize / kDrawsPerSource; ++i) {
    PrimeIndexSource source(16);
    for (std::size_t k = 0; k < kDrawsPerSource; ++k) {
      const unsigned index = source.draw();
      ASSERT_LT(index, kPrimeTableSize);
      ++counts[index];
    }
  }
  double chiSquare = 0;
  for (std::size_t index = 0; index < kPrimeTableSize; ++index) {
    const double deviation = static_cast<double>(counts[index]) - kPerIndex;
    chiSquare += deviation * deviation / kPerIndex;
  }
  EXPECT_LT(chiSquare, 1228 + 8 * 50);
}

}  // namespace
