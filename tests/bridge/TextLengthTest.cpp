#include "bridge/TextLength.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A zero byte at every position of texts that end in every part of the wide and the narrow
// steps, after other bytes that are high (0x80, 0xFF) or one (the carries of the word test).
TEST(TextLength, TheFirstZeroByteOrTheCount) {
  for (const char filler : {'a', '\x01', '\x80', '\xFF'}) {
    for (std::size_t count = 0; count <= 100; ++count) {
      std::string bytes(count + 40, filler);  // bytes past `count` are never read as the text
      EXPECT_EQ(bridge::textLength(bytes.data(), count), count) << count;
      for (std::size_t zero = 0; zero < count; ++zero) {
        bytes[zero] = '\0';
        ASSERT_EQ(bridge::textLength(bytes.data(), count), zero) << count << " " << zero;
        if (zero + 1 < count) bytes[zero + 1] = '\0';  // a second zero changes nothing
        ASSERT_EQ(bridge::textLength(bytes.data(), count), zero) << count << " " << zero;
        bytes[zero] = filler;
        if (zero + 1 < count) bytes[zero + 1] = filler;
      }
      bytes[count] = '\0';  // a zero just past the count is not the text's
      EXPECT_EQ(bridge::textLength(bytes.data(), count), count) << count;
    }
  }
}

// The long texts that the C library measures where it can: on both sides of the length from which
// it does, and up to the longest argument, a zero at either end, in the middle and none.
TEST(TextLength, LongTextsOnBothSidesOfTheLibrarysLength) {
  const std::size_t from = bridge::kLibraryLengthFrom;
  for (const std::size_t count : {from - 1, from, from + 1, std::size_t{1023}}) {
    for (const std::size_t zero : {std::size_t{0}, std::size_t{1}, count / 2, count - 1, count}) {
      std::string bytes(count + 40, '\x80');
      if (zero < bytes.size()) bytes[zero] = '\0';
      EXPECT_EQ(bridge::textLength(bytes.data(), count), zero) << count << " " << zero;
    }
  }
}

}  // namespace
