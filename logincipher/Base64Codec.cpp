#include <array>

#include "logincipher/Base64Alphabet.h"
#include "logincipher/LoginCipher.h"

namespace {

// The 6-bit value of an alphabet character, or kNotInAlphabet.
unsigned char sextetOf(unsigned char c) {
  return isSevenBit(c) != 0 ? kAlphabetIndex[c] : kNotInAlphabet;
}

bool isAlphabetCharacter(unsigned char c) {
  return sextetOf(c) != kNotInAlphabet;
}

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

void writePair(char* out, unsigned value) {
  const CharacterPair& pair = kPairs[value & 4095u];
  out[0] = pair.first;
  out[1] = pair.second;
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
    // Checked in order, so a terminating zero inside the group stops the reading there.
    if (!isAlphabetCharacter(p[0]) || !isAlphabetCharacter(p[1])) return -1;
    if (p[2] != kPad && !isAlphabetCharacter(p[2])) return -1;
    if (p[3] != kPad && !isAlphabetCharacter(p[3])) return -1;

    const bool oneByte = p[2] == kPad;
    const bool twoBytes = !oneByte && p[3] == kPad;
    const std::size_t bytes = oneByte ? 1 : twoBytes ? 2 : 3;
    written = count;
    if (capacity - count < bytes) return -1;

    const unsigned s0 = sextetOf(p[0]), s1 = sextetOf(p[1]);
    out[count++] = static_cast<unsigned char>((s0 << 2) | (s1 >> 4));
    if (!oneByte) {
      const unsigned s2 = sextetOf(p[2]);
      out[count++] = static_cast<unsigned char>(((s1 << 4) & 255u) | (s2 >> 2));
      if (!twoBytes) {
        const unsigned s3 = sextetOf(p[3]);
        out[count++] = static_cast<unsigned char>(((s2 << 6) & 255u) | s3);
      }
    }

    const bool endedByPad = p[3] == kPad;
    p += 4;
    written = count;
    if (*p == '\0' || *p == '\r' || endedByPad) return static_cast<int>(count);
  }
}

int LoginCipher::decode64(TextBuffer& out, const char* in) {
  return decode64(reinterpret_cast<unsigned char*>(out), sizeof out - 1, in);
}
