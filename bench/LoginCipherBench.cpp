// The login cipher's operations: key generation (also from several threads, where the random
// source must not serialise them), encryption and decryption of texts of a few sizes, and the
// credential operations that the natives run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "bench/BenchInput.h"
#include "tolvane/LoginCipher.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

struct KeyPair {
  TextBuffer d = {}, n = {}, publicBlob = {}, e = {}, privateBlob = {};
};

KeyPair makePair() {
  KeyPair pair;
  LoginCipher cipher;
  cipher.makeKeyPair(pair.d, pair.n, pair.publicBlob, pair.e, pair.privateBlob);
  return pair;
}

void benchMakeKeyPair(benchmark::State& state) {
  LoginCipher cipher;
  for (auto _ : state) {
    KeyPair pair;
    benchmark::DoNotOptimize(
        cipher.makeKeyPair(pair.d, pair.n, pair.publicBlob, pair.e, pair.privateBlob));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(benchMakeKeyPair)->ThreadRange(1, 8)->UseRealTime();

void benchEncryptWithPublicBlob(benchmark::State& state) {
  const std::string text = benchText(static_cast<std::size_t>(state.range(0)));
  const KeyPair pair = makePair();
  LoginCipher cipher;
  for (auto _ : state) {
    TextBuffer out = {};
    benchmark::DoNotOptimize(cipher.encryptWithPublicBlob(pair.publicBlob, text.c_str(), out));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(benchEncryptWithPublicBlob)->Arg(8)->Arg(32)->Arg(116);

void benchDecryptWithPrivateKey(benchmark::State& state) {
  const std::string text = benchText(static_cast<std::size_t>(state.range(0)));
  const KeyPair pair = makePair();
  LoginCipher cipher;
  TextBuffer cipherText = {};
  cipher.encryptWithPublicBlob(pair.publicBlob, text.c_str(), cipherText);
  for (auto _ : state) {
    TextBuffer out = {};
    benchmark::DoNotOptimize(cipher.decryptWithPrivateKey(pair.d, pair.n, cipherText, out));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(benchDecryptWithPrivateKey)->Arg(8)->Arg(32)->Arg(116);

// A foreign key whose n = 100003 * 100019 lies above 2^32, so that the number library serves it:
// what such a call costs from one thread and from several (on Windows each one also sets up and
// releases the thread's error state of the library).
void benchEncryptOnTheNumberLibrary(benchmark::State& state) {
  static const char kPlainBlob[] = "312110002200057";
  LoginCipher cipher;
  TextBuffer publicBlob = {};
  cipher.encode64(publicBlob, sizeof publicBlob, reinterpret_cast<const unsigned char*>(kPlainBlob),
                  static_cast<int>(sizeof kPlainBlob - 1));
  const std::string text = benchText(8);
  for (auto _ : state) {
    TextBuffer out = {};
    benchmark::DoNotOptimize(cipher.encryptWithPublicBlob(publicBlob, text.c_str(), out));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(benchEncryptOnTheNumberLibrary)->ThreadRange(1, 8)->UseRealTime();

void benchEncryptPassword(benchmark::State& state) {
  LoginCipher cipher;
  for (auto _ : state) {
    TextBuffer cipherText = {}, privateBlob = {};
    benchmark::DoNotOptimize(cipher.encryptPassword("correct horse", cipherText, privateBlob));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(benchEncryptPassword)->ThreadRange(1, 8)->UseRealTime();

void benchVerifyMac(benchmark::State& state) {
  LoginCipher cipher;
  TextBuffer cipherText = {}, privateBlob = {};
  cipher.encryptPassword("correct horse", cipherText, privateBlob);
  for (auto _ : state) {
    benchmark::DoNotOptimize(cipher.verifyMac("correct horse", cipherText, privateBlob));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(benchVerifyMac);

}  // namespace
