/*
 * Checks that an operation handed to runOnLoginCipher gets an instance whether or not
 * loginCipherStorage can supply memory. The fixture sets the global gFailCipherStorage for the
 * length of one test and clears it afterwards, since the flag would otherwise carry over into
 * later tests.
 */
#include <gtest/gtest.h>

#include "logincipher/NativeFrame.h"
#include "tests/FailingCipherStorage.h"
#include "tests/FakeJni.h"
#include "tests/LoginControlCalls.h"
#include "tests/ScrambledBase64.h"

namespace {

TEST(CipherStorage, TheOperationRunsOnTheInstanceAndTheInstanceIsReleased) {
  // The storage comes from std::malloc and goes back through the virtual destructor;
  // LeakSanitizer in the sanitizer build sees a release that is missing.
  const LoginCipher* seen = nullptr;
  EXPECT_EQ(runOnLoginCipher([&](LoginCipher& cipher) {
              seen = &cipher;
              return 7;
            }),
            7);
  EXPECT_NE(seen, nullptr);
}

class FailedCipherAllocation : public ::testing::Test {
 protected:
  void SetUp() override { gFailCipherStorage = true; }
  void TearDown() override { gFailCipherStorage = false; }
};

TEST_F(FailedCipherAllocation, TheOperationStillRunsOnALocalInstance) {
  ASSERT_EQ(loginCipherStorage(sizeof(LoginCipher)), nullptr);
  int runs = 0;
  // The lambda returns the count after its own increment, so a second run would show as 2 in both
  // checks.
  EXPECT_EQ(runOnLoginCipher([&](LoginCipher&) { return ++runs; }), 1);
  EXPECT_EQ(runs, 1);
}

TEST_F(FailedCipherAllocation, NativesStillAnswer) {
  FakeJni jni;
  LoginControlCalls calls{jni};
  EXPECT_EQ(calls.to64frombits("abc"), encode("abc"));
  const auto pair = fieldsOf(calls.encryptPasswd("password").value_or(""));
  // Stops the test before pair[0] and pair[1] are read from a shorter result.
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_TRUE(calls.isValidateMac("password", pair[0], pair[1]));
}

}  // namespace
