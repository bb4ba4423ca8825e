#pragma once

// The library's operations in the forms that the tests and fuzzers state their cases in: each
// writes into a plain TextBuffer and returns an int, 1 for success, 0 for a refusal and -1 for a
// failure of the number library (decode64: the count of bytes written, 0 or -1). The library
// itself speaks bool, enums and texts that know their length; these adapters are test code.

#include <cstddef>
#include <cstring>
#include <optional>
#include <string_view>

#include "bridge/TextBuffer.h"
#include "tolvane/cipher/ChunkCipher.h"
#include "tolvane/codec/Base64Codec.h"
#include "tolvane/keys/KeyBlobs.h"
#include "tolvane/keys/KeyPairInternal.h"
#include "tolvane/numbers/DecimalDigits.h"
#include "tolvane/secret/SecretBuffer.h"

namespace forms {

using bridge::TextBuffer;
using tolvane::CipherArithmetic;

// A source of prime indices for makeKeyPair; tests give a scripted one.
using PrimeIndexDraw = unsigned (*)();

// Copies a text into a TextBuffer with its terminator.
inline void copyText(const tolvane::SecretText& text, TextBuffer& out) {
  std::memcpy(out, text.bytes, text.length() + 1);
}

// encode64 of `length` bytes (none for a length of 0 or less) into `out`, or the empty text when
// the encoding would not fit `outSize` bytes with its terminator.
inline void encode64(char* out, std::size_t outSize, const unsigned char* in, int length) {
  tolvane::encode64(in, length > 0 ? static_cast<std::size_t>(length) : 0, out, outSize);
}

// decode64 of the terminated text `in` into at most `capacity` bytes: the count written, 0 for a
// text that starts with a carriage return, -1 for a rejected group. `written` receives the count
// in every case.
inline int decode64(unsigned char* out, std::size_t capacity, const char* in,
                    std::size_t* written = nullptr) {
  const tolvane::Decode64Result result = tolvane::decode64(std::string_view(in), out, capacity);
  if (written != nullptr) *written = result.written;
  switch (result.end) {
    case tolvane::Decode64End::kComplete:
      return static_cast<int>(result.written);
    case tolvane::Decode64End::kCutShort:
      return -1;
    case tolvane::Decode64End::kRefused:
      return 0;
  }
  return -1;
}

// The same into a TextBuffer, keeping room for the text's terminating zero.
inline int decode64(TextBuffer& out, const char* in) {
  return decode64(reinterpret_cast<unsigned char*>(out), sizeof out - 1, in);
}

inline int statusOf(tolvane::CipherOutcome outcome) {
  return outcome == tolvane::CipherOutcome::kDone      ? 1
         : outcome == tolvane::CipherOutcome::kRefused ? 0
                                                       : -1;
}

// encryptWithPublicBlob: 1, 0 or -1; `out` is unchanged unless the result is 1.
inline int encryptWithPublicBlob(CipherArithmetic arithmetic, const char* publicBlob,
                                 const char* plainText, TextBuffer& out) {
  tolvane::SecretText cipherText;
  const tolvane::CipherOutcome outcome = tolvane::encryptWithPublicBlob(
      arithmetic, std::string_view(publicBlob), std::string_view(plainText), cipherText);
  if (outcome == tolvane::CipherOutcome::kDone) copyText(cipherText, out);
  return statusOf(outcome);
}

// decryptWithPrivateKey: 1 when the decrypted number is not zero, 0 otherwise (with `out` the
// empty text when nothing was decrypted), -1 when the number library failed (`out` unchanged).
inline int decryptWithPrivateKey(CipherArithmetic arithmetic, const char* d, const char* n,
                                 const char* cipherText, TextBuffer& out) {
  tolvane::SecretText plainText;
  const tolvane::Decryption decrypted = tolvane::decryptWithPrivateKey(
      arithmetic, tolvane::KeyTexts{d, n}, std::string_view(cipherText), plainText);
  if (decrypted == tolvane::Decryption::kFailed) return -1;
  copyText(plainText, out);
  return decrypted == tolvane::Decryption::kNumber ? 1 : 0;
}

// makeKeyPair with its five texts: d, n, the PublicKeyBlob, e and the PrivateKeyBlob. 1 when a
// pair was made; 0, with nothing written, when none was.
inline int makeKeyPair(TextBuffer& d, TextBuffer& n, TextBuffer& publicBlob, TextBuffer& e,
                       TextBuffer& privateBlob, PrimeIndexDraw draw) {
  auto fromDraw = [draw] { return draw(); };
  const std::optional<tolvane::KeyPair> pair = tolvane::keys_internal::makeKeyPairWith(fromDraw);
  if (!pair) return 0;
  tolvane::SecretText publicText, privateText;
  if (!tolvane::writePublicKeyBlob(pair->e, pair->n, publicText) ||
      !tolvane::writePrivateKeyBlob(pair->d, pair->n, privateText)) {
    return 0;
  }
  d[tolvane::writeDecimal(pair->d, d)] = '\0';
  n[tolvane::writeDecimal(pair->n, n)] = '\0';
  e[tolvane::writeDecimal(pair->e, e)] = '\0';
  copyText(publicText, publicBlob);
  copyText(privateText, privateBlob);
  return 1;
}

}  // namespace forms
