// The pieces of every Tolvane native's frame: the copy of an argument into a text that knows its
// length, the LoginCipher of the call, and the result arrays made of the output texts.
#include <com_tovarek_halvessa_common_LoginControl.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FakeJni.h"
#include "tolvane/NativeFrame.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

TEST(CipherStorage, TheOperationRunsOnTheInstanceAndTheInstanceIsReleased) {
  // The storage comes from std::malloc and goes back through the virtual destructor;
  // LeakSanitizer in the sanitizer build sees a release that is missing.
  const LoginCipher* seen = nullptr;
  // The value the operation returns comes back to the caller unchanged, here 7.
  EXPECT_EQ(runOnLoginCipher([&](LoginCipher& cipher) {
              seen = &cipher;
              return 7;
            }),
            7);
  // Compared with null but not dereferenced, as the instance no longer exists.
  EXPECT_NE(seen, nullptr);
}

std::optional<std::string> bytesOf(FakeJni& jni, jbyteArray array) {
  // Keeps a null array apart from an array of length 0, which an empty text gives.
  if (array == nullptr) return std::nullopt;
  return jni.bytesOf(array);
}

void write(SecretText& out, const std::string& text) {
  std::memcpy(out.bytes, text.data(), text.size());
  out.setLength(text.size());
}

TEST(CopyArgument, TheTextAndItsLength) {
  const struct {
    const char* name;
    std::optional<std::string> array;
    bool copied;
    std::string text;
  } cases[] = {
      {"a text", "pass", true, "pass"},
      {"empty", "", true, ""},
      {"a zero byte ends it", std::string("x\0y", 3), true, "x"},
      {"a zero byte first", std::string("\0abc", 4), true, ""},
      {"zero bytes after eight others", std::string("12345678\0z", 10), true, "12345678"},
      {"1,023 bytes", std::string(1023, 'q'), true, std::string(1023, 'q')},
      {"1,024 bytes", std::string(1024, 'q'), false, ""},
      {"null", std::nullopt, false, ""},
  };
  for (const auto& c : cases) {
    FakeJni jni;
    SecretText text;
    const bool copied = copyArgument(jni.env(), c.array ? jni.array(*c.array) : nullptr, text);
    EXPECT_EQ(copied, c.copied) << c.name;
    if (copied) {
      EXPECT_EQ(text.text(), c.text) << c.name;
      EXPECT_EQ(text.bytes[text.length()], '\0') << c.name;
    }
  }
}

// The results of encryptPasswd and encryptMac: the texts with one blank between neighbours.
TEST(MakeJoinedArray, JoinsTheTextsWithBlanks) {
  const std::string longest(kTextBufferSize - 1, 'z');
  const struct {
    const char* name;
    std::vector<std::string> texts;
    std::string result;
  } cases[] = {
      {"two texts", {"ab", "cd"}, "ab cd"},
      {"empty texts keep their blank", {"", ""}, " "},
      {"an empty first text", {"", "cd"}, " cd"},
      {"three texts", {"a", "bc", "d"}, "a bc d"},
      {"the longest texts", {longest, longest, longest}, longest + " " + longest + " " + longest},
  };
  for (const auto& c : cases) {
    FakeJni jni;
    SecretText first, second, third;
    write(first, c.texts[0]);
    write(second, c.texts[1]);
    jbyteArray result = nullptr;
    if (c.texts.size() == 3) {
      write(third, c.texts[2]);
      result = makeJoinedArray(jni.env(), first, second, third);
    } else {
      result = makeJoinedArray(jni.env(), first, second);
    }
    EXPECT_EQ(bytesOf(jni, result), c.result) << c.name;
    EXPECT_EQ(jni.newArrays().size(), 1u) << c.name;
  }
}

TEST(MakeTextArray, TheTextAsItIsAndNullWithoutAnArray) {
  FakeJni jni;
  SecretText text;
  EXPECT_EQ(bytesOf(jni, makeTextArray(jni.env(), text)), "") << "an empty text is an array";
  write(text, "cipher text");
  EXPECT_EQ(bytesOf(jni, makeTextArray(jni.env(), text)), "cipher text");
  jni.failNewArray = true;
  EXPECT_EQ(makeTextArray(jni.env(), text), nullptr);
  EXPECT_EQ(makeJoinedArray(jni.env(), text, text), nullptr);
}

// A native copies its arguments in order and stops at the first that is not copied: the
// operation does not run, and nothing else of the VM is asked.
TEST(NativeFrame, ArgumentsAreCopiedInOrderUntilOneIsNot) {
  using Argument = std::optional<std::string>;
  const std::vector<std::string> copy = {"GetArrayLength", "GetByteArrayRegion", "ExceptionCheck"};
  const struct {
    const char* name;
    std::vector<Argument> arguments;
    std::size_t copied;
  } cases[] = {
      {"the first null", {std::nullopt, "b", "c"}, 0},
      {"the second too long", {"a", std::string(1024, 'q'), "c"}, 1},
      {"the third null", {"a", "b", std::nullopt}, 2},
  };
  for (const auto& c : cases) {
    FakeJni jni;
    jbyteArray arrays[3] = {};
    for (std::size_t i = 0; i < 3; ++i) {
      if (c.arguments[i]) arrays[i] = jni.array(*c.arguments[i]);
    }
    const jboolean result = Java_com_tovarek_halvessa_common_LoginControl_isValidateMac(
        jni.env(), nullptr, arrays[0], arrays[1], arrays[2]);
    EXPECT_EQ(result, JNI_FALSE) << c.name;
    std::vector<std::string> expected;
    for (std::size_t i = 0; i < c.copied; ++i)
      expected.insert(expected.end(), copy.begin(), copy.end());
    // The argument that is not copied: a null array is not asked for its length.
    if (c.arguments[c.copied]) expected.push_back("GetArrayLength");
    EXPECT_EQ(jni.functionNames(), expected) << c.name;
  }
}

}  // namespace
