/*
 * Compares the prime table with a sieve built here and pins the index range that key primes are
 * drawn from.
 */
#include <gtest/gtest.h>

#include <vector>

#include "tolvane/keys/PrimeTable.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

TEST(PrimeTable, HoldsEveryPrimeBelowTenThousandInOrder) {
  std::vector<bool> composite(10000, false);
  std::vector<std::int32_t> primes;
  for (std::int32_t i = 2; i < 10000; ++i) {
    if (composite[static_cast<std::size_t>(i)]) continue;
    primes.push_back(i);
    // Smaller multiples of i were already struck out by smaller primes. The largest square, 9973 *
    // 9973 = 99,460,729, fits in 32 bits.
    for (std::int32_t j = i * i; j < 10000; j += i) composite[static_cast<std::size_t>(j)] = true;
  }
  // Fatal, since the loop below indexes both tables up to this size.
  ASSERT_EQ(primes.size(), kPrimeTableSize);
  for (std::size_t i = 0; i < kPrimeTableSize; ++i) EXPECT_EQ(kPrimeTable[i], primes[i]) << i;
}

TEST(PrimeTable, KeyPrimesAreTheFourDigitPrimesFrom4547) {
  EXPECT_EQ(kPrimeTable[0], 2);
  EXPECT_EQ(kPrimeTable[kFirstKeyPrimeIndex - 1], 4523);
  EXPECT_EQ(kPrimeTable[kFirstKeyPrimeIndex], 4547);
  EXPECT_EQ(kPrimeTable[kLastKeyPrimeIndex - 1], 9967);
  EXPECT_EQ(kPrimeTable[kLastKeyPrimeIndex], 9973);
  EXPECT_EQ(kLastKeyPrimeIndex, kPrimeTableSize - 1);
  // The smallest modulus has eight digits.
  EXPECT_GE(kPrimeTable[kFirstKeyPrimeIndex] * kPrimeTable[kFirstKeyPrimeIndex + 1], 10000000);
}

}  // namespace
