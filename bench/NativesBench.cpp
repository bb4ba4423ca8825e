// The six natives of LoginControl, each through its exported function and the tests' fake
// JNIEnv, on the inputs of the JVM benchmark and fixed key pairs, so that Linux and Windows time
// the same work. Each checks its result once before it is timed: a native that answered from an
// empty or wrong input would time nothing.
//
// Beside each native, benchFakeJni* replays the JNI calls that the native made, on the same fake
// with no native between them: what the fake itself costs (it records every call and allocates
// the arrays it makes, and Wine's heap costs more than glibc's), so that the fake's part of a
// difference between two builds can be told from the native's.
#include <benchmark/benchmark.h>
#include <com_tovarek_halvessa_common_LoginControl.h>
#include <openssl/evp.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "bench/BenchInput.h"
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

// One native on its arguments, made in a fake in the order of the case's texts: the result
// array's address, or the boolean.
using NativeCall = std::uintptr_t (*)(JNIEnv* env, const jbyteArray* arguments);

struct NativeCase {
  std::vector<std::string> arguments;
  NativeCall call;
  bool returnsBoolean = false;
};

std::vector<jbyteArray> arraysOf(FakeJni& jni, const std::vector<std::string>& texts) {
  std::vector<jbyteArray> arrays;
  for (const std::string& text : texts) arrays.push_back(jni.array(text));
  return arrays;
}

// The result of one call in `jni`: its bytes, "true" or "false", or nothing for null.
std::optional<std::string> resultOf(FakeJni& jni, const NativeCase& c) {
  const std::vector<jbyteArray> arrays = arraysOf(jni, c.arguments);
  const std::uintptr_t result = c.call(jni.env(), arrays.data());
  if (c.returnsBoolean) return std::string(result != 0 ? "true" : "false");
  if (result == 0) return std::nullopt;
  return jni.bytesOf(reinterpret_cast<jbyteArray>(result));
}

