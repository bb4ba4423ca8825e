// encryptWithPublicBlob with a hostile PublicKeyBlob and any plaintext, each a text of up to
// 1,023 bytes as a native passes it on: it reads nothing past either terminator, writes nothing
// past its output, returns 1 or 0, leaves the output unchanged on 0 and otherwise writes a
// CipherText that decode64 reads whole.
#include <fuzzer/FuzzedDataProvider.h>

#include <memory>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "tests/support/CipherForms.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider provider(data, size);
  const std::string blobBytes = provider.ConsumeRandomLengthString();
  const std::string plainBytes = provider.ConsumeRemainingBytesAsString();
  const auto blob = exactText(textOf(blobBytes));
  const auto plainText = exactText(textOf(plainBytes));

  const auto out = std::make_unique<HeapTextBuffer>();
  const int result = forms::encryptWithPublicBlob(CipherArithmetic::kExactWhereItFits, blob.get(),
                                                  plainText.get(), out->text);
  fuzzCheck(result == 0 || result == 1, "encryptWithPublicBlob returns 1 or 0");
  fuzzCheck(out->text[kTextBufferSize - 1] == '\0', "the output keeps its terminator");
  if (result == 0) {
    const HeapTextBuffer untouched;
    fuzzCheck(std::memcmp(out->text, untouched.text, kTextBufferSize) == 0,
              "a failure leaves the output unchanged");
    return 0;
  }
  const auto decoded = std::make_unique<HeapTextBuffer>();
  fuzzCheck(forms::decode64(decoded->text, out->text) > 0, "the CipherText decodes whole");
  return 0;
}
