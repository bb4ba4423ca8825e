// The Tolvane natives when the number library fails: OpenSSL's allocations go through an
// allocator of this program's own (CRYPTO_set_mem_functions, which OpenSSL accepts only before its
// first allocation, so it is set by a global constructor), which fails the Nth allocation of a
// call, alone or with every later one. For each case and N, until a call needs fewer than N
// allocations, the native gives its failure result or exactly its result without failures, keeps
// none of OpenSSL's memory, and leaves the thread's error queue as it found it.
#include <gtest/gtest.h>
#include <openssl/crypto.h>
#include <openssl/err.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "tests/support/FakeJni.h"
#include "tests/support/LoginControlCalls.h"
#include "tests/support/ScrambledBase64.h"

namespace {

// The allocator's state. The tests run on one thread; OpenSSL allocates nothing on others here.
struct OpenSSLAllocations {
  bool counting = false;
  std::size_t count = 0;            // allocations asked for while counting, failed ones included
  std::size_t failAt = 0;           // the first to fail; 0: none
  bool failLater = false;           // every allocation after failAt fails as well
  std::set<void*>* live = nullptr;  // blocks allocated while counting and not yet freed
};
OpenSSLAllocations gAllocations;

bool failsNow() {
  if (!gAllocations.counting) return false;
  const std::size_t number = ++gAllocations.count;
  return gAllocations.failAt != 0 && (number == gAllocations.failAt ||
                                      (gAllocations.failLater && number > gAllocations.failAt));
}

void* failingMalloc(std::size_t size, const char*, int) {
  if (failsNow()) return nullptr;
  void* block = std::malloc(size);
  if (block != nullptr && gAllocations.counting) gAllocations.live->insert(block);
  return block;
}

void* failingRealloc(void* block, std::size_t size, const char*, int) {
  if (failsNow()) return nullptr;
  const bool tracked = block == nullptr || gAllocations.live->erase(block) != 0;
  void* moved = std::realloc(block, size);
  if (moved != nullptr && gAllocations.counting && tracked) gAllocations.live->insert(moved);
  return moved;
}

void failingFree(void* block, const char*, int) {
  if (block != nullptr && gAllocations.live != nullptr) gAllocations.live->erase(block);
  std::free(block);
}

std::set<void*> gLiveBlocks;
const bool gAllocatorInstalled = [] {
  gAllocations.live = &gLiveBlocks;
  return CRYPTO_set_mem_functions(failingMalloc, failingRealloc, failingFree) == 1;
}();

// One native call; std::nullopt is its failure result (null, or false for isValidateMac).
using NativeCall = std::function<std::optional<std::string>(LoginControlCalls&)>;

std::optional<std::string> trueOrNothing(bool result) {
  return result ? std::optional<std::string>("true") : std::nullopt;
}

// A key pair with n = 100003 * 100019 = 10,002,200,057, above 2^32, so that it takes the number
// library: e = 121, d = 2,562,495,877.
const std::string kWidePublicBlob = oracleEncode("312110002200057");
const std::string kWidePrivateBlob = oracleEncode("10256249587710002200057");

class OpenSSLFailure : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(gAllocatorInstalled) << "OpenSSL allocated before main"; }

  // Runs `call` with the Nth OpenSSL allocation failing (and every later one, with failLater),
  // for N from 1 until the call needs fewer. Returns how many runs gave the failure result.
  std::size_t sweep(const char* name, const NativeCall& call, bool failLater) {
    const std::optional<std::string> expected = call(calls);
    std::size_t failures = 0;
    for (std::size_t n = 1;; ++n) {
      SCOPED_TRACE(testing::Message()
                   << name << ", allocation " << n << (failLater ? " and later" : " alone"));
      // An error queued before the call, which the call must leave where it is, alone.
      ERR_raise(ERR_LIB_USER, 42);
      const unsigned long before = ERR_peek_last_error();
      gLiveBlocks.clear();
      gAllocations = {true, 0, n, failLater, &gLiveBlocks};
      const std::optional<std::string> result = call(calls);
      gAllocations.counting = false;
      const std::size_t asked = gAllocations.count;

      EXPECT_EQ(gLiveBlocks.size(), 0u) << "OpenSSL memory kept by the call";
      EXPECT_EQ(ERR_get_error(), before);
      EXPECT_EQ(ERR_get_error(), 0u) << "an error of the call left queued";
      if (result.has_value()) {
        EXPECT_EQ(result, expected) << "a result under failure that is not the result";
      } else {
        ++failures;
      }
      if (asked < n) {
        EXPECT_EQ(result, expected) << "no allocation failed";
        return failures;
      }
    }
  }

  void sweepBoth(const char* name, const NativeCall& call) {
    EXPECT_GT(sweep(name, call, false), 0u) << name << ": no failure of one allocation shows";
    EXPECT_GT(sweep(name, call, true), 0u) << name << ": no lasting failure shows";
  }

  FakeJni jni;
  LoginControlCalls calls{jni};
};

TEST_F(OpenSSLFailure, EncodeRsaOnTheNumberLibrary) {
  const struct {
    const char* name;
    std::string publicBlob;
  } keys[] = {
      {"n above 2^32", kWidePublicBlob},
      {"modulus of zero", oracleEncode("312100")},
      {"even modulus", oracleEncode("312110000000000000")},
      {"modulus of 300 digits", oracleEncode("3121" + std::string(299, '9') + "7")},
  };
  for (const auto& key : keys) {
    // Before, a failed load of e or n gave cipher values of all 1 or all 0, as a success.
    sweepBoth(key.name,
              [&](LoginControlCalls& c) { return c.encodeRsa("password", key.publicBlob); });
  }
}

TEST_F(OpenSSLFailure, CredentialNativesOnTheNumberLibrary) {
  const auto pair = fieldsOf(calls.encryptPasswd("password").value_or(""));
  ASSERT_EQ(pair.size(), 2u);
  const std::string generatedPublicBlob = publicBlobOf(pair[1]);
  const std::string wideCipherText = calls.encodeRsa("password", kWidePublicBlob).value_or("");
  ASSERT_FALSE(wideCipherText.empty());
  ASSERT_TRUE(calls.isValidateMac("password", wideCipherText, kWidePrivateBlob));

  // Before, a failed decryption was taken for the empty text: encodePasswd returned the empty
  // password encrypted, and isValidateMac of the empty text answered true.
  sweepBoth("encodePasswd from a wide private key", [&](LoginControlCalls& c) {
    return c.encodePasswd(wideCipherText, kWidePrivateBlob, generatedPublicBlob);
  });
  // Before, a failed encryption was taken for a rejected key: an empty array.
  sweepBoth("encodePasswd to a wide public key", [&](LoginControlCalls& c) {
    return c.encodePasswd(pair[0], pair[1], kWidePublicBlob);
  });
  sweepBoth("isValidateMac with a wide private key", [&](LoginControlCalls& c) {
    return trueOrNothing(c.isValidateMac("password", wideCipherText, kWidePrivateBlob));
  });
  // false without failures, so a failure cannot show by the result; what shows is that it never
  // answers true.
  for (const bool failLater : {false, true}) {
    sweep(
        "isValidateMac of the empty text",
        [&](LoginControlCalls& c) {
          return trueOrNothing(c.isValidateMac("", wideCipherText, kWidePrivateBlob));
        },
        failLater);
  }
}

}  // namespace
