#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bridge/ByteArrayBridge.h"
#include "tests/support/FakeJni.h"

using namespace bridge;  // NOLINT(google-build-using-namespace)

namespace {

using Names = std::vector<std::string>;

TEST(CopyInArgument, CopiesLengthThenTheWholeRegionIntoTheBuffer) {
  FakeJni jni;
  jbyteArray array = jni.array("secret");
  TextBuffer buffer;
  // A filler other than zero shows which bytes the copy wrote; in a zeroed buffer a missing
  // terminator would go unnoticed.
  std::memset(buffer, '#', sizeof buffer);
  std::size_t written = 0;
  EXPECT_EQ(copyInArgument(jni.env(), array, buffer, &written), ArgumentCopy::kCopied);
  EXPECT_STREQ(buffer, "secret");
  EXPECT_EQ(written, 7u);
  // Only the text and its terminator are written: the rest of the buffer is not touched.
  EXPECT_EQ(buffer[7], '#');
  EXPECT_EQ(buffer[kTextBufferSize - 1], '#');
  EXPECT_EQ(jni.functionNames(), (Names{"GetArrayLength", "GetByteArrayRegion", "ExceptionCheck"}));
  EXPECT_EQ(jni.calls()[0].array, array);
  EXPECT_EQ(jni.calls()[1].array, array);
  EXPECT_EQ(jni.calls()[1].start, 0);
  EXPECT_EQ(jni.calls()[1].length, 6);
  EXPECT_EQ(jni.outstandingElements(), 0);
  EXPECT_EQ(jni.bytesOf(array), "secret");
}

TEST(CopyInArgument, TextsAtTheEdges) {
  const struct {
    const char* name;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"empty array", "", ""},
      {"zero byte inside", std::string("ab\0cd", 5), "ab"},
      {"leading zero byte", std::string("\0x", 2), ""},
      {"1,023 bytes", std::string(1023, 'q'), std::string(1023, 'q')},
  };
  for (const auto& c : cases) {
    FakeJni jni;
    TextBuffer buffer = {};
    jbyteArray array = jni.array(c.bytes);
    std::size_t written = 0;
    ASSERT_EQ(copyInArgument(jni.env(), array, buffer, &written), ArgumentCopy::kCopied) << c.name;
    // The count follows the array's length, not the text's: "ab\0cd" has 5 bytes, so written is 6
    // although the buffer reads as "ab".
    EXPECT_EQ(written, c.bytes.size() + 1) << c.name;
    EXPECT_EQ(jni.calls()[1].length, static_cast<jsize>(c.bytes.size())) << c.name;
    EXPECT_EQ(jni.bytesOf(array), c.bytes) << c.name;
    EXPECT_EQ(std::string(buffer), c.text) << c.name;
    EXPECT_EQ(buffer[kTextBufferSize - 1], '\0') << c.name;
    EXPECT_EQ(jni.outstandingElements(), 0) << c.name;
  }
}

TEST(CopyInArgument, RefusalsCopyNothing) {
  FakeJni jni;
  TextBuffer buffer = {};
  EXPECT_EQ(copyInArgument(jni.env(), nullptr, buffer), ArgumentCopy::kUnavailable);
  EXPECT_TRUE(jni.calls().empty());

  // 1,024 bytes leave no room for the terminator. The length alone decides, so the region is never
  // requested and the buffer stays empty.
  EXPECT_EQ(copyInArgument(jni.env(), jni.array(std::string(1024, 'q')), buffer),
            ArgumentCopy::kTooLong);
  EXPECT_EQ(jni.functionNames(), Names{"GetArrayLength"});
  EXPECT_EQ(buffer[0], '\0');

  FakeJni failing;
  failing.failElements = true;
  EXPECT_EQ(copyInArgument(failing.env(), failing.array("abc"), buffer),
            ArgumentCopy::kUnavailable);
  EXPECT_EQ(failing.functionNames(),
            (Names{"GetArrayLength", "GetByteArrayRegion", "ExceptionCheck"}));
  EXPECT_EQ(buffer[0], '\0');
}

TEST(MakeResultArray, HoldsTheBytesGiven) {
  for (const std::string& text :
       {std::string(), std::string("a"), std::string("0100"), std::string(1023, 'z')}) {
    FakeJni jni;
    TextBuffer buffer = {};
    text.copy(buffer, text.size());
    jbyteArray array = makeResultArray(jni.env(), buffer, text.size());
    ASSERT_NE(array, nullptr);
    EXPECT_EQ(jni.bytesOf(array), text);
    const auto calls = jni.calls();
    if (text.empty()) {
      ASSERT_EQ(calls.size(), 2u);
    }
    EXPECT_EQ(calls[0].function, "NewByteArray");
    EXPECT_EQ(calls[0].length, static_cast<jsize>(text.size()));
    EXPECT_EQ(calls[1].function, "SetByteArrayRegion");
    EXPECT_EQ(calls[1].start, 0);
    EXPECT_EQ(calls[1].length, static_cast<jsize>(text.size()));
  }
}

TEST(MakeResultArray, NullFromTheVmGivesNull) {
  FakeJni jni;
  jni.failNewArray = true;
  const char text[] = "abc";
  EXPECT_EQ(makeResultArray(jni.env(), text, 3), nullptr);
  EXPECT_EQ(jni.functionNames(), Names{"NewByteArray"});
}

TEST(MakeResultArray, ZeroBytesAreBytesLikeAnyOther) {
  FakeJni jni;
  EXPECT_EQ(jni.bytesOf(makeResultArray(jni.env(), "a\0c", 3)), std::string("a\0c", 3));
}

}  // namespace
