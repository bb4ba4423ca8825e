#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tests/support/CipherForms.h"
#include "tests/support/ScrambledBase64.h"
#include "tolvane/codec/Base64Alphabet.h"
#include "tolvane/codec/Encode64Paths.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

// Lets the expected texts be given as 6-bit values, so that the examples can be worked out by hand
// without knowing the order of the alphabet.
std::string positions(std::initializer_list<unsigned> sextets, std::string_view pad = "") {
  std::string text;
  for (unsigned s : sextets) text += at(s);
  return text + std::string(pad);
}

// Every byte value, in an order that differs from one length to the next.
std::string patternOf(std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) {
    // 167 is odd, so the products run through all 256 byte values before they repeat; length * 31
    // only shifts the starting point.
    bytes[i] = static_cast<char>((i * 167 + length * 31) & 0xFF);
  }
  return bytes;
}

TEST(Base64Alphabet, IndexIsTheInverseOfTheAlphabet) {
  int inAlphabet = 0;
  for (unsigned code = 0; code < 128; ++code) {
    const unsigned char entry = kAlphabetIndex[code];
    if (entry == kNotInAlphabet) continue;
    ++inAlphabet;
    EXPECT_EQ(static_cast<unsigned char>(kAlphabet[entry]), code);
  }
  // Each entry found leads back to its own code, so two codes cannot share one: 64 hits are 64
  // different entries.
  EXPECT_EQ(inAlphabet, 64);
  for (char c : {'\0', '\r', '\n', ' ', '+', '/', '=', '.'}) {
    EXPECT_EQ(kAlphabetIndex[static_cast<unsigned char>(c)], kNotInAlphabet) << int{c};
  }
}

TEST(Base64Alphabet, IsSevenBit) {
  EXPECT_EQ(isSevenBit(-1), 0);
  EXPECT_EQ(isSevenBit(0), 1);
  EXPECT_EQ(isSevenBit(127), 1);
  EXPECT_EQ(isSevenBit(128), 0);
}

TEST(Encode64, WorkedExamples) {
  // The bytes 0x61 0x62 0x63 are 011000 010110 001001 100011 in groups of six bits: 24, 22, 9, 35.
  // With "a" alone, the two bits left over, 01, are filled up to 010000, which is 16.
  EXPECT_EQ(encode("abc"), positions({24, 22, 9, 35}));
  EXPECT_EQ(encode("a"), positions({24, 16}, ".."));
  EXPECT_EQ(encode("ab"), positions({24, 22, 8}, "."));
  // Bytes above 127 have to be taken as unsigned. 0x80 gives 100000, which is 32, and then two
  // zero bits filled up to 0.
  EXPECT_EQ(encode("\xFF\xFE\xFD"), positions({63, 63, 59, 61}));
  EXPECT_EQ(encode("\x80"), positions({32, 0}, ".."));
  EXPECT_EQ(encode(""), "");
}

TEST(Encode64, ZeroOrNegativeLengthWritesTheEmptyText) {
  char out[8] = "xxxxxxx";
  forms::encode64(out, sizeof out, reinterpret_cast<const unsigned char*>("abc"), -3);
  EXPECT_STREQ(out, "");
}

TEST(Encode64, OutputThatWouldNotFitGivesTheEmptyText) {
  char out[5] = "xxxx";
  forms::encode64(out, 4, reinterpret_cast<const unsigned char*>("abc"), 3);  // needs 5
  EXPECT_STREQ(out, "");
  forms::encode64(out, 5, reinterpret_cast<const unsigned char*>("abc"), 3);
  EXPECT_EQ(std::string(out), encode("abc"));
}

TEST(Codec, EveryLengthMatchesTheOracleAndRoundTrips) {
  for (std::size_t length = 0; length < kTextBufferSize; ++length) {
    const std::string bytes = patternOf(length);
    const std::string text = encode(bytes);
    ASSERT_EQ(text, oracleEncode(bytes)) << "length " << length;
    ASSERT_EQ(text.size(), encodedLength(length));
    // The empty text does not round-trip: decode64 answers it with -1, not with 0.
    if (length == 0) continue;
    const Decoded decoded = decode(text);
    ASSERT_EQ(decoded.result, static_cast<int>(length)) << "length " << length;
    ASSERT_EQ(decoded.bytes, bytes) << "length " << length;
  }
}

