// decode64 on any text: it reads nothing past the terminator, writes nothing past its capacity,
// returns -1, 0 or the number of bytes it wrote, agrees with a plain model of the codec's rules,
// and whatever it decodes fully survives encode64 and decode64 again.
#include <memory>
#include <string>
#include <string_view>

#include "fuzz/FuzzSupport.h"
#include "tests/support/CipherForms.h"
#include "tolvane/codec/Base64Alphabet.h"

using namespace tolvane;  // NOLINT(google-build-using-namespace)

namespace {

struct Decoded {
  int result;
  std::string bytes;  // every byte written, in order
};

// The 6-bit value of an alphabet character, or -1; searched in kAlphabet itself, not its index.
int valueOf(unsigned char c) {
  if (c == 0) return -1;
  const void* found = std::memchr(kAlphabet, c, 64);
  return found == nullptr ? -1 : static_cast<int>(static_cast<const char*>(found) - kAlphabet);
}

// decode64 group by group, on a std::string and without pointer tricks, with room for
// `capacity` bytes.
Decoded modelDecode(std::string_view text, std::size_t capacity) {
  auto at = [&](std::size_t i) -> unsigned char {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  };
  std::size_t i = text.substr(0, 2) == "+ " ? 2 : 0;
  if (at(i) == '\r') return {0, {}};
  std::string bytes;
  for (;;) {
    const unsigned char c0 = at(i), c1 = at(i + 1), c2 = at(i + 2), c3 = at(i + 3);
    if (valueOf(c0) < 0 || valueOf(c1) < 0) return {-1, bytes};
    if (c2 != kPad && valueOf(c2) < 0) return {-1, bytes};
    if (c3 != kPad && valueOf(c3) < 0) return {-1, bytes};
    const std::size_t count = c2 == kPad ? 1 : c3 == kPad ? 2 : 3;
    if (capacity - bytes.size() < count) return {-1, bytes};

    const auto s0 = static_cast<unsigned>(valueOf(c0)), s1 = static_cast<unsigned>(valueOf(c1));
    bytes += static_cast<char>(((s0 << 2) | (s1 >> 4)) & 255u);
    if (count >= 2) {
      const auto s2 = static_cast<unsigned>(valueOf(c2));
      bytes += static_cast<char>(((s1 << 4) | (s2 >> 2)) & 255u);
      if (count == 3)
        bytes += static_cast<char>(((s2 << 6) | static_cast<unsigned>(valueOf(c3))) & 255u);
    }
    i += 4;
    if (at(i) == 0 || at(i) == '\r' || c3 == kPad) return {static_cast<int>(bytes.size()), bytes};
  }
}

// decode64 into a block of exactly `capacity` bytes, filled with `fill` beforehand.
int decodeInto(std::unique_ptr<unsigned char[]>& out, std::size_t capacity, unsigned char fill,
               const char* text) {
  out = std::make_unique<unsigned char[]>(capacity);
  std::memset(out.get(), fill, capacity);
  return forms::decode64(out.get(), capacity, text);
}

void checkRoundTrip(std::string_view bytes) {
  const std::size_t encodedSize = encodedLength(bytes.size()) + 1;
  const auto encoded = std::make_unique<char[]>(encodedSize);
  forms::encode64(encoded.get(), encodedSize, reinterpret_cast<const unsigned char*>(bytes.data()),
                  static_cast<int>(bytes.size()));
  std::unique_ptr<unsigned char[]> again;
  const int result = decodeInto(again, bytes.size(), 0, encoded.get());
  fuzzCheck(result == static_cast<int>(bytes.size()), "decode64 of encode64 gives every byte");
  fuzzCheck(std::memcmp(again.get(), bytes.data(), bytes.size()) == 0,
            "decode64 of encode64 gives the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = textOf(bytesOf(data, size), size);
  const auto input = exactText(text);

  // As every caller does it: into a zero-filled TextBuffer, keeping its last byte for the zero.
  const auto buffer = std::make_unique<HeapTextBuffer>();
  const int result = forms::decode64(buffer->text, input.get());
  fuzzCheck(buffer->text[kTextBufferSize - 1] == '\0', "the TextBuffer keeps its terminator");

  // The same with a 0xFF fill: a byte is written exactly where both runs agree.
  constexpr std::size_t kCapacity = kTextBufferSize - 1;
  std::unique_ptr<unsigned char[]> filled;
  fuzzCheck(decodeInto(filled, kCapacity, 0xFF, input.get()) == result,
            "decode64 gives the same result whatever the buffer held");
  std::size_t written = 0;
  while (written < kCapacity &&
         static_cast<unsigned char>(buffer->text[written]) == filled[written]) {
    ++written;
  }
  for (std::size_t i = written; i < kCapacity; ++i) {
    fuzzCheck(static_cast<unsigned char>(buffer->text[i]) != filled[i],
              "decode64 writes one run of bytes from the start");
  }
  fuzzCheck(result >= -1, "decode64 returns -1 or a count");
  fuzzCheck(result < 0 || static_cast<std::size_t>(result) == written,
            "a result of 0 or more is the number of bytes written");

  const Decoded expected = modelDecode(text, kCapacity);
  fuzzCheck(result == expected.result, "decode64 returns what the codec's rules give");
  fuzzCheck(std::string_view(buffer->text, written) == expected.bytes,
            "decode64 writes the bytes the codec's rules give");

  if (result > 0) {
    const auto count = static_cast<std::size_t>(result);
    std::unique_ptr<unsigned char[]> exact;
    fuzzCheck(decodeInto(exact, count, 0, input.get()) == result,
              "a capacity of exactly the decoded size is enough");
    fuzzCheck(decodeInto(exact, count - 1, 0, input.get()) == -1,
              "a capacity one byte short rejects the last group");
    checkRoundTrip(std::string_view(buffer->text, count));
  }
  return 0;
}
