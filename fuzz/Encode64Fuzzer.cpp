// encode64 of any bytes, zero bytes included, up to a TextBuffer's 1,023: it writes exactly the
// OpenSSL-based oracle's text into a buffer of just the right size, writes only the empty text
// into one byte too small, every path of encode64 that the processor has writes the same text,
// and decode64 gives the bytes back.
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "tests/support/CipherForms.h"
#include "tests/support/ScrambledBase64.h"
#include "tolvane/codec/Base64Alphabet.h"
#include "tolvane/codec/Encode64Paths.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = bytesOf(data, size).substr(0, kTextBufferSize - 1);
  const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto length = static_cast<int>(bytes.size());
  const std::size_t encodedSize = encodedLength(bytes.size()) + 1;

  const auto encoded = std::make_unique<char[]>(encodedSize);
  std::memset(encoded.get(), 'x', encodedSize);
  forms::encode64(encoded.get(), encodedSize, in, length);
  fuzzCheck(std::string_view(encoded.get()) == oracleEncode(bytes),
            "encode64 writes the standard layout over kAlphabet, padded with '.'");

  // Each path on the input at the end of its own allocation, so that a read past it is a fault.
  const auto input = std::make_unique<unsigned char[]>(bytes.size());
  std::memcpy(input.get(), in, bytes.size());
  const auto byPath = std::make_unique<char[]>(encodedSize);
  for (const Encode64Path path : {Encode64Path::kScalar, Encode64Path::kSsse3, Encode64Path::kSse41,
                                  Encode64Path::kAvx2, Encode64Path::kAvx512Vbmi}) {
    if (!canEncode64With(path)) continue;
    std::memset(byPath.get(), 'x', encodedSize);
    encode64With(path, byPath.get(), input.get(), bytes.size());
    fuzzCheck(std::memcmp(byPath.get(), encoded.get(), encodedSize) == 0,
              "every path of encode64 writes the same text and terminator");
  }

  const auto tooSmall = std::make_unique<char[]>(encodedSize - 1);
  if (!bytes.empty()) {
    std::memset(tooSmall.get(), 'x', encodedSize - 1);
    forms::encode64(tooSmall.get(), encodedSize - 1, in, length);
    fuzzCheck(tooSmall[0] == '\0', "an output without room for the terminator gets the empty text");
  }

  const auto decoded = std::make_unique<unsigned char[]>(bytes.size());
  const int result = forms::decode64(decoded.get(), bytes.size(), encoded.get());
  fuzzCheck(result == (bytes.empty() ? -1 : length), "decode64 of encode64 gives every byte");
  fuzzCheck(std::memcmp(decoded.get(), in, bytes.size()) == 0,
            "decode64 of encode64 gives the same bytes");
  return 0;
}
