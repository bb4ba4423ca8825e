#pragma once

#include <cstddef>

namespace tolvane {

// The vector kernel of textLength (tolvane/text/TextLength.h), defined where kX86Kernels
// (tolvane/cpu/CpuFeatures.h) holds: the index of the first zero byte of the `count` bytes at
// `bytes`, or `count` when there is none, reading only those bytes. The processor must have
// AVX-512BW.
std::size_t textLengthAvx512Bw(const char* bytes, std::size_t count);

}  // namespace tolvane
