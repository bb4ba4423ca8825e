#include <gtest/gtest.h>

#include "tolvane/NativeFrame.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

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

}  // namespace
