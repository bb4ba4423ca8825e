#include <array>
#include <cstdint>
#include <cstring>

#include "tolvane/codec/Base64Alphabet.h"
#include "tolvane/codec/Base64Codec.h"
#include "tolvane/codec/Encode64Kernels.h"
#include "tolvane/codec/Encode64Paths.h"
#include "tolvane/cpu/CpuFeatures.h"

namespace tolvane {

namespace {

// The 6-bit value of every byte: its value for an alphabet character, kPadMark for the pad and
// kNotInAlphabet for any other byte (also those above 127), so that one lookup classifies it.
constexpr unsigned char kPadMark = 0xFE;
static_assert(kPadMark != kNotInAlphabet && kPadMark > 63, "the pad mark is no 6-bit value");
constexpr std::array<unsigned char, 256> kSextets = [] {
  std::array<unsigned char, 256> sextets{};
  for (std::size_t c = 0; c < 256; ++c) {
    sextets[c] = isSevenBit(static_cast<int>(c)) == 1 ? kAlphabetIndex[c] : kNotInAlphabet;
  }
  sextets[static_cast<unsigned char>(kPad)] = kPadMark;
  return sextets;
}();

char alphabetAt(unsigned value) {
  return kAlphabet[value & 63u];
}

// The two characters of every 12-bit value: a group of three bytes is two lookups.
struct CharacterPair {
  char first, second;
};
constexpr std::array<CharacterPair, 4096> kPairs = [] {
  std::array<CharacterPair, 4096> pairs{};
  for (unsigned value = 0; value < 4096; ++value) {
    pairs[value] = {kAlphabet[value >> 6], kAlphabet[value & 63u]};
  }
  return pairs;
}();

static_assert(sizeof(CharacterPair) == 2, "a character pair is two bytes, copied as one");

void writePair(char* out, std::uint64_t value) {
  std::memcpy(out, &kPairs[value & 4095u], sizeof(CharacterPair));
}

// The pair of a 12-bit value as the two bytes of a 16-bit number in memory order.
std::uint64_t pairBytes(std::uint64_t value) {
  std::uint16_t bytes;
  std::memcpy(&bytes, &kPairs[value & 4095u], sizeof bytes);
  return bytes;
}

// Writes the four pairs of the 48 low bits of `groups`, highest first: on a little-endian
// processor as one 8-byte store.
void writeFourPairs(char* out, std::uint64_t groups) {
  if constexpr (kLittleEndian) {
    const std::uint64_t characters = pairBytes(groups >> 36) | (pairBytes(groups >> 24) << 16) |
                                     (pairBytes(groups >> 12) << 32) | (pairBytes(groups) << 48);
    std::memcpy(out, &characters, sizeof characters);
  } else {
    writePair(out, groups >> 36);
    writePair(out + 2, groups >> 24);
    writePair(out + 4, groups >> 12);
    writePair(out + 6, groups);
  }
}

// The eight bytes at `in` as a big-endian number.
std::uint64_t bigEndian64(const unsigned char* in) {
  std::uint64_t word = 0;
  if constexpr (kLittleEndian) {
    std::memcpy(&word, in, sizeof word);
    return bridge::byteSwap64(word);
  }
  for (std::size_t k = 0; k < 8; ++k) word = (word << 8) | in[k];
  return word;
}

// The vector paths from this many bytes on, the plain one below without asking the processor: no
// shuffle path encodes fewer than 16 bytes, and from 16 on the choice and the vector path together
// take less than the plain path (medians of 25 runs on an AVX2 server: 5.0 against 5.7 ns at 16
// bytes, 5.8 against 6.7 at 24, 5.9 against 7.8 at 32, 7.1 against 11.0 at 48).
constexpr std::size_t kVectorPathsFrom = 16;

}  // namespace

Encode64Path encode64PathFor(std::size_t count) {
  if (count >= kVectorPathsFrom) {
    if (cpuHas(CpuFeature::kAvx512Vbmi)) return Encode64Path::kAvx512Vbmi;
    if (cpuHas(CpuFeature::kAvx2)) return Encode64Path::kAvx2;
    if (cpuHas(CpuFeature::kSse41)) return Encode64Path::kSse41;
    if (cpuHas(CpuFeature::kSsse3)) return Encode64Path::kSsse3;
  }
  return Encode64Path::kScalar;
}

void encode64With(Encode64Path path, char* out, const unsigned char* in, std::size_t count) {
  std::size_t i = 0;
  if constexpr (kX86Kernels) {
    switch (path) {
      case Encode64Path::kScalar:
        break;
      case Encode64Path::kSsse3:
        i = encodeBlocksSsse3(out, in, count);
        break;
      case Encode64Path::kSse41:
        i = encodeBlocksSse41(out, in, count);
        break;
      case Encode64Path::kAvx2:
        i = encodeBlocksAvx2(out, in, count);
        break;
      case Encode64Path::kAvx512Vbmi:
        i = encodeBlocksAvx512Vbmi(out, in, count);
        break;
    }
  }
  // The rest after the kernel's groups, if any.
  char* p = out + i / 3 * 4;
  // Two groups of three bytes at a time, read as one word while eight bytes remain: four pairs.
  for (; i + 8 <= count; i += 6) {
    writeFourPairs(p, bigEndian64(in + i) >> 16);
    p += 8;
  }
  for (; i + 3 <= count; i += 3) {
    const unsigned group = (unsigned{in[i]} << 16) | (unsigned{in[i + 1]} << 8) | in[i + 2];
    writePair(p, group >> 12);
    writePair(p + 2, group);
    p += 4;
  }
  if (count - i == 1) {
    const unsigned b0 = in[i];
    *p++ = alphabetAt(b0 >> 2);
    *p++ = alphabetAt((b0 & 3u) << 4);
    *p++ = kPad;
    *p++ = kPad;
  } else if (count - i == 2) {
    const unsigned b0 = in[i], b1 = in[i + 1];
    *p++ = alphabetAt(b0 >> 2);
    *p++ = alphabetAt(((b0 & 3u) << 4) | (b1 >> 4));
    *p++ = alphabetAt((b1 & 15u) << 2);
    *p++ = kPad;
  }
  *p = '\0';
}

std::optional<std::size_t> encode64(const unsigned char* in, std::size_t count, char* out,
                                    std::size_t outSize) {
  if (outSize == 0) return std::nullopt;
  const std::size_t length = encodedLength(count);
  if (length >= outSize) {
    out[0] = '\0';
    return std::nullopt;
  }
  encode64With(encode64PathFor(count), out, in, count);
  return length;
}

Decode64Result decode64(std::string_view in, unsigned char* out, std::size_t capacity) {
  // The text's bytes, and a zero byte for every position from its end on: the reading below stops
  // at the first zero, as at the end of a terminated text.
  const auto* text = reinterpret_cast<const unsigned char*>(in.data());
  const std::size_t size = in.size();
  const auto at = [text, size](std::size_t i) -> unsigned { return i < size ? text[i] : 0u; };

  std::size_t p = 0;
  if (at(0) == '+' && at(1) == ' ') p = 2;
  if (at(p) == '\r') return {Decode64End::kRefused, 0};

  std::size_t count = 0;
  for (;;) {
    // Read in order, each byte only when the ones before it are no terminating zero.
    const unsigned s0 = kSextets[at(p)];
    if (s0 > 63) return {Decode64End::kCutShort, count};
    const unsigned s1 = kSextets[at(p + 1)];
    if (s1 > 63) return {Decode64End::kCutShort, count};
    const unsigned s2 = kSextets[at(p + 2)];
    if (s2 == kNotInAlphabet) return {Decode64End::kCutShort, count};
    const unsigned s3 = kSextets[at(p + 3)];
    if (s3 == kNotInAlphabet) return {Decode64End::kCutShort, count};

    const bool oneByte = s2 == kPadMark;
    const bool twoBytes = !oneByte && s3 == kPadMark;
    const std::size_t bytes = oneByte ? 1 : twoBytes ? 2 : 3;
    if (capacity - count < bytes) return {Decode64End::kCutShort, count};

    out[count] = static_cast<unsigned char>((s0 << 2) | (s1 >> 4));
    if (bytes == 3) {
      out[count + 1] = static_cast<unsigned char>(((s1 << 4) & 255u) | (s2 >> 2));
      out[count + 2] = static_cast<unsigned char>(((s2 << 6) & 255u) | s3);
    } else if (bytes == 2) {
      out[count + 1] = static_cast<unsigned char>(((s1 << 4) & 255u) | (s2 >> 2));
    }
    count += bytes;

    const bool endedByPad = s3 == kPadMark;
    p += 4;
    const unsigned next = at(p);
    if (next == '\0' || next == '\r' || endedByPad) return {Decode64End::kComplete, count};
  }
}

}  // namespace tolvane
