// The Tolvane natives when the number library fails: OpenSSL's allocations go through an
// allocator of this program's own (CRYPTO_set_mem_functions, which OpenSSL accepts only before its
// first allocation, so it is set by a global constructor), which fails the Nth allocation of a
// call, alone or with every later one. For each case and N, until a call needs fewer than N
// allocations, the native gives its failure result or exactly its result without failures, keeps
// none of OpenSSL's memory, and leaves the thread's error queue as it found it: each call runs
// after a table of its caller's errors was queued, from none to a full queue, and these must come
// out as they went in.
#include <gtest/gtest.h>
#include <openssl/bn.h>
#include <openssl/crypto.h>
#include <openssl/err.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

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

// One error of the queue, as the public API shows it.
struct QueuedError {
  unsigned long code;
  std::string file;
  int line;
  std::string function;
  std::string data;
  int flags;

  bool operator==(const QueuedError& other) const {
    return code == other.code && file == other.file && line == other.line &&
           function == other.function && data == other.data && flags == other.flags;
  }
};

std::ostream& operator<<(std::ostream& out, const QueuedError& error) {
  return out << "{code " << std::hex << error.code << std::dec << ", " << error.file << ":"
             << error.line << ", " << error.function << ", flags " << error.flags << ", data of "
             << error.data.size() << " bytes \"" << error.data.substr(0, 40) << "\"}";
}

// Takes the whole queue off, oldest first; the blocks of OpenSSL's that hold its texts go into
// `texts`.
std::vector<QueuedError> takeQueue(std::set<void*>& texts) {
  std::vector<QueuedError> queue;
  for (;;) {
    const char* file = nullptr;
    const char* function = nullptr;
    const char* data = nullptr;
    int line = 0;
    int flags = 0;
    const unsigned long code = ERR_get_error_all(&file, &line, &function, &data, &flags);
    if (file == nullptr) return queue;  // set for every error taken
    texts.insert({const_cast<char*>(file), const_cast<char*>(function), const_cast<char*>(data)});
    queue.push_back({code, file, line, function, data, flags});
  }
}

// A data text of the caller's own, which OpenSSL only points at.
char gCallerText[] = "a text the caller owns";

// Queues the caller's error number i. The errors take turns through the ways a caller queues
// them: a formatted text (ERR_TXT_MALLOCED, the usual kind), none, a system error with a text of
// the caller's own, texts longer than OpenSSL formats (ERR_add_error_data) and longer than the
// mark's room for a full queue of them, and neither file nor function. Each carries its number,
// so that the order shows.
void queueCallerError(int i) {
  switch (i % 6) {
    case 0:
      ERR_raise_data(ERR_LIB_BN, BN_R_NO_INVERSE, "caller error %d", i);
      break;
    case 1:
      ERR_raise(ERR_LIB_USER, 42 + i);
      break;
    case 2:
      ERR_new();
      ERR_set_debug("caller/system.c", 1000 + i, "callerOpen");
      ERR_set_error(ERR_LIB_SYS, ENOENT, nullptr);
      ERR_set_error_data(gCallerText, ERR_TXT_STRING);
      break;
    case 3:
      ERR_raise(ERR_LIB_EVP, ERR_R_PASSED_INVALID_ARGUMENT);
      ERR_add_error_data(2, std::to_string(i).c_str(), std::string(3000, 'l').c_str());
      break;
    case 4:
      ERR_new();
      ERR_set_debug(nullptr, 0, nullptr);
      ERR_set_error(ERR_LIB_USER, i, "%s %d", "no file", i);
      break;
    default:
      ERR_raise(ERR_LIB_CRYPTO, ERR_R_INTERNAL_ERROR);
      ERR_add_error_data(2, std::to_string(i).c_str(),
                         std::string(ERR_NUM_ERRORS * ERR_MAX_DATA_SIZE + 100, 'h').c_str());
      break;
  }
}

void queueCallerErrors(int count) {
  for (int i = 0; i < count; ++i) queueCallerError(i);
}

// The queues a call finds: empty, one error, room left for the library's errors, too little room
// for them (11 and more), full, and one error more than the ring holds, of which OpenSSL itself
// drops the oldest.
const int kCallerQueueSizes[] = {0, 1, 10, 11, ERR_NUM_ERRORS - 1, ERR_NUM_ERRORS};

// The queue as OpenSSL keeps it after queueCallerErrors(count), with no call in between.
std::vector<QueuedError> callerQueue(int count) {
  ERR_clear_error();
  queueCallerErrors(count);
  std::set<void*> texts;
  return takeQueue(texts);
}

// Whether `text` is a beginning of `whole`, the empty text included.
bool beginsWith(const std::string& whole, const std::string& text) {
  return whole.compare(0, text.size(), text) == 0;
}

