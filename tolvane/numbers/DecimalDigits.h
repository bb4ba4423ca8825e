#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tolvane {

// Conversions between numbers and their decimal digits, written for the cipher's secrets: they
// allocate nothing and wipe their working storage, so that no digit of a password or a key is
// left in memory that is freed without being cleared.

// The largest number of decimal digits of a 64-bit value.
inline constexpr std::size_t kMaxDigits64 = 20;

// The number of decimal digits of `value` (1 for zero).
std::size_t decimalDigitCount(std::uint64_t value);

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
std::size_t writeSmallDecimal(std::uint64_t value, std::size_t skip, char* out);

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
