#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tests/support/CipherForms.h"
#include "tests/support/KeyPairHelpers.h"
#include "tests/support/ScrambledBase64.h"
#include "tolvane/codec/Base64Alphabet.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

// Put into the output buffer before each call, so that a call that wrote nothing can be told from
// one that wrote an empty text. A rejected encryption must leave it there; a failed decryption
// leaves it only where the cipher text decodes to 0, and otherwise gives "".
constexpr char kUnchanged[] = "unchanged";

struct Outcome {
  int result;
  std::string out;
};

Outcome encrypt(const std::string& blob, const std::string& text) {
  TextBuffer out = {};
  std::memcpy(out, kUnchanged, sizeof kUnchanged);
  const int result = forms::encryptWithPublicBlob(CipherArithmetic::kExactWhereItFits, blob.c_str(),
                                                  text.c_str(), out);
  EXPECT_LT(strnlen(out, sizeof out), sizeof out);
  return {result, out};
}

Outcome decrypt(const std::string& d, const std::string& n, const std::string& cipherText) {
  TextBuffer out = {};
  std::memcpy(out, kUnchanged, sizeof kUnchanged);
  const int result = forms::decryptWithPrivateKey(CipherArithmetic::kExactWhereItFits, d.c_str(),
                                                  n.c_str(), cipherText.c_str(), out);
  EXPECT_LT(strnlen(out, sizeof out), sizeof out);
  return {result, out};
}

// The plain form inside a CipherText.
std::string plainFormIn(const std::string& cipherText) {
  return decode(cipherText).bytes;
}

// The decimal text of a text read as one big-endian number, by long division on the bytes: an
// oracle for T that does not use the number library.
std::string decimalOf(const std::string& text) {
  std::vector<unsigned> number(text.begin(), text.end());
  // Where char is signed, a byte such as 0xFF arrives here as 4294967295; the mask brings it back
  // to 255.
  for (auto& digit : number) digit &= 0xFFu;
  std::string decimal;
  while (!number.empty()) {
    unsigned remainder = 0;
    std::vector<unsigned> quotient;
    for (unsigned byte : number) {
      // The remainder is at most 9, so value is at most 9 * 256 + 255 = 2559 and the quotient
      // digit still fits a byte. Leading zeros are not stored, which is what empties the number in
      // the end: 65 gives quotient 6 and remainder 5, then an empty quotient and remainder 6,
      // hence "65".
      const unsigned value = remainder * 256 + byte;
      if (!quotient.empty() || value / 10 != 0) quotient.push_back(value / 10);
      remainder = value % 10;
    }
    decimal.insert(decimal.begin(), static_cast<char>('0' + remainder));
    number = quotient;
  }
  return decimal.empty() ? "0" : decimal;
}

// A key pair of the generator, from the smallest and the largest key prime.
class FixedKey : public ::testing::Test {
 protected:
  void SetUp() override {
    pair_ = makeKeyPairFrom({615, 1228});
    ASSERT_EQ(pair_.result, 1);
    e_ = std::stoull(pair_.e);
    n_ = std::stoull(pair_.n);
  }
  // The token that encryption writes for one chunk, worked out without the cipher. The argument
  // includes the 1 in front: the text "A" has T = 65, so its chunk value is 165.
  std::string cipherValue(std::uint64_t chunkValue) const {
    return std::to_string(modularPower(chunkValue, e_, n_));
  }

  KeyPairTexts pair_;
  std::uint64_t e_ = 0, n_ = 0;
};

TEST(DecimalOracle, MatchesKnownValues) {
  EXPECT_EQ(decimalOf(""), "0");
  EXPECT_EQ(decimalOf("A"), "65");
  EXPECT_EQ(decimalOf("abc"), "6382179");
  EXPECT_EQ(decimalOf("abcd"), "1633837924");
  EXPECT_EQ(decimalOf("\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF"), "18446744073709551615");
}