// Where allocations failed while the caller's errors were kept and put back, each of them comes
// back in order with its code and line; a text may be cut or missing, never changed, and a data
// text that is missing has no flags.
void expectQueueWithTextsCut(const std::vector<QueuedError>& queue,
                             const std::vector<QueuedError>& expected) {
  ASSERT_EQ(queue.size(), expected.size()) << "errors lost or left queued";
  for (std::size_t i = 0; i < queue.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "caller error " << i);
    EXPECT_EQ(queue[i].code, expected[i].code);
    EXPECT_EQ(queue[i].line, expected[i].line);
    EXPECT_TRUE(beginsWith(expected[i].file, queue[i].file)) << queue[i];
    EXPECT_TRUE(beginsWith(expected[i].function, queue[i].function)) << queue[i];
    EXPECT_TRUE(beginsWith(expected[i].data, queue[i].data)) << queue[i];
    EXPECT_TRUE(queue[i].flags == expected[i].flags ||
                (queue[i].flags == 0 && queue[i].data.empty()))
        << queue[i];
  }
}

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
  void TearDown() override { ERR_clear_error(); }

  // Runs `call` after queueing `callerErrors` errors of the caller's, with the Nth OpenSSL
  // allocation failing (and every later one, with failLater; with n 0, none), and takes the queue
  // off after it. Checks that the call keeps none of OpenSSL's memory but the texts of the errors
  // it put back. `asked` is the number of allocations the call asked for.
  std::pair<std::optional<std::string>, std::vector<QueuedError>> run(const NativeCall& call,
                                                                      int callerErrors,
                                                                      std::size_t n, bool failLater,
                                                                      std::size_t& asked) {
    ERR_clear_error();
    queueCallerErrors(callerErrors);
    gLiveBlocks.clear();
    gAllocations = {true, 0, n, failLater, &gLiveBlocks};
    std::optional<std::string> result = call(calls);
    gAllocations.counting = false;
    asked = gAllocations.count;
    std::set<void*> texts;
    std::vector<QueuedError> queue = takeQueue(texts);
    for (void* text : texts) gLiveBlocks.erase(text);
    EXPECT_EQ(gLiveBlocks.size(), 0u) << "OpenSSL memory kept by the call";
    return {std::move(result), std::move(queue)};
  }

  // Runs `call` with the Nth OpenSSL allocation failing (and every later one, with failLater),
  // for N from 1 until the call needs fewer, after each queue of kCallerQueueSizes. Returns the
  // fewest runs that gave the failure result after one of the queues.
  std::size_t sweep(const char* name, const NativeCall& call, bool failLater) {
    std::size_t fewestFailures = SIZE_MAX;
    for (const int callerErrors : kCallerQueueSizes) {
      std::size_t failures = 0;
      SCOPED_TRACE(testing::Message() << name << ", " << callerErrors << " caller errors queued");
      const std::vector<QueuedError> expectedQueue = callerQueue(callerErrors);
      std::size_t asked = 0;
      const auto [expected, queueAfterSuccess] = run(call, callerErrors, 0, false, asked);
      EXPECT_EQ(queueAfterSuccess, expectedQueue) << "the caller's errors changed by a success";
      for (std::size_t n = 1;; ++n) {
        SCOPED_TRACE(testing::Message()
                     << "allocation " << n << (failLater ? " and later" : " alone"));
        const auto [result, queue] = run(call, callerErrors, n, failLater, asked);
        if (result.has_value()) {
          EXPECT_EQ(result, expected) << "a result under failure that is not the result";
        } else {
          ++failures;
        }
        if (asked < n || (!failLater && !result.has_value() && expected.has_value())) {
          // No allocation failed, or the one that failed made the call fail and so was the number
          // library's: every allocation that keeps the caller's errors succeeded.
          EXPECT_EQ(queue, expectedQueue) << "the caller's errors changed";
        } else {
          expectQueueWithTextsCut(queue, expectedQueue);
        }
        if (asked < n) {
          EXPECT_EQ(result, expected) << "no allocation failed";
          break;
        }
      }
      if (failures < fewestFailures) fewestFailures = failures;
    }
    return fewestFailures;
  }

  void sweepBoth(const char* name, const NativeCall& call) {
    EXPECT_GT(sweep(name, call, false), 0u) << name << ": a failure of one allocation never shows";
    EXPECT_GT(sweep(name, call, true), 0u) << name << ": a lasting failure never shows";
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

// The caller's marks can only be counted through OpenSSL's API, not found where they are: after
// the call they are all on the caller's newest error. Where the caller set them last, as before a
// call, that is where they were; a mark with errors after it moves up to them, so that a pop to
// it removes none of the caller's errors instead of its older ones as well. With every allocation
// failing, the call fails and what the caller's errors keep of their texts is what needs no copy.
TEST_F(OpenSSLFailure, CallerMarks) {
  const struct {
    const char* name;
    int before;  // errors before the marks
    int marks;
    int after;  // errors after them
  } cases[] = {
      {"no mark", 3, 0, 0},
      {"a mark on the newest error", 3, 1, 0},
      {"two marks on the newest error", 3, 2, 0},
      {"a mark with errors after it", 2, 1, 2},
      {"a mark on a full queue", ERR_NUM_ERRORS - 1, 1, 0},
  };
  for (const auto& c : cases) {
    for (const bool failing : {false, true}) {
      SCOPED_TRACE(testing::Message() << c.name << (failing ? ", every allocation failing" : ""));
      const std::vector<QueuedError> expectedQueue = callerQueue(c.before + c.after);
      ERR_clear_error();
      queueCallerErrors(c.before);
      for (int i = 0; i < c.marks; ++i) ASSERT_EQ(ERR_set_mark(), 1);
      for (int i = c.before; i < c.before + c.after; ++i) queueCallerError(i);
      gLiveBlocks.clear();
      gAllocations = {true, 0, failing ? 1u : 0u, true, &gLiveBlocks};
      const std::optional<std::string> result = calls.encodeRsa("password", kWidePublicBlob);
      gAllocations.counting = false;
      EXPECT_EQ(result.has_value(), !failing);

      for (int i = 0; i < c.marks; ++i) EXPECT_EQ(ERR_pop_to_mark(), 1) << "a mark lost";
      EXPECT_EQ(ERR_clear_last_mark(), 0) << "a mark that the caller did not set";
      std::set<void*> texts;
      const std::vector<QueuedError> queue = takeQueue(texts);
      if (failing) {
        expectQueueWithTextsCut(queue, expectedQueue);
      } else {
        EXPECT_EQ(queue, expectedQueue) << "a pop to the caller's mark removed its errors";
      }
    }
  }
}

}  // namespace
