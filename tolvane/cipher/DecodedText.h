#pragma once

#include <cstddef>

#include "bridge/TextBuffer.h"
#include "tolvane/codec/Base64Codec.h"

namespace tolvane {

using bridge::TextBuffer;

// How decodeText ended.
enum class DecodedText {
  kComplete,  // every group decoded
  kCutShort,  // a group was rejected, or would not fit: the groups before it are the text
  kRefused,   // the encoded text begins with a carriage return: the empty text, which no operation
              // takes
};

// The one decode step of the cipher's texts (a CipherText, a key blob): decode64 of `encoded`
// into `decoded`, keeping room for a terminator, and the zero byte after what was written, so
// that `decoded` holds a terminated text in every outcome. Only those bytes are written (the
// buffer is not zero-filled); their number, the terminator not counted, goes to `written`. The
// decoded bytes may hold zeros, which end the text early.
inline DecodedText decodeText(const char* encoded, TextBuffer& decoded, std::size_t& written) {
  written = 0;
  const int result =
      decode64(reinterpret_cast<unsigned char*>(decoded), sizeof decoded - 1, encoded, written);
  decoded[written] = '\0';
  if (result == 0) return DecodedText::kRefused;
  return result < 0 ? DecodedText::kCutShort : DecodedText::kComplete;
}

}  // namespace tolvane
