#pragma once

#include <cstddef>
#include <cstring>

#if !defined(__GNUC__) && !defined(__clang__)
#include <openssl/crypto.h>
#endif

namespace tolvane {

// Overwrites `size` bytes at `bytes` with zeros in a way that the compiler cannot drop as a dead
// store: a plain memset, which the compiler turns into wide stores, followed by an empty
// assembler statement that takes the pointer and clobbers memory, so the zeros must be in memory
// before it. Elsewhere OpenSSL's OPENSSL_cleanse, a byte at a time through a volatile pointer.
inline void wipeBytes(void* bytes, std::size_t size) {
  if (size == 0) return;
#if defined(__GNUC__) || defined(__clang__)
  std::memset(bytes, 0, size);
  __asm__ __volatile__("" : : "r"(bytes) : "memory");
#else
  OPENSSL_cleanse(bytes, size);
#endif
}

}  // namespace tolvane
