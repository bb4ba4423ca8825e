// The cipher's own decimal conversions against the number library's (BN_bn2dec, BN_dec2bn) and
// the standard library's, as oracles.
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tolvane/numbers/DecimalDigits.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

// BN_bin2bn reads the bytes as one big-endian number, so leading zero bytes do not change the text
// and an empty string gives "0". BN_bn2dec allocates its text with OpenSSL's allocator, so it is
// copied into a std::string before OPENSSL_free releases it.
std::string decimalOracle(const std::string& bytes) {
  BIGNUM* number = BN_bin2bn(reinterpret_cast<const unsigned char*>(bytes.data()),
                             static_cast<int>(bytes.size()), nullptr);
  char* text = BN_bn2dec(number);
  std::string decimal(text);
  OPENSSL_free(text);
  BN_free(number);
  return decimal;
}

std::string bytesOracle(const std::string& digits) {
  BIGNUM* number = nullptr;
  // With a null pointer passed in, BN_dec2bn allocates the number itself; the caller frees it.
  BN_dec2bn(&number, digits.c_str());
  // BN_num_bytes counts no leading zero bytes and is 0 for zero, so "0" gives an empty string
  // here, the same form in which decimalToBytes returns zero.
  std::string bytes(static_cast<std::size_t>(BN_num_bytes(number)), '\0');
  BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()));
  BN_free(number);
  return bytes;
}

TEST(WriteDecimal, MatchesToString) {
  // Both sides of several steps in digit count (9 and 10, 99 and 100, 19 and 20 digits), zeros
  // inside and at the end, and both sides of 2^32.
  const std::uint64_t values[] = {0,
                                  1,
                                  9,
                                  10,
                                  99,
                                  100,
                                  101,
                                  1000,
                                  12345,
                                  100000,
                                  1000000007u,
                                  4294967295u,
                                  4294967296u,
                                  9999999999999999999u,
                                  10000000000000000000u,
                                  std::numeric_limits<std::uint64_t>::max()};
  for (const std::uint64_t value : values) {
    // One zeroed byte beyond the longest value, so that out[length] can be read even after 20
    // digits.
    char out[kMaxDigits64 + 1] = {};
    const std::size_t length = writeDecimal(value, out);
    const std::string expected = std::to_string(value);
    EXPECT_EQ(std::string(out, length), expected);
    EXPECT_EQ(out[length], '\0') << "nothing is written after the digits";
    EXPECT_EQ(decimalDigitCount(value), expected.size()) << value;

    // The digits after the first one keep the zeros that follow it.
    char rest[kMaxDigits64] = {};
    // 1000 must give "000" and a single digit must give nothing. This buffer has no spare byte,
    // hence the length test before the byte after the digits is read.
    const std::size_t restLength = writeDecimalAfterFirstDigit(value, rest);
    EXPECT_EQ(std::string(rest, restLength), expected.substr(1)) << value;
    if (restLength < sizeof rest) {
      EXPECT_EQ(rest[restLength], '\0') << value;
    }
  }
}

// Every value below 10^6 and every 7th one up to 10^8, whole and after its first digit: the
// multiplications that divide by 100 and by 10 in every lane at once must be exact for each.
TEST(WriteSmallDecimal, MatchesToStringWithOneStore) {
  for (std::uint64_t value = 0; value < kSmallDecimalLimit; value += value < 1000000 ? 1 : 7) {
    const std::string expected = std::to_string(value);
    for (const std::size_t skip : {0u, 1u}) {
      char out[9] = {};
      const std::size_t length = writeSmallDecimal(value, skip, out);
      ASSERT_EQ(std::string(out, length), expected.substr(skip)) << value << " skip " << skip;
      ASSERT_EQ(out[8], '\0') << "one store of eight bytes";
    }
  }
  char out[8];
  EXPECT_EQ(writeSmallDecimal(99999999, 0, out), 8u);
  EXPECT_EQ(std::string(out, 8), "99999999");
}

TEST(ReadPlainDecimal, TakesOnlyOneToNineteenDigits) {
  const struct {
    const char* text;
    bool taken;
    std::uint64_t value;
  } cases[] = {
      {"0", true, 0},
      {"007", true, 7},
      {"4294967296", true, 4294967296u},
      {"9999999999999999999", true, 9999999999999999999u},
      {"0000000000000000001", true, 1},
      {"10000000000000000000", false, 0},
      {"00000000000000000001", false, 0},
      {"", false, 0},
      {"+1", false, 0},
      {"-1", false, 0},
      {" 1", false, 0},
      {"1 ", false, 0},
      {"12a", false, 0},
  };
  for (const auto& c : cases) {
    const std::optional<std::uint64_t> value = readPlainDecimal(c.text);
    EXPECT_EQ(value.has_value(), c.taken) << c.text;
    EXPECT_EQ(value.value_or(0), c.value) << c.text;
  }
}

