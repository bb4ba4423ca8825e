#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "bridge/TextBuffer.h"

// The entry point that libFuzzer calls with each input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// Stops the fuzzer when a property fails; libFuzzer then saves the input as a crash artifact.
inline void fuzzCheck(bool holds, const char* property) {
  if (holds) return;
  std::fprintf(stderr, "property failed: %s\n", property);
  std::abort();
}

// The fuzz input as bytes.
inline std::string_view bytesOf(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// A text as a native passes it on: the bytes up to the first zero byte, at most `limit` of them.
inline std::string_view textOf(std::string_view bytes,
                               std::size_t limit = bridge::kTextBufferSize - 1) {
  return bytes.substr(0, bytes.find('\0')).substr(0, limit);
}

// A heap copy of `text` with its terminating zero and not one byte more, so that AddressSanitizer
// reports any read past the terminator.
inline std::unique_ptr<char[]> exactText(std::string_view text) {
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.data(), text.size());
  copy[text.size()] = '\0';
  return copy;
}

// A zero-filled TextBuffer of its own heap block: a write past its end is reported.
struct HeapTextBuffer {
  bridge::TextBuffer text = {};
};
