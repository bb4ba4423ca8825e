#include <array>
#include <cstdint>
#include <cstring>

#include "logincipher/Base64Alphabet.h"
#include "logincipher/LoginCipher.h"

namespace {

// The 6-bit value of every byte: its value for an alphabet character, kPadMark for the pad and
// kNotInAlphabet for any other byte (also those above 127), so that one lookup classifies it.
constexpr unsigned char kPadMark = 0xFE;
static_assert(kPadMark != kNotInAlphabet && kPadMark > 63, "the pad mark is no 6-bit value");
constexpr std::array<unsigned char, 256> kSextets = [] {
  std::array<unsigned char, 256> sextets{};
  for (std::size_t c = 0; c < 256; ++c) {
    sextets[c] = c < kAlphabetIndex.size() ? kAlphabetIndex[c] : kNotInAlphabet;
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

// The eight bytes at `in` as a big-endian number.
std::uint64_t bigEndian64(const unsigned char* in) {
#if (defined(__GNUC__) || defined(__clang__)) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::uint64_t word;
  std::memcpy(&word, in, sizeof word);
  return __builtin_bswap64(word);
#else
  std::uint64_t word = 0;
  for (std::size_t k = 0; k < 8; ++k) word = (word << 8) | in[k];
  return word;
#endif
}

}  // namespace

int isSevenBit(int value) {
  return value >= 0 && value <= 127 ? 1 : 0;
}

void LoginCipher::encode64(char* out, std::size_t outSize, const unsigned char* in, int length) {
  if (outSize == 0) return;
  const std::size_t count = length > 0 ? static_cast<std::size_t>(length) : 0;
  if (encodedLength(count) >= outSize) {
    out[0] = '\0';
    return;
  }
  char* p = out;
  std::size_t i = 0;
  // Two groups of three bytes at a time, read as one word while eight bytes remain: four pairs.
  for (; i + 8 <= count; i += 6) {
    const std::uint64_t groups = bigEndian64(in + i) >> 16;
    writePair(p, groups >> 36);
    writePair(p + 2, groups >> 24);
    writePair(p + 4, groups >> 12);
    writePair(p + 6, groups);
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

int LoginCipher::decode64(unsigned char* out, std::size_t capacity, const char* in) {
  std::size_t written = 0;
  return decode64(out, capacity, in, written);
}

int LoginCipher::decode64(unsigned char* out, std::size_t capacity, const char* in,
                          std::size_t& written) {
  written = 0;
  const auto* p = reinterpret_cast<const unsigned char*>(in);
  if (p[0] == '+' && p[1] == ' ') p += 2;
  if (*p == '\r') return 0;

  std::size_t count = 0;
  for (;;) {
    // Read in order, each byte only when the ones before it are no terminating zero, so the
    // reading stops at the text's end.
    const unsigned s0 = kSextets[p[0]];
    if (s0 > 63) return -1;
    const unsigned s1 = kSextets[p[1]];
    if (s1 > 63) return -1;
    const unsigned s2 = kSextets[p[2]];
    if (s2 == kNotInAlphabet) return -1;
    const unsigned s3 = kSextets[p[3]];
    if (s3 == kNotInAlphabet) return -1;

    const bool oneByte = s2 == kPadMark;
    const bool twoBytes = !oneByte && s3 == kPadMark;
    const std::size_t bytes = oneByte ? 1 : twoBytes ? 2 : 3;
    written = count;
    if (capacity - count < bytes) return -1;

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
    written = count;
    if (*p == '\0' || *p == '\r' || endedByPad) return static_cast<int>(count);
  }
}

int LoginCipher::decode64(TextBuffer& out, const char* in) {
  return decode64(reinterpret_cast<unsigned char*>(out), sizeof out - 1, in);
}
