// decryptWithPrivateKey with hostile texts of d, n and the CipherText, each of up to 1,023 bytes
// as a native passes it on: it reads nothing past any terminator, writes nothing past its output
// and leaves it terminated, returns 1 with a non-empty text or 0 with the empty one.
#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tests/support/CipherForms.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string dBytes = provider.ConsumeRandomLengthString();
  const std::string nBytes = provider.ConsumeRandomLengthString();
  const std::string cipherBytes = provider.ConsumeRemainingBytesAsString();
  const auto d = exactText(textOf(dBytes));
  const auto n = exactText(textOf(nBytes));
  const auto cipherText = exactText(textOf(cipherBytes));

  const auto out = std::make_unique<HeapTextBuffer>();
  const int result = forms::decryptWithPrivateKey(CipherArithmetic::kExactWhereItFits, d.get(),
                                                  n.get(), cipherText.get(), out->text);
  fuzzCheck(result == 0 || result == 1, "decryptWithPrivateKey returns 1 or 0");
  fuzzCheck(out->text[kTextBufferSize - 1] == '\0', "the output keeps its terminator");
  fuzzCheck((result == 1) == (out->text[0] != '\0'),
            "a non-zero number gives a non-empty text, zero the empty text");
  return 0;
}
