#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/TextBuffer.h"
#include "tests/support/ScrambledBase64.h"
#include "tolvane/cipher/TokenSplitter.h"
#include "tolvane/codec/Base64Codec.h"

using namespace bridge;   // NOLINT(google-build-using-namespace)
using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

// A text of n characters gives at most n tokens, as each one uses up at least one character.
// Breaking off past n + 1 turns an endless loop into a failed comparison.
std::vector<std::string> tokensOf(std::string_view text, char delimiter = '-') {
  std::vector<std::string> tokens;
  for (TokenSplitter splitter(text, delimiter); !splitter.done();) {
    tokens.emplace_back(splitter.next());
    if (tokens.size() > text.size() + 1) break;  // a splitter that stops moving
  }
  return tokens;
}

TEST(TokenSplitter, CutsAtEveryDelimiterAndNotAfterTheLast) {
  using Tokens = std::vector<std::string>;
  // A delimiter ends a token rather than standing between two, so "12-" gives one token, "-" one
  // empty token and "" none. The row with the zero byte passes its length, 4, because a string
  // made from the literal alone would stop at the zero.
  const struct {
    std::string text;
    Tokens tokens;
  } cases[] = {
      {"", {}},
      {"-", {""}},
      {"--", {"", ""}},
      {"12", {"12"}},
      {"12-", {"12"}},
      {"-12", {"", "12"}},
      {"12-345-6", {"12", "345", "6"}},
      {"1--2", {"1", "", "2"}},
      {"--1---22-", {"", "", "1", "", "", "22"}},
      {"a1-+2- ", {"a1", "+2", " "}},
      {std::string("1\0-2", 4), {std::string("1\0", 2), "2"}},
      {std::string(200, '7') + "-1", {std::string(200, '7'), "1"}},
  };
  for (const auto& c : cases) EXPECT_EQ(tokensOf(c.text), c.tokens) << c.text;
}

TEST(TokenSplitter, TheRestIsWhatFollowsTheTokensTaken) {
  TokenSplitter splitter("12-345-6");
  EXPECT_EQ(splitter.rest(), "12-345-6");
  EXPECT_EQ(splitter.next(), "12");
  EXPECT_EQ(splitter.rest(), "345-6");
  EXPECT_EQ(splitter.next(), "345");
  EXPECT_EQ(splitter.next(), "6");
  EXPECT_TRUE(splitter.done());
  EXPECT_EQ(splitter.rest(), "");
  EXPECT_EQ(splitter.next(), "") << "past the end: the empty token";
  EXPECT_TRUE(splitter.done());
}

TEST(TokenSplitter, AnyDelimiter) {
  EXPECT_EQ(tokensOf("a b  c ", ' '), (std::vector<std::string>{"a", "b", "", "c"}));
  EXPECT_EQ(tokensOf("a-b", ' '), (std::vector<std::string>{"a-b"}));
}

// The cut of one token as the cipher's readers make it: the token, and what is left after it and
// its delimiter.
TEST(TokenSplitter, TheFirstTokenAndTheRest) {
  const struct {
    std::string text, token, rest;
  } cases[] = {
      {"12-345-6", "12", "345-6"},
      {"123", "123", ""},
      {"-123", "", "123"},
      {"1--2", "1", "-2"},
      {"12-", "12", ""},
      {"-", "", ""},
      {"", "", ""},
      {std::string(127, '7') + "-1", std::string(127, '7'), "1"},
      {std::string(1000, '9') + "-42", std::string(1000, '9'), "42"},
  };
  for (const auto& c : cases) {
    TokenSplitter splitter(c.text);
    EXPECT_EQ(splitter.next(), c.token) << c.text;
    EXPECT_EQ(splitter.rest(), c.rest) << c.text;
  }
}

TEST(TokenSplitter, EveryCutOnANonEmptyTextShortensIt) {
  std::string tokens;
  int cuts = 0;
  for (TokenSplitter splitter("--1---22-"); !splitter.done();) {
    tokens += "[" + std::string(splitter.next()) + "]";
    ASSERT_LT(++cuts, 10);
  }
  EXPECT_EQ(tokens, "[][][1][][][22]");
}

// The one decode step of the cipher's texts (a CipherText, a key blob): decode64 into a secret
// buffer, whose text ends at the first zero byte among the decoded bytes.
TEST(DecodeText, OutcomesAndTheTextLeft) {
  const std::string abc = encode("abc");
  const std::string zero = encode(std::string("a\0b", 3));
  const struct {
    const char* name;
    std::string encoded;
    Decode64End outcome;
    std::string text;
  } cases[] = {
      {"one group", abc, Decode64End::kComplete, "abc"},
      {"two groups, then CR LF", abc + abc + "\r\n", Decode64End::kComplete, "abcabc"},
      {"a zero byte inside", zero, Decode64End::kComplete, "a"},
      {"empty", "", Decode64End::kCutShort, ""},
      {"bad first group", "%%%%", Decode64End::kCutShort, ""},
      {"bad later group keeps the earlier", abc + "%%%%", Decode64End::kCutShort, "abc"},
      {"carriage return", "\r" + abc, Decode64End::kRefused, ""},
      {"plus, blank, carriage return", "+ \r" + abc, Decode64End::kRefused, ""},
  };
  for (const auto& c : cases) {
    SecretText decoded;
    EXPECT_EQ(decode64(c.encoded, decoded), c.outcome) << c.name;
    EXPECT_EQ(decoded.text(), c.text) << c.name;
    EXPECT_EQ(decoded.bytes[decoded.length()], '\0') << c.name << ": terminated";
  }
}

TEST(DecodeText, AGroupThatWouldPassTheTerminatorCutsTheTextShort) {
  // 1,026 bytes: the group that would write bytes 1,024 to 1,026 is rejected.
  const std::string encoded = encode(std::string(1026, 'q'));
  SecretText decoded;
  EXPECT_EQ(decode64(encoded, decoded), Decode64End::kCutShort);
  EXPECT_EQ(decoded.text(), std::string(1023, 'q'));
  EXPECT_EQ(decoded.bytes[1023], '\0');
}

}  // namespace