TEST_F(FixedKey, ChunksOfTheEdgeTexts) {
  // The 1 in front keeps zeros that a number would lose: 6382200 splits into 63822 and 00, giving
  // 163822 and 100, and decryption gets "00" back from 100. The last chunk takes whatever digits
  // remain, so 6382179 ends in 79, that is 179.
  const struct {
    std::string text;
    std::vector<std::uint64_t> chunkValues;
  } cases[] = {
      {"abc", {163821, 179}},               // T = 6382179: a last chunk of two digits
      {"abcd", {116338, 137924}},           // T of ten digits: no third, empty chunk
      {"abx", {163822, 100}},               // T = 6382200: a chunk of zeros
      {"A", {165}},                         // T = 65
      {"", {10}},                           // T = "0"
      {"\xFF\xFF\xFF\xFF\xFF\xFF\xFF\xFF",  // T = 18446744073709551615
       {118446, 174407, 137095, 151615}},
  };
  for (const auto& c : cases) {
    const Outcome encrypted = encrypt(pair_.publicBlob, c.text);
    ASSERT_EQ(encrypted.result, 1) << c.text;
    EXPECT_EQ(encrypted.out, oracleEncode(plainFormOf(c.chunkValues, e_, n_))) << c.text;
  }
}

TEST_F(FixedKey, DecryptionRestoresChunksOfZerosAndGivesEmptyForTheEmptyText) {
  const Outcome abx = decrypt(pair_.d, pair_.n, encrypt(pair_.publicBlob, "abx").out);
  EXPECT_EQ(abx.result, 1);
  EXPECT_EQ(abx.out, "abx");
  // The empty text encrypts as the value 10, which restores the digit "0" and so no bytes.
  // Decryption reports 0 for it, the same result as for a failure.
  const Outcome empty = decrypt(pair_.d, pair_.n, encrypt(pair_.publicBlob, "").out);
  EXPECT_EQ(empty.result, 0);
  EXPECT_EQ(empty.out, "");
}

TEST(ChunkCipher, EveryLengthUpTo176RoundTripsUnderManyKeyPairs) {
  std::vector<KeyPairTexts> pairs = {makeKeyPairFrom({615, 616}), makeKeyPairFrom({1227, 1228}),
                                     makeKeyPairFrom({615, 1228})};
  for (int i = 0; i < 12; ++i) pairs.push_back(makeRandomKeyPair());
  std::mt19937 random(176);
  for (const KeyPairTexts& pair : pairs) {
    ASSERT_EQ(pair.result, 1);
    // 176 bytes of 0xFF make a T of 424 digits, hence 85 chunks. With eight-digit values and 84
    // separators that is 85 * 8 + 84 = 764 characters, just within the 765 a plain form may hold.
    // The varied texts avoid zero bytes because the cipher takes its text as a C string.
    for (std::size_t length = 1; length <= 176; ++length) {
      std::string varied(length, '\0');
      for (auto& byte : varied) byte = static_cast<char>(1 + random() % 255);
      for (const std::string& text : {std::string(length, '\xFF'), varied}) {
        const Outcome encrypted = encrypt(pair.publicBlob, text);
        ASSERT_EQ(encrypted.result, 1) << pair.n << " length " << length;
        // At most 85 chunks of at most eight-digit values and their separators.
        ASSERT_LE(plainFormIn(encrypted.out).size(), 764u);
        const Outcome decrypted = decrypt(pair.d, pair.n, encrypted.out);
        ASSERT_EQ(decrypted.result, 1) << pair.n << " length " << length;
        ASSERT_EQ(decrypted.out, text) << pair.n << " length " << length;
      }
    }
  }
}

