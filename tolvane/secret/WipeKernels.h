#pragma once

#include <cstddef>

namespace tolvane {

// The vector kernels of wipeBytes (tolvane/secret/Wipe.h), one file per instruction set
// (WipeAvx2.cpp, WipeAvx512Bw.cpp), defined where kX86Kernels (tolvane/cpu/CpuFeatures.h) holds.
// Each writes zeros over exactly the `size` bytes at `bytes`, with stores as wide as its registers
// and aligned to them after the first, and touches no byte beside them. They are plain stores:
// wipeBytes keeps them from being dropped. The processor must have the kernel's instruction set.
void wipeBytesAvx2(void* bytes, std::size_t size);
void wipeBytesAvx512Bw(void* bytes, std::size_t size);

}  // namespace tolvane
