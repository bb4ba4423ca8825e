// The six natives of LoginControl, each through its exported function, on the inputs of the JVM
// benchmark and fixed key pairs, so that Linux and Windows time the same work. They are timed on
// BenchJni, whose calls cost next to nothing, so that a native's time is its own and its one
// malloc (the LoginCipher) is the only allocation of a call. Each checks the result of that very
// driver once before it is timed, through the tests' FakeJni (a native that answered from an empty
// or wrong input would time nothing); a failed check stops the benchmark with an error.
#include <benchmark/benchmark.h>
#include <com_tovarek_halvessa_common_LoginControl.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchInput.h"
#include "bench/BenchJni.h"
#include "tests/support/FakeJni.h"
#include "tests/support/ResultFields.h"

namespace {

// Key pairs A and B of tests/library-results.txt: fixed, so that every build does the same
// arithmetic.
constexpr char kPublicA[] = "lGaqlwjV_Gl7ftBi";
constexpr char kPrivateA[] = "ltBplwle_uaqltAGftRJ_V..";
constexpr char kPublicB[] = "lGaqlwjV_uRYlGdG";
constexpr char kPrivateB[] = "ltAiltdp_uWeludJftWGltl.";

// The texts of the JVM benchmark (java/bench: NativesBenchmark).
constexpr char kPassword[] = "Tr0ub4dor&3x";
constexpr char kWrongPassword[] = "Tr0ub4dor&3y";
constexpr char kSecond[] = "mac-of-today";
constexpr char kText12[] = "hello world!";

// One native on its arguments, made in a JNIEnv in the order of the case's texts: the result
// array's address, or the boolean.
using NativeCall = std::uintptr_t (*)(JNIEnv* env, const jbyteArray* arguments);

struct NativeCase {
  std::vector<std::string> arguments;
  NativeCall call;
  bool returnsBoolean = false;
};

template <class Jni>
std::vector<jbyteArray> arraysOf(Jni& jni, const std::vector<std::string>& texts) {
  std::vector<jbyteArray> arrays;
  for (const std::string& text : texts) arrays.push_back(jni.array(text));
  return arrays;
}

// The result of one call on `arrays` in `jni`: its bytes, "true" or "false", or nothing for null.
template <class Jni>
std::optional<std::string> resultOf(Jni& jni, const NativeCase& c,
                                    const std::vector<jbyteArray>& arrays) {
  const std::uintptr_t result = c.call(jni.env(), arrays.data());
  if (c.returnsBoolean) return std::string(result != 0 ? "true" : "false");
  if (result == 0) return std::nullopt;
  return jni.bytesOf(reinterpret_cast<jbyteArray>(result));
}

// The same in a fresh FakeJni, for the checks.
std::optional<std::string> resultOf(const NativeCase& c) {
  FakeJni jni;
  return resultOf(jni, c, arraysOf(jni, c.arguments));
}

// ---- the natives ----

std::uintptr_t to64frombits(JNIEnv* env, const jbyteArray* a) {
  return reinterpret_cast<std::uintptr_t>(
      Java_com_tovarek_halvessa_common_LoginControl_to64frombits(env, nullptr, a[0]));
}

std::uintptr_t encryptPasswd(JNIEnv* env, const jbyteArray* a) {
  return reinterpret_cast<std::uintptr_t>(
      Java_com_tovarek_halvessa_common_LoginControl_encryptPasswd(env, nullptr, a[0]));
}

std::uintptr_t encryptMac(JNIEnv* env, const jbyteArray* a) {
  return reinterpret_cast<std::uintptr_t>(
      Java_com_tovarek_halvessa_common_LoginControl_encryptMac(env, nullptr, a[0], a[1]));
}

std::uintptr_t isValidateMac(JNIEnv* env, const jbyteArray* a) {
  return Java_com_tovarek_halvessa_common_LoginControl_isValidateMac(env, nullptr, a[0], a[1],
                                                                     a[2]);
}

std::uintptr_t encodePasswd(JNIEnv* env, const jbyteArray* a) {
  return reinterpret_cast<std::uintptr_t>(
      Java_com_tovarek_halvessa_common_LoginControl_encodePasswd(env, nullptr, a[0], a[1], a[2]));
}

std::uintptr_t encodeRsa(JNIEnv* env, const jbyteArray* a) {
  return reinterpret_cast<std::uintptr_t>(
      Java_com_tovarek_halvessa_common_LoginControl_encodeRsa(env, nullptr, a[0], a[1]));
}

bool validates(const std::string& text, const std::string& cipherText,
               const std::string& privateBlob) {
  return resultOf({{text, cipherText, privateBlob}, isValidateMac, true}) == "true";
}

// The scrambled base64 of `bytes`, apart from the library: OpenSSL's standard base64 translated
// into the library's alphabet, '.' for '='.
std::string oracleTo64(const std::string& bytes) {
  static constexpr char kStandard[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  static constexpr char kScrambled[] =
      "dE2taIkXj9vTl_fPWg3woDQZBc0SA41nRUsuHLrzbC8O5yxmVKqGYpJi7eNhFM6-";
  std::vector<unsigned char> standard((bytes.size() + 2) / 3 * 4 + 1);
  EVP_EncodeBlock(standard.data(), reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  std::string scrambled;
  for (std::size_t i = 0; standard[i] != 0; ++i) {
    const char c = static_cast<char>(standard[i]);
    scrambled += c == '=' ? '.' : kScrambled[std::strchr(kStandard, c) - kStandard];
  }
  return scrambled;
}

// The cipher text of kPassword under key pair A, checked to validate.
std::string passwordUnderA() {
  static const std::string cipherText = resultOf({{kPassword, kPublicA}, encodeRsa}).value_or("");
  return cipherText;
}

// ---- timing ----

// Times `c` on BenchJni after the result of its first call there passed `check`; a failed check
// stops the benchmark with `what`.
template <class Check>
void benchNative(benchmark::State& state, const NativeCase& c, Check check, const char* what) {
  BenchJni jni;
  const std::vector<jbyteArray> arrays = arraysOf(jni, c.arguments);
  if (!check(resultOf(jni, c, arrays))) {
    state.SkipWithError(what);
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(c.call(jni.env(), arrays.data()));
  state.SetItemsProcessed(state.iterations());
}

// ---- the cases ----

NativeCase to64frombitsCase(const benchmark::State& state) {
  return {{benchText(static_cast<std::size_t>(state.range(0)))}, to64frombits};
}

NativeCase encodeRsaCase(const benchmark::State& state) {
  return {{state.range(0) == 12 ? std::string(kText12) : std::string(176, 'q'), kPublicA},
          encodeRsa};
}

const NativeCase kEncryptPasswd{{kPassword}, encryptPasswd};
const NativeCase kEncryptMac{{kPassword, kSecond}, encryptMac};

NativeCase isValidateMacCase() {
  return {{kPassword, passwordUnderA(), kPrivateA}, isValidateMac, true};
}

NativeCase encodePasswdCase() {
  return {{passwordUnderA(), kPrivateA, kPublicB}, encodePasswd};
}

void benchNativeTo64frombits(benchmark::State& state) {
  const NativeCase c = to64frombitsCase(state);
  benchNative(
      state, c,
      [&c](const std::optional<std::string>& r) { return r == oracleTo64(c.arguments[0]); },
      "to64frombits differs from the oracle");
  state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(benchNativeTo64frombits)->Arg(16)->Arg(1000);

// A fresh key pair each call: the result must validate the password and refuse another.
void benchNativeEncryptPasswd(benchmark::State& state) {
  benchNative(
      state, kEncryptPasswd,
      [](const std::optional<std::string>& r) {
        if (!r) return false;
        const std::vector<std::string> f = fieldsOf(*r);
        return f.size() == 2 && validates(kPassword, f[0], f[1]) &&
               !validates(kWrongPassword, f[0], f[1]);
      },
      "encryptPasswd's result does not validate");
}
BENCHMARK(benchNativeEncryptPasswd);

void benchNativeEncryptMac(benchmark::State& state) {
  benchNative(
      state, kEncryptMac,
      [](const std::optional<std::string>& r) {
        if (!r) return false;
        const std::vector<std::string> f = fieldsOf(*r);
        return f.size() == 3 && validates(kSecond, f[1], f[2]) && !validates(kPassword, f[1], f[2]);
      },
      "encryptMac's result does not validate");
}
BENCHMARK(benchNativeEncryptMac);

// The answer true, and false for the wrong password on the same cipher text.
void benchNativeIsValidateMac(benchmark::State& state) {
  const NativeCase c = isValidateMacCase();
  benchNative(
      state, c,
      [&c](const std::optional<std::string>& r) {
        return r == "true" && !validates(kWrongPassword, c.arguments[1], c.arguments[2]);
      },
      "isValidateMac does not answer true, or not false for another password");
}
BENCHMARK(benchNativeIsValidateMac);

// Under B: the password must validate with B's private blob, and the result must be what
// encodeRsa gives under B.
void benchNativeEncodePasswd(benchmark::State& state) {
  benchNative(
      state, encodePasswdCase(),
      [](const std::optional<std::string>& r) {
        return r && validates(kPassword, *r, kPrivateB) &&
               r == resultOf({{kPassword, kPublicB}, encodeRsa});
      },
      "encodePasswd's result is not the password under key pair B");
}
BENCHMARK(benchNativeEncodePasswd);

void benchNativeEncodeRsa(benchmark::State& state) {
  const NativeCase c = encodeRsaCase(state);
  benchNative(
      state, c,
      [&c](const std::optional<std::string>& r) {
        return r && validates(c.arguments[0], *r, kPrivateA) &&
               !validates(c.arguments[0] + "x", *r, kPrivateA);
      },
      "encodeRsa's result does not decrypt to the text");
}
BENCHMARK(benchNativeEncodeRsa)->Arg(12)->Arg(176);

}  // namespace
