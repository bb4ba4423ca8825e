#pragma once

#include <openssl/crypto.h>

#include <cstddef>

#include "bridge/TextBuffer.h"

// A zero-filled working buffer for a password, a decrypted text or key material. It is wiped with
// OPENSSL_cleanse when it goes out of scope, on every path, so no secret outlives the call in
// memory that the next call or a core dump could see.
template <std::size_t N>
struct SecretBuffer {
  char bytes[N] = {};

  SecretBuffer() = default;
  SecretBuffer(const SecretBuffer&) = delete;
  SecretBuffer& operator=(const SecretBuffer&) = delete;
  ~SecretBuffer() { OPENSSL_cleanse(bytes, N); }
};

using SecretText = SecretBuffer<kTextBufferSize>;
