#include <gtest/gtest.h>

#include <new>

#include "logincipher/NativeFrame.h"
#include "tests/FailingNothrowNew.h"
#include "tests/FakeJni.h"
#include "tests/LoginControlCalls.h"
#include "tests/ScrambledBase64.h"

namespace {

class FailedCipherAllocation : public ::testing::Test {
 protected:
  void SetUp() override { gFailNothrowNew = true; }
  void TearDown() override { gFailNothrowNew = false; }
};

TEST_F(FailedCipherAllocation, TheOperationStillRunsOnALocalInstance) {
  ASSERT_EQ(new (std::nothrow) LoginCipher, nullptr);
  int runs = 0;
  EXPECT_EQ(runOnLoginCipher([&](LoginCipher&) { return ++runs; }), 1);
  EXPECT_EQ(runs, 1);
}

TEST_F(FailedCipherAllocation, NativesStillAnswer) {
  FakeJni jni;
  LoginControlCalls calls{jni};
  EXPECT_EQ(calls.to64frombits("abc"), encode("abc"));
  const auto pair = fieldsOf(calls.encryptPasswd("password").value_or(""));
  ASSERT_EQ(pair.size(), 2u);
  EXPECT_TRUE(calls.isValidateMac("password", pair[0], pair[1]));
}

}  // namespace
