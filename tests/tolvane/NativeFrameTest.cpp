/*
 * Tests runNative mostly with operations written here in place of the cipher's, so that statuses,
 * texts and arguments can be chosen freely. callFrame turns optional strings into Java arrays and
 * runs the frame for a given result form: JoinedTexts puts the output texts into one array, Truth
 * reduces the status to a boolean, and Encoding returns a single encoded text. The frame copies
 * the arguments one after another and skips the operation as soon as one cannot be copied. The
 * FakeJni's record of calls and new arrays shows how far it got.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FakeJni.h"
#include "tests/support/ScrambledBase64.h"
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

// An argument of a native call: the bytes of an array, or a null array.
using Argument = std::optional<std::string>;

// N is the number of Java arguments and sizes the array handed to runNative; arguments must hold
// at least N entries, since the loop reads that many. Entries without a value stay null.
template <typename Form, std::size_t N, typename Operation>
typename Form::Result callFrame(FakeJni& jni, const std::vector<Argument>& arguments,
                                Operation operation) {
  jbyteArray arrays[N] = {};
  for (std::size_t i = 0; i < N; ++i) {
    if (arguments[i]) arrays[i] = jni.array(*arguments[i]);
  }
  return runNative<Form>(jni.env(), arrays, operation);
}

std::optional<std::string> bytesOf(FakeJni& jni, jbyteArray array) {
  // Keeps a null array apart from an array of length 0, which an empty text gives.
  if (array == nullptr) return std::nullopt;
  return jni.bytesOf(array);
}

void write(TextBuffer& out, const std::string& text) {
  // Copies the ending zero as well, so text may have at most kTextBufferSize - 1 characters.
  std::memcpy(out, text.c_str(), text.size() + 1);
}

// Two arguments, two texts written: the frame of encryptPasswd and encryptMac.
TEST(NativeFrame, JoinsTheTextsWrittenOrGivesNull) {
  // With its ending zero this fills a TextBuffer exactly, and two of them with the blank make an
  // array of 2 * kTextBufferSize - 1 bytes.
  const std::string longest(kTextBufferSize - 1, 'z');
  // Status 1 yields the joined texts, while 0 and -1 give null even though both outputs were
  // written. A null or too long argument gives null in spite of status 1, because the operation
  // does not run. The limit lies between 1,023 and 1,024 bytes.
  const struct {
    const char* name;
    std::vector<Argument> arguments;
    int status;
    std::string first, second;
    std::optional<std::string> result;
    std::vector<std::string> seen;  // the arguments the operation saw; none when it did not run
  } cases[] = {
      {"two texts", {"pass", "word"}, 1, "ab", "cd", "ab cd", {"pass", "word"}},
      {"empty texts keep their blank", {"a", "b"}, 1, "", "", " ", {"a", "b"}},
      {"an empty first text", {"a", "b"}, 1, "", "cd", " cd", {"a", "b"}},
      {"the longest texts", {"a", "b"}, 1, longest, longest, longest + " " + longest, {"a", "b"}},
      {"a refusal", {"a", "b"}, 0, "ab", "cd", std::nullopt, {"a", "b"}},
      {"a failure of the number library", {"a", "b"}, -1, "ab", "cd", std::nullopt, {"a", "b"}},
      {"a zero byte ends an argument", {std::string("x\0y", 3), ""}, 1, "1", "2", "1 2", {"x", ""}},
      {"empty arguments", {"", ""}, 1, "1", "2", "1 2", {"", ""}},
      {"a null first argument", {std::nullopt, "b"}, 1, "ab", "cd", std::nullopt, {}},
      {"a null second argument", {"a", std::nullopt}, 1, "ab", "cd", std::nullopt, {}},
      {"an argument of 1,024 bytes", {"a", std::string(1024, 'q')}, 1, "1", "2", std::nullopt, {}},
      {"an argument of 1,023 bytes",
       {"a", std::string(1023, 'q')},
       1,
       "1",
       "2",
       "1 2",
       {"a", std::string(1023, 'q')}},
  };
  for (const auto& c : cases) {
    FakeJni jni;
    std::vector<std::string> seen;
    const jbyteArray result =
        callFrame<JoinedTexts<2>, 2>(jni, c.arguments,
                                     [&](LoginCipher&, const char* first, const char* second,
                                         TextBuffer& out1, TextBuffer& out2) {
                                       // Stays empty when the frame does not call the operation,
                                       // which is what the empty lists in the table expect.
                                       seen = {first, second};
                                       write(out1, c.first);
                                       write(out2, c.second);
                                       return c.status;
                                     });
    EXPECT_EQ(bytesOf(jni, result), c.result) << c.name;
    EXPECT_EQ(seen, c.seen) << c.name;
    // Counts the result array, not the argument arrays made by jni.array; without a result none
    // may have been made.
    EXPECT_EQ(jni.newArrays().size(), c.result ? 1u : 0u) << c.name;
  }
}

TEST(NativeFrame, ArgumentsAreCopiedInOrderUntilOneIsNot) {
  // Each copied argument takes three calls: length, region, exception check. A null argument is
  // noticed before any call is made for it, and one that is too long after its length: with a
  // second argument of 1,024 bytes that makes 3 + 1 = 4 calls.
  const struct {
    const char* name;
    std::vector<Argument> arguments;
    std::vector<std::string> functions;
  } cases[] = {
      {"all copied",
       {"a", "b", "c"},
       {"GetArrayLength", "GetByteArrayRegion", "ExceptionCheck", "GetArrayLength",
        "GetByteArrayRegion", "ExceptionCheck", "GetArrayLength", "GetByteArrayRegion",
        "ExceptionCheck"}},
      {"the first null", {std::nullopt, "b", "c"}, {}},
      {"the second too long",
       {"a", std::string(1024, 'q'), "c"},
       {"GetArrayLength", "GetByteArrayRegion", "ExceptionCheck", "GetArrayLength"}},
      {"the third null",
       {"a", "b", std::nullopt},
       {"GetArrayLength", "GetByteArrayRegion", "ExceptionCheck", "GetArrayLength",
        "GetByteArrayRegion", "ExceptionCheck"}},
  };
  for (const auto& c : cases) {
    FakeJni jni;
    bool ran = false;
    const jboolean result = callFrame<Truth, 3>(
        jni, c.arguments, [&](LoginCipher&, const char*, const char*, const char*) {
          ran = true;
          return 1;
        });
    // Nine recorded calls mean that all three arguments were copied, the one case here in which
    // the operation runs and the result is JNI_TRUE.
    EXPECT_EQ(result, c.functions.size() == 9 ? JNI_TRUE : JNI_FALSE) << c.name;
    EXPECT_EQ(ran, c.functions.size() == 9) << c.name;
    EXPECT_EQ(jni.functionNames(), c.functions) << c.name;
  }
}

TEST(NativeFrame, OneTextIsTheResultAsItIsAndTruthIsTheStatus) {
  // A status of 2 succeeds like 1, and Truth turns it into JNI_TRUE rather than passing the number
  // on.
  const struct {
    int status;
    std::string text;
    std::optional<std::string> result;
    jboolean truth;
  } cases[] = {
      {1, "cipher text", "cipher text", JNI_TRUE},
      {1, "", "", JNI_TRUE},  // an empty text is an array of length 0
      {2, "x", "x", JNI_TRUE},
      {0, "x", std::nullopt, JNI_FALSE},
      {-1, "x", std::nullopt, JNI_FALSE},
  };
  for (const auto& c : cases) {
    FakeJni jni;
    const jbyteArray result =
        callFrame<JoinedTexts<1>, 1>(jni, {"in"}, [&](LoginCipher&, const char*, TextBuffer& out) {
          write(out, c.text);
          return c.status;
        });
    EXPECT_EQ(bytesOf(jni, result), c.result) << c.status << " " << c.text;
    const jboolean truth =
        callFrame<Truth, 1>(jni, {"in"}, [&](LoginCipher&, const char*) { return c.status; });
    EXPECT_EQ(truth, c.truth) << c.status;
  }
}

TEST(NativeFrame, AnEncodingIsNullWhenEmpty) {
  // Encoding goes by the text and not by a status, so an empty output is what gives null. An
  // argument that begins with a zero byte counts as empty. The 1,023 bytes become 1023 / 3 * 4 =
  // 1364 characters.
  const struct {
    std::string argument;
    std::optional<std::string> result;
  } cases[] = {
      {"abc", oracleEncode("abc")},
      {std::string(1023, '\xA5'), oracleEncode(std::string(1023, '\xA5'))},
      {"", std::nullopt},
      {std::string("\0abc", 4), std::nullopt},
  };
  for (const auto& c : cases) {
    FakeJni jni;
    const jbyteArray result = callFrame<Encoding, 1>(jni, {c.argument}, &LoginCipher::encode64);
    EXPECT_EQ(bytesOf(jni, result), c.result) << c.argument;
  }
  // An operation that leaves the empty text is no encoding either.
  FakeJni jni;
  // Writes just the ending zero, so the null comes from the empty output and not from the
  // argument.
  const jbyteArray none = callFrame<Encoding, 1>(
      jni, {"abc"},
      [](LoginCipher&, char* out, std::size_t, const unsigned char*, int) { out[0] = '\0'; });
  EXPECT_EQ(none, nullptr);
}

TEST(NativeFrame, NoArrayFromTheVmIsNull) {
  FakeJni jni;
  jni.failNewArray = true;
  // The operation succeeds with status 1, so the null can come only from the refused array.
  const jbyteArray joined = callFrame<JoinedTexts<2>, 2>(
      jni, {"a", "b"}, [](LoginCipher&, const char*, const char*, TextBuffer& x, TextBuffer& y) {
        write(x, "1");
        write(y, "2");
        return 1;
      });
  EXPECT_EQ(joined, nullptr);
  const jbyteArray encoded = callFrame<Encoding, 1>(jni, {"abc"}, &LoginCipher::encode64);
  EXPECT_EQ(encoded, nullptr);
}

}  // namespace
