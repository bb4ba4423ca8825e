#pragma once

#include <cstddef>
#include <cstring>

// A text being built in a zero-filled buffer of a fixed size. An append that would not fit,
// terminator included, leaves the text unchanged and reports false.
class BoundedText {
 public:
  BoundedText(char* buffer, std::size_t size) : buffer_(buffer), size_(size) {}

  bool append(const char* text) {
    const std::size_t length = std::strlen(text);
    if (length >= size_ - length_) return false;
    std::memcpy(buffer_ + length_, text, length + 1);
    length_ += length;
    return true;
  }
  std::size_t length() const { return length_; }

 private:
  char* buffer_;
  std::size_t size_;
  std::size_t length_ = 0;
};
