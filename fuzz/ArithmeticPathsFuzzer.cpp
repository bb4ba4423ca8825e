// The cipher on 64-bit words against the cipher on the number library (with shared contexts, and
// with BN_mod_exp on its own): the same key texts, plain texts and cipher texts must give the
// same results and the same texts on all three, or the fuzzer stops.
//
// Input: lines. The first is a decoded PublicKeyBlob (its length digit, e, n), the second and
// third the texts of d and n, the fourth the plain form of a cipher text (values and '-'); the
// rest of the input, up to a zero byte and at most 200 bytes, is the plain text. Key texts longer
// than 24 characters are skipped: they never take the words, and the number library's time on
// them would only slow the search (the other cipher fuzzers cover them, and longer texts).
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "tests/support/CipherForms.h"
#include "tests/support/ScrambledBase64.h"
#include "tolvane/cipher/CipherArithmetic.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

constexpr std::size_t kLongestKeyText = 24;
constexpr std::size_t kLongestText = 200;

constexpr CipherArithmetic kArithmetics[] = {CipherArithmetic::kExactWhereItFits,
                                             CipherArithmetic::kBigNumber,
                                             CipherArithmetic::kBigNumberEachExponentiation};

struct Outcome {
  int result;
  std::string out;
  bool operator==(const Outcome& other) const { return result == other.result && out == other.out; }
};

std::string_view nextLine(std::string_view& rest) {
  const std::size_t end = rest.find('\n');
  const std::string_view line = rest.substr(0, end);
  rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  return line;
}

Outcome encrypt(CipherArithmetic arithmetic, const char* blob, const char* text) {
  HeapTextBuffer out;
  const int result = forms::encryptWithPublicBlob(arithmetic, blob, text, out.text);
  return {result, out.text};
}

Outcome decrypt(CipherArithmetic arithmetic, const char* d, const char* n, const char* cipherText) {
  HeapTextBuffer out;
  const int result = forms::decryptWithPrivateKey(arithmetic, d, n, cipherText, out.text);
  return {result, out.text};
}

void decryptOnAll(const char* d, const char* n, const char* cipherText) {
  const Outcome words = decrypt(kArithmetics[0], d, n, cipherText);
  for (CipherArithmetic other : {kArithmetics[1], kArithmetics[2]}) {
    fuzzCheck(decrypt(other, d, n, cipherText) == words,
              "decryption on words and on the number library agree");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest = bytesOf(data, size);
  const std::string_view publicKey = nextLine(rest);
  const std::string_view dText = nextLine(rest);
  const std::string_view nText = nextLine(rest);
  const std::string_view plainForm = nextLine(rest);
  if (publicKey.size() > kLongestKeyText + 1 || dText.size() > kLongestKeyText ||
      nText.size() > kLongestKeyText) {
    return 0;
  }
  const auto blob = exactText(textOf(oracleEncode(textOf(publicKey))));
  const auto d = exactText(textOf(dText));
  const auto n = exactText(textOf(nText));
  const auto cipherText = exactText(textOf(oracleEncode(textOf(plainForm))));
  const auto text = exactText(textOf(rest, kLongestText));

  const Outcome encrypted = encrypt(kArithmetics[0], blob.get(), text.get());
  for (CipherArithmetic other : {kArithmetics[1], kArithmetics[2]}) {
    fuzzCheck(encrypt(other, blob.get(), text.get()) == encrypted,
              "encryption on words and on the number library agree");
  }
  decryptOnAll(d.get(), n.get(), cipherText.get());
  if (encrypted.result == 1) decryptOnAll(d.get(), n.get(), encrypted.out.c_str());
  return 0;
}
