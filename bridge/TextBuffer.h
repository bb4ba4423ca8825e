#pragma once

#include <cstddef>

namespace bridge {

// Working storage of one native call: one text and its terminating zero byte, so at most
// kTextBufferSize - 1 bytes of text. Its owner zero-fills it before use (`TextBuffer b = {};`),
// or only ever reads the terminated text that was written into it.
inline constexpr std::size_t kTextBufferSize = 1024;
using TextBuffer = char[kTextBufferSize];

}  // namespace bridge
