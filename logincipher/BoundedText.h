#pragma once

#include <cstddef>
#include <cstring>

// Appends the text `tail` to the text in `buffer`, keeping its terminating zero. Returns false,
// leaving the buffer as it was, when the result would not fit.
template <std::size_t N>
bool appendText(char (&buffer)[N], const char* tail) {
  const std::size_t used = strnlen(buffer, N);
  const std::size_t added = std::strlen(tail);
  if (used >= N || added >= N - used) return false;
  std::memcpy(buffer + used, tail, added + 1);
  return true;
}
