#pragma once

#include <cstddef>
#include <cstring>

#include "bridge/TextBuffer.h"
#include "logincipher/Wipe.h"

// A working buffer for a password, a decrypted text or key material. It starts as the empty text
// and is not zero-filled: whoever writes into it reports how far (wrote, wroteText), and exactly
// that many bytes from the start are wiped (wipeBytes) when it goes out of scope, on
// every path, so that no secret outlives the call in memory that the next call or a core dump
// could see.
template <std::size_t N>
struct SecretBuffer {
  static_assert(N > 0, "a SecretBuffer holds at least its terminator");
  char bytes[N];

  SecretBuffer() { bytes[0] = '\0'; }
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;
  ~SecretBuffer() { wipeBytes(bytes, written_); }

  // The first `count` bytes (at most N) have been written.
  void wrote(std::size_t count) {
    if (count > N) count = N;
    if (count > written_) written_ = count;
  }
  // A terminated text has been written from the start, and nothing beyond its terminator.
  void wroteText() { wrote(strnlen(bytes, N) + 1); }

 private:
  std::size_t written_ = 1;
};

using SecretText = SecretBuffer<kTextBufferSize>;

// A fixed array of numbers that hold secrets (a text's chunks, a key's values), wiped as far as
// it was used.
template <typename T, std::size_t N>
struct SecretArray {
  T values[N];
  std::size_t used = 0;

  SecretArray() = default;
  SecretArray(const SecretArray&) = delete;
  SecretArray& operator=(const SecretArray&) = delete;
  ~SecretArray() { wipeBytes(values, used * sizeof(T)); }
};
