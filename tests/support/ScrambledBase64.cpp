#include "tests/support/ScrambledBase64.h"

#include <openssl/evp.h>

#include <cstring>
#include <vector>

#include "tests/support/CipherForms.h"
#include "tolvane/codec/Base64Alphabet.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

std::string oracleEncode(std::string_view bytes) {
  static constexpr char kStandard[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // One more than the encoded length, for the zero that EVP_EncodeBlock appends and the loop below
  // stops at.
  std::vector<unsigned char> standard(encodedLength(bytes.size()) + 1);
  EVP_EncodeBlock(standard.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  std::string translated;
  for (std::size_t i = 0; standard[i] != 0; ++i) {
    if (standard[i] == '=') {
      translated += '.';
    } else {
      // The index in the standard alphabet is the 6-bit value: 'B' is at 1 and becomes
      // kAlphabet[1].
      translated += kAlphabet[std::strchr(kStandard, standard[i]) - kStandard];
    }
  }
  return translated;
}

std::string encode(std::string_view bytes) {
  std::vector<char> out(encodedLength(bytes.size()) + 1, 'x');
  forms::encode64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  return std::string(out.data());
}

Decoded decode(std::string_view text) {
  const std::string input(text);
  TextBuffer out = {};
  const int result = forms::decode64(out, input.c_str());
  const std::size_t length = result > 0 ? static_cast<std::size_t>(result) : std::strlen(out);
  return {result, std::string(out, length)};
}

char at(unsigned position) {
  return kAlphabet[position];
}
