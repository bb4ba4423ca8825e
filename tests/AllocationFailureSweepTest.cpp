// Every native of both built libraries, loaded by name as the Java VM loads them, under
// allocation failure: for each case of one table, the Nth allocation of the call fails, alone and
// then together with every later one, for N = 1, 2, ... until the call makes fewer than N
// allocations. Each call must give its failure result or exactly the result it gives without
// failures, keep nothing allocated, leave no OpenSSL error queued, ask nothing of operator new,
// and let the process go on. The failures are injected at malloc
// (tests/support/FailingAllocator.cpp), where the natives, libcrypto and the dynamic loader all
// allocate.
#include <com_tovarek_halvessa_common_LoginControl.h>
#include <com_tovarek_util_WinFileUtil.h>
#include <gtest/gtest.h>
#include <openssl/err.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FailingAllocator.h"
#include "tests/support/FakeJni.h"
#include "tests/support/LoadedLibrary.h"
#include "tests/support/ResultFields.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using namespace std::string_literals;

// A JNIEnv in front of a FakeJni that pauses the allocation window for each JNI call: the fake's
// own allocations (its records, the result arrays) are a VM's, not the native's.
class PausingJni {
 public:
  explicit PausingJni(FakeJni& fake) : fake_(fake) {
    table_.GetArrayLength = &getArrayLength;
    table_.GetByteArrayRegion = &getByteArrayRegion;
    table_.ExceptionCheck = &exceptionCheck;
    table_.NewByteArray = &newByteArray;
    table_.SetByteArrayRegion = &setByteArrayRegion;
    holder_.env.functions = &table_;
    holder_.owner = this;
  }
  PausingJni(const PausingJni&) = delete;
  PausingJni& operator=(const PausingJni&) = delete;

  JNIEnv* env() { return &holder_.env; }

 private:
  struct Holder {
    JNIEnv env;
    PausingJni* owner;
  };
  static JNIEnv* fake(JNIEnv* env) { return reinterpret_cast<Holder*>(env)->owner->fake_.env(); }

  static jsize JNICALL getArrayLength(JNIEnv* env, jarray array) {
    const PausedAllocationCounting paused;
    return fake(env)->GetArrayLength(array);
  }
  static void JNICALL getByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length,
                                         jbyte* bytes) {
    const PausedAllocationCounting paused;
    fake(env)->GetByteArrayRegion(array, start, length, bytes);
  }
  static jboolean JNICALL exceptionCheck(JNIEnv* env) {
    const PausedAllocationCounting paused;
    return fake(env)->ExceptionCheck();
  }
  static jbyteArray JNICALL newByteArray(JNIEnv* env, jsize length) {
    const PausedAllocationCounting paused;
    return fake(env)->NewByteArray(length);
  }
  static void JNICALL setByteArrayRegion(JNIEnv* env, jbyteArray array, jsize start, jsize length,
                                         const jbyte* bytes) {
    const PausedAllocationCounting paused;
    fake(env)->SetByteArrayRegion(array, start, length, bytes);
  }

  FakeJni& fake_;
  JNINativeInterface_ table_{};
  Holder holder_{};
};

enum class Native {
  kTo64frombits,
  kEncodeRsa,
  kEncryptPasswd,
  kEncryptMac,
  kEncodePasswd,
  kIsValidateMac,
  kWinFileAttribute,
  kSetHidden,
  kCanWrite,
};

// The natives of both libraries, looked up by their exported names.
struct Natives {
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_to64frombits) to64frombits = nullptr;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_encodeRsa) encodeRsa = nullptr;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_encryptPasswd) encryptPasswd = nullptr;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_encryptMac) encryptMac = nullptr;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_encodePasswd) encodePasswd = nullptr;
  decltype(&Java_com_tovarek_halvessa_common_LoginControl_isValidateMac) isValidateMac = nullptr;
  decltype(&Java_com_tovarek_util_WinFileUtil_winFileAttribute) winFileAttribute = nullptr;
  decltype(&Java_com_tovarek_util_WinFileUtil_setHidden) setHidden = nullptr;
  decltype(&Java_com_tovarek_util_WinFileUtil_canWrite) canWrite = nullptr;
};

// A result as text: a byte array's bytes, "null", or "true"/"false".
using Result = std::string;
const Result kNull = "null";

Result textOf(FakeJni& fake, jbyteArray array) {
  return array == nullptr ? kNull : fake.bytesOf(array);
}
Result textOf(jboolean value) {
  return value == JNI_TRUE ? "true" : "false";
}

