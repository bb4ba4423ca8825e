#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/KeyPairHelpers.h"
#include "tests/support/ScrambledBase64.h"
#include "tolvane/keys/KeyPairInternal.h"
#include "tolvane/keys/PrimeTable.h"
#include "tolvane/keys/RandomSource.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)
using tolvane::keys_internal::gcdInt;

namespace {

std::int64_t numberOf(const std::string& text) {
  return std::stoll(text);
}

// Leading zeros are refused, apart from "0" itself, so that the length of a text is the number's
// true digit count, on which the blob layouts depend.
bool isDigits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos &&
         (text.size() == 1 || text[0] != '0');
}

// Checks every invariant of a key pair made of the primes p and q.
void expectValidKeyPair(const KeyPairTexts& pair, std::int64_t p, std::int64_t q) {
  SCOPED_TRACE(std::to_string(p) + " * " + std::to_string(q));
  ASSERT_EQ(pair.result, 1);
  // Fatal, because numberOf throws on a text that does not start with a number. A fatal failure
  // leaves only this function, and the calling test goes on.
  ASSERT_TRUE(isDigits(pair.n) && isDigits(pair.e) && isDigits(pair.d));
  const std::int64_t phi = (p - 1) * (q - 1);
  EXPECT_EQ(numberOf(pair.n), p * q);
  // The products run from 4547 * 4549 = 20,684,303 to 9967 * 9973 = 99,400,891, so n has eight
  // digits for any two different key primes.
  EXPECT_EQ(pair.n.size(), 8u);

  const std::int64_t e = numberOf(pair.e);
  EXPECT_TRUE(e >= 121 && e <= 133 && e % 2 == 1) << e;
  // The exponent must be the first value from 121 up that shares no factor with phi. Even values
  // drop out by themselves, as phi is a product of two even numbers.
  for (std::int64_t smaller = 121; smaller < e; ++smaller) {
    EXPECT_NE(gcdInt(static_cast<std::int32_t>(phi), static_cast<std::int32_t>(smaller)), 1);
  }
  EXPECT_EQ(gcdInt(static_cast<std::int32_t>(phi), static_cast<std::int32_t>(e)), 1);
  // 121 is 11 * 11, so it is usable exactly when 11 does not divide phi.
  EXPECT_EQ(e == 121, phi % 11 != 0);

  const std::int64_t d = numberOf(pair.d);
  EXPECT_TRUE(pair.d.size() >= 6 && pair.d.size() <= 8) << pair.d;
  EXPECT_LT(d, phi);
  // The product can pass 10^10, which is why these values are 64 bits wide.
  EXPECT_EQ(e * d % phi, 1);

  // The leading 3 matches the three digits of e. With eight digits of n that makes 12 bytes, four
  // whole groups, hence no pad.
  const std::string publicPlain = "3" + pair.e + pair.n;
  EXPECT_EQ(publicPlain.size(), 12u);
  EXPECT_EQ(pair.publicBlob, oracleEncode(publicPlain));
  EXPECT_EQ(pair.publicBlob.size(), 16u);
  EXPECT_EQ(pair.publicBlob.find('.'), std::string::npos);

  // Two characters give the length of d, so the plain text has 2 + 6 + 8 = 16 to 2 + 8 + 8 = 18
  // bytes. Each of these fills six groups, 24 characters.
  const std::string privatePlain = "0" + std::to_string(pair.d.size()) + pair.d + pair.n;
  EXPECT_EQ(pair.privateBlob, oracleEncode(privatePlain));
  EXPECT_EQ(pair.privateBlob.size(), 24u);
  const std::size_t pads = pair.privateBlob.size() - pair.privateBlob.find_last_not_of('.') - 1;
  EXPECT_EQ(pads, 8 - pair.d.size());  // 6 digits: "..", 7: ".", 8: none
  EXPECT_EQ(decode(pair.publicBlob).bytes, publicPlain);
  EXPECT_EQ(decode(pair.privateBlob).bytes, privatePlain);
}

std::int64_t primeAt(unsigned index) {
  return kPrimeTable[index];
}

