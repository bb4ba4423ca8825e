/*
 * Calls the exported to64frombits function on a FakeJni environment, with nullptr as the class
 * argument, and compares the bytes of the array it returns with oracleEncode. The argument is read
 * as text that ends at its first zero byte, must not be empty and may hold 1,023 bytes but not
 * 1,024. Success and failure alike must leave no array elements outstanding, no release without
 * abort and the argument's bytes as they were.
 */
#include <com_tovarek_halvessa_common_LoginControl.h>
#include <gtest/gtest.h>

#include <string>

#include "tests/support/FakeJni.h"
#include "tests/support/ScrambledBase64.h"

namespace {

jbyteArray to64frombits(FakeJni& jni, jbyteArray bits) {
  return Java_com_tovarek_halvessa_common_LoginControl_to64frombits(jni.env(), nullptr, bits);
}

TEST(To64FromBits, EncodesTheArgumentText) {
  // One byte leaves an incomplete group of three, the second text has bytes above 127, and 1,023
  // bytes is the longest accepted length.
  for (const std::string& text : {std::string("a"), std::string("\x80\xFF\x01", 3),
                                  std::string(765, 'k'), std::string(1023, '\xA5')}) {
    FakeJni jni;
    jbyteArray argument = jni.array(text);
    jbyteArray result = to64frombits(jni, argument);
    ASSERT_NE(result, nullptr) << text.size();
    EXPECT_EQ(jni.bytesOf(result), oracleEncode(text));
    EXPECT_EQ(jni.bytesOf(argument), text);
    EXPECT_EQ(jni.outstandingElements(), 0);
    EXPECT_EQ(jni.releasesWithoutAbort(), 0);
  }
}

TEST(To64FromBits, ArrayOf765BytesGives1020Characters) {
  FakeJni jni;
  EXPECT_EQ(jni.bytesOf(to64frombits(jni, jni.array(std::string(765, 'k')))).size(), 1020u);
}

TEST(To64FromBits, TextEndsAtTheFirstZeroByte) {
  FakeJni jni;
  jbyteArray result = to64frombits(jni, jni.array(std::string("ab\0cd", 5)));
  EXPECT_EQ(jni.bytesOf(result), oracleEncode("ab"));
}

TEST(To64FromBits, FailuresGiveNullAndReleaseEverything) {
  const struct {
    const char* name;
    std::string bytes;
    bool nullArgument;
    bool failElements;
    bool failNewArray;
  } cases[] = {
      {"empty array", "", false, false, false},
      {"leading zero byte", std::string("\0abc", 4), false, false, false},
      {"1,024 bytes", std::string(1024, 'q'), false, false, false},
      {"null argument", "", true, false, false},
      {"no elements", "abc", false, true, false},
      {"no result array", "abc", false, false, true},
  };
  for (const auto& c : cases) {
    FakeJni jni;
    jni.failElements = c.failElements;
    jni.failNewArray = c.failNewArray;
    jbyteArray argument = c.nullArgument ? nullptr : jni.array(c.bytes);
    EXPECT_EQ(to64frombits(jni, argument), nullptr) << c.name;
    EXPECT_EQ(jni.outstandingElements(), 0) << c.name;
    EXPECT_EQ(jni.releasesWithoutAbort(), 0) << c.name;
    // Bad input has to be noticed before a result array is made, so newArrays() must be empty
    // except in the case where making that array is itself the failure.
    EXPECT_TRUE(jni.newArrays().empty() || c.failNewArray) << c.name;
    if (!c.nullArgument) {
      EXPECT_EQ(jni.bytesOf(argument), c.bytes) << c.name;
    }
  }
}

}  // namespace