// Calls one native on texts; the argument arrays are made before the window opens.
Result call(const Natives& natives, Native native, const std::vector<std::string>& texts,
            FailureMode mode, std::size_t n, AllocationWindow& seen) {
  FakeJni fake;
  PausingJni jni(fake);
  std::vector<jbyteArray> a;
  for (const std::string& text : texts) a.push_back(fake.array(text));
  a.resize(3, nullptr);
  JNIEnv* env = jni.env();

  openAllocationWindow(mode, n);
  jbyteArray array = nullptr;
  jboolean answer = JNI_FALSE;
  switch (native) {
    case Native::kTo64frombits:
      array = natives.to64frombits(env, nullptr, a[0]);
      break;
    case Native::kEncodeRsa:
      array = natives.encodeRsa(env, nullptr, a[0], a[1]);
      break;
    case Native::kEncryptPasswd:
      array = natives.encryptPasswd(env, nullptr, a[0]);
      break;
    case Native::kEncryptMac:
      array = natives.encryptMac(env, nullptr, a[0], a[1]);
      break;
    case Native::kEncodePasswd:
      array = natives.encodePasswd(env, nullptr, a[0], a[1], a[2]);
      break;
    case Native::kIsValidateMac:
      answer = natives.isValidateMac(env, nullptr, a[0], a[1], a[2]);
      break;
    case Native::kWinFileAttribute:
      array = natives.winFileAttribute(env, nullptr, a[0]);
      break;
    case Native::kSetHidden:
      answer = natives.setHidden(env, nullptr, a[0]);
      break;
    case Native::kCanWrite:
      answer = natives.canWrite(env, nullptr, a[0]);
      break;
  }
  seen = closeAllocationWindow();
  EXPECT_EQ(fake.outstandingElements(), 0);

  switch (native) {
    case Native::kIsValidateMac:
    case Native::kSetHidden:
    case Native::kCanWrite:
      return textOf(answer);
    default:
      return textOf(fake, array);
  }
}

Result failureResultOf(Native native) {
  switch (native) {
    case Native::kWinFileAttribute:
      return "0000";
    case Native::kIsValidateMac:
    case Native::kSetHidden:
    case Native::kCanWrite:
      return "false";
    default:
      return kNull;
  }
}

Result callWithoutFailures(const Natives& natives, Native native,
                           const std::vector<std::string>& texts) {
  AllocationWindow seen;
  return call(natives, native, texts, FailureMode::kNone, 0, seen);
}

// A directory of files for the Daskorn cases, removed at the end.
struct Files {
  std::string dir;
  Files() : dir(makeTemporaryDirectory()) {}
  ~Files() {
    if (!dir.empty()) std::filesystem::remove_all(dir);
  }
  Files(const Files&) = delete;
  Files& operator=(const Files&) = delete;
};

// Samba's legacy form, longer than the natives' fixed buffer of 256 bytes: the text "0x5"
// (read-only and system), its zero byte, and a block after it.
const std::string kLongDosAttribute = "0x5\0"s + std::string(400, '\x7f');

// A regular file, mode 0644 (writable by mode), with the long attribute. Empty when it cannot be
// made, or why not.
std::string makeLongAttributeFile(const std::string& path) {
  ::unlink(path.c_str());
  std::ofstream(path) << "content";
  if (::chmod(path.c_str(), 0644) != 0) return "chmod failed";
  if (::setxattr(path.c_str(), "user.DOSATTRIB", kLongDosAttribute.data(), kLongDosAttribute.size(),
                 0) != 0) {
    return "no user extended attributes here";
  }
  return "";
}

std::string dosAttributeOf(const std::string& path) {
  char value[1024];
  const ssize_t length = ::getxattr(path.c_str(), "user.DOSATTRIB", value, sizeof value);
  return length < 0 ? "none" : std::string(value, static_cast<std::size_t>(length));
}

struct KeyTexts {
  std::string publicBlob, privateBlob;
};

// What a call gives without failures.
enum class Expected {
  kResult,   // a result, the same every time
  kRandom,   // a fresh key pair each time (encryptPasswd, encryptMac): its cipher texts verify
  kRefusal,  // the failure result itself (canWrite of a read-only file)
};

struct SweepCase {
  const char* name;
  Native native;
  Expected expected;
  std::vector<std::string> texts;  // setHidden: its file is made again before each call
};

