/*
 * Checks that cutToken copies the text before the first delimiter into the caller's array, removes
 * that token and its delimiter from the TextBuffer in place, and returns the token's length. A
 * token too long for the array is still removed and measured. Each test copies its input without a
 * terminator into a zeroed TextBuffer, whose remaining zeros end the text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bridge/TextBuffer.h"
#include "tolvane/cipher/CutToken.h"

using namespace bridge;   // NOLINT(google-build-using-namespace)
using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

TEST(CutToken, CutsTheFirstTokenAndItsDelimiter) {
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
  };
  for (const auto& c : cases) {
    TextBuffer text = {};
    std::memcpy(text, c.text.data(), c.text.size());
    // The longest token, 127 sevens, fills these 128 bytes exactly once its terminator is added.
    char token[128] = {};
    EXPECT_EQ(cutToken(text, '-', token, sizeof token), c.token.size()) << c.text;
    EXPECT_EQ(std::string(token), c.token) << c.text;
    EXPECT_EQ(std::string(text), c.rest) << c.text;
  }
}

TEST(CutToken, ATokenTooLongForTheAreaIsMeasuredButNotCopied) {
  for (std::size_t length : {128u, 1000u}) {
    TextBuffer text = {};
    const std::string input = std::string(length, '9') + "-42";
    std::memcpy(text, input.data(), input.size());
    char area[130] = {};  // the last two bytes stand guard beyond the 128 given
    EXPECT_EQ(cutToken(text, '-', area, 128), length);
    EXPECT_EQ(std::string(area, sizeof area), std::string(sizeof area, '\0'));
    EXPECT_EQ(std::string(text), "42");
  }
}

TEST(CutToken, EveryCutOnANonEmptyTextShortensIt) {
  TextBuffer text = {};
  std::memcpy(text, "--1---22-", 9);
  std::string tokens;
  int cuts = 0;
  while (text[0] != '\0') {
    char token[128] = {};
    cutToken(text, '-', token, sizeof token);
    tokens += std::string("[") + token + "]";
    // Each cut removes at least one of the nine characters, so a tenth cut means that the loop
    // would not end.
    ASSERT_LT(++cuts, 10);
  }
  EXPECT_EQ(tokens, "[][][1][][][22]");
}

}  // namespace
