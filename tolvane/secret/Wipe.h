#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <cstring>

#include "bridge/Compiler.h"

namespace tolvane {

// Overwrites `size` bytes at `bytes` with zeros in a way that the compiler cannot drop as a dead
// store: a plain memset, which the compiler turns into wide stores, followed by a barrier that
// makes the zeros be in memory before it. A compiler without the barrier takes OpenSSL's
// OPENSSL_cleanse, a byte at a time through a volatile pointer.
inline void wipeBytes(void* bytes, std::size_t size) {
  if (size == 0) return;
  if constexpr (bridge::kGnuCompatible) {
    std::memset(bytes, 0, size);
    bridge::keepStores(bytes);
  } else {
    OPENSSL_cleanse(bytes, size);
  }
}

}  // namespace tolvane