class AllocationFailureSweep : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tolvane_.loaded()) << TOLVANE_LIBRARY << ": " << tolvane_.error();
    ASSERT_TRUE(daskorn_.loaded()) << DASKORN_LIBRARY << ": " << daskorn_.error();
    n_.to64frombits = tolvane_.function<decltype(n_.to64frombits)>(
        "Java_com_tovarek_halvessa_common_LoginControl_to64frombits");
    n_.encodeRsa = tolvane_.function<decltype(n_.encodeRsa)>(
        "Java_com_tovarek_halvessa_common_LoginControl_encodeRsa");
    n_.encryptPasswd = tolvane_.function<decltype(n_.encryptPasswd)>(
        "Java_com_tovarek_halvessa_common_LoginControl_encryptPasswd");
    n_.encryptMac = tolvane_.function<decltype(n_.encryptMac)>(
        "Java_com_tovarek_halvessa_common_LoginControl_encryptMac");
    n_.encodePasswd = tolvane_.function<decltype(n_.encodePasswd)>(
        "Java_com_tovarek_halvessa_common_LoginControl_encodePasswd");
    n_.isValidateMac = tolvane_.function<decltype(n_.isValidateMac)>(
        "Java_com_tovarek_halvessa_common_LoginControl_isValidateMac");
    n_.winFileAttribute = daskorn_.function<decltype(n_.winFileAttribute)>(
        "Java_com_tovarek_util_WinFileUtil_winFileAttribute");
    n_.setHidden =
        daskorn_.function<decltype(n_.setHidden)>("Java_com_tovarek_util_WinFileUtil_setHidden");
    n_.canWrite =
        daskorn_.function<decltype(n_.canWrite)>("Java_com_tovarek_util_WinFileUtil_canWrite");
    ASSERT_TRUE(n_.to64frombits && n_.encodeRsa && n_.encryptPasswd && n_.encryptMac &&
                n_.encodePasswd && n_.isValidateMac && n_.winFileAttribute && n_.setHidden &&
                n_.canWrite)
        << "a native is not exported";
    ASSERT_FALSE(files_.dir.empty());
  }

  // The scrambled base64 of a decoded key text, by the library's own encoder.
  std::string encoded(const std::string& text) {
    const Result blob = callWithoutFailures(n_, Native::kTo64frombits, {text});
    EXPECT_NE(blob, kNull) << text;
    return blob;
  }
  KeyTexts keyOf(const std::string& e, const std::string& d, const std::string& n) {
    const std::string dDigits = (d.size() < 10 ? "0" : "") + std::to_string(d.size());
    return {encoded(std::to_string(e.size()) + e + n), encoded(dDigits + d + n)};
  }
  std::string cipherTextOf(const std::string& text, const std::string& publicBlob) {
    const Result cipherText = callWithoutFailures(n_, Native::kEncodeRsa, {text, publicBlob});
    EXPECT_NE(cipherText, kNull);
    return cipherText;
  }

  // Whether a result of encryptPasswd or encryptMac is sound: its cipher texts decrypt, with its
  // private key, to the texts given.
  bool verifies(const Result& result, const std::vector<std::string>& texts) {
    if (result == kNull) return false;
    const std::vector<std::string> fields = fieldsOf(result);
    if (fields.size() != texts.size() + 1 || fields.back().size() != 24) return false;
    for (std::size_t i = 0; i < texts.size(); ++i) {
      if (callWithoutFailures(n_, Native::kIsValidateMac, {texts[i], fields[i], fields.back()}) !=
          "true") {
        return false;
      }
    }
    return true;
  }

  // One case: the reference call, then both sweeps.
  void sweep(const SweepCase& c) {
    SCOPED_TRACE(c.name);
    const auto prepare = [&] {
      if (c.native != Native::kSetHidden) return true;
      const std::string why = makeLongAttributeFile(c.texts[0]);
      EXPECT_EQ(why, "");
      return why.empty();
    };
    // The first call also lets OpenSSL make what it keeps for the process and the thread.
    ASSERT_TRUE(prepare());
    callWithoutFailures(n_, c.native, c.texts);
    ASSERT_TRUE(prepare());
    AllocationWindow reference;
    const Result expected = call(n_, c.native, c.texts, FailureMode::kNone, 0, reference);
    const bool random = c.expected == Expected::kRandom;
    if (random) {
      ASSERT_TRUE(verifies(expected, c.texts)) << expected;
    } else {
      ASSERT_EQ(expected == failureResultOf(c.native), c.expected == Expected::kRefusal)
          << expected;
    }
    EXPECT_EQ(reference.kept, 0u);
    EXPECT_EQ(reference.operatorNews, 0u) << "operator new was called";
    std::printf("%s: %zu allocations without failures\n", c.name, reference.allocations);

    for (const FailureMode mode : {FailureMode::kOnly, FailureMode::kFromNOnward}) {
      const char* modeName = mode == FailureMode::kOnly ? "only allocation" : "from allocation";
      for (std::size_t n = 1;; ++n) {
        ASSERT_LT(n, 10000u) << "a call that never ends allocating";
        ASSERT_TRUE(prepare());
        ERR_clear_error();
        AllocationWindow seen;
        const Result result = call(n_, c.native, c.texts, mode, n, seen);
        const std::string where = std::string(modeName) + " " + std::to_string(n) + " failing";
        if (random && result != kNull) {
          EXPECT_TRUE(verifies(result, c.texts)) << where << ": " << result;
        } else if (!random) {
          EXPECT_TRUE(result == expected || result == failureResultOf(c.native))
              << where << ": " << result << " (without failures: " << expected << ")";
        }
        EXPECT_EQ(seen.kept, 0u) << where << ": allocations kept after the call";
        EXPECT_FALSE(seen.overflowed) << where;
        EXPECT_EQ(seen.operatorNews, 0u) << where << ": operator new was called";
        EXPECT_EQ(ERR_peek_error(), 0ul) << where << ": an OpenSSL error is left queued";
        if (c.native == Native::kSetHidden && result == "false") {
          EXPECT_EQ(dosAttributeOf(c.texts[0]), kLongDosAttribute) << where << ": file changed";
        }
        if (seen.allocations < n) break;  // the call needed no Nth allocation: nothing failed
      }
    }
  }

  LoadedLibrary tolvane_{TOLVANE_LIBRARY};
  LoadedLibrary daskorn_{DASKORN_LIBRARY};
  Natives n_;
  Files files_;
};

