#pragma once

#include <cstddef>

#include "bridge/TextBuffer.h"

namespace tolvane {

using bridge::TextBuffer;

// The scrambled base64 codec behind LoginCipher::encode64 and LoginCipher::decode64, which say
// what each one writes and returns; the key blobs and the cipher call it directly.

void encode64(char* out, std::size_t outSize, const unsigned char* in, int length);

int decode64(unsigned char* out, std::size_t capacity, const char* in);
int decode64(unsigned char* out, std::size_t capacity, const char* in, std::size_t& written);
int decode64(TextBuffer& out, const char* in);

}  // namespace tolvane
