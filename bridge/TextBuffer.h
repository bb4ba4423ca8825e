#pragma once

#include <cstddef>

// Working storage of one native call: one text and its terminating zero byte, so at most
// kTextBufferSize - 1 bytes of text. Its owner zero-fills it before use (`TextBuffer b = {};`).
inline constexpr std::size_t kTextBufferSize = 1024;
using TextBuffer = char[kTextBufferSize];
