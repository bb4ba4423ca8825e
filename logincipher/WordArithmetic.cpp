#include "logincipher/WordArithmetic.h"

#include "logincipher/Wipe.h"

namespace {

// The values exponentiated together: enough to fill the processor's multipliers, few enough to
// stay in registers and the first-level cache.
constexpr std::size_t kBatch = 16;

}  // namespace

void powerAll(std::uint64_t* values, std::size_t count, std::uint64_t exponent,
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
