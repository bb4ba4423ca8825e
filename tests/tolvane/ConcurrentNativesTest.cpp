/*
 * Runs sixteen threads that each put forty texts of their own through the LoginControl natives and
 * check the results against one another. In a round, encryptPasswd and encryptMac supply cipher
 * texts and private keys, which isValidateMac, encodePasswd and encodeRsa then use. Failed rounds
 * are added to one atomic counter, which is read after the threads have joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/LoginControlCalls.h"
#include "tests/support/ScrambledBase64.h"

namespace {

// All six natives from many threads at once: every result must still be right. Under
// ThreadSanitizer this also shows that the calls share no mutable state.
TEST(ConcurrentNatives, ManyThreadsGetRightResults) {
  constexpr int kThreads = 16;
  constexpr int kRounds = 40;
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &wrong] {
      FakeJni jni;
      LoginControlCalls calls{jni};
      for (int round = 0; round < kRounds; ++round) {
        const std::string text = "pw-" + std::to_string(t) + "-" + std::to_string(round);
        // A null result becomes an empty text, which fieldsOf turns into one field; the size
        // checks then fail before pair[1] or mac[2] is read.
        const auto pair = fieldsOf(calls.encryptPasswd(text).value_or(""));
        const auto mac = fieldsOf(calls.encryptMac(text, "x").value_or(""));
        const bool ok =
            pair.size() == 2 && mac.size() == 3 && calls.isValidateMac(text, pair[0], pair[1]) &&
            !calls.isValidateMac(text + "?", pair[0], pair[1]) &&
            calls.isValidateMac("x", mac[1], mac[2]) &&
            calls.isValidateMac(
                text, calls.encodePasswd(pair[0], pair[1], publicBlobOf(mac[2])).value_or(""),
                mac[2]) &&
            calls.isValidateMac(text, calls.encodeRsa(text, publicBlobOf(pair[1])).value_or(""),
                                pair[1]) &&
            calls.to64frombits(text) == encode(text);
        if (!ok) ++wrong;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(wrong.load(), 0);
}

}  // namespace
