#include "tests/support/KeyPairHelpers.h"

#include "tests/support/CipherForms.h"
#include "tests/support/ScrambledBase64.h"
#include "tolvane/keys/RandomSource.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

// The script of the draw source; thread-local so that tests on several threads keep their own.
thread_local const std::vector<unsigned>* script = nullptr;
thread_local std::size_t position = 0;

unsigned scriptedDraw() {
  const unsigned value = position < script->size() ? (*script)[position] : kNoPrimeIndex;
  // Counts on past the end of the script too, so drawsTaken includes the draws answered with
  // kNoPrimeIndex.
  ++position;
  return value;
}

// One index from a source of its own, as key generation draws them.
unsigned drawPrimeIndex() {
  PrimeIndexSource source(1);
  return source.draw();
}

KeyPairTexts makeKeyPairWith(forms::PrimeIndexDraw draw) {
  TextBuffer d = {}, n = {}, publicBlob = {}, e = {}, privateBlob = {};
  KeyPairTexts texts;
  texts.result = forms::makeKeyPair(d, n, publicBlob, e, privateBlob, draw);
  texts.d = d;
  texts.n = n;
  texts.publicBlob = publicBlob;
  texts.e = e;
  texts.privateBlob = privateBlob;
  return texts;
}

}  // namespace

KeyPairTexts makeKeyPairFrom(const std::vector<unsigned>& draws, std::size_t* drawsTaken) {
  script = &draws;
  position = 0;
  KeyPairTexts texts = makeKeyPairWith(&scriptedDraw);
  if (drawsTaken != nullptr) *drawsTaken = position;
  script = nullptr;
  return texts;
}

KeyPairTexts makeRandomKeyPair() {
  return makeKeyPairWith(&drawPrimeIndex);
}

std::uint64_t modularPower(std::uint64_t base, std::uint64_t exponent, std::uint64_t modulus) {
  // With an exponent of 0 the loop never reduces the 1, and 1 mod 1 is 0.
  if (modulus == 1) return 0;
  std::uint64_t result = 1;
  base %= modulus;
  for (; exponent != 0; exponent >>= 1) {
    // Both factors are below the modulus, so a modulus below 2^32 keeps the product within 64
    // bits.
    if ((exponent & 1) != 0) result = result * base % modulus;
    base = base * base % modulus;
  }
  return result;
}

std::string plainFormOf(const std::vector<std::uint64_t>& chunkValues, std::uint64_t e,
                        std::uint64_t n) {
  std::string plain;
  for (std::uint64_t v : chunkValues) {
    if (!plain.empty()) plain += '-';
    plain += std::to_string(modularPower(v, e, n));
  }
  return plain;
}

std::string blobOf(const std::string& decoded) {
  return oracleEncode(decoded);
}