TEST_F(AllocationFailureSweep, EveryNativeGivesItsFailureResultOrItsResult) {
  // Generated pairs: the word path. p = 4547, q = 4561 and p = 4547, q = 4549.
  const KeyTexts a = {"lGaqlwjV_Gl7ftBi", "ltBplwle_uaqltAGftRJ_V.."};
  const KeyTexts b = {"lGaqlwjV_uRYlGdG", "ltAiltdp_uWeludJftWGltl."};
  // Foreign pairs with n above 2^32: the number library. n = 100003 * 100019 (11 digits), and
  // n = 8589934609 * 8589934621 (20 digits, more than a 64-bit integer holds); e = 65537.
  const KeyTexts big = keyOf("65537", "1153930181", "10002200057");
  const KeyTexts huge = keyOf("65537", "31837711923849219713", "73786976689975198189");
  const std::string password = "pass word";
  const std::string wordCipher = cipherTextOf(password, a.publicBlob);
  const std::string bigCipher = cipherTextOf(password, big.publicBlob);
  const std::string hugeCipher = cipherTextOf(password, huge.publicBlob);
  const std::string longFile = files_.dir + "/long-attribute";
  const std::string hiddenFile = files_.dir + "/to-hide";
  const std::string why = makeLongAttributeFile(longFile);
  if (!why.empty()) std::printf("skipped: the Daskorn cases: %s\n", why.c_str());

  using E = Expected;
  using N = Native;
  std::vector<SweepCase> cases = {
      {"to64frombits", N::kTo64frombits, E::kResult, {password}},
      {"encodeRsa, generated key", N::kEncodeRsa, E::kResult, {password, a.publicBlob}},
      {"encodeRsa, n above 2^32", N::kEncodeRsa, E::kResult, {password, big.publicBlob}},
      {"encodeRsa, n of 20 digits", N::kEncodeRsa, E::kResult, {password, huge.publicBlob}},
      {"encodeRsa, zero modulus", N::kEncodeRsa, E::kResult, {password, encoded("312100000000")}},
      {"encodeRsa, even modulus below 2^32",
       N::kEncodeRsa,
       E::kResult,
       {password, encoded("312120738868")}},
      {"encodeRsa, even modulus of 30 digits",
       N::kEncodeRsa,
       E::kResult,
       {password, encoded("3121123456789012345678901234567890")}},
      {"encodeRsa, odd modulus of 30 digits",
       N::kEncodeRsa,
       E::kResult,
       {password, encoded("3121123456789012345678901234567891")}},
      {"encryptPasswd", N::kEncryptPasswd, E::kRandom, {password}},
      {"encryptMac", N::kEncryptMac, E::kRandom, {password, "second"}},
      {"encodePasswd, generated keys",
       N::kEncodePasswd,
       E::kResult,
       {wordCipher, a.privateBlob, b.publicBlob}},
      {"encodePasswd, from n above 2^32",
       N::kEncodePasswd,
       E::kResult,
       {bigCipher, big.privateBlob, b.publicBlob}},
      {"encodePasswd, from n of 20 digits to n above 2^32",
       N::kEncodePasswd,
       E::kResult,
       {hugeCipher, huge.privateBlob, big.publicBlob}},
      {"encodePasswd, to n of 20 digits",
       N::kEncodePasswd,
       E::kResult,
       {wordCipher, a.privateBlob, huge.publicBlob}},
      {"isValidateMac, generated key",
       N::kIsValidateMac,
       E::kResult,
       {password, wordCipher, a.privateBlob}},
      {"isValidateMac, n above 2^32",
       N::kIsValidateMac,
       E::kResult,
       {password, bigCipher, big.privateBlob}},
      {"isValidateMac, n of 20 digits",
       N::kIsValidateMac,
       E::kResult,
       {password, hugeCipher, huge.privateBlob}},
  };
  if (why.empty()) {
    cases.push_back(
        {"winFileAttribute, long attribute", N::kWinFileAttribute, E::kResult, {longFile}});
    cases.push_back(
        {"canWrite, long attribute with read-only", N::kCanWrite, E::kRefusal, {longFile}});
    cases.push_back({"setHidden, long attribute", N::kSetHidden, E::kResult, {hiddenFile}});
  }
  for (const SweepCase& c : cases) sweep(c);
}

