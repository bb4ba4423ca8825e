#include "tolvane/numbers/DecimalDigits.h"

#include <array>
#include <cstring>
#include <type_traits>

#include "bridge/Compiler.h"

#include "tolvane/secret/SecretBuffer.h"
#include "tolvane/secret/Wipe.h"

namespace tolvane {

namespace {

// The most digits the conversions accept, and the limbs that numbers of that size need: 1,023
// bytes give 128 limbs of 64 bits and 2,464 digits, 130 groups of 19; 1,023 digits give 3,399
// bits.
constexpr std::size_t kMaxBytes = 1023;
constexpr std::size_t kMaxBinaryLimbs = (kMaxBytes + 7) / 8;
constexpr std::size_t kGroupDigits = 19;
// A number below 10^2464 has 130 groups, and the last round of bytesToDecimal may add up to three
// zero groups above them.
constexpr std::size_t kMaxGroups = 133;
constexpr std::size_t kMaxDigitCount = 1023;

// The limbs of decimalToBytes: 64 bits, 19 digits at a time, where the processor multiplies 64 by
// 64 bits; else 32 bits and 9 digits, whose product is one instruction there instead of four.
constexpr bool kWideDigitLimbs = NATIVES_HAS_INT128 != 0;
using DigitLimb = std::conditional_t<kWideDigitLimbs, std::uint64_t, std::uint32_t>;
constexpr std::size_t kDigitLimbBits = 8 * sizeof(DigitLimb);
constexpr std::size_t kDigitLimbDigits = kWideDigitLimbs ? 19 : 9;
constexpr std::size_t kMaxDigitLimbs = (3399 + kDigitLimbBits - 1) / kDigitLimbBits;

// 10^19, the largest power of ten below 2^64. Its top bit is set, which the division by its
// reciprocal needs.
constexpr std::uint64_t kTenToThe19 = 10000000000000000000u;
// floor((2^128 - 1) / 10^19) - 2^64.
constexpr std::uint64_t kReciprocal19 = 0xd83c94fb6d2ac34au;

// Limbs that hold part of a secret number: wiped as far as they were used.
template <std::size_t N>
using Limbs = SecretArray<std::uint64_t, N>;

// The limbs of `count` big-endian bytes, least significant first; the top limb may be zero.
template <std::size_t N>
void loadBinaryLimbs(const unsigned char* bytes, std::size_t count, Limbs<N>& limbs) {
  std::size_t end = count;
  for (; end >= 8; end -= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes + end - 8, 8);
    limbs.push(bridge::kLittleEndian ? bridge::byteSwap64(word) : word);
  }
  if (end > 0) {
    std::uint64_t word = 0;
    for (std::size_t i = 0; i < end; ++i) word = (word << 8) | bytes[i];
    limbs.push(word);
  }
}

// One step of a division by 10^19: the quotient of remainder * 2^64 + limb, the new remainder in
// `remainder` (which stays below 10^19). A 2-by-1 division by the reciprocal (Moller and
// Granlund): two products and no division; the corrections are masks, not branches.
NATIVES_ALWAYS_INLINE std::uint64_t divideStep(std::uint64_t& remainder, std::uint64_t limb) {
  std::uint64_t low = 0;
  std::uint64_t quotient = bridge::multiplyWide(kReciprocal19, remainder, low);
  low += limb;
  quotient += remainder + 1 + (low < limb ? 1 : 0);
  std::uint64_t rest = limb - quotient * kTenToThe19;
  const std::uint64_t over = 0 - static_cast<std::uint64_t>(rest > low);
  quotient += over;
  rest += over & kTenToThe19;
  const std::uint64_t again = 0 - static_cast<std::uint64_t>(rest >= kTenToThe19);
  quotient -= again;
  rest -= again & kTenToThe19;
  remainder = rest;
  return quotient;
}

// limbs = limbs * factor + carry in base 2^64 or 2^32, growing by a limb when the carry is left
// over.
template <std::size_t N>
void multiplyAdd(SecretArray<DigitLimb, N>& limbs, std::uint64_t factor, std::uint64_t carry) {
  for (std::size_t i = 0; i < limbs.size(); ++i) {
    if constexpr (kWideDigitLimbs) {
      std::uint64_t low = 0;
      const std::uint64_t high = bridge::multiplyWide(limbs[i], factor, low);
      low += carry;
      carry = high + (low < carry ? 1 : 0);
      limbs[i] = static_cast<DigitLimb>(low);
    } else {
      // factor and carry stay below 2^32: the sum stays below 2^64.
      const std::uint64_t x = std::uint64_t{limbs[i]} * factor + carry;
      limbs[i] = static_cast<DigitLimb>(x);
      carry = x >> 32;
    }
  }
  if (carry != 0 && limbs.size() < N) limbs.push(static_cast<DigitLimb>(carry));
}

// The two digits of every number below 100.
constexpr char kPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

namespace {

// floor(value / 10^8) for any 64-bit value, by a multiplication: 10^8 is 2^8 * 390625, and the
// reciprocal of 390625 scaled by 2^82 is exact for every value below 2^56. A 32-bit processor
// would otherwise call a library division.
std::uint64_t dividedByTenToThe8(std::uint64_t value) {
  return bridge::multiplyHigh(value >> 8, 0xabcc77118461cefdu) >> 18;
}

// The eight decimal digits of a value below 10^8, with its leading zeros: four pairs, found by
// 32-bit divisions by constants, which compile to multiplications.
void writeEightDigits(std::uint32_t value, char* out) {
  const std::uint32_t high = value / 10000;
  const std::uint32_t low = value % 10000;
  std::memcpy(out, kPairs + std::size_t{high / 100} * 2, 2);
  std::memcpy(out + 2, kPairs + std::size_t{high % 100} * 2, 2);
  std::memcpy(out + 4, kPairs + std::size_t{low / 100} * 2, 2);
  std::memcpy(out + 6, kPairs + std::size_t{low % 100} * 2, 2);
}

// The 19 decimal digits of a value below 10^19, with its leading zeros: 3 + 8 + 8 digits.
void writeGroup(std::uint64_t value, char* out) {
  const std::uint64_t upper = dividedByTenToThe8(value);
  const std::uint64_t top = dividedByTenToThe8(upper);
  const auto low =
      static_cast<std::uint32_t>(value) - static_cast<std::uint32_t>(upper) * 100000000u;
  const auto middle =
      static_cast<std::uint32_t>(upper) - static_cast<std::uint32_t>(top) * 100000000u;
  const auto head = static_cast<std::uint32_t>(top);
  out[0] = static_cast<char>('0' + head / 100);
  std::memcpy(out + 1, kPairs + std::size_t{head % 100} * 2, 2);
  writeEightDigits(middle, out + 3);
  writeEightDigits(low, out + 11);
}

// The value of the eight digits at `text`, read as one word: each step joins neighbours, digits
// to pairs, pairs to fours, fours to the eight, instead of a multiplication per digit.
std::uint64_t readEightDigits(const char* text) {
  std::uint64_t word = 0;
  std::memcpy(&word, text, 8);
  if (!bridge::kLittleEndian) word = bridge::byteSwap64(word);  // the first digit lowest
  word -= 0x3030303030303030u;
  word = (word * 10 + (word >> 8)) & 0x00FF00FF00FF00FFu;
  word = (word * 100 + (word >> 16)) & 0x0000FFFF0000FFFFu;
  return (word * 10000 + (word >> 32)) & 0xFFFFFFFFu;
}

// The value of the `count` (at most 19) digits at `text`.
std::uint64_t readDigits(const char* text, std::size_t count) {
  std::uint64_t value = 0;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) value = value * 100000000u + readEightDigits(text + i);
  for (; i < count; ++i) value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
  return value;
}

// The value of the 19 digits at `text`.
std::uint64_t readGroup(const char* text) {
  const std::uint64_t tail = static_cast<std::uint64_t>(text[16] - '0') * 100 +
                             static_cast<std::uint64_t>(text[17] - '0') * 10 +
                             static_cast<std::uint64_t>(text[18] - '0');
  return (readEightDigits(text) * 100000000u + readEightDigits(text + 8)) * 1000 + tail;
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

std::optional<std::uint64_t> readPlainDecimal(std::string_view text) {
  if (text.empty() || text.size() > 19) return std::nullopt;
  std::uint64_t value = 0;
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

std::optional<std::size_t> bytesToDecimal(const unsigned char* bytes, std::size_t count, char* out,
                                          std::size_t capacity) {
  if (count > kMaxBytes || capacity == 0) return std::nullopt;
  Limbs<kMaxBinaryLimbs> limbs;
  loadBinaryLimbs(bytes, count, limbs);
  std::size_t used = limbs.size();
  while (used > 0 && limbs[used - 1] == 0) --used;

  // Each round divides the number by 10^76 as four divisions by 10^19 in one loop, each one
  // dividing the quotient of the one before, a limb behind it: the four remainders, which each
  // step waits for, form independent chains that the processor overlaps (a step's chain is about
  // 15 cycles; four chains measured faster than two on x64, and no slower on x86). Numbers of
  // fewer than three limbs take rounds of two.
  Limbs<kMaxGroups> groups;
  std::uint64_t* x = limbs.data();
  while (used >= 3) {
    std::uint64_t r0 = 0, r1 = 0, r2 = 0, r3 = 0;
    const std::size_t u = used;
    x[u - 1] = divideStep(r0, x[u - 1]);
    x[u - 2] = divideStep(r0, x[u - 2]);
    x[u - 1] = divideStep(r1, x[u - 1]);
    x[u - 3] = divideStep(r0, x[u - 3]);
    x[u - 2] = divideStep(r1, x[u - 2]);
    x[u - 1] = divideStep(r2, x[u - 1]);
    for (std::size_t i = u - 3; i-- > 0;) {
      x[i] = divideStep(r0, x[i]);
      x[i + 1] = divideStep(r1, x[i + 1]);
      x[i + 2] = divideStep(r2, x[i + 2]);
      x[i + 3] = divideStep(r3, x[i + 3]);
    }
    x[0] = divideStep(r1, x[0]);
    x[1] = divideStep(r2, x[1]);
    x[2] = divideStep(r3, x[2]);
    x[0] = divideStep(r2, x[0]);
    x[1] = divideStep(r3, x[1]);
    x[0] = divideStep(r3, x[0]);
    groups.push(r0);
    groups.push(r1);
    groups.push(r2);
    groups.push(r3);
    while (used > 0 && x[used - 1] == 0) --used;
  }
  while (used > 0) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    x[used - 1] = divideStep(low, x[used - 1]);
    for (std::size_t i = used - 1; i-- > 0;) {
      x[i] = divideStep(low, x[i]);
      x[i + 1] = divideStep(high, x[i + 1]);
    }
    x[0] = divideStep(high, x[0]);
    groups.push(low);
    groups.push(high);
    while (used > 0 && x[used - 1] == 0) --used;
  }

  std::size_t top = groups.size();
  while (top > 0 && groups[top - 1] == 0) --top;
  if (top == 0) {
    out[0] = '0';
    return 1;
  }
  const std::size_t topDigits = decimalDigitCount(groups[top - 1]);
  const std::size_t digits = topDigits + kGroupDigits * (top - 1);
  if (digits > capacity) return std::nullopt;
  char first[kGroupDigits];
  writeGroup(groups[top - 1], first);
  std::memcpy(out, first + kGroupDigits - topDigits, topDigits);
  wipeBytes(first, sizeof first);
  char* p = out + topDigits;
  for (std::size_t i = top - 1; i-- > 0;) {
    writeGroup(groups[i], p);
    p += kGroupDigits;
  }
  return digits;
}

std::optional<std::size_t> decimalToBytes(const char* digits, std::size_t count, unsigned char* out,
                                          std::size_t capacity) {
  if (count > kMaxDigitCount) return std::nullopt;
  // Least significant limb first: the leading digits that do not fill a limb's group, then a
  // group at a time.
  SecretArray<DigitLimb, kMaxDigitLimbs> limbs;
  const std::size_t head = count % kDigitLimbDigits;
  if (head != 0) multiplyAdd(limbs, kPowersOfTen[head], readDigits(digits, head));
  for (std::size_t position = head; position < count; position += kDigitLimbDigits) {
    const char* group = digits + position;
    if constexpr (kWideDigitLimbs) {
      multiplyAdd(limbs, kTenToThe19, readGroup(group));
    } else {
      multiplyAdd(limbs, kPowersOfTen[9], readDigits(group, 9));
    }
  }
  constexpr std::size_t kLimbBytes = sizeof(DigitLimb);
  std::size_t used = limbs.size();
  while (used > 0 && limbs[used - 1] == 0) --used;
  std::size_t byteCount = used * kLimbBytes;
  if (used != 0) {
    byteCount -= (bridge::leadingZeros64(limbs[used - 1]) - (64 - kDigitLimbBits)) / 8;
  }
  if (byteCount > capacity) return std::nullopt;
  for (std::size_t i = 0; i < byteCount; ++i) {
    const std::size_t fromEnd = byteCount - 1 - i;
    out[i] =
        static_cast<unsigned char>(limbs[fromEnd / kLimbBytes] >> (8 * (fromEnd % kLimbBytes)));
  }
  return byteCount;
}

}  // namespace tolvane
