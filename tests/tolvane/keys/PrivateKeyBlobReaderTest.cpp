#include <gtest/gtest.h>

#include <string>

#include "tolvane/keys/KeyBlobs.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

TEST(ParseLengthField, ReadsLikeADecimalNumber) {
  const struct {
    // Two characters and the terminator. Leading white space and one sign are accepted, reading
    // stops at the first character that is not a digit, and a field without a leading number
    // counts as 0.
    char field[3];
    int value;
  } cases[] = {
      {"07", 7},  {"16", 16}, {" 7", 7}, {"+7", 7}, {"7x", 7}, {"\t9", 9}, {"00", 0},
      {"-1", -1}, {"a1", 0},  {"+-", 0}, {"  ", 0}, {"", 0},   {"x", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parseLengthField(c.field), c.value) << '"' << c.field << '"';
  }
}

struct Split {
  bool accepted;
  std::string d;
  std::string n;
};

Split split(const std::string& decoded) {
  SecretText d, n;
  const bool accepted = splitPrivateKey(decoded, d, n);
  return {accepted, std::string(d.text()), std::string(n.text())};
}

TEST(SplitPrivateKey, GeneratedLayouts) {
  const struct {
    const char* decoded;
    const char* d;
    const char* n;
  } cases[] = {
      {"0612345612345678", "123456", "12345678"},
      {"07123456712345678", "1234567", "12345678"},
      {"081234567812345678", "12345678", "12345678"},
  };
  for (const auto& c : cases) {
    const Split s = split(c.decoded);
    EXPECT_TRUE(s.accepted) << c.decoded;
    EXPECT_EQ(s.d, c.d) << c.decoded;
    EXPECT_EQ(s.n, c.n) << c.decoded;
  }
}

TEST(SplitPrivateKey, LengthFieldAndDecodedLength) {
  // A text is accepted if the field is at least 1 and at most the text's length minus 5, which
  // leaves at least three characters for n. "011123" has length 6 and field 1, so d is "1" and n
  // is "123". "0712345671a" has length 11, where 7 is above 6, so it is refused. The characters of
  // d and n need not be digits.
  const struct {
    const char* name;
    std::string decoded;
    bool accepted;
    const char* d;
    const char* n;
  } cases[] = {
      {"empty", "", false, "", ""},
      {"one character", "1", false, "", ""},
      {"two characters", "01", false, "", ""},
      {"three characters", "011", false, "", ""},
      {"four characters", "0112", false, "", ""},
      {"five characters, whatever the field", "01123", false, "", ""},
      {"L = len - 5 leaves three characters of n", "011123", true, "1", "123"},
      {"L = len - 5, seven digits", "07123456712a", true, "1234567", "12a"},
      {"L = len - 4 is refused", "0712345671a", false, "", ""},
      {"blank then 7", " 7abcdefg123", true, "abcdefg", "123"},
      {"plus then 7", "+7abcdefg123", true, "abcdefg", "123"},
      {"7 then a letter", "7xabcdefg123", true, "abcdefg", "123"},
      {"two zeros", "00abcdefg123", false, "", ""},
      {"minus then a digit", "-1abcdefg123", false, "", ""},
      {"letter then a digit", "a1abcdefg123", false, "", ""},
  };
  for (const auto& c : cases) {
    const Split s = split(c.decoded);
    EXPECT_EQ(s.accepted, c.accepted) << c.name;
    EXPECT_EQ(s.d, c.d) << c.name;
    EXPECT_EQ(s.n, c.n) << c.name;
  }
}

}  // namespace
