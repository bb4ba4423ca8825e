#pragma once

#include <cstdint>

#include "bridge/TextBuffer.h"

namespace tolvane {

using bridge::kTextBufferSize;
using bridge::TextBuffer;

// A source of prime indices that makeKeyPair can be given in place of the operating system's;
// tests give a scripted one.
using PrimeIndexDraw = unsigned (*)();

// LoginCipher::makeKeyPair: a fresh key pair from kPrimeTable, its decimal texts and both blobs;
// 1 on success, 0 when no pair was made. The primes come from `draw` when one is given.
int makeKeyPair(TextBuffer& d, TextBuffer& n, TextBuffer& publicBlob, TextBuffer& e,
                TextBuffer& privateBlob, PrimeIndexDraw draw);

// Euclid's algorithm with truncating remainders (the sign follows a): gcdInt(a, 0) is a.
std::int32_t gcdInt(std::int32_t a, std::int32_t b);

// makeKeyPair from the operating system's random source, without writing the
// PublicKeyBlob: for the operations that use the pair's e and n only inside the call.
int makeKeyPairWithoutPublicBlob(TextBuffer& d, TextBuffer& n, TextBuffer& e,
                                 TextBuffer& privateBlob);

}  // namespace tolvane
