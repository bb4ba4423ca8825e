#pragma once

#include <string>
#include <string_view>

// Test helpers around the codec. The oracle is OpenSSL's standard base64 (EVP_EncodeBlock),
// translated character by character into kAlphabet with '.' for '=': independent of encode64.
std::string oracleEncode(std::string_view bytes);
// encode64 of `bytes` as a string.
std::string encode(std::string_view bytes);
// decode64 of `text` into a zero-filled TextBuffer: its result and the bytes it wrote.
struct Decoded {
  int result;
  std::string bytes;  // the buffer up to `result` bytes when positive, else up to the first zero
};
Decoded decode(std::string_view text);
// The kAlphabet character of a 6-bit value.
char at(unsigned position);
