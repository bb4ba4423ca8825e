#include "tolvane/numbers/WordArithmetic.h"

#include "tolvane/cpu/CpuFeatures.h"
#include "tolvane/numbers/PowerAllKernels.h"
#include "tolvane/secret/Wipe.h"

namespace tolvane {

namespace {

// The values exponentiated together: enough to fill the processor's multipliers, few enough to
// stay in registers and the first-level cache.
constexpr std::size_t kBatch = 16;

// Barrett reduction on 64-bit words, for every modulus below 2^32.
void powerAllBarrett(std::uint64_t* values, std::size_t count, std::uint64_t exponent,
                     const WordModulus& modulus) {
  for (std::size_t start = 0; start < count; start += kBatch) {
    const std::size_t size = count - start < kBatch ? count - start : kBatch;
    std::uint64_t* power = values + start;  // base^(2^bit), squared along the way
    std::uint64_t result[kBatch];
    for (std::size_t i = 0; i < size; ++i) result[i] = 1;
    // From the lowest bit up: the squarings do not wait for the multiplications, so the two
    // chains overlap as well.
    for (std::uint64_t rest = exponent; rest != 0; rest >>= 1) {
      if ((rest & 1u) != 0) {
        for (std::size_t i = 0; i < size; ++i) result[i] = modulus.multiply(result[i], power[i]);
      }
      if (rest == 1) break;
      for (std::size_t i = 0; i < size; ++i) power[i] = modulus.multiply(power[i], power[i]);
    }
    for (std::size_t i = 0; i < size; ++i) power[i] = result[i];
    wipeBytes(result, sizeof result);
  }
}

}  // namespace

bool canPowerAllWith(PowerAllPath path, const WordModulus& modulus) {
  switch (path) {
    case PowerAllPath::kBarrett:
      return true;
    case PowerAllPath::kAvx2:
      return (modulus.value() & 1u) != 0 && modulus.value() < (std::uint64_t{1} << 31) &&
             cpuHas(CpuFeature::kAvx2);
  }
  return false;
}

void powerAllWith(PowerAllPath path, std::uint64_t* values, std::size_t count,
                  std::uint64_t exponent, const WordModulus& modulus) {
  if constexpr (kX86Kernels) {
    if (path == PowerAllPath::kAvx2) {
      powerAllAvx2(values, count, exponent, modulus.value());
      return;
    }
  }
  powerAllBarrett(values, count, exponent, modulus);
}

void powerAll(std::uint64_t* values, std::size_t count, std::uint64_t exponent,
              const WordModulus& modulus) {
  // Every generated key's n, a product of two odd primes below 10^8, takes the vector path
  // where the processor has AVX2.
  const PowerAllPath path =
      canPowerAllWith(PowerAllPath::kAvx2, modulus) ? PowerAllPath::kAvx2 : PowerAllPath::kBarrett;
  powerAllWith(path, values, count, exponent, modulus);
}

}  // namespace tolvane
