#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "tolvane/secret/SecretBuffer.h"
#include "tolvane/text/TextLength.h"

namespace tolvane {

// The scrambled base64 codec (kAlphabet, pad '.'): the natives, the key blobs and the cipher call
// it.

// Writes the encodedLength(count) characters of the `count` bytes at `in`, and a terminator, into
// the `outSize` bytes at `out`; returns their number. Nothing when they would not fit with the
// terminator: `out` then holds the empty text (when it has a byte at all).
std::optional<std::size_t> encode64(const unsigned char* in, std::size_t count, char* out,
                                    std::size_t outSize);

// The same into a secret buffer, whose text it becomes. False when it would not fit; the buffer
// then holds the empty text.
template <std::size_t N>
bool encode64(const unsigned char* in, std::size_t count, SecretBuffer<N>& out) {
  const std::optional<std::size_t> length = encode64(in, count, out.bytes, N);
  out.setLength(length.value_or(0));
  return length.has_value();
}

// How a decoding ended.
enum class Decode64End {
  kComplete,  // every group decoded
  kCutShort,  // a group was rejected, or would not fit: the bytes of the groups before it stay
  kRefused,   // the text begins with a carriage return (after an optional "+ "): nothing decoded
};

struct Decode64Result {
  Decode64End end;
  std::size_t written;  // the bytes written, of every group decoded
};

// Decodes the text `in` into at most `capacity` bytes of `out`; writes no terminator. A zero byte
// in `in` ends it, as its end does; so do a carriage return and a pad.
Decode64Result decode64(std::string_view in, unsigned char* out, std::size_t capacity);

// The same into a secret buffer, keeping room for a terminator. The buffer's text is what
// decoded up to the first zero byte among the decoded bytes (stored texts decode to bytes without
// zeros; a zero ends a text); the bytes after it are declared for the wipe.
template <std::size_t N>
Decode64End decode64(std::string_view in, SecretBuffer<N>& out) {
  const Decode64Result result = decode64(in, reinterpret_cast<unsigned char*>(out.bytes), N - 1);
  out.holdsBytes(result.written);
  out.setLength(textLength(out.bytes, result.written));
  return result.end;
}

}  // namespace tolvane
