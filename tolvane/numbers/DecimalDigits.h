#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "bridge/Compiler.h"

namespace tolvane {

// Conversions between numbers and their decimal digits, written for the cipher's secrets: they
// allocate nothing and wipe their working storage, so that no digit of a password or a key is
// left in memory that is freed without being cleared.

// The largest number of decimal digits of a 64-bit value.
inline constexpr std::size_t kMaxDigits64 = 20;

// 10^i for i from 0 to 19.
inline constexpr std::array<std::uint64_t, kMaxDigits64> kPowersOfTen = [] {
  std::array<std::uint64_t, kMaxDigits64> powers{};
  std::uint64_t power = 1;
  for (std::size_t i = 0; i < kMaxDigits64; ++i) {
    powers[i] = power;
    if (i + 1 < kMaxDigits64) power *= 10;
  }
  return powers;
}();

// The number of decimal digits of `value` (1 for zero). Inline: the cipher asks it of every value.
inline std::size_t decimalDigitCount(std::uint64_t value) {
  // From the bit length: floor(bits * log10(2)) is the digit count or one less, which the power
  // of ten decides.
  const auto bits = static_cast<std::size_t>(64 - bridge::leadingZeros64(value | 1u));
  const std::size_t guess = (bits * 1233) >> 12;
  return guess + (value >= kPowersOfTen[guess] || value == 0 ? 1 : 0);
}

// Writes the decimal digits of `value` (no sign, no leading zeros, "0" for zero) to `out`, which
// has room for kMaxDigits64 characters; writes no terminator. Returns the number of digits.
std::size_t writeDecimal(std::uint64_t value, char* out);

// Writes the decimal digits of `value` after its first one (the leading zeros that follow it
// included, nothing for a value below 10) to `out`, which has room for kMaxDigits64 - 1
// characters; writes no terminator. Returns the number of digits written.
std::size_t writeDecimalAfterFirstDigit(std::uint64_t value, char* out);

// Values below this have at most eight digits: writeSmallDecimal writes them with one store.
inline constexpr std::uint64_t kSmallDecimalLimit = 100000000;

// Writes the decimal digits of `value` (below kSmallDecimalLimit), the first `skip` of them left
// out, as one 8-byte store at `out`, which has room for 8 bytes: the bytes after the digits are
// left with other digits. Returns the number of digits written: decimalDigitCount(value) - skip,
// for a `skip` of 0 or 1.
// Inline, so that the writes of neighbouring values overlap in the processor.
inline std::size_t writeSmallDecimal(std::uint64_t value, std::size_t skip, char* out) {
  // The eight digits with leading zeros, the first in the lowest byte: two halves of four digits
  // in 32-bit lanes, split into pairs in 16-bit lanes and into digits in bytes, every lane at
  // once by multiplications that divide exactly below 10,000 (by 100) and 100 (by 10).
  const std::uint64_t high = value / 10000;
  std::uint64_t lanes = high | ((value - high * 10000) << 32);
  std::uint64_t tens = ((lanes * 10486) >> 20) & 0x0000007F0000007Fu;
  lanes = tens | ((lanes - tens * 100) << 16);
  tens = ((lanes * 103) >> 10) & 0x000F000F000F000Fu;
  lanes = tens | ((lanes - tens * 10) << 8);
  lanes |= 0x3030303030303030u;
  // The leading zeros and the skipped digits leave the word at its first byte.
  const std::size_t count = decimalDigitCount(value);
  if (skip >= count) return 0;
  lanes >>= 8 * (8 - count + skip);
  // Byte by byte, the lowest first, which the compiler joins into one store (written out: a loop
  // is not joined). A memcpy into a buffer whose room it knows only at run time (the cipher's
  // texts) is a call to the C library's checked copy under _FORTIFY_SOURCE, for every value.
  out[0] = static_cast<char>(lanes);
  out[1] = static_cast<char>(lanes >> 8);
  out[2] = static_cast<char>(lanes >> 16);
  out[3] = static_cast<char>(lanes >> 24);
  out[4] = static_cast<char>(lanes >> 32);
  out[5] = static_cast<char>(lanes >> 40);
  out[6] = static_cast<char>(lanes >> 48);
  out[7] = static_cast<char>(lanes >> 56);
  return count - skip;
}

// The value of a text of 1 to 19 decimal digits and nothing else; nothing for any other text
// (empty, longer, a sign, a blank, any other character).
std::optional<std::uint64_t> readPlainDecimal(std::string_view text);

// The decimal digits of `count` big-endian bytes read as one unsigned number ("0" for none or for
// zero), written to `out` without a terminator. Returns the number of digits, or nothing when
// they would not fit `capacity` characters or `count` passes 1,023 bytes (2,464 digits).
std::optional<std::size_t> bytesToDecimal(const unsigned char* bytes, std::size_t count, char* out,
                                          std::size_t capacity);

// The bytes of the number whose decimal digits are the `count` characters of `digits` (all of
// them '0' to '9'), big-endian and without leading zero bytes, written to `out`. Returns the
// number of bytes (0 for the number zero), or nothing when they would not fit `capacity` bytes or
// the text has more than 1,023 digits.
std::optional<std::size_t> decimalToBytes(const char* digits, std::size_t count, unsigned char* out,
                                          std::size_t capacity);

}  // namespace tolvane
