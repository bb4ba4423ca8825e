// The login cipher's operations: key generation (also from several threads, where the random
// source must not serialise them), encryption and decryption of texts of a few sizes, and the
// credential operations that the natives run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "bench/BenchInput.h"
#include "tolvane/LoginCipher.h"
#include "tolvane/cipher/ChunkCipher.h"
#include "tolvane/codec/Base64Codec.h"
#include "tolvane/keys/KeyBlobs.h"
#include "tolvane/keys/KeyPair.h"
#include "tolvane/numbers/DecimalDigits.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

// A generated key pair's texts and blobs, as the natives' callers hold them.
struct KeyTextsOfPair {
  std::string d, n, publicBlob;
};

std::string decimal(std::uint64_t value) {
  char digits[kMaxDigits64];
  return std::string(digits, writeDecimal(value, digits));
}

KeyTextsOfPair makePair() {
  const std::optional<KeyPair> pair = makeKeyPair();
  SecretText publicBlob;
  if (pair) writePublicKeyBlob(pair->e, pair->n, publicBlob);
  return {pair ? decimal(pair->d) : "", pair ? decimal(pair->n) : "",
          std::string(publicBlob.text())};
}

void benchMakeKeyPair(benchmark::State& state) {
  for (auto _ : state) {
    benchmark::DoNotOptimize(makeKeyPair());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(benchMakeKeyPair)->ThreadRange(1, 8)->UseRealTime();

void benchEncryptWithPublicBlob(benchmark::State& state) {
  const std::string text = benchText(static_cast<std::size_t>(state.range(0)));
  const KeyTextsOfPair pair = makePair();
  for (auto _ : state) {
    SecretText out;
    benchmark::DoNotOptimize(
        encryptWithPublicBlob(CipherArithmetic::kExactWhereItFits, pair.publicBlob, text, out));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(benchEncryptWithPublicBlob)->Arg(8)->Arg(32)->Arg(116);

void benchDecryptWithPrivateKey(benchmark::State& state) {
  const std::string text = benchText(static_cast<std::size_t>(state.range(0)));
  const KeyTextsOfPair pair = makePair();
  SecretText cipherText;
  encryptWithPublicBlob(CipherArithmetic::kExactWhereItFits, pair.publicBlob, text, cipherText);
  for (auto _ : state) {
    SecretText out;
    benchmark::DoNotOptimize(decryptWithPrivateKey(
        CipherArithmetic::kExactWhereItFits, KeyTexts{pair.d, pair.n}, cipherText.text(), out));
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(benchDecryptWithPrivateKey)->Arg(8)->Arg(32)->Arg(116);

// A foreign key whose n = 100003 * 100019 lies above 2^32, so that the number library serves it:
// what such a call costs from one thread and from several (on Windows each one also sets up and
// releases the thread's error state of the library).
void benchEncryptOnTheNumberLibrary(benchmark::State& state) {
  static const char kPlainBlob[] = "312110002200057";
  SecretText publicBlob;
  encode64(reinterpret_cast<const unsigned char*>(kPlainBlob), sizeof kPlainBlob - 1, publicBlob);
  const std::string text = benchText(8);
  for (auto _ : state) {
    SecretText out;
    benchmark::DoNotOptimize(
        encryptWithPublicBlob(CipherArithmetic::kExactWhereItFits, publicBlob.text(), text, out));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(benchEncryptOnTheNumberLibrary)->ThreadRange(1, 8)->UseRealTime();

void benchEncryptPassword(benchmark::State& state) {
  LoginCipher cipher;
  for (auto _ : state) {
    SecretText cipherText, privateBlob;
    benchmark::DoNotOptimize(cipher.encryptPassword("correct horse", cipherText, privateBlob));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(benchEncryptPassword)->ThreadRange(1, 8)->UseRealTime();

void benchVerifyMac(benchmark::State& state) {
  LoginCipher cipher;
  SecretText cipherText, privateBlob;
  cipher.encryptPassword("correct horse", cipherText, privateBlob);
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        cipher.verifyMac("correct horse", cipherText.text(), privateBlob.text()));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(benchVerifyMac);

}  // namespace
