/*
 * Tests the credential natives through the JNI bridge by using them on one another's results:
 * encryptPasswd and encryptMac give cipher texts with a private key blob, encodePasswd moves a
 * text to another key pair, and isValidateMac tells whether a cipher text decrypts to a given
 * text. Other tests rebuild private key blobs from altered decoded text to see which are refused.
 * The fixture checks after each of its tests that array elements were released; the last test
 * stands outside it and runs five natives through a table of faults.
 */
#include <com_tovarek_halvessa_common_LoginControl.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/FakeJni.h"
#include "tests/support/LoginControlCalls.h"
#include "tests/support/ScrambledBase64.h"

namespace {

const std::string kTexts[] = {
    "", "a", "secret", "p\xC3\xA4sswort", std::string(116, 'x'), std::string(176, '\xFF')};

// A PrivateKeyBlob whose decoded text has the given plain form.
std::string privateBlobOf(const std::string& plain) {
  return encode(plain);
}

class CredentialNatives : public ::testing::Test {
 protected:
  void TearDown() override {
    // Every element buffer taken from an array must have been given back, and with JNI_ABORT,
    // which drops the buffer without writing to the array.
    EXPECT_EQ(jni.outstandingElements(), 0);
    EXPECT_EQ(jni.releasesWithoutAbort(), 0);
  }
  FakeJni jni;
  LoginControlCalls calls{jni};
};

TEST_F(CredentialNatives, EncryptPasswdGivesCipherTextAndKeyThatVerify) {
  for (const std::string& text : kTexts) {
    const auto result = calls.encryptPasswd(text);
    ASSERT_TRUE(result) << text.size();
    const auto fields = fieldsOf(*result);
    ASSERT_EQ(fields.size(), 2u) << *result;
    const std::string& cipherText = fields[0];
    const std::string& privateBlob = fields[1];
    EXPECT_FALSE(cipherText.empty());
    // Padded base64 makes 4 characters from 3 bytes, so 24 characters stand for 16 to 18 bytes of
    // decoded key text.
    EXPECT_EQ(privateBlob.size(), 24u);

    EXPECT_TRUE(calls.isValidateMac(text, cipherText, privateBlob)) << text.size();
    for (const std::string& other : {text + "x", text.substr(0, text.size() / 2),
                                     std::string("wrong"), std::string(text.size(), 'y')}) {
      // For the empty text the half and the run of 'y' are empty as well, and would rightly
      // verify.
      if (other == text) continue;
      EXPECT_FALSE(calls.isValidateMac(other, cipherText, privateBlob)) << other.size();
    }
  }
}

TEST_F(CredentialNatives, EncryptMacEncryptsBothTextsUnderOnePair) {
  const auto result = calls.encryptMac("first text", "second");
  ASSERT_TRUE(result);
  const auto fields = fieldsOf(*result);
  ASSERT_EQ(fields.size(), 3u) << *result;
  EXPECT_EQ(fields[2].size(), 24u);
  EXPECT_TRUE(calls.isValidateMac("first text", fields[0], fields[2]));
  EXPECT_TRUE(calls.isValidateMac("second", fields[1], fields[2]));
  // Both cipher texts share the key, so this mismatch comes from the text alone.
  EXPECT_FALSE(calls.isValidateMac("second", fields[0], fields[2]));
}

// Apart from the key pair nothing random enters the encryption, so one pair maps equal texts to
// equal cipher texts.
TEST_F(CredentialNatives, EqualTextsGiveEqualCipherTextsUnderOnePair) {
  const auto fields = fieldsOf(*calls.encryptMac("same", "same"));
  EXPECT_EQ(fields[0], fields[1]);
}

TEST_F(CredentialNatives, EveryCallMakesAFreshKeyPair) {
  // Two draws of the same pair of primes are rare (about 1 in 188,000): allow one coincidence.
  const std::string first = *calls.encryptPasswd("password");
  const std::string second = *calls.encryptPasswd("password");
  const std::string third = *calls.encryptPasswd("password");
  // One equal pair of neighbours still passes; the test fails when all three results are equal.
  EXPECT_TRUE(first != second || second != third);
}

TEST_F(CredentialNatives, EncodePasswdMovesTheTextUnderAnotherPublicKey) {
  for (const std::string& text : kTexts) {
    const auto original = fieldsOf(*calls.encryptPasswd(text));
    // This call is made for its key pair; its cipher text is not used.
    const auto target = fieldsOf(*calls.encryptPasswd("other"));
    const std::string targetPublicBlob = publicBlobOf(target[1]);

    const auto moved = calls.encodePasswd(original[0], original[1], targetPublicBlob);
    ASSERT_TRUE(moved) << text.size();
    // The text must now verify with the target's private key, which had no part in the first
    // encryption.
    EXPECT_TRUE(calls.isValidateMac(text, *moved, target[1])) << text.size();
    EXPECT_FALSE(calls.isValidateMac(text + "!", *moved, target[1]));
  }
}

TEST_F(CredentialNatives, EncodePasswdWithARejectedPublicKeyGivesAnEmptyArray) {
  const auto pair = fieldsOf(*calls.encryptPasswd("password"));
  // In the decoded text the first character counts the digits of e: 0 is no usable length, 3 is
  // followed by just 12 where three digits and n are needed, and x is not a digit.
  for (const std::string& rejected : {std::string(), encode("0123"), encode("312"), encode("x")}) {
    const auto moved = calls.encodePasswd(pair[0], pair[1], rejected);
    // An array must come back here, empty but not null, whereas encodeRsa returns null for a
    // rejected blob.
    ASSERT_TRUE(moved) << rejected;
    EXPECT_EQ(*moved, "") << rejected;
  }
}

TEST_F(CredentialNatives, RefusedPrivateKeysGiveNullAndFalse) {
  const auto pair = fieldsOf(*calls.encryptPasswd("password"));
  const std::string publicBlob = publicBlobOf(pair[1]);
  const std::string plain = decode(pair[1]).bytes;
  const std::string dLength = plain.substr(0, 2);
  // After the empty blob and a lone 0 come texts too short for their length field: 06 promises six
  // digits of d, but at most three follow. Then come length fields of zero, below zero and not
  // numeric, put before an otherwise valid d and n. The last one keeps two characters of n: with a
  // length of 06 that is 2 + 6 + 2 = 10 characters, and 10 - 4 = 6.
  const std::string refused[] = {
      "",
      privateBlobOf("0"),
      privateBlobOf("06"),
      privateBlobOf("061"),
      privateBlobOf("0612"),
      privateBlobOf("06123"),
      privateBlobOf("00" + plain.substr(2)),
      privateBlobOf("-1" + plain.substr(2)),
      privateBlobOf("a1" + plain.substr(2)),
      privateBlobOf(plain.substr(0, 2 + std::stoul(dLength) + 2)),  // L = len - 4
  };
  for (const std::string& privateBlob : refused) {
    EXPECT_FALSE(calls.encodePasswd(pair[0], privateBlob, publicBlob)) << privateBlob;
    EXPECT_FALSE(calls.isValidateMac("password", pair[0], privateBlob)) << privateBlob;
  }
}

TEST_F(CredentialNatives, LengthFieldWithBlankOrPlusIsRead) {
  const auto pair = fieldsOf(*calls.encryptPasswd("password"));
  const std::string plain = decode(pair[1]).bytes;
  // Replacing the first digit keeps the value only while d has fewer than ten digits: 08 becomes "
  // 8" or "+8", which still reads as 8.
  const char digits = plain[1];
  for (const std::string& field : {std::string(" ") + digits, std::string("+") + digits}) {
    EXPECT_TRUE(calls.isValidateMac("password", pair[0], privateBlobOf(field + plain.substr(2))))
        << field;
  }
}

TEST_F(CredentialNatives, ZeroByteEndsTheDecodedPrivateKeyBlob) {
  const auto pair = fieldsOf(*calls.encryptPasswd("password"));
  const std::string plain = decode(pair[1]).bytes;
  // Bytes after a zero byte are decoded, but n ends at the zero byte.
  const std::string longer = privateBlobOf(plain + std::string(1, '\0') + "12345");
  EXPECT_TRUE(calls.isValidateMac("password", pair[0], longer));
  const auto moved = calls.encodePasswd(pair[0], longer, publicBlobOf(pair[1]));
  ASSERT_TRUE(moved);
  EXPECT_TRUE(calls.isValidateMac("password", *moved, pair[1]));
}

TEST_F(CredentialNatives, EmptyCipherTexts) {
  const auto pair = fieldsOf(*calls.encryptPasswd("password"));
  // An empty cipher text decrypts to the empty text, although encrypting the empty text gives a
  // cipher text that is not empty.
  EXPECT_TRUE(calls.isValidateMac("", "", pair[1]));
  EXPECT_FALSE(calls.isValidateMac("x", "", pair[1]));
}

// Every native, with each failure the bridge can meet: the failure result, every element buffer
// released with JNI_ABORT, and the arguments unchanged.
TEST(CredentialNativesBridge, FailuresOfTheBridge) {
  // The valid arguments come from a separate FakeJni, so the counters checked below start fresh
  // for each fault.
  FakeJni setup;
  LoginControlCalls make{setup};
  const auto pair = fieldsOf(*make.encryptPasswd("password"));
  const std::string text = "password", cipherText = pair[0], privateBlob = pair[1],
                    publicBlob = publicBlobOf(pair[1]);

  using Args = std::vector<jbyteArray>;
  // Each row hides its native's own failure value behind fails: a null array, or JNI_FALSE for
  // isValidateMac. The lambdas capture nothing, so they convert to plain function pointers.
  const struct {
    const char* name;
    std::vector<std::string> arguments;
    bool makesArray;
    bool (*fails)(JNIEnv*, const Args&);
  } natives[] = {
      {"encodeRsa",
       {text, publicBlob},
       true,
       [](JNIEnv* env, const Args& a) {
         return Java_com_tovarek_halvessa_common_LoginControl_encodeRsa(env, nullptr, a[0], a[1]) ==
                nullptr;
       }},
      {"encryptPasswd",
       {text},
       true,
       [](JNIEnv* env, const Args& a) {
         return Java_com_tovarek_halvessa_common_LoginControl_encryptPasswd(env, nullptr, a[0]) ==
                nullptr;
       }},
      {"encryptMac",
       {text, text},
       true,
       [](JNIEnv* env, const Args& a) {
         return Java_com_tovarek_halvessa_common_LoginControl_encryptMac(env, nullptr, a[0],
                                                                         a[1]) == nullptr;
       }},
      {"encodePasswd",
       {cipherText, privateBlob, publicBlob},
       true,
       [](JNIEnv* env, const Args& a) {
         return Java_com_tovarek_halvessa_common_LoginControl_encodePasswd(env, nullptr, a[0], a[1],
                                                                           a[2]) == nullptr;
       }},
      {"isValidateMac",
       {text, cipherText, privateBlob},
       false,
       [](JNIEnv* env, const Args& a) {
         return Java_com_tovarek_halvessa_common_LoginControl_isValidateMac(
                    env, nullptr, a[0], a[1], a[2]) == JNI_FALSE;
       }},
  };
  enum Fault { kNullFirst, kNullLast, kTooLongFirst, kTooLongLast, kNoElements, kNoResultArray };

  for (const auto& native : natives) {
    for (Fault fault :
         {kNullFirst, kNullLast, kTooLongFirst, kTooLongLast, kNoElements, kNoResultArray}) {
      // isValidateMac returns a boolean and makes no array, so a refused NewByteArray cannot reach
      // it.
      if (fault == kNoResultArray && !native.makesArray) continue;
      FakeJni jni;
      jni.failElements = fault == kNoElements;
      jni.failNewArray = fault == kNoResultArray;
      std::vector<std::string> bytes = native.arguments;
      // 1,024 bytes is one more than an argument may have. With encryptPasswd the first argument
      // is also the last, so both positions test the same array.
      if (fault == kTooLongFirst) bytes.front() = std::string(1024, 'p');
      if (fault == kTooLongLast) bytes.back() = std::string(1500, 'p');
      Args args;
      for (const auto& b : bytes) args.push_back(jni.array(b));
      // The nulls go into a copy, so args still holds the arrays whose contents are compared at
      // the end.
      Args passed = args;
      if (fault == kNullFirst) passed.front() = nullptr;
      if (fault == kNullLast) passed.back() = nullptr;

      EXPECT_TRUE(native.fails(jni.env(), passed)) << native.name << " fault " << fault;
      EXPECT_EQ(jni.outstandingElements(), 0) << native.name << " fault " << fault;
      EXPECT_EQ(jni.releasesWithoutAbort(), 0) << native.name << " fault " << fault;
      for (std::size_t i = 0; i < args.size(); ++i) {
        EXPECT_EQ(jni.bytesOf(args[i]), bytes[i]) << native.name << " fault " << fault;
      }
    }
  }
}

}  // namespace
