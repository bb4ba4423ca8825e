#include "tolvane/numbers/DecimalDigits.h"

#include <array>
#include <cstring>

#include "bridge/Compiler.h"

#include "tolvane/secret/SecretBuffer.h"
#include "tolvane/secret/Wipe.h"

namespace tolvane {

namespace {

constexpr std::uint32_t kBillion = 1000000000u;
// The most digits the conversions accept, and the 32-bit limbs that numbers of that size need:
// 1,023 bytes give 2,464 digits, 275 limbs in base 10^9; 1,023 digits give 107 limbs in base 2^32.
constexpr std::size_t kMaxBytes = 1023;
constexpr std::size_t kMaxDecimalLimbs = 280;
constexpr std::size_t kMaxDigitCount = 1023;
constexpr std::size_t kMaxBinaryLimbs = 110;

// Limbs that hold part of a secret number: wiped as far as they were used.
template <std::size_t N>
using Limbs = SecretArray<std::uint32_t, N>;

// limbs = limbs * factor + carry in base `base`, growing by as many limbs as the carry needs.
template <std::size_t N>
void multiplyAdd(Limbs<N>& limbs, std::uint64_t factor, std::uint64_t carry, std::uint64_t base) {
  for (std::size_t i = 0; i < limbs.size(); ++i) {
    const std::uint64_t x = limbs[i] * factor + carry;
    limbs[i] = static_cast<std::uint32_t>(x % base);
    carry = x / base;
  }
  while (carry != 0 && limbs.size() < N) {
    limbs.push(static_cast<std::uint32_t>(carry % base));
    carry /= base;
  }
}

// The two digits of every number below 100.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// 10^i for i from 0 to 19.
constexpr std::array<std::uint64_t, kMaxDigits64> kPowersOfTen = [] {
  std::array<std::uint64_t, kMaxDigits64> powers{};
  std::uint64_t power = 1;
  for (std::size_t i = 0; i < kMaxDigits64; ++i) {
    powers[i] = power;
    if (i + 1 < kMaxDigits64) power *= 10;
  }
  return powers;
}();

}  // namespace

std::size_t decimalDigitCount(std::uint64_t value) {
  // From the bit length: floor(bits * log10(2)) is the digit count or one less, which the power
  // of ten decides.
  const auto bits = static_cast<std::size_t>(64 - bridge::leadingZeros64(value | 1u));
  const std::size_t guess = (bits * 1233) >> 12;
  return guess + (value >= kPowersOfTen[guess] || value == 0 ? 1 : 0);
}

namespace {

// The nine decimal digits of a limb below 10^9, with its leading zeros.
void writeNineDigits(std::uint32_t limb, char* out) {
  out[0] = static_cast<char>('0' + limb / 100000000u);
  std::uint32_t rest = limb % 100000000u;
  for (std::size_t k = 9; k > 1; k -= 2) {
    std::memcpy(out + k - 2, kPairs + std::size_t{rest % 100} * 2, 2);
    rest /= 100;
  }
}

// Writes the `count` lowest decimal digits of `value`, its leading zeros included, to the `count`
// characters at `out`: two at a time from the end, on 32-bit values with 32-bit divisions by 100,
// which are cheaper.
void writeLowDigits(std::uint64_t value, std::size_t count, char* out) {
  char* p = out + count;
  while (count >= 2 && value > 0xFFFFFFFFu) {
    const auto pair = static_cast<std::size_t>(value % 100) * 2;
    value /= 100;
    p -= 2;
    std::memcpy(p, kPairs + pair, 2);
    count -= 2;
  }
  if (count == 1) {
    p[-1] = static_cast<char>('0' + value % 10);
    return;
  }
  auto small = static_cast<std::uint32_t>(value);  // count is 0 or value fits 32 bits
  while (count >= 2) {
    const std::size_t pair = std::size_t{small % 100} * 2;
    small /= 100;
    p -= 2;
    std::memcpy(p, kPairs + pair, 2);
    count -= 2;
  }
  if (count == 1) p[-1] = static_cast<char>('0' + small % 10);
}

}  // namespace

std::size_t writeDecimal(std::uint64_t value, char* out) {
  const std::size_t count = decimalDigitCount(value);
  writeLowDigits(value, count, out);
  return count;
}

std::size_t writeDecimalAfterFirstDigit(std::uint64_t value, char* out) {
  const std::size_t count = decimalDigitCount(value);
  if (count <= 1) return 0;
  writeLowDigits(value, count - 1, out);
  return count - 1;
}

bool readPlainDecimal(const char* text, std::uint64_t& value) {
  std::uint64_t result = 0;
  std::size_t count = 0;
  for (; text[count] >= '0' && text[count] <= '9'; ++count) {
    if (count == 19) return false;
    result = result * 10 + static_cast<std::uint64_t>(text[count] - '0');
  }
  if (count == 0 || text[count] != '\0') return false;
  value = result;
  return true;
}

std::optional<std::size_t> bytesToDecimal(const unsigned char* bytes, std::size_t count, char* out,
                                          std::size_t capacity) {
  if (count > kMaxBytes || capacity == 0) return std::nullopt;
  // Base 10^9, least significant limb first, fed four bytes at a time: a limb times 2^32 plus the
  // carry stays below 2^64.
  Limbs<kMaxDecimalLimbs> limbs;
  std::size_t position = 0;
  const std::size_t head = count % 4;
  while (position < count) {
    const std::size_t take = position == 0 && head != 0 ? head : 4;
    std::uint64_t group = 0;
    for (std::size_t i = 0; i < take; ++i) group = (group << 8) | bytes[position + i];
    position += take;
    multiplyAdd(limbs, std::uint64_t{1} << (8 * take), group, kBillion);
  }
  if (limbs.size() == 0) {
    out[0] = '0';
    return 1;
  }
  char top[kMaxDigits64];
  const std::size_t topDigits = writeDecimal(limbs[limbs.size() - 1], top);
  const std::size_t digits = topDigits + 9 * (limbs.size() - 1);
  if (digits > capacity) {
    wipeBytes(top, sizeof top);
    return std::nullopt;
  }
  std::memcpy(out, top, topDigits);
  wipeBytes(top, sizeof top);
  char* p = out + topDigits;
  for (std::size_t i = limbs.size() - 1; i-- > 0;) {
    writeNineDigits(limbs[i], p);
    p += 9;
  }
  return digits;
}

std::optional<std::size_t> decimalToBytes(const char* digits, std::size_t count, unsigned char* out,
                                          std::size_t capacity) {
  if (count > kMaxDigitCount) return std::nullopt;
  // Base 2^32, least significant limb first, fed up to nine digits at a time.
  Limbs<kMaxBinaryLimbs> limbs;
  std::size_t position = 0;
  while (position < count) {
    const std::size_t take = count - position < 9 ? count - position : 9;
    std::uint64_t group = 0;
    std::uint64_t factor = 1;
    for (std::size_t i = 0; i < take; ++i) {
      group = group * 10 + static_cast<std::uint64_t>(digits[position + i] - '0');
      factor *= 10;
    }
    position += take;
    multiplyAdd(limbs, factor, group, std::uint64_t{1} << 32);
  }
  std::size_t byteCount = limbs.size() * 4;
  if (limbs.size() != 0) {
    for (std::uint32_t top = limbs[limbs.size() - 1]; (top >> 24) == 0; top <<= 8) --byteCount;
  }
  if (byteCount > capacity) return std::nullopt;
  for (std::size_t i = 0; i < byteCount; ++i) {
    const std::size_t fromEnd = byteCount - 1 - i;
    out[i] = static_cast<unsigned char>(limbs[fromEnd / 4] >> (8 * (fromEnd % 4)));
  }
  return byteCount;
}

}  // namespace tolvane
