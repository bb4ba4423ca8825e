#include "tolvane/secret/SecretBuffer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tolvane/cpu/CpuFeatures.h"
#include "tolvane/secret/Wipe.h"
#include "tolvane/secret/WipeKernels.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

// Every way of wiping that this processor can run: each writes zeros over exactly the bytes it is
// given, at every length up to a few of its stores and at every alignment of a cache line, and
// not one byte beside them.
TEST(Wipe, EveryKernelZerosExactlyItsBytesAtEveryLengthAndAlignment) {
  using Wiper = void (*)(void*, std::size_t);
  struct Way {
    const char* name;
    bool runs;
    Wiper wipe;
  };
  std::vector<Way> ways{{"wipeBytes", true, &wipeBytes}};
  if constexpr (kX86Kernels) {
    ways.push_back({"AVX2", cpuHas(CpuFeature::kAvx2), &wipeBytesAvx2});
    ways.push_back({"AVX-512BW", cpuHas(CpuFeature::kAvx512Bw), &wipeBytesAvx512Bw});
  }
  constexpr unsigned char kKept = 0x5a;
  constexpr std::size_t kGuard = 64;
  std::vector<std::size_t> sizes;
  for (std::size_t size = 0; size <= 300; ++size) sizes.push_back(size);
  for (std::size_t size : {511u, 512u, 1001u, 1024u, 1337u, 4099u}) sizes.push_back(size);
  for (const Way& way : ways) {
    if (!way.runs) continue;
    for (std::size_t size : sizes) {
      for (std::size_t offset = 0; offset < 64; ++offset) {
        // Guards on both sides show a store beside the bytes.
        std::vector<unsigned char> memory(kGuard + offset + size + kGuard, kKept);
        const std::size_t first = kGuard + offset;
        way.wipe(memory.data() + first, size);
        std::size_t wrong = memory.size();
        for (std::size_t i = 0; i < memory.size() && wrong == memory.size(); ++i) {
          const bool inside = i >= first && i < first + size;
          if (memory[i] != (inside ? 0 : kKept)) wrong = i;
        }
        ASSERT_EQ(wrong, memory.size())
            << way.name << ", " << size << " bytes at offset " << offset << ": byte " << wrong;
      }
    }
  }
}

#if defined(NATIVES_WIPE_CHECK)

using Values = SecretArray<std::uint64_t, 8>;

TEST(SecretBufferCheck, TextsAndDeclaredBytesPass) {
  SecretText text;
  std::memcpy(text.bytes, "secret", 6);
  text.setLength(6);
  SecretText bytes;
  std::memcpy(bytes.bytes, "se\0cret", 8);
  bytes.holdsBytes(8);
  Values values;
  values.push(1);
  values.push(2);
  values[1] = 3;
}

TEST(SecretBufferCheckDeathTest, AWriteBeyondTheWipedExtentStopsTheProgram) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A text whose writer did not tell its length: the wipe does not reach it.
  EXPECT_DEATH(
      {
        SecretText buffer;
        std::memcpy(buffer.bytes, "secret", 7);
      },
      "written, beyond");
  // A text that grew beyond the length it was given.
  EXPECT_DEATH(
      {
        SecretText buffer;
        buffer.setLength(2);
        std::memcpy(buffer.bytes, "secret", 7);
      },
      "written, beyond");
  // Bytes after the terminator that nobody declared.
  EXPECT_DEATH(
      {
        SecretText buffer;
        std::memcpy(buffer.bytes, "se\0cret", 8);
      },
      "written, beyond");
  // Bytes beyond the declared ones.
  EXPECT_DEATH(
      {
        SecretText buffer;
        buffer.holdsBytes(3);
        std::memcpy(buffer.bytes, "se\0cret", 8);
      },
      "written, beyond");
  // A value past the end of an array's pushed values.
  EXPECT_DEATH(
      {
        Values values;
        values.push(1);
        values.data()[1] = 2;
      },
      "written, beyond");
}

#endif

}  // namespace
