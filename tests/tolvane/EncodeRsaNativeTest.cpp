/*
 * Tests the encodeRsa native against an answer worked out independently: plainFormOf raises the
 * known chunk values of a text to e modulo n, and oracleEncode turns the joined numbers into the
 * expected cipher text. A small fixed key serves most tests, and one test uses a freshly generated
 * pair. The FakeJni records the calls made on it, which shows the order in which arguments are
 * copied and that failures release what they took.
 */
#include <com_tovarek_halvessa_common_LoginControl.h>
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/support/FakeJni.h"
#include "tests/support/KeyPairHelpers.h"
#include "tests/support/ScrambledBase64.h"

namespace {

jbyteArray encodeRsa(FakeJni& jni, jbyteArray text, jbyteArray publicKey) {
  return Java_com_tovarek_halvessa_common_LoginControl_encodeRsa(jni.env(), nullptr, text,
                                                                 publicKey);
}

// e = 121, n = 45: small enough for the oracle of KeyPairHelpers.
const std::string kDecodedBlob =
    "3121"
    "45";

TEST(EncodeRsa, ReturnsTheCipherTextAndLeavesTheArgumentsAlone) {
  // Modulo 45, 163821 is 21 and 179 is 44, and their 121st powers are 36 and 44, so abc gives the
  // plain form 36-44. The empty text still has one chunk, 10, whose power is 10 again. The text
  // with a zero byte ends there and encrypts as A alone: 165 gives 0.
  const struct {
    std::string text;
    std::vector<std::uint64_t> chunkValues;
  } cases[] = {{"abc", {163821, 179}}, {"", {10}}, {std::string("A\0bc", 4), {165}}};
  for (const auto& c : cases) {
    FakeJni jni;
    jbyteArray text = jni.array(c.text);
    jbyteArray publicKey = jni.array(blobOf(kDecodedBlob));
    jbyteArray result = encodeRsa(jni, text, publicKey);
    ASSERT_NE(result, nullptr) << c.text;
    EXPECT_EQ(jni.bytesOf(result), oracleEncode(plainFormOf(c.chunkValues, 121, 45))) << c.text;
    EXPECT_EQ(jni.bytesOf(text), c.text);
    EXPECT_EQ(jni.bytesOf(publicKey), blobOf(kDecodedBlob));
    EXPECT_EQ(jni.outstandingElements(), 0);
    EXPECT_EQ(jni.releasesWithoutAbort(), 0);
  }
}

TEST(EncodeRsa, CopiesTheTextFirstAndEachArgumentWhole) {
  FakeJni jni;
  jbyteArray text = jni.array("abc");
  jbyteArray publicKey = jni.array(blobOf(kDecodedBlob));
  ASSERT_NE(encodeRsa(jni, text, publicKey), nullptr);
  std::vector<jbyteArray> order;
  std::vector<std::string> functions;
  for (const auto& call : jni.calls()) {
    // These two calls build the result and are left out, so the lists show the copying of the
    // arguments.
    if (call.function == "NewByteArray" || call.function == "SetByteArrayRegion") continue;
    order.push_back(call.array);
    functions.push_back(call.function);
  }
  // ExceptionCheck takes no array, hence the null after each pair.
  EXPECT_EQ(order, (std::vector<jbyteArray>{text, text, nullptr, publicKey, publicKey, nullptr}));
  EXPECT_EQ(functions,
            (std::vector<std::string>{"GetArrayLength", "GetByteArrayRegion", "ExceptionCheck",
                                      "GetArrayLength", "GetByteArrayRegion", "ExceptionCheck"}));
  // Each argument is copied whole, from its start.
  std::vector<std::pair<jsize, jsize>> regions;
  for (const auto& call : jni.calls()) {
    if (call.function == "GetByteArrayRegion") regions.emplace_back(call.start, call.length);
  }
  EXPECT_EQ(regions, (std::vector<std::pair<jsize, jsize>>{
                         {0, 3}, {0, static_cast<jsize>(blobOf(kDecodedBlob).size())}}));
}

TEST(EncodeRsa, UnderAGeneratedKeyPair) {
  const KeyPairTexts pair = makeRandomKeyPair();
  ASSERT_EQ(pair.result, 1);
  FakeJni jni;
  jbyteArray result = encodeRsa(jni, jni.array("A"), jni.array(pair.publicBlob));
  ASSERT_NE(result, nullptr);
  // The pair is drawn at random, so the expected text is computed from its own e and n; n must
  // stay below 2^32 for the oracle. As above, 165 is the chunk value of A.
  EXPECT_EQ(jni.bytesOf(result),
            oracleEncode(plainFormOf({165}, std::stoull(pair.e), std::stoull(pair.n))));
}

TEST(EncodeRsa, FailuresGiveNullAndReleaseEverything) {
  const std::string blob = blobOf(kDecodedBlob);
  // 1,023 bytes is still an accepted argument length, so that case gets as far as the encryption,
  // while 1,024 bytes are refused at copying. The long blob is filled up to exactly 1,024
  // characters.
  const struct {
    const char* name;
    std::string text, publicKey;
    bool nullText, nullKey, failElements, failNewArray;
  } cases[] = {
      {"rejected blob", "abc",
       blobOf("0121"
              "45"),
       false, false, false, false},
      {"empty blob", "abc", "", false, false, false, false},
      {"plain form too long", std::string(1023, '\xFF'), blob, false, false, false, false},
      {"text of 1,024 bytes", std::string(1024, 'a'), blob, false, false, false, false},
      {"blob of 1,024 bytes", "abc", blob + std::string(1024 - blob.size(), 'd'), false, false,
       false, false},
      {"null text", "", blob, true, false, false, false},
      {"null blob", "abc", "", false, true, false, false},
      {"no elements", "abc", blob, false, false, true, false},
      {"no result array", "abc", blob, false, false, false, true},
  };
  for (const auto& c : cases) {
    FakeJni jni;
    jni.failElements = c.failElements;
    jni.failNewArray = c.failNewArray;
    jbyteArray text = c.nullText ? nullptr : jni.array(c.text);
    jbyteArray publicKey = c.nullKey ? nullptr : jni.array(c.publicKey);
    EXPECT_EQ(encodeRsa(jni, text, publicKey), nullptr) << c.name;
    EXPECT_EQ(jni.outstandingElements(), 0) << c.name;
    EXPECT_EQ(jni.releasesWithoutAbort(), 0) << c.name;
    // A failure must come before a result array is made, except where making the array is what
    // fails.
    EXPECT_TRUE(jni.newArrays().empty() || c.failNewArray) << c.name;
  }
}

}  // namespace
