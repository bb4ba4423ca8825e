#pragma once

#include <openssl/crypto.h>

#include <cstddef>
#include <cstring>

#include "bridge/Compiler.h"
#include "tolvane/cpu/CpuFeatures.h"
#include "tolvane/secret/WipeKernels.h"

namespace tolvane {

// Overwrites `size` bytes at `bytes` with zeros in a way that the compiler cannot drop as a dead
// store: the stores, then a barrier that makes the zeros be in memory before it. On x86-64 the
// widest kernel of WipeKernels.h that the processor has; the C library's memset of another
// system (Wine's msvcrt, say) takes 1.7 times as long for 1,024 bytes (tools/bench-windows:
// benchMemset beside benchWipeBytes). Elsewhere memset, which the compiler turns into wide stores.
// A compiler without the barrier takes OpenSSL's OPENSSL_cleanse, a byte at a time through a
// volatile pointer.
inline void wipeBytes(void* bytes, std::size_t size) {
  if (size == 0) return;
  if constexpr (kX86Kernels) {
    if (cpuHas(CpuFeature::kAvx512Bw)) {
      wipeBytesAvx512Bw(bytes, size);
      bridge::keepStores(bytes);
      return;
    }
    if (cpuHas(CpuFeature::kAvx2)) {
      wipeBytesAvx2(bytes, size);
      bridge::keepStores(bytes);
      return;
    }
  }
  if constexpr (bridge::kGnuCompatible) {
    std::memset(bytes, 0, size);
    bridge::keepStores(bytes);
  } else {
    OPENSSL_cleanse(bytes, size);
  }
}

}  // namespace tolvane
