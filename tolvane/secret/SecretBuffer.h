#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "bridge/TextBuffer.h"
#include "tolvane/secret/Wipe.h"

#if defined(NATIVES_WIPE_CHECK)
#include <cstdio>
#include <cstdlib>
#endif

namespace tolvane {

using bridge::kTextBufferSize;
using bridge::TextBuffer;

// The secret buffers below are not zero-filled: filling them whole would cost more than the
// arithmetic of a call. Each one knows from its writers how far it must be wiped, so that no
// secret outlives the call in memory that the next call or a core dump could see.
//
// With NATIVES_WIPE_CHECK (the sanitizer and fuzz builds) each new buffer is filled with
// kUnwrittenByte, and the wipe first checks that every byte beyond what it wipes still holds it:
// a write past the extent that the buffer knows stops the program, instead of staying behind.
inline constexpr unsigned char kUnwrittenByte = 0xA5;

// In the check builds: stops the program unless bytes [extent, size) still hold kUnwrittenByte.
inline void checkUnwritten(const void* bytes, std::size_t extent, std::size_t size) {
#if defined(NATIVES_WIPE_CHECK)
  const auto* p = static_cast<const unsigned char*>(bytes);
  for (std::size_t i = extent; i < size; ++i) {
    if (p[i] != kUnwrittenByte) {
      std::fprintf(stderr,
                   "secret buffer %p of %zu bytes: byte %zu written, beyond the %zu it wipes\n",
                   bytes, size, i, extent);
      std::abort();
    }
  }
#else
  (void)bytes;
  (void)extent;
  (void)size;
#endif
}

// A working buffer for a password, a decrypted text or key material. It holds a text that knows
// its length: it starts as the empty text, and whoever writes characters into `bytes` ends the
// text with setLength, which writes the terminator. Bytes that may hold zeros beyond the text (a
// decoded blob, a copied argument) are declared with holdsBytes where they are written. The wipe
// covers everything that was declared, and runs when the buffer goes out of scope, on every path.
template <std::size_t N>
struct SecretBuffer {
  static_assert(N > 0, "a SecretBuffer holds at least its terminator");
  char bytes[N];

  SecretBuffer() {
#if defined(NATIVES_WIPE_CHECK)
    std::memset(bytes, kUnwrittenByte, N);
#endif
    bytes[0] = '\0';
  }
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;
  ~SecretBuffer() {
    checkUnwritten(bytes, extent_, N);
    wipeBytes(bytes, extent_);
  }

  static constexpr std::size_t capacity() {
    return N - 1;
  }
  // The text's length; bytes[length()] is its terminator.
  std::size_t length() const {
    return length_;
  }
  std::string_view text() const {
    return {bytes, length_};
  }
  bool empty() const {
    return length_ == 0;
  }

  // The text is the first `length` bytes (length < N), which the caller wrote: the terminator
  // goes after them.
  void setLength(std::size_t length) {
    bytes[length] = '\0';
    length_ = length;
    holdsBytes(length + 1);
  }
  // The empty text.
  void clear() {
    setLength(0);
  }

  // The first `count` bytes (at most N) may hold bytes beyond the text, zeros among them.
  void holdsBytes(std::size_t count) {
    if (count > N) count = N;
    if (count > extent_) extent_ = count;
  }

 private:
  std::size_t length_ = 0;
  std::size_t extent_ = 1;
};

using SecretText = SecretBuffer<kTextBufferSize>;

// A fixed array of numbers that hold secrets (a text's chunks, a key's values, the limbs of a
// number). Values are added only at the end (push) and changed only below size(), so the array
// knows how far it was used, and that much is wiped.
template <typename T, std::size_t N>
class SecretArray {
 public:
  SecretArray() {
#if defined(NATIVES_WIPE_CHECK)
    std::memset(values_, kUnwrittenByte, sizeof values_);
#endif
  }
  SecretArray(const SecretArray&) = delete;
  SecretArray& operator=(const SecretArray&) = delete;
  ~SecretArray() {
    checkUnwritten(values_, used_ * sizeof(T), sizeof values_);
    wipeBytes(values_, used_ * sizeof(T));
  }

  static constexpr std::size_t capacity() {
    return N;
  }
  std::size_t size() const {
    return used_;
  }
  // The caller keeps size() below capacity().
  void push(T value) {
    values_[used_++] = value;
  }
  // The first size() values.
  T* data() {
    return values_;
  }
  T& operator[](std::size_t i) {
    return values_[i];
  }
  const T& operator[](std::size_t i) const {
    return values_[i];
  }

 private:
  T values_[N];
  std::size_t used_ = 0;
};

}  // namespace tolvane
