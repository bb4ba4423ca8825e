/*
 * Maps decode64's status and byte count to a terminated text and a DecodedText.
 */
#include "tolvane/cipher/DecodedText.h"

#include "tolvane/codec/Base64Codec.h"

namespace tolvane {

DecodedText decodeText(const char* encoded, TextBuffer& decoded, std::size_t& written) {
  written = 0;
  const int result =
      decode64(reinterpret_cast<unsigned char*>(decoded), sizeof decoded - 1, encoded, written);
  decoded[written] = '\0';
  // Zero is unambiguous here: a complete decode has at least one group, so it returns 1 or more.
  if (result == 0) return DecodedText::kRefused;
  return result < 0 ? DecodedText::kCutShort : DecodedText::kComplete;
}

}  // namespace tolvane
