/*
 * Exercises the two steps that turn an encoded text into fields: decodeText decodes it into a
 * TextBuffer and reports one of three outcomes, and TokenSplitter hands out the tokens of a text
 * one by one. The splitter is driven by calling next() until done() is true, with rest() showing
 * what is still to come. The decoding tests look at the outcome, the count of bytes written and
 * the buffer around the terminator.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "bridge/TextBuffer.h"
#include "tests/support/ScrambledBase64.h"
#include "tolvane/cipher/DecodedText.h"
#include "tolvane/cipher/TokenSplitter.h"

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

TEST(DecodeText, OutcomesAndTheTextLeft) {
  const std::string abc = encode("abc");
  const std::string zero = encode(std::string("a\0b", 3));
  // A carriage return before the first group refuses the text, while an absent or bad group cuts
  // it short. Whole groups decoded before a bad one stay in the buffer and are counted.
  const struct {
    const char* name;
    std::string encoded;
    DecodedText outcome;
    std::string bytes;  // what was written before the terminator
  } cases[] = {
      {"one group", abc, DecodedText::kComplete, "abc"},
      {"two groups, then CR LF", abc + abc + "\r\n", DecodedText::kComplete, "abcabc"},
      {"a zero byte inside", zero, DecodedText::kComplete, std::string("a\0b", 3)},
      {"empty", "", DecodedText::kCutShort, ""},
      {"bad first group", "%%%%", DecodedText::kCutShort, ""},
      {"bad later group keeps the earlier", abc + "%%%%", DecodedText::kCutShort, "abc"},
      {"carriage return", "\r" + abc, DecodedText::kRefused, ""},
      {"plus, blank, carriage return", "+ \r" + abc, DecodedText::kRefused, ""},
  };
  for (const auto& c : cases) {
    TextBuffer decoded;
    // The filling shows that the terminator was really written, and that nothing was written after
    // it.
    std::memset(decoded, 'x', sizeof decoded);
    std::size_t written = 99;
    EXPECT_EQ(decodeText(c.encoded.c_str(), decoded, written), c.outcome) << c.name;
    // Fatal on a mismatch, because the lines below use written as an index into the buffer.
    ASSERT_EQ(written, c.bytes.size()) << c.name;
    EXPECT_EQ(std::string(decoded, written), c.bytes) << c.name;
    EXPECT_EQ(decoded[written], '\0') << c.name << ": terminated";
    EXPECT_EQ(decoded[written + 1], 'x') << c.name << ": nothing written beyond";
  }
}

TEST(DecodeText, AGroupThatWouldPassTheTerminatorCutsTheTextShort) {
  // 1,026 bytes: the group that would write bytes 1,024 to 1,026 is rejected.
  const std::string encoded = encode(std::string(1026, 'q'));
  TextBuffer decoded;
  std::size_t written = 0;
  EXPECT_EQ(decodeText(encoded.c_str(), decoded, written), DecodedText::kCutShort);
  // 341 groups of 3 bytes make 1,023, which leaves the last of the 1,024 bytes for the terminator.
  EXPECT_EQ(written, 1023u);
  EXPECT_EQ(decoded[1023], '\0');
  EXPECT_EQ(std::string(decoded), std::string(1023, 'q'));
}

}  // namespace