TEST(GcdInt, EuclidWithTruncatingRemainders) {
  // The sign follows from C++ remainders, which take the sign of the dividend: (12, -18) goes to
  // (-18, 12), (12, -6), (-6, 0) and gives -6. INT_MIN with -1 has a row because INT_MIN % -1 is
  // undefined in C++.
  const struct {
    std::int32_t a, b, gcd;
  } cases[] = {
      {12, 18, 6},
      {18, 12, 6},
      {17, 5, 1},
      {7, 0, 7},
      {0, 5, 5},
      {0, 0, 0},
      {-12, 18, 6},
      {12, -18, -6},
      {-12, -18, -6},
      {45462444, 121, 1},
      {45462450, 121, 11},
      {INT_MIN, -1, -1},
      {INT_MIN, INT_MIN, INT_MIN},
      {INT_MAX, 1, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(gcdInt(c.a, c.b), c.gcd) << c.a << ", " << c.b;
}

TEST(MakeKeyPair, DrawLoopsAcceptOnlyDistinctKeyPrimeIndices) {
  // 614 is the last index below the key primes. Each of the two primes has its own limit of 100
  // draws, so these lists stop just before or just at that limit.
  const std::vector<unsigned> rejectedHundred(100, 614);
  std::vector<unsigned> acceptedAfter99(99, 0);
  acceptedAfter99.insert(acceptedAfter99.end(), {615, 1228});
  std::vector<unsigned> secondRejectedHundred{700};
  secondRejectedHundred.insert(secondRejectedHundred.end(), 100, 700);
  std::vector<unsigned> secondAfter99{700};
  secondAfter99.insert(secondAfter99.end(), 99, 700);
  secondAfter99.push_back(701);

  const struct {
    const char* name;
    std::vector<unsigned> draws;
    int result;
    unsigned first, second;
    std::size_t drawsTaken;
  } cases[] = {
      {"0 to 614 rejected, 615 and 1228 accepted", {0, 614, 615, 1228}, 1, 615, 1228, 4},
      {"second equal to the first is rejected", {615, 615, 616}, 1, 615, 616, 3},
      {"values past the table and failed draws",
       {1229, 5000, kNoPrimeIndex, 900, 1229, 901},
       1,
       900,
       901,
       6},
      {"accepted on the 100th draw", acceptedAfter99, 1, 615, 1228, 101},
      {"100 rejected first draws", rejectedHundred, 0, 0, 0, 100},
      {"100 rejected second draws", secondRejectedHundred, 0, 0, 0, 101},
      {"second accepted on its 100th draw", secondAfter99, 1, 700, 701, 101},
      {"a failing source", {}, 0, 0, 0, 100},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t taken = 0;
    const KeyPairTexts pair = makeKeyPairFrom(c.draws, &taken);
    EXPECT_EQ(taken, c.drawsTaken);
    if (c.result == 1) {
      expectValidKeyPair(pair, primeAt(c.first), primeAt(c.second));
    } else {
      EXPECT_EQ(pair.result, 0);
      // The joined text is empty only if all five are, so a failure must leave no part of a key
      // behind.
      EXPECT_EQ(pair.d + pair.n + pair.publicBlob + pair.e + pair.privateBlob, "");
    }
  }
}

TEST(MakeKeyPair, EveryPairOfKeyPrimesGivesAValidKeyPair) {
  std::set<std::string> exponents;
  std::set<std::size_t> dLengths;
  for (unsigned first = kFirstKeyPrimeIndex; first <= kLastKeyPrimeIndex; ++first) {
    // Starting above first takes each of the 614 * 613 / 2 = 188,191 pairs once.
    for (unsigned second = first + 1; second <= kLastKeyPrimeIndex; ++second) {
      const KeyPairTexts pair = makeKeyPairFrom({first, second});
      expectValidKeyPair(pair, primeAt(first), primeAt(second));
      // Stops at the first bad pair, as a failure inside expectValidKeyPair does not end this
      // loop.
      if (::testing::Test::HasFailure()) return;
      exponents.insert(pair.e);
      dLengths.insert(pair.d.size());
    }
  }
  // Shows that the loop really reached each possible exponent and each length of d.
  EXPECT_EQ(exponents, (std::set<std::string>{"121", "123", "125", "127", "129", "131", "133"}));
  EXPECT_EQ(dLengths, (std::set<std::size_t>{6, 7, 8}));
}

// The primes of a generated modulus, found in the key part of the table.
bool factor(std::int64_t n, std::int64_t& p, std::int64_t& q) {
  for (unsigned i = kFirstKeyPrimeIndex; i <= kLastKeyPrimeIndex; ++i) {
    if (n % primeAt(i) == 0) {
      p = primeAt(i);
      q = n / p;
      return true;
    }
  }
  return false;
}

TEST(MakeKeyPair, RandomKeyPairsOnSeveralThreads) {
  constexpr int kThreads = 8;
  constexpr int kPairsPerThread = 500;
  std::vector<std::vector<KeyPairTexts>> made(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // The outer vector has its full size before the threads start, and each thread appends to its
    // own element only, so no lock is needed. The checks wait until all threads are joined.
    threads.emplace_back([&made, t] {
      for (int i = 0; i < kPairsPerThread; ++i)
        made[static_cast<std::size_t>(t)].push_back(makeRandomKeyPair());
    });
  }
  for (auto& thread : threads) thread.join();

  // With 188,191 equally likely pairs, chance alone gives about 42 repeats in 4,000 draws, far
  // fewer than the 200 or so that the bound allows.
  std::set<std::string> moduli;
  for (const auto& pairs : made) {
    for (const KeyPairTexts& pair : pairs) {
      ASSERT_EQ(pair.result, 1);
      std::int64_t p = 0, q = 0;
      ASSERT_TRUE(factor(numberOf(pair.n), p, q)) << pair.n;
      EXPECT_NE(p, q);
      expectValidKeyPair(pair, p, q);
      moduli.insert(pair.n);
    }
  }
  // About 188,000 moduli are possible: 4,000 draws that repeat often mean a broken source.
  EXPECT_GT(moduli.size(), 3800u);
}

}  // namespace