// A plain encoder of the test's own: the bytes as one bit string, cut into 6-bit values from the
// front, the last value filled with zero bits, and one pad per missing byte of the last group.
std::string referenceEncode(std::string_view bytes) {
  std::string text;
  std::uint32_t bits = 0;
  unsigned held = 0;
  for (unsigned char byte : bytes) {
    // Bits already used are not cleared: they move up and the mask drops them. At most 4 bits wait
    // here, so no more than 12 are needed at a time. For "ab" the first byte gives 24 and leaves 2
    // bits, the second gives 22 and leaves 4.
    bits = (bits << 8) | byte;
    held += 8;
    while (held >= 6) {
      held -= 6;
      text += kAlphabet[(bits >> held) & 63u];
    }
  }
  // For "ab" the 4 bits left, 0010, move up by 2 and become 8; the three characters then get one
  // pad.
  if (held > 0) text += kAlphabet[(bits << (6 - held)) & 63u];
  while (text.size() % 4 != 0) text += kPad;
  return text;
}

TEST(Encode64, EveryPathEveryLengthOfEveryFillMatchesThePlainEncoder) {
  std::mt19937 random(20261222);
  std::string randomBytes(kTextBufferSize - 1, '\0');
  for (char& byte : randomBytes) byte = static_cast<char>(random() & 0xFF);
  const struct {
    const char* name;
    std::string bytes;
  } fills[] = {
      {"random", randomBytes},
      {"all 0x00", std::string(kTextBufferSize - 1, '\x00')},
      {"all 0xFF", std::string(kTextBufferSize - 1, '\xFF')},
  };
  // encode64 itself, with the path it takes on this processor, and every path this processor has.
  const struct {
    const char* name;
    bool viaEncode64;
    Encode64Path path;
  } paths[] = {
      {"encode64", true, Encode64Path::kScalar}, {"scalar", false, Encode64Path::kScalar},
      {"SSSE3", false, Encode64Path::kSsse3},    {"SSE4.1", false, Encode64Path::kSse41},
      {"AVX2", false, Encode64Path::kAvx2},      {"AVX-512 VBMI", false, Encode64Path::kAvx512Vbmi},
  };
  ASSERT_TRUE(canEncode64With(Encode64Path::kScalar)) << "the scalar path runs everywhere";
  constexpr std::size_t kSlack = 64;
  for (const auto& path : paths) {
    if (!path.viaEncode64 && !canEncode64With(path.path)) continue;
    for (const auto& fill : fills) {
      for (std::size_t length = 0; length < kTextBufferSize; ++length) {
        // The input at the end of its own allocation, so that a read past it is a fault under the
        // sanitizers; the output with room to spare, to see that nothing is written past the
        // terminator.
        const std::vector<unsigned char> in(fill.bytes.begin(), fill.bytes.begin() + length);
        const std::string expected = referenceEncode(fill.bytes.substr(0, length));
        std::vector<char> out(expected.size() + 1 + kSlack, 'x');
        if (path.viaEncode64) {
          forms::encode64(out.data(), out.size(), in.data(), static_cast<int>(length));
        } else {
          encode64With(path.path, out.data(), in.data(), length);
        }
        ASSERT_EQ(std::string(out.data()), expected)
            << path.name << ", " << fill.name << ", length " << length;
        ASSERT_EQ(std::string(out.begin() + expected.size() + 1, out.end()),
                  std::string(kSlack, 'x'))
            << path.name << ", " << fill.name << ", length " << length;
      }
    }
  }
}

// encode64 takes a path the processor has: the plain one for fewer than 16 bytes (too few for a
// shuffle), and from where a vector path starts on, for every longer text, the fastest one the
// processor has.
TEST(Encode64, TakesTheFastestPathTheProcessorHasFromWhereItPays) {
  Encode64Path fastest = Encode64Path::kScalar;
  for (const Encode64Path path : {Encode64Path::kSsse3, Encode64Path::kSse41, Encode64Path::kAvx2,
                                  Encode64Path::kAvx512Vbmi}) {
    if (canEncode64With(path)) fastest = path;
  }
  bool vector = false;
  for (std::size_t count = 0; count < kTextBufferSize; ++count) {
    const Encode64Path path = encode64PathFor(count);
    ASSERT_TRUE(canEncode64With(path)) << count;
    if (count < 16) {
      ASSERT_EQ(path, Encode64Path::kScalar) << count;
    }
    if (path != Encode64Path::kScalar) vector = true;
    ASSERT_EQ(path, vector ? fastest : Encode64Path::kScalar) << count;
  }
  EXPECT_EQ(encode64PathFor(kTextBufferSize - 1), fastest);
}