TEST(BytesToDecimal, MatchesTheNumberLibraryAtEveryLength) {
  std::mt19937 random(7);
  std::vector<std::size_t> lengths;
  // Each length from 0 to 40, then steps of 37 up to 1002; 1023 is added after the loop because
  // the steps miss it.
  for (std::size_t length = 0; length < 1023; length += length < 40 ? 1 : 37) {
    lengths.push_back(length);
  }
  lengths.push_back(1023);
  for (const std::size_t length : lengths) {
    for (int leadingZeros = 0; leadingZeros < 3; ++leadingZeros) {
      std::string bytes(length, '\0');
      // The first 0, 1 or 2 bytes stay zero. When the length is no greater than leadingZeros, the
      // whole input is zero or empty and "0" is expected.
      for (std::size_t i = static_cast<std::size_t>(leadingZeros); i < length; ++i) {
        bytes[i] = static_cast<char>(random());
      }
      // 1,023 bytes are 8,184 bits, at most 2,464 decimal digits, so 2,500 characters hold every
      // case.
      char out[2500];
      const std::optional<std::size_t> digits = bytesToDecimal(
          reinterpret_cast<const unsigned char*>(bytes.data()), length, out, sizeof out);
      ASSERT_TRUE(digits.has_value()) << length;
      ASSERT_GT(*digits, 0u) << length;
      const std::string expected = decimalOracle(bytes);
      EXPECT_EQ(std::string(out, *digits), expected) << length;

      unsigned char back[1024];
      // The way back is compared with bytesOracle rather than with the input, because the decimal
      // text has lost the leading zero bytes. Inputs of up to 410 bytes have at most 988 digits
      // and so take the first branch.
      const std::optional<std::size_t> count = decimalToBytes(out, *digits, back, sizeof back);
      if (*digits <= 1023) {
        ASSERT_TRUE(count.has_value()) << length;
        EXPECT_EQ(std::string(reinterpret_cast<char*>(back), *count), bytesOracle(expected))
            << length;
      } else {
        EXPECT_EQ(count, std::nullopt) << "more than 1,023 digits are refused";
      }
    }
  }
}

TEST(BytesToDecimal, DigitsThatWouldNotFitGiveNothing) {
  const unsigned char bytes[] = {0xFF, 0xFF};  // 65535
  char out[5];
  // 65535 has five digits: a capacity of 4 is one short, and 5 is enough because no terminator is
  // written.
  EXPECT_EQ(bytesToDecimal(bytes, 2, out, 4), std::nullopt);
  EXPECT_EQ(bytesToDecimal(bytes, 2, out, 0), std::nullopt);
  EXPECT_EQ(bytesToDecimal(bytes, 2, out, 5), std::optional<std::size_t>(5));
  EXPECT_EQ(std::string(out, 5), "65535");
}

TEST(DecimalToBytes, ZeroAndLeadingZerosAndCapacity) {
  unsigned char out[8] = {};
  using Size = std::optional<std::size_t>;
  EXPECT_EQ(decimalToBytes("", 0, out, sizeof out), Size(0));
  EXPECT_EQ(decimalToBytes("0000", 4, out, sizeof out), Size(0));
  // Leading zeros cost no output bytes: 256 is 0x0100, stored big-endian as 1, 0.
  ASSERT_EQ(decimalToBytes("000256", 6, out, sizeof out), Size(2));
  EXPECT_EQ(out[0], 1);
  EXPECT_EQ(out[1], 0);
  // 2^64 is a 1 followed by eight zero bytes, one more than out holds; 2^64 - 1 below fills the
  // eight bytes exactly.
  EXPECT_EQ(decimalToBytes("18446744073709551616", 20, out, sizeof out), std::nullopt)
      << "needs 9 bytes";
  EXPECT_EQ(decimalToBytes("18446744073709551615", 20, out, sizeof out), Size(8));
}

