#include "tolvane/text/TextLength.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "tolvane/cpu/CpuFeatures.h"
#include "tolvane/text/TextLengthKernels.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

struct Way {
  const char* name;
  bool runs;
  std::size_t (*length)(const char*, std::size_t);
};

// textLength, and its kernel wherever the processor has it, whatever length textLength takes it
// from.
std::vector<Way> everyWay() {
  std::vector<Way> ways{{"textLength", true, &textLength}};
  if constexpr (kX86Kernels) {
    ways.push_back({"AVX-512BW", cpuHas(CpuFeature::kAvx512Bw), &textLengthAvx512Bw});
  }
  return ways;
}

// A zero byte at every position of texts that end in every part of the wide and the narrow
// steps, after other bytes that are high (0x80, 0xFF) or one (the carries of the word test). The
// bytes end where their allocation ends, so that the sanitizers see a read past the count.
TEST(TextLength, TheFirstZeroByteOrTheCount) {
  for (const Way& way : everyWay()) {
    if (!way.runs) continue;
    for (const char filler : {'a', '\x01', '\x80', '\xFF'}) {
      for (std::size_t count = 0; count <= 200; ++count) {
        std::vector<char> bytes(count, filler);
        EXPECT_EQ(way.length(bytes.data(), count), count) << way.name << " " << count;
        for (std::size_t zero = 0; zero < count; ++zero) {
          bytes[zero] = '\0';
          ASSERT_EQ(way.length(bytes.data(), count), zero)
              << way.name << " " << count << " " << zero;
          if (zero + 1 < count) bytes[zero + 1] = '\0';  // a second zero changes nothing
          ASSERT_EQ(way.length(bytes.data(), count), zero)
              << way.name << " " << count << " " << zero;
          bytes[zero] = filler;
          if (zero + 1 < count) bytes[zero + 1] = filler;
        }
      }
    }
  }
}

// A zero just past the count is not the text's.
TEST(TextLength, AZeroPastTheCountIsNotTheTexts) {
  for (const Way& way : everyWay()) {
    if (!way.runs) continue;
    for (const std::size_t count : {std::size_t{0}, std::size_t{5}, std::size_t{63},
                                    std::size_t{64}, std::size_t{65}, std::size_t{700}}) {
      std::vector<char> bytes(count + 1, 'q');
      bytes[count] = '\0';
      EXPECT_EQ(way.length(bytes.data(), count), count) << way.name << " " << count;
    }
  }
}

// The long texts that wider loads measure: on both sides of the length from which textLength
// takes them, and up to the longest argument, a zero at either end, in the middle and none.
TEST(TextLength, LongTextsOnBothSidesOfTheWideLength) {
  const std::size_t from = kWideLengthFrom;
  for (const Way& way : everyWay()) {
    if (!way.runs) continue;
    for (const std::size_t count : {from - 1, from, from + 1, std::size_t{1023}}) {
      for (const std::size_t zero : {std::size_t{0}, std::size_t{1}, count / 2, count - 1, count}) {
        std::vector<char> bytes(count, '\x80');
        if (zero < count) bytes[zero] = '\0';
        EXPECT_EQ(way.length(bytes.data(), count), zero) << way.name << " " << count << " " << zero;
      }
    }
  }
}

}  // namespace
