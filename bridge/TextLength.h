#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace bridge {

// The length of the text in the `count` bytes at `bytes`: the index of the first zero byte, or
// `count` when there is none. Eight bytes at a time, so that no platform's C library decides the
// speed (MinGW-w64's strnlen reads one byte at a time).
inline std::size_t textLength(const char* bytes, std::size_t count) {
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHighs = 0x8080808080808080u;
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    std::uint64_t word;
    std::memcpy(&word, bytes + i, sizeof word);
    // Not zero exactly when one of the eight bytes is zero.
    if (((word - kOnes) & ~word & kHighs) != 0) break;
  }
  for (; i < count; ++i) {
    if (bytes[i] == '\0') return i;
  }
  return count;
}

}  // namespace bridge