// With e = 1 and a modulus above every chunk value, each cipher value is its chunk value, so the
// plain form of a T of D digits in k chunks has D + 2k - 1 characters.
TEST(ChunkCipher, ThePlainFormHoldsAtMost765Characters) {
  // The first digit is the length of e, then come e = 1 and n = 10^700.
  const std::string blob = blobOf("11" + ("1" + std::string(700, '0')));
  // The first two texts are both 227 bytes long; only the top byte moves T from 546 to 547 digits.
  // Both need 110 chunks, so the lengths are 546 + 220 - 1 = 765 and 547 + 220 - 1 = 766.
  const struct {
    std::string text;
    std::size_t digits;
    int result;
  } cases[] = {
      {"\x20" + std::string(226, 'A'), 546, 1},  // 110 chunks, 765 characters
      {"\x80" + std::string(226, 'A'), 547, 0},  // 110 chunks, 766 characters
      {std::string(1023, '\xFF'), 2464, 0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(decimalOf(c.text).size(), c.digits);
    const Outcome encrypted = encrypt(blob, c.text);
    EXPECT_EQ(encrypted.result, c.result) << c.digits;
    if (c.result == 1) {
      EXPECT_EQ(encrypted.out.size(), 1020u);
      EXPECT_EQ(plainFormIn(encrypted.out).size(), 765u);
    } else {
      EXPECT_EQ(encrypted.out, kUnchanged);
    }
  }
}

TEST(ChunkCipher, BlobAcceptanceByFirstCharacterAndLength) {
  // A decoded blob is one digit L from 1 to 9, then L characters of e, then n with at least two
  // characters, so L + 3 is the shortest accepted length. Here L = 3, e = 121 and n = 45. The
  // literals in the table are split between the parts, which also keeps the digits after \xB3 from
  // being read as part of that escape.
  const std::string valid =
      "3121"
      "45";
  const struct {
    const char* name;
    std::string blob;
    bool accepted;
    std::uint64_t e, n;
  } cases[] = {
      {"decodes to 0 (carriage return)", "\r" + blobOf(valid), false, 0, 0},
      {"empty", "", false, 0, 0},
      {"first character '0'",
       blobOf("0121"
              "45"),
       false, 0, 0},
      {"first character a letter",
       blobOf("a121"
              "45"),
       false, 0, 0},
      {"first character a sign",
       blobOf("-121"
              "45"),
       false, 0, 0},
      {"first character a blank",
       blobOf(" 121"
              "45"),
       false, 0, 0},
      {"first byte above 127",
       blobOf("\xB3"
              "121"
              "45"),
       false, 0, 0},
      {"one character", blobOf("3"), false, 0, 0},
      {"two characters",
       blobOf("1"
              "5"),
       false, 0, 0},
      {"L + 2 characters",
       blobOf("1"
              "5"
              "3"),
       false, 0, 0},
      {"L + 2 characters, L = 3",
       blobOf("3121"
              "4"),
       false, 0, 0},
      {"L + 3 characters",
       blobOf("1"
              "5"
              "33"),
       true, 5, 33},
      {"L + 3 characters, L = 3", blobOf(valid), true, 121, 45},
      {"L = 9",
       blobOf("9"
              "100000007"
              "97"),
       true, 100000007, 97},
      {"a bad character after valid groups", blobOf(valid) + "*xyz", true, 121, 45},
      {"plus and blank in front", "+ " + blobOf(valid), true, 121, 45},
  };
  for (const auto& c : cases) {
    const Outcome encrypted = encrypt(c.blob, "abc");
    EXPECT_EQ(encrypted.result, c.accepted ? 1 : 0) << c.name;
    if (c.accepted) {
      // These moduli are mostly far below the chunk values, so the text could not be restored, but
      // the values still show which e and n were read. For e = 5 and n = 33, 163821 gives 12 and
      // 179 gives 23, so the plain form is "12-23".
      EXPECT_EQ(plainFormIn(encrypted.out), plainFormOf({163821, 179}, c.e, c.n)) << c.name;
    } else {
      EXPECT_EQ(encrypted.out, kUnchanged) << c.name;
    }
  }
}

TEST(ChunkCipher, ForeignBlobs) {
  const std::string hugeModulus = "1" + std::string(699, '0');  // 700 digits
  const struct {
    const char* name;
    std::string decodedBlob;
    std::string text;
    int result;
    std::string plainForm;    // checked when not empty
    std::size_t plainLength;  // checked when not 0
  } cases[] = {
      {"modulus of zero",
       "3121"
       "00",
       "abc", 1, "0-0", 0},
      {"modulus of zeros", "3121" + std::string(40, '0'), "abc", 1, "0-0", 0},
      // As BN_mod_exp gives it: x^0 is 1 for every modulus but 1 and -1.
      {"modulus of zero and e of zero",
       "10"
       "00",
       "abc", 1, "1-1", 0},
      {"modulus 1",
       "3121"
       "01",
       "abc", 1, "0-0", 0},
      {"two-digit modulus below the chunk values",
       "3121"
       "77",
       "abc", 1, plainFormOf({163821, 179}, 121, 77), 0},
      {"e not digits counts as 0",
       "3abc"
       "12345678",
       "abc", 1, "1-1", 0},
      {"n not digits counts as 0",
       "3121"
       "xyzw",
       "abc", 1, "0-0", 0},
      // The largest chunk value, "1" and 99999, at the moduli where it stops being its own
      // residue: 199,999 reduces it, 200,000 no longer needs to.
      {"modulus of the largest chunk value",
       "3121"
       "199999",
       "\x01\x86\x9f", 1, plainFormOf({199999}, 121, 199999), 0},
      {"modulus just above every chunk value",
       "3121"
       "200000",
       "\x01\x86\x9f", 1, plainFormOf({199999}, 121, 200000), 0},
      {"n read up to its first non-digit",
       "3121"
       "77xy",
       "abc", 1, plainFormOf({163821, 179}, 121, 77), 0},
      // The library's reading of a signed exponent is its own: any values will do.
      {"e with a sign",
       "3-12"
       "77",
       "abc", 1, "", 0},
      // 165^121 has 269 digits, below the modulus: the value is the power itself.
      {"700-digit modulus, one value", "3121" + hugeModulus, "A", 1, "", 269},
      {"700-digit modulus, values too long", "3121" + hugeModulus, "abc", 0, "", 0},
  };
  for (const auto& c : cases) {
    const Outcome encrypted = encrypt(blobOf(c.decodedBlob), c.text);
    EXPECT_EQ(encrypted.result, c.result) << c.name;
    if (c.result == 0) {
      EXPECT_EQ(encrypted.out, kUnchanged) << c.name;
    }
    if (!c.plainForm.empty()) {
      EXPECT_EQ(plainFormIn(encrypted.out), c.plainForm) << c.name;
    }
    if (c.plainLength != 0) {
      EXPECT_EQ(plainFormIn(encrypted.out).size(), c.plainLength) << c.name;
    }
  }
}

TEST_F(FixedKey, DecryptionOfHostileCipherTexts) {
  const std::string a = cipherValue(165);
  const std::string abcFirst = cipherValue(163821), abcLast = cipherValue(179);
  const struct {
    const char* name;
    std::string cipherText;
    int result;
    std::string out;
  } cases[] = {
      {"decodes to 0", "\r", 0, ""},
      {"empty", "", 0, ""},
      {"not base64 at all", "%%%%", 0, ""},
      {"one value", oracleEncode(a), 1, "A"},
      {"leading '-'", oracleEncode("-" + a), 1, "A"},
      {"two '-' in a row", oracleEncode(abcFirst + "--" + abcLast), 1, "abc"},
      {"trailing '-'", oracleEncode(abcFirst + "-" + abcLast + "-"), 1, "abc"},
      {"only separators", oracleEncode("----"), 0, ""},
      {"a one-digit value adds nothing", oracleEncode("1-" + a + "-0"), 1, "A"},
      {"value of the empty text", oracleEncode(cipherValue(10)), 0, ""},
      {"token not digits counts as zero", oracleEncode(a + "-xyz"), 1, "A"},
      {"token of 127 characters", oracleEncode(a + "-" + std::string(127, '0')), 1, "A"},
      {"token of 128 characters", oracleEncode(a + "-" + std::string(128, '0')), 0, ""},
      {"token of 700 characters", oracleEncode(std::string(700, '9')), 0, ""},
      {"valid groups, then a bad one", oracleEncode(a) + "*abc", 1, "A"},
  };
  for (const auto& c : cases) {
    const Outcome decrypted = decrypt(pair_.d, pair_.n, c.cipherText);
    EXPECT_EQ(decrypted.result, c.result) << c.name;
    EXPECT_EQ(decrypted.out, c.out) << c.name;
  }
}

TEST_F(FixedKey, DecryptionWithForeignKeys) {
  const std::string abc = encrypt(pair_.publicBlob, "abc").out;
  // A modulus of zero or of text fails every exponentiation: no digits are restored.
  for (const char* n : {"0", "", "xyz"}) {
    const Outcome decrypted = decrypt(pair_.d, n, abc);
    EXPECT_EQ(decrypted.result, 0) << n;
    EXPECT_EQ(decrypted.out, "") << n;
  }
  // A wrong key is not detected: other bytes, cut at their first zero byte.
  const Outcome wrong = decrypt("1234567", pair_.n, abc);
  // Only the text is checked, because a wrong key may still restore some bytes and report success.
  EXPECT_NE(wrong.out, "abc");
}

// With d = 3 and n = 10^400, the token "12" restores "728" (12^3 = 1728) and "22" restores
// "0648"; a token 2·10^k restores 3k zeros. Three such tokens add 1,020 digits.
TEST(ChunkCipher, RestoredDigitsMayHoldAt1023Characters) {
  const std::string n = "1" + std::string(400, '0');
  // The tokens have 114 and 115 characters, below the 128 at which a token is refused, and the
  // largest cube, 8·10^342, stays below n, so no power is reduced.
  const std::string zeros =
      "-2" + std::string(113, '0') + "-2" + std::string(113, '0') + "-2" + std::string(114, '0');
  // "728" and 1,020 zeros make 1,023 digits, which still fit; "0648" makes 1,024, and the whole
  // decryption then fails with an empty text.
  const Outcome fits = decrypt("3", n, oracleEncode("12" + zeros));
  EXPECT_EQ(fits.result, 1);
  EXPECT_FALSE(fits.out.empty());
  const Outcome overflows = decrypt("3", n, oracleEncode("22" + zeros));
  EXPECT_EQ(overflows.result, 0);
  EXPECT_EQ(overflows.out, "");
}

// Random blobs, texts, keys and cipher texts: nothing may write past a buffer (the sanitizer
// build checks), and the results keep their contracts.
TEST(ChunkCipher, RandomHostileInputs) {
  // The fixed seed gives the same inputs on every run, so a failure can be repeated.
  std::mt19937 random(2023);
  const std::string alphabetAndMore = std::string(kAlphabet) + ".-+ \r\n*\x80\xFF";
  auto randomText = [&](const std::string& from, std::size_t maxLength) {
    std::string text(random() % (maxLength + 1), '\0');
    for (auto& c : text) c = from[random() % from.size()];
    return text;
  };
  auto randomBytes = [&](std::size_t maxLength) {
    std::string text(random() % (maxLength + 1), '\0');
    for (auto& c : text) c = static_cast<char>(1 + random() % 255);
    return text;
  };
  for (int i = 0; i < 3000; ++i) {
    const std::string decodedBlob = randomText("0123456789-x", 30);
    // Two blobs in three are proper encodings of digits, '-' and 'x', so that the reading of L, e
    // and n is exercised as well as the decoding.
    const std::string blob = i % 3 == 0 ? randomText(alphabetAndMore, 1023) : blobOf(decodedBlob);
    const Outcome encrypted = encrypt(blob.substr(0, 1023), randomBytes(300));
    ASSERT_TRUE(encrypted.result == 0 || encrypted.result == 1);
    if (encrypted.result == 0) {
      ASSERT_EQ(encrypted.out, kUnchanged);
    } else {
      ASSERT_LE(encrypted.out.size(), 1020u);
    }

    // '-' stands twice in the set to make separators more frequent and the tokens shorter.
    const std::string plainForm = randomText("0123456789--x", 760);
    const std::string cipherText =
        i % 2 == 0 ? oracleEncode(plainForm) : randomText(alphabetAndMore, 1023);
    const Outcome decrypted =
        decrypt(randomText("0123456789", 12), randomText("0123456789x-", 40), cipherText);
    ASSERT_TRUE(decrypted.result == 0 || decrypted.result == 1);
    // Success promises at least one byte of text. Nothing is asked of the buffer after a 0, which
    // may hold the marker or an empty text.
    if (decrypted.result == 1) {
      ASSERT_FALSE(decrypted.out.empty());
    }
  }
}

}  // namespace
