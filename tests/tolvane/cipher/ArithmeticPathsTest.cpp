// The cipher on 64-bit words against the cipher on the number library: under every key pair the
// generator can make (all 188,191 pairs of distinct key primes), a few texts each encrypt to the
// same CipherText on both, and the same cipher texts, the pair's own and foreign ones, decrypt to
// the same text with the same result. The number library with one Montgomery context per call is
// also held against BN_mod_exp on its own, on every 16th pair.
//
// This program runs in the release build only: under the sanitizers the number library's share
// of the work takes minutes. On Windows, whose libcrypto is built without assembly, it checks
// every 8th pair, for the same reason; Linux checks them all.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/CipherForms.h"
#include "tests/support/KeyPairHelpers.h"
#include "tests/support/ScrambledBase64.h"
#include "tolvane/keys/PrimeTable.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

#if defined(_WIN32)
constexpr std::size_t kPairStride = 8;
#else
constexpr std::size_t kPairStride = 1;
#endif

struct Outcome {
  int result;
  std::string out;
  bool operator==(const Outcome& other) const { return result == other.result && out == other.out; }
};

Outcome encrypt(CipherArithmetic arithmetic, const std::string& blob, const std::string& text) {
  TextBuffer out = {};
  const int result = forms::encryptWithPublicBlob(arithmetic, blob.c_str(), text.c_str(), out);
  return {result, out};
}

Outcome decrypt(CipherArithmetic arithmetic, const std::string& d, const std::string& n,
                const std::string& cipherText) {
  TextBuffer out = {};
  const int result =
      forms::decryptWithPrivateKey(arithmetic, d.c_str(), n.c_str(), cipherText.c_str(), out);
  return {result, out};
}

// A small generator of test data, the same on every run.
struct Mixer {
  std::uint64_t state;
  // 31 bits, so that it fits a std::size_t on every target.
  std::size_t next() {
    state = state * 6364136223846793005u + 1442695040888963407u;
    return static_cast<std::size_t>(state >> 33);
  }
  // A text of `length` bytes without a zero byte.
  std::string text(std::size_t length) {
    std::string bytes(length, 'x');
    for (char& c : bytes) c = static_cast<char>(1 + next() % 255);
    return bytes;
  }
  // The plain form of a foreign cipher text: tokens of digits (some empty, some above n) and '-'.
  std::string tokens() {
    std::string plain;
    const std::size_t count = 1 + next() % 8;
    for (std::size_t i = 0; i < count; ++i) {
      if (i != 0) plain += '-';
      const std::size_t digits = next() % 21;
      for (std::size_t k = 0; k < digits; ++k) plain += static_cast<char>('0' + next() % 10);
    }
    if (next() % 4 == 0) plain += '-';
    return plain;
  }
};

// Compares both paths for one key pair; returns a description of the first difference, or "".
std::string comparePaths(unsigned first, unsigned second, bool withEachExponentiation) {
  const KeyPairTexts pair = makeKeyPairFrom({first, second});
  if (pair.result != 1) return "no key pair";
  const std::string d = pair.d, n = pair.n;
  Mixer mixer{first * 7919u + second};
  const std::vector<std::string> texts = {"", "abx", mixer.text(1 + mixer.next() % 16),
                                          mixer.text(mixer.next() % 177)};
  std::vector<std::string> cipherTexts = {oracleEncode(mixer.tokens()), oracleEncode("-"), ""};
  for (const std::string& text : texts) {
    const Outcome words = encrypt(CipherArithmetic::kExactWhereItFits, pair.publicBlob, text);
    const Outcome numbers = encrypt(CipherArithmetic::kBigNumber, pair.publicBlob, text);
    if (!(words == numbers) || words.result != 1)
      return "encryption of a text of " + std::to_string(text.size()) + " bytes";
    if (withEachExponentiation && !(encrypt(CipherArithmetic::kBigNumberEachExponentiation,
                                            pair.publicBlob, text) == numbers)) {
      return "encryption with BN_mod_exp";
    }
    const Outcome restored = decrypt(CipherArithmetic::kExactWhereItFits, d, n, words.out);
    if (restored.out != text || restored.result != (text.empty() ? 0 : 1)) {
      return "the text does not come back";
    }
    cipherTexts.push_back(words.out);
  }
  for (const std::string& cipherText : cipherTexts) {
    const Outcome words = decrypt(CipherArithmetic::kExactWhereItFits, d, n, cipherText);
    const Outcome numbers = decrypt(CipherArithmetic::kBigNumber, d, n, cipherText);
    if (!(words == numbers)) return "decryption of " + cipherText;
    if (withEachExponentiation &&
        !(decrypt(CipherArithmetic::kBigNumberEachExponentiation, d, n, cipherText) == numbers)) {
      return "decryption with BN_mod_exp of " + cipherText;
    }
  }
  return "";
}

TEST(ArithmeticPaths, EveryGeneratedKeyPairGivesTheSameTextsOnWordsAndOnBigNumbers) {
  std::vector<std::pair<unsigned, unsigned>> pairs;
  for (unsigned first = kFirstKeyPrimeIndex; first <= kLastKeyPrimeIndex; ++first) {
    for (unsigned second = first + 1; second <= kLastKeyPrimeIndex; ++second) {
      pairs.emplace_back(first, second);
    }
  }
  ASSERT_EQ(pairs.size(), 188191u);

  std::atomic<std::size_t> nextPair{0};
  std::atomic<std::size_t> checked{0};
  std::vector<std::string> failures;
  std::mutex failuresMutex;
  const unsigned workers = std::max(1u, std::min(8u, std::thread::hardware_concurrency()));
  std::vector<std::thread> threads;
  for (unsigned w = 0; w < workers; ++w) {
    threads.emplace_back([&] {
      for (std::size_t i = kPairStride * nextPair++; i < pairs.size();
           i = kPairStride * nextPair++) {
        const std::string difference = comparePaths(pairs[i].first, pairs[i].second, i % 16 == 0);
        ++checked;
        if (difference.empty()) continue;
        std::lock_guard<std::mutex> lock(failuresMutex);
        failures.push_back(std::to_string(pairs[i].first) + "," + std::to_string(pairs[i].second) +
                           ": " + difference);
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(checked.load(), (pairs.size() + kPairStride - 1) / kPairStride);
  EXPECT_TRUE(failures.empty()) << failures.size() << " pairs differ, the first: "
                                << (failures.empty() ? "" : failures.front());
}

}  // namespace
