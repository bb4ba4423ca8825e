#include "logincipher/WordArithmetic.h"

#include <openssl/crypto.h>

namespace {

// The values exponentiated together: enough to fill the processor's multipliers, few enough for
// registers and the stack.
constexpr std::size_t kBatch = 16;

}  // namespace

void powerAll(std::uint64_t* values, std::size_t count, std::uint64_t exponent,
              const WordModulus& modulus) {
  int topBit = 63;
  while (topBit >= 0 && ((exponent >> topBit) & 1u) == 0) --topBit;
  for (std::size_t start = 0; start < count; start += kBatch) {
    const std::size_t size = count - start < kBatch ? count - start : kBatch;
    std::uint64_t* base = values + start;
    std::uint64_t result[kBatch];
    for (std::size_t i = 0; i < size; ++i) result[i] = 1;
    for (int bit = topBit; bit >= 0; --bit) {
      for (std::size_t i = 0; i < size; ++i) result[i] = modulus.multiply(result[i], result[i]);
      if (((exponent >> bit) & 1u) != 0) {
        for (std::size_t i = 0; i < size; ++i) result[i] = modulus.multiply(result[i], base[i]);
      }
    }
    for (std::size_t i = 0; i < size; ++i) base[i] = result[i];
    OPENSSL_cleanse(result, sizeof result);
  }
}
