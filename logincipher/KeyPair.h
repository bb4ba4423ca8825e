#pragma once

#include <cstdint>

#include "bridge/TextBuffer.h"

class LoginCipher;

// Euclid's algorithm with truncating remainders (the sign follows a): gcdInt(a, 0) is a.
std::int32_t gcdInt(std::int32_t a, std::int32_t b);

// LoginCipher::makeKeyPair from the operating system's random source, without writing the
// PublicKeyBlob: for the operations that use the pair's e and n only inside the call.
int makeKeyPairWithoutPublicBlob(LoginCipher& cipher, TextBuffer& d, TextBuffer& n, TextBuffer& e,
                                 TextBuffer& privateBlob);