std::optional<std::string> resultOf(const NativeCase& c) {
  FakeJni jni;
  return resultOf(jni, c);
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

// The fake keeps every call and every array it made; a fresh one now and then keeps its memory
// small, made and dropped outside the timing.
constexpr std::int64_t kCallsPerFake = 1024;

void timeNative(benchmark::State& state, const NativeCase& c) {
  std::optional<FakeJni> jni;
  std::vector<jbyteArray> arrays;
  std::int64_t calls = 0;
  for (auto _ : state) {
    if (calls++ % kCallsPerFake == 0) {
      state.PauseTiming();
      jni.emplace();
      arrays = arraysOf(*jni, c.arguments);
      state.ResumeTiming();
    }
    benchmark::DoNotOptimize(c.call(jni->env(), arrays.data()));
  }
  state.SetItemsProcessed(state.iterations());
}

// Runs `c` after its result passed `check`; a failed check stops the benchmark with `what`.
template <class Check>
void benchNative(benchmark::State& state, const NativeCase& c, Check check, const char* what) {
  if (!check(resultOf(c))) {
    state.SkipWithError(what);
    return;
  }
  timeNative(state, c);
}

// One JNI call of a native, as the fake recorded it: on argument `argument`, or on the array the
// replay made last when `argument` is -1.
struct ReplayedCall {
  enum class Function {
    kGetArrayLength,
    kGetByteArrayRegion,
    kExceptionCheck,
    kNewByteArray,
    kSetByteArrayRegion,
    kGetByteArrayElements,
    kReleaseByteArrayElements
  };
  Function function;
  int argument;
  jsize start;
  jsize length;
  jint mode;
};

constexpr jsize kReplayBufferSize = 16384;

// The calls that one call of `c` made, or nothing when one of them is not replayable.
std::optional<std::vector<ReplayedCall>> callsOf(const NativeCase& c) {
  FakeJni jni;
  const std::vector<jbyteArray> arrays = arraysOf(jni, c.arguments);
  c.call(jni.env(), arrays.data());
  std::vector<ReplayedCall> script;
  for (const FakeJni::Call& call : jni.calls()) {
    ReplayedCall replayed{ReplayedCall::Function::kExceptionCheck, -1, call.start, call.length,
                          call.mode};
    for (std::size_t i = 0; i < arrays.size(); ++i) {
      if (arrays[i] == call.array) replayed.argument = static_cast<int>(i);
    }
    using F = ReplayedCall::Function;
    if (call.function == "GetArrayLength") {
      replayed.function = F::kGetArrayLength;
    } else if (call.function == "GetByteArrayRegion") {
      replayed.function = F::kGetByteArrayRegion;
    } else if (call.function == "ExceptionCheck") {
      replayed.function = F::kExceptionCheck;
    } else if (call.function == "NewByteArray") {
      replayed.function = F::kNewByteArray;
    } else if (call.function == "SetByteArrayRegion") {
      replayed.function = F::kSetByteArrayRegion;
    } else if (call.function == "GetByteArrayElements") {
      replayed.function = F::kGetByteArrayElements;
    } else if (call.function == "ReleaseByteArrayElements") {
      replayed.function = F::kReleaseByteArrayElements;
    } else {
      return std::nullopt;
    }
    if (call.length < 0 || call.length > kReplayBufferSize) return std::nullopt;
    script.push_back(replayed);
  }
  return script;
}

void replay(JNIEnv* env, const std::vector<ReplayedCall>& script, const jbyteArray* arguments,
            jbyte* buffer) {
  using F = ReplayedCall::Function;
  jbyteArray made = nullptr;
  jbyte* elements = nullptr;
  for (const ReplayedCall& call : script) {
    jbyteArray array = call.argument >= 0 ? arguments[call.argument] : made;
    switch (call.function) {
      case F::kGetArrayLength:
        benchmark::DoNotOptimize(env->GetArrayLength(array));
        break;
      case F::kGetByteArrayRegion:
        env->GetByteArrayRegion(array, call.start, call.length, buffer);
        break;
      case F::kExceptionCheck:
        benchmark::DoNotOptimize(env->ExceptionCheck());
        break;
      case F::kNewByteArray:
        made = env->NewByteArray(call.length);
        break;
      case F::kSetByteArrayRegion:
        env->SetByteArrayRegion(array, call.start, call.length, buffer);
        break;
      case F::kGetByteArrayElements:
        elements = env->GetByteArrayElements(array, nullptr);
        break;
      case F::kReleaseByteArrayElements:
        env->ReleaseByteArrayElements(array, elements, call.mode);
        break;
    }
  }
  benchmark::DoNotOptimize(made);
}

void benchFakeJni(benchmark::State& state, const NativeCase& c) {
  const std::optional<std::vector<ReplayedCall>> script = callsOf(c);
  if (!script) {
    state.SkipWithError("a JNI call the replay does not know");
    return;
  }
  std::vector<jbyte> buffer(kReplayBufferSize, 'q');
  std::optional<FakeJni> jni;
  std::vector<jbyteArray> arrays;
  std::int64_t calls = 0;
  for (auto _ : state) {
    if (calls++ % kCallsPerFake == 0) {
      state.PauseTiming();
      jni.emplace();
      arrays = arraysOf(*jni, c.arguments);
      state.ResumeTiming();
    }
    replay(jni->env(), *script, arrays.data(), buffer.data());
  }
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

void benchFakeJniTo64frombits(benchmark::State& state) {
  benchFakeJni(state, to64frombitsCase(state));
}
BENCHMARK(benchFakeJniTo64frombits)->Arg(16)->Arg(1000);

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

void benchFakeJniEncryptPasswd(benchmark::State& state) {
  benchFakeJni(state, kEncryptPasswd);
}
BENCHMARK(benchFakeJniEncryptPasswd);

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

void benchFakeJniEncryptMac(benchmark::State& state) {
  benchFakeJni(state, kEncryptMac);
}
BENCHMARK(benchFakeJniEncryptMac);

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

void benchFakeJniIsValidateMac(benchmark::State& state) {
  benchFakeJni(state, isValidateMacCase());
}
BENCHMARK(benchFakeJniIsValidateMac);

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

void benchFakeJniEncodePasswd(benchmark::State& state) {
  benchFakeJni(state, encodePasswdCase());
}
BENCHMARK(benchFakeJniEncodePasswd);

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

void benchFakeJniEncodeRsa(benchmark::State& state) {
  benchFakeJni(state, encodeRsaCase(state));
}
BENCHMARK(benchFakeJniEncodeRsa)->Arg(12)->Arg(176);

}  // namespace