TEST(Codec, PadShapeFollowsTheLength) {
  const struct {
    std::size_t length;
    std::size_t characters;
    std::size_t pads;
  } cases[] = {{1, 4, 2}, {2, 4, 1}, {3, 4, 0}, {4, 8, 2}, {5, 8, 1}, {6, 8, 0}};
  for (const auto& c : cases) {
    const std::string text = encode(patternOf(c.length));
    EXPECT_EQ(text.size(), c.characters) << c.length;
    // Counts the characters after the last one that is not a pad: for one byte that one is at
    // index 1 of 4, so 4 - 1 - 1 = 2.
    EXPECT_EQ(text.size() - text.find_last_not_of('.') - 1, c.pads) << c.length;
  }
}

TEST(Decode64, ResultsTable) {
  const std::string abc = encode("abc");
  const std::string ab = encode("ab");
  const std::string a = encode("a");
  const std::string alphabetOnly = abc + abc.substr(0, 3);     // 7 alphabet characters
  // The '.' in third place limits the group to one byte, but it is a '.' in fourth place that ends
  // the decoding. With abc behind it this group therefore gives "aabc", 4 bytes.
  const std::string padThenAlphabet = a.substr(0, 3) + at(5);  // '.' third, a letter fourth
  // The result is the number of bytes, 0 if a carriage return comes before any group, or -1 if a
  // group is bad, incomplete or missing at the start. Bytes from earlier groups stay in the output
  // even when the result is -1. After a padded group nothing more is read, so garbage behind it
  // does no harm to the result.
  const struct {
    const char* name;
    std::string text;
    int result;
    std::string bytes;
  } cases[] = {
      {"empty", "", -1, ""},
      {"carriage return only", "\r", 0, ""},
      {"plus, blank, carriage return", "+ \r", 0, ""},
      {"one group", abc, 3, "abc"},
      {"two groups", abc + abc, 6, "abcabc"},
      {"leading plus and blank", "+ " + abc, 3, "abc"},
      {"plus without blank", "+" + abc, -1, ""},
      {"blank without plus", " " + abc, -1, ""},
      {"followed by CR LF", abc + "\r\n", 3, "abc"},
      {"followed by LF, no pad", abc + "\n", -1, "abc"},
      {"one pad", ab, 2, "ab"},
      {"one pad, then LF", ab + "\n", 2, "ab"},
      {"two pads", a, 1, "a"},
      {"after a padded group", a + "%%%%garbage", 1, "a"},
      {"five alphabet characters", alphabetOnly.substr(0, 5), -1, "abc"},
      {"six alphabet characters", alphabetOnly.substr(0, 6), -1, "abc"},
      {"seven alphabet characters", alphabetOnly, -1, "abc"},
      {"pad in first place", "." + abc.substr(1), -1, ""},
      {"pad in second place", abc.substr(0, 1) + "." + abc.substr(2), -1, ""},
      {"pad third, letter fourth, more groups", padThenAlphabet + abc, 4, "aabc"},
      {"pad third, letter fourth, at the end", padThenAlphabet, 1, "a"},
      {"bad fourth character", abc.substr(0, 3) + "+", -1, ""},
      {"later bad group keeps earlier bytes", abc + abc.substr(0, 2) + "/=", -1, "abc"},
      {"byte above 127", abc + "\xC3\xA9" + abc.substr(2), -1, "abc"},
  };
  for (const auto& c : cases) {
    const Decoded decoded = decode(c.text);
    EXPECT_EQ(decoded.result, c.result) << c.name;
    EXPECT_EQ(decoded.bytes, c.bytes) << c.name;
  }
}

// One byte takes the six bits of the first place and the top two of the second. 16 and 31, 010000
// and 011111, agree in those two.
TEST(Decode64, IgnoresLowBitsOutsideThePaddedBytes) {
  // "a" is 24 then 16; any value 16..31 in the second place decodes to the same byte.
  EXPECT_EQ(decode(positions({24, 31}, "..")).bytes, "a");
}

TEST(Decode64, AGroupThatWouldNotFitTheCapacityIsRejected) {
  const std::string text = encode("abcdef");
  unsigned char out[8] = {};
  EXPECT_EQ(forms::decode64(out, 5, text.c_str()), -1);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out)), "abc");
  EXPECT_EQ(out[3], 0);
  EXPECT_EQ(forms::decode64(out, 6, text.c_str()), 6);
}

TEST(Decode64, NeverFillsTheTerminatorOfATextBuffer) {
  // 1,364 alphabet characters decode to 1,023 bytes: exactly what a TextBuffer holds as text.
  const std::string longest = encode(patternOf(1023));
  EXPECT_EQ(decode(longest).result, 1023);
  const std::string tooLong = encode(patternOf(1026));
  TextBuffer out = {};
  EXPECT_EQ(forms::decode64(out, tooLong.c_str()), -1);
  EXPECT_EQ(out[kTextBufferSize - 1], '\0');
}

}  // namespace