// On the word path a Tolvane native allocates one thing of its own, its LoginCipher. When that
// allocation fails, the operation runs on a local instance and the native still gives its result.
TEST_F(AllocationFailureSweep, NativesAnswerWithoutTheirLoginCipher) {
  const KeyTexts a = {"lGaqlwjV_Gl7ftBi", "ltBplwle_uaqltAGftRJ_V.."};
  const KeyTexts b = {"lGaqlwjV_uRYlGdG", "ltAiltdp_uWeludJftWGltl."};
  const std::string password = "pass word";
  const std::string wordCipher = cipherTextOf(password, a.publicBlob);
  const struct {
    Native native;
    std::vector<std::string> texts;
  } cases[] = {
      {Native::kTo64frombits, {password}},
      {Native::kEncodeRsa, {password, a.publicBlob}},
      {Native::kEncryptPasswd, {password}},
      {Native::kEncryptMac, {password, "second"}},
      {Native::kEncodePasswd, {wordCipher, a.privateBlob, b.publicBlob}},
      {Native::kIsValidateMac, {password, wordCipher, a.privateBlob}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.texts[0] + " (" + std::to_string(c.texts.size()) + " texts)");
    AllocationWindow reference;
    const Result expected = call(n_, c.native, c.texts, FailureMode::kNone, 0, reference);
    EXPECT_EQ(reference.allocations, 1u) << "the LoginCipher is the only allocation";
    AllocationWindow seen;
    const Result result = call(n_, c.native, c.texts, FailureMode::kOnly, 1, seen);
    EXPECT_EQ(seen.failed, 1u);
    if (c.native == Native::kEncryptPasswd || c.native == Native::kEncryptMac) {
      EXPECT_TRUE(verifies(result, c.texts)) << result;
    } else {
      EXPECT_EQ(result, expected);
    }
    EXPECT_EQ(seen.kept, 0u);
  }
}

// The long attribute read without failures: read-only and system, so canWrite refuses.
TEST_F(AllocationFailureSweep, LongAttributeReadsWhole) {
  const std::string file = files_.dir + "/long";
  const std::string why = makeLongAttributeFile(file);
  if (!why.empty()) GTEST_SKIP() << why;
  EXPECT_EQ(callWithoutFailures(n_, Native::kWinFileAttribute, {file}), "0101");
  EXPECT_EQ(callWithoutFailures(n_, Native::kCanWrite, {file}), "false");
}

}  // namespace
