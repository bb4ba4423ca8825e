#pragma once

#include <array>
#include <cstddef>

namespace tolvane {

// The 64 characters of the scrambled base64 codec; the character at position i stands for the
// 6-bit value i. Every key blob and cipher text ever written depends on this ordering: it must
// never change.
inline constexpr char kAlphabet[] =
    "dE2taIkXj9vTl_fPWg3woDQZBc0SA41nRUsuHLrzbC8O5yxmVKqGYpJi7eNhFM6-";
static_assert(sizeof kAlphabet == 64 + 1, "kAlphabet holds 64 characters");

// The pad character that ends a short final group.
inline constexpr char kPad = '.';

// Marks a character code outside kAlphabet in kAlphabetIndex.
inline constexpr unsigned char kNotInAlphabet = 0xFF;

namespace base64_detail {
constexpr bool isAlphabetCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
         c == '-';
}
constexpr bool isValidAlphabet() {
  for (std::size_t i = 0; i < 64; ++i) {
    if (!isAlphabetCharacter(kAlphabet[i])) return false;
    for (std::size_t j = 0; j < i; ++j) {
      if (kAlphabet[i] == kAlphabet[j]) return false;
    }
  }
  return true;
}
}  // namespace base64_detail
static_assert(base64_detail::isValidAlphabet(),
              "kAlphabet is A-Z, a-z, 0-9, '_' and '-', each once");

// The inverse of kAlphabet over the character codes 0 to 127, built from it at compile time.
inline constexpr std::array<unsigned char, 128> kAlphabetIndex = [] {
  std::array<unsigned char, 128> index{};
  for (auto& entry : index) entry = kNotInAlphabet;
  for (std::size_t i = 0; i < 64; ++i) {
    index[static_cast<unsigned char>(kAlphabet[i])] = static_cast<unsigned char>(i);
  }
  return index;
}();

// The alphabet in four rows of sixteen, for byte shuffles that look up sixteen characters at
// once: row r holds the characters of the values 16 * r to 16 * r + 15.
alignas(16) inline constexpr std::array<std::array<char, 16>, 4> kAlphabetRows = [] {
  std::array<std::array<char, 16>, 4> rows{};
  for (std::size_t i = 0; i < 64; ++i) rows[i / 16][i % 16] = kAlphabet[i];
  return rows;
}();
static_assert(sizeof kAlphabetRows == 64, "the rows are the 64 characters without gaps");

// 1 if the value is a 7-bit character code (0 to 127), else 0: only those can be alphabet
// characters.
constexpr int isSevenBit(int value) {
  return value >= 0 && value <= 127 ? 1 : 0;
}

// The number of characters (without the terminator) that encode64 writes for `length` bytes.
constexpr std::size_t encodedLength(std::size_t length) {
  return (length + 2) / 3 * 4;
}

}  // namespace tolvane
