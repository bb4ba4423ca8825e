#include "tolvane/secret/SecretBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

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
