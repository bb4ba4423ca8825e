#pragma once

#include <cstddef>
#include <string>

// `length` bytes that cover every byte value, zero included, as arguments of the benchmarks.
inline std::string benchBytes(std::size_t length) {
  std::string bytes(length, '\0');
  for (std::size_t i = 0; i < length; ++i) bytes[i] = static_cast<char>((i * 167 + 13) & 0xFF);
  return bytes;
}

// The same without zero bytes: a text as a native receives it.
inline std::string benchText(std::size_t length) {
  std::string text = benchBytes(length);
  for (char& c : text) c = c == '\0' ? 'z' : c;
  return text;
}