// Both conversions of one number, given as big-endian bytes (leading zero bytes allowed), against
// the number library: the digits, the bytes back from the digits with leading zero digits, and
// the capacities one short of the result and exactly the result, which must leave the output
// untouched and fill it exactly.
void checkBothWays(const std::string& bytes, std::size_t leadingZeroDigits) {
  const std::string digits = decimalOracle(bytes);
  std::vector<char> out(digits.size() + 1, '#');
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  ASSERT_EQ(bytesToDecimal(in, bytes.size(), out.data(), digits.size() - 1), std::nullopt)
      << bytes.size() << " bytes, " << digits;
  ASSERT_EQ(std::string(out.data(), out.size()), std::string(out.size(), '#')) << "untouched";
  ASSERT_EQ(bytesToDecimal(in, bytes.size(), out.data(), digits.size()), digits.size())
      << bytes.size() << " bytes";
  ASSERT_EQ(std::string(out.data(), digits.size()), digits) << bytes.size() << " bytes";
  ASSERT_EQ(out[digits.size()], '#') << "nothing after the digits";

  const std::string text = std::string(leadingZeroDigits, '0') + digits;
  if (text.size() > 1023) {
    unsigned char room[1024];
    EXPECT_EQ(decimalToBytes(text.data(), text.size(), room, sizeof room), std::nullopt)
        << "more than 1,023 digits are refused";
    return;
  }
  const std::string expected = digits == "0" ? std::string() : bytesOracle(digits);
  std::vector<unsigned char> back(expected.size() + 1, 0xA5);
  if (!expected.empty()) {
    ASSERT_EQ(decimalToBytes(text.data(), text.size(), back.data(), expected.size() - 1),
              std::nullopt)
        << text;
    ASSERT_EQ(back, std::vector<unsigned char>(back.size(), 0xA5)) << "untouched";
  }
  ASSERT_EQ(decimalToBytes(text.data(), text.size(), back.data(), expected.size()), expected.size())
      << text;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(back.data()), expected.size()), expected)
      << text;
  EXPECT_EQ(back[expected.size()], 0xA5) << "nothing after the bytes";
}

// The bytes of a number that the number library computes, with `zeros` zero bytes before them.
std::string bytesOf(const BIGNUM* number, std::size_t zeros) {
  std::string bytes(zeros + static_cast<std::size_t>(BN_num_bytes(number)), '\0');
  BN_bn2bin(number, reinterpret_cast<unsigned char*>(bytes.data()) + zeros);
  return bytes;
}

TEST(DecimalConversions, MatchTheNumberLibraryAtTheEdgesOfTheirGroupsAndLimbs) {
  std::mt19937 random(19);
  std::vector<std::string> numbers;
  // All ones at lengths around the 64-bit limbs, and the longest.
  for (const std::size_t length : {1, 7, 8, 9, 15, 16, 17, 175, 176, 177, 1022, 1023}) {
    numbers.emplace_back(length, '\xFF');
  }
  // 10^(19k) - 1, 10^(19k) and 10^(19k) + 1, where the groups of 19 digits turn over; 2^(64k) - 1
  // and 2^(64k), where the limbs do.
  BIGNUM* number = BN_new();
  ASSERT_NE(number, nullptr);
  for (std::size_t k = 1; k <= 129; ++k) {
    const std::string power = "1" + std::string(19 * k, '0');
    ASSERT_NE(BN_dec2bn(&number, power.c_str()), 0);
    for (int step = 0; step < 3; ++step) {
      if (step == 0) BN_sub_word(number, 1);
      if (step > 0) BN_add_word(number, 1);
      if (BN_num_bytes(number) <= 1023) numbers.push_back(bytesOf(number, random() % 3));
    }
  }
  for (int k = 1; k <= 127; ++k) {
    BN_set_word(number, 1);
    BN_lshift(number, number, 64 * k);
    numbers.push_back(bytesOf(number, random() % 3));
    BN_sub_word(number, 1);
    numbers.push_back(bytesOf(number, random() % 3));
  }
  BN_free(number);
  // Random lengths up to the longest, random leading zero bytes among them, zero itself.
  for (int i = 0; i < 300; ++i) {
    std::string bytes(random() % 1024, '\0');
    const std::size_t zeros = random() % 4 == 0 ? random() % (bytes.size() + 1) : 0;
    for (std::size_t j = zeros; j < bytes.size(); ++j) bytes[j] = static_cast<char>(random());
    numbers.push_back(bytes);
  }
  numbers.emplace_back();
  numbers.emplace_back(5, '\0');
  for (const std::string& bytes : numbers) {
    checkBothWays(bytes, random() % 2 == 0 ? 0 : random() % 30);
    if (HasFatalFailure()) return;
  }
}

TEST(DecimalConversions, RefuseMoreThanTheirLongestInputs) {
  const std::string bytes(1024, '\x01');
  const std::string digits(1024, '7');
  std::vector<char> out(2600, '#');
  std::vector<unsigned char> back(1100, 0xA5);
  EXPECT_EQ(bytesToDecimal(reinterpret_cast<const unsigned char*>(bytes.data()), 1024, out.data(),
                           out.size()),
            std::nullopt);
  EXPECT_EQ(decimalToBytes(digits.data(), 1024, back.data(), back.size()), std::nullopt);
  EXPECT_EQ(decimalToBytes(digits.data(), 1023, back.data(), back.size()),
            std::optional<std::size_t>(425));
  EXPECT_EQ(out, std::vector<char>(out.size(), '#'));
}

}  // namespace
