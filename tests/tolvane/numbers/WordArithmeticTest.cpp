// powerAll, and each of its paths that this processor has, against plain square-and-multiply with
// the remainder operator: every product of two residues below 2^32 fits 64 bits, so the reference
// needs no wider type. The moduli cover each way powerAll can take (small, even, odd below and
// above 2^30 and 2^31, up to 2^32 - 1), the counts one value, part of a batch, whole batches and
// the lengths of real texts, and the values the edges of the residues as well as random ones, in
// every position of a batch.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "tolvane/numbers/WordArithmetic.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

std::uint64_t referencePower(std::uint64_t base, std::uint64_t exponent, std::uint64_t n) {
  std::uint64_t result = 1 % n;
  for (; exponent != 0; exponent >>= 1) {
    if ((exponent & 1u) != 0) result = result * base % n;
    base = base * base % n;
  }
  return result;
}

// powerAll itself, with the path it takes on this processor, and each path on its own.
struct Path {
  const char* name;
  bool viaPowerAll;
  PowerAllPath path;
};
constexpr Path kPaths[] = {{"powerAll", true, PowerAllPath::kBarrett},
                           {"Barrett", false, PowerAllPath::kBarrett},
                           {"AVX2", false, PowerAllPath::kAvx2}};

// Whether `path` runs for n on this processor.
bool runs(const Path& path, std::uint64_t n) {
  return path.viaPowerAll || canPowerAllWith(path.path, WordModulus(n));
}

// Raises `values` on `path` in a buffer with guard words around them, and checks each result
// against the reference and that no guard word changed.
void expectPowers(const Path& path, const std::vector<std::uint64_t>& values,
                  std::uint64_t exponent, std::uint64_t n) {
  constexpr std::uint64_t kGuard = 0x5A5A5A5A5A5A5A5Au;
  constexpr std::size_t kGuards = 4;
  std::vector<std::uint64_t> buffer(values.size() + 2 * kGuards, kGuard);
  for (std::size_t i = 0; i < values.size(); ++i) buffer[kGuards + i] = values[i];
  if (path.viaPowerAll) {
    powerAll(buffer.data() + kGuards, values.size(), exponent, WordModulus(n));
  } else {
    powerAllWith(path.path, buffer.data() + kGuards, values.size(), exponent, WordModulus(n));
  }
  for (std::size_t i = 0; i < values.size(); ++i) {
    ASSERT_EQ(buffer[kGuards + i], referencePower(values[i], exponent, n))
        << "value " << values[i] << " at " << i << " of " << values.size();
  }
  for (std::size_t i = 0; i < kGuards; ++i) {
    ASSERT_EQ(buffer[i], kGuard) << "guard " << i << " before the values";
    ASSERT_EQ(buffer[kGuards + values.size() + i], kGuard) << "guard " << i << " after them";
  }
}

// Small ones, odd and even (10, 2^20); powers of primes (3^2, 5^2, 3^18), where a power of a
// residue other than 0 can be 0; products of four-digit primes, as generated keys have
// (1009 * 1013, 1013 * 9973, 9967 * 9973); about 2^30, 2^31 and 2^32.
constexpr std::uint64_t kModuli[] = {2,          3,          7,          15,         10,
                                     1048576,    9,          25,         387420489,  1022117,
                                     10102649,   99400891,   1073741823, 1073741825, 1073741826,
                                     2147483647, 2147483649, 4294967294, 4294967295};
// Every count that the kernels tell apart: the Montgomery kernels take groups of up to 32 values
// in 1 to 8 vectors of four, the last one full or partly filled (1 to 4 values: 1, 2, 3, 4; 5 to
// 8: 5, 7, 8; and so on up to 29 to 32), then a further group (33, 85); Barrett's batches hold 16
// (16, 17, 32, 33).
constexpr std::size_t kCounts[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  11, 12, 13, 15, 16,
                                   17, 19, 20, 21, 23, 24, 25, 27, 28, 29, 31, 32, 33, 85};

// On x86-64, Windows x64 included, every processor with AVX2 has the vector path for every odd
// modulus below 2^31, so that the cases here and the arithmetic-paths test run it wherever they
// can; Barrett's path runs everywhere, for every modulus.
TEST(PowerAll, HasTheVectorPathWhereTheProcessorHasAvx2) {
#if defined(__x86_64__)
  __builtin_cpu_init();
  const bool avx2 = __builtin_cpu_supports("avx2") != 0;
#else
  const bool avx2 = false;
#endif
  const struct {
    std::uint64_t n;
    bool vector;
  } cases[] = {{3, avx2},          {9967 * 9973, avx2}, {1073741825, avx2},
               {2147483647, avx2}, {2, false},          {10, false},
               {1048576, false},   {2147483649, false}, {4294967295, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(canPowerAllWith(PowerAllPath::kAvx2, WordModulus(c.n)), c.vector) << c.n;
    EXPECT_TRUE(canPowerAllWith(PowerAllPath::kBarrett, WordModulus(c.n))) << c.n;
  }
}

TEST(PowerAll, EveryPathMatchesSquareAndMultiply) {
  for (const Path& path : kPaths) {
    std::mt19937_64 random(2027);
    const std::uint64_t exponents[] = {
        0, 1, 2, 121, (std::uint64_t{1} << 27) - 1, ~std::uint64_t{0}, random(), random() >> 37};
    for (const std::uint64_t n : kModuli) {
      if (!runs(path, n)) continue;
      std::uniform_int_distribution<std::uint64_t> residue(0, n - 1);
      for (const std::size_t count : kCounts) {
        for (const std::uint64_t exponent : exponents) {
          // 0, 1, n - 1 and a random residue in turn, starting at each of them, so that every
          // kind of value stands in every position of a batch.
          for (std::size_t shift = 0; shift < 4; ++shift) {
            SCOPED_TRACE(testing::Message() << path.name << ", n " << n << ", count " << count
                                            << ", exponent " << exponent << ", shift " << shift);
            std::vector<std::uint64_t> values(count);
            for (std::size_t i = 0; i < count; ++i) {
              const std::uint64_t kinds[] = {0, 1, n - 1, residue(random)};
              values[i] = kinds[(i + shift) % 4];
            }
            expectPowers(path, values, exponent, n);
            if (HasFatalFailure()) return;
          }
        }
      }
    }
  }
}

TEST(PowerAll, EveryPathMatchesSquareAndMultiplyForRandomModuli) {
  for (const Path& path : kPaths) {
    std::mt19937_64 random(2029);
    // Odd moduli below 2^31 and any below 2^32, each with random residues and exponents.
    for (int round = 0; round < 400; ++round) {
      const std::uint64_t n =
          round % 2 == 0 ? ((random() >> 33) | 1u) : 2 + random() % ((std::uint64_t{1} << 32) - 2);
      if (n < 2) continue;
      std::uniform_int_distribution<std::uint64_t> residue(0, n - 1);
      const std::size_t count = kCounts[static_cast<std::size_t>(round) % std::size(kCounts)];
      std::vector<std::uint64_t> values(count);
      for (std::uint64_t& value : values) value = residue(random);
      const std::uint64_t exponent = random() >> (random() % 64);
      if (!runs(path, n)) continue;
      SCOPED_TRACE(testing::Message()
                   << path.name << ", n " << n << ", count " << count << ", exponent " << exponent);
      expectPowers(path, values, exponent, n);
      if (HasFatalFailure()) return;
    }
  }
}

}  // namespace
