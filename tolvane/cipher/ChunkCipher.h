#pragma once

#include <cstdint>
#include <string_view>

#include "tolvane/cipher/CipherArithmetic.h"
#include "tolvane/secret/SecretBuffer.h"

namespace tolvane {

// The chunked cipher. A text is read as one big-endian number, its decimal digits are cut into
// chunks of five, each chunk with a "1" in front is raised to e modulo n, and the values, joined
// with "-", are encoded with encode64: the CipherText. Decryption raises each value to d and
// restores the digits, and from them the text.

// A key as numbers, where 64-bit arithmetic is exact: 2 <= n < 2^32 (every generated pair).
struct WordKey {
  std::uint64_t exponent;
  std::uint64_t n;
};

// A key as the texts that a blob holds: e (or d) and n, foreign texts included.
struct KeyTexts {
  std::string_view exponent;
  std::string_view n;
};

// Encrypts `plainText` under `key` into `out`. False, with `out` empty, when the plain form would
// pass 765 characters (or the text 1,023 bytes).
bool encryptWithWordKey(WordKey key, std::string_view plainText, SecretText& out);

// The same under the texts of a key, on `arithmetic`: kRefused as above, kFailed when the number
// library failed; `out` holds the CipherText only when kDone, else the empty text. The same texts
// as encryptWithWordKey wherever both apply.
CipherOutcome encryptWithKeyTexts(CipherArithmetic arithmetic, KeyTexts key,
                                  std::string_view plainText, SecretText& out);

// The same under the key in a PublicKeyBlob; a blob that is not taken is refused.
CipherOutcome encryptWithPublicBlob(CipherArithmetic arithmetic, std::string_view publicBlob,
                                    std::string_view plainText, SecretText& out);

// Decrypts a CipherText with the texts of d and n into `out` (see Decryption). A token of more than
// 127 characters, or restored digits beyond 1,023, give kNoNumber.
Decryption decryptWithPrivateKey(CipherArithmetic arithmetic, KeyTexts key,
                                 std::string_view cipherText, SecretText& out);

// The key of texts as words, when they allow exact 64-bit arithmetic: plain digit texts of at
// most 19 digits and 2 <= n < 2^32.
bool wordKeyOf(KeyTexts texts, WordKey& key);

}  // namespace tolvane
