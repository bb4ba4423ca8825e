#include <array>
#include <cstdint>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define NATIVES_ENCODE_SSSE3 1
#include <immintrin.h>
#else
#define NATIVES_ENCODE_SSSE3 0
#endif

#include "tolvane/codec/Base64Alphabet.h"
#include "tolvane/codec/Base64Codec.h"
#include "tolvane/codec/Encode64Paths.h"

namespace tolvane {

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

#if (defined(__GNUC__) || defined(__clang__)) && defined(__BYTE_ORDER__) && \
    __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
#define NATIVES_LITTLE_ENDIAN 1
#else
#define NATIVES_LITTLE_ENDIAN 0
#endif

// The pair of a 12-bit value as the two bytes of a 16-bit number in memory order.
std::uint64_t pairBytes(std::uint64_t value) {
  std::uint16_t bytes;
  std::memcpy(&bytes, &kPairs[value & 4095u], sizeof bytes);
  return bytes;
}

// Writes the four pairs of the 48 low bits of `groups`, highest first: on a little-endian
// processor as one 8-byte store.
void writeFourPairs(char* out, std::uint64_t groups) {
#if NATIVES_LITTLE_ENDIAN
  const std::uint64_t characters = pairBytes(groups >> 36) | (pairBytes(groups >> 24) << 16) |
                                   (pairBytes(groups >> 12) << 32) | (pairBytes(groups) << 48);
  std::memcpy(out, &characters, sizeof characters);
#else
  writePair(out, groups >> 36);
  writePair(out + 2, groups >> 24);
  writePair(out + 4, groups >> 12);
  writePair(out + 6, groups);
#endif
}

// The eight bytes at `in` as a big-endian number.
std::uint64_t bigEndian64(const unsigned char* in) {
#if NATIVES_LITTLE_ENDIAN
  std::uint64_t word;
  std::memcpy(&word, in, sizeof word);
  return __builtin_bswap64(word);
#else
  std::uint64_t word = 0;
  for (std::size_t k = 0; k < 8; ++k) word = (word << 8) | in[k];
  return word;
#endif
}

#undef NATIVES_LITTLE_ENDIAN

#if NATIVES_ENCODE_SSSE3
// The alphabet in four rows of sixteen, for byte shuffles that look up sixteen characters at once.
alignas(16) constexpr char kAlphabetRows[4][16] = {
    {kAlphabet[0], kAlphabet[1], kAlphabet[2], kAlphabet[3], kAlphabet[4], kAlphabet[5],
     kAlphabet[6], kAlphabet[7], kAlphabet[8], kAlphabet[9], kAlphabet[10], kAlphabet[11],
     kAlphabet[12], kAlphabet[13], kAlphabet[14], kAlphabet[15]},
    {kAlphabet[16], kAlphabet[17], kAlphabet[18], kAlphabet[19], kAlphabet[20], kAlphabet[21],
     kAlphabet[22], kAlphabet[23], kAlphabet[24], kAlphabet[25], kAlphabet[26], kAlphabet[27],
     kAlphabet[28], kAlphabet[29], kAlphabet[30], kAlphabet[31]},
    {kAlphabet[32], kAlphabet[33], kAlphabet[34], kAlphabet[35], kAlphabet[36], kAlphabet[37],
     kAlphabet[38], kAlphabet[39], kAlphabet[40], kAlphabet[41], kAlphabet[42], kAlphabet[43],
     kAlphabet[44], kAlphabet[45], kAlphabet[46], kAlphabet[47]},
    {kAlphabet[48], kAlphabet[49], kAlphabet[50], kAlphabet[51], kAlphabet[52], kAlphabet[53],
     kAlphabet[54], kAlphabet[55], kAlphabet[56], kAlphabet[57], kAlphabet[58], kAlphabet[59],
     kAlphabet[60], kAlphabet[61], kAlphabet[62], kAlphabet[63]},
};

// The four rows of the alphabet in registers (SSE2, which every x86-64 processor has).
struct AlphabetRowRegisters {
  __m128i row0, row1, row2, row3;
};

__attribute__((always_inline)) inline AlphabetRowRegisters alphabetRowRegisters() {
  return {_mm_load_si128(reinterpret_cast<const __m128i*>(kAlphabetRows[0])),
          _mm_load_si128(reinterpret_cast<const __m128i*>(kAlphabetRows[1])),
          _mm_load_si128(reinterpret_cast<const __m128i*>(kAlphabetRows[2])),
          _mm_load_si128(reinterpret_cast<const __m128i*>(kAlphabetRows[3]))};
}

// The 6-bit values of four groups of three bytes, one value per byte in the order of the
// characters: the groups are the first twelve bytes of `bytes`.
__attribute__((target("ssse3"), always_inline)) inline __m128i sextetsOf(__m128i bytes) {
  // Each group spread over four bytes, then its four values moved into one byte each.
  bytes = _mm_shuffle_epi8(bytes, _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1));
  const __m128i high =
      _mm_mulhi_epu16(_mm_and_si128(bytes, _mm_set1_epi32(0x0fc0fc00)), _mm_set1_epi32(0x04000040));
  const __m128i low =
      _mm_mullo_epi16(_mm_and_si128(bytes, _mm_set1_epi32(0x003f03f0)), _mm_set1_epi32(0x01000010));
  return _mm_or_si128(high, low);
}

// Encodes four groups (12 bytes of `in`) into 16 characters at `out` per step, while the step's
// 16 bytes lie within the `count` bytes at `in`: it never reads past them. Returns the number of
// bytes encoded, a multiple of 12. The processor must have SSSE3.
__attribute__((target("ssse3"))) std::size_t encodeBlocksSsse3(char* out, const unsigned char* in,
                                                               std::size_t count) {
  const auto [row0, row1, row2, row3] = alphabetRowRegisters();
  const __m128i one = _mm_set1_epi8(1), two = _mm_set1_epi8(2), three = _mm_set1_epi8(3);
  std::size_t i = 0;
  for (; i + 16 <= count; i += 12, out += 16) {
    const __m128i values = sextetsOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    // Each value looked up in its row (its two high bits) by its low four bits. The shuffles
    // take the column from the value itself: they use only its low four bits and bit 7, which a
    // value below 64 leaves clear.
    const __m128i row = _mm_and_si128(_mm_srli_epi16(values, 4), three);
    __m128i characters =
        _mm_and_si128(_mm_shuffle_epi8(row0, values), _mm_cmpeq_epi8(row, _mm_setzero_si128()));
    characters = _mm_or_si128(
        characters, _mm_and_si128(_mm_shuffle_epi8(row1, values), _mm_cmpeq_epi8(row, one)));
    characters = _mm_or_si128(
        characters, _mm_and_si128(_mm_shuffle_epi8(row2, values), _mm_cmpeq_epi8(row, two)));
    characters = _mm_or_si128(
        characters, _mm_and_si128(_mm_shuffle_epi8(row3, values), _mm_cmpeq_epi8(row, three)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), characters);
  }
  return i;
}

// The characters of sixteen 6-bit values. Each value picks its column in all four rows by its low
// four bits (the shuffles read only those and bit 7, which a value below 64 leaves clear), then
// bit 4, shifted up to each byte's top bit, chooses between rows 0 and 1 and between rows 2 and
// 3, and bit 5 between the two pairs. A 16-bit shift moves no bit of one byte to the top of the
// other, so both bytes of every 16-bit element get their own bit.
__attribute__((target("sse4.1"), always_inline)) inline __m128i charactersOf(
    __m128i values, __m128i row0, __m128i row1, __m128i row2, __m128i row3) {
  const __m128i bit4 = _mm_slli_epi16(values, 3), bit5 = _mm_slli_epi16(values, 2);
  const __m128i rows01 =
      _mm_blendv_epi8(_mm_shuffle_epi8(row0, values), _mm_shuffle_epi8(row1, values), bit4);
  const __m128i rows23 =
      _mm_blendv_epi8(_mm_shuffle_epi8(row2, values), _mm_shuffle_epi8(row3, values), bit4);
  return _mm_blendv_epi8(rows01, rows23, bit5);
}

// Encodes as encodeBlocksSsse3 does, with its bound on the bytes read and its result, the lookup
// by blends. The processor must have SSE4.1.
__attribute__((target("sse4.1"))) std::size_t encodeBlocksSse41(char* out, const unsigned char* in,
                                                                std::size_t count) {
  const auto [row0, row1, row2, row3] = alphabetRowRegisters();
  std::size_t i = 0;
  for (; i + 16 <= count; i += 12, out += 16) {
    const __m128i values = sextetsOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), charactersOf(values, row0, row1, row2, row3));
  }
  return i;
}

// Encodes eight groups (24 bytes of `in`) into 32 characters at `out` per step, then at most one
// step of four groups as encodeBlocksSse41 does; returns the number of bytes encoded, a multiple
// of 12. In a step the register's low half holds its first four groups in bytes 4 to 15, the high
// half the next four in bytes 0 to 11. The step at byte i > 0 reads the 32 bytes from i - 4, the
// first step bytes 0 to 15 and 12 to 27: every step reads up to byte i + 28, and takes place only
// while that is within the `count` bytes at `in`, and no read is before `in`. The processor must
// have AVX2.
__attribute__((target("avx2"))) std::size_t encodeBlocksAvx2(char* out, const unsigned char* in,
                                                             std::size_t count) {
  const auto [row0, row1, row2, row3] = alphabetRowRegisters();
  std::size_t i = 0;
  if (count >= 28) {
    const __m256i rows0 = _mm256_broadcastsi128_si256(row0);
    const __m256i rows1 = _mm256_broadcastsi128_si256(row1);
    const __m256i rows2 = _mm256_broadcastsi128_si256(row2);
    const __m256i rows3 = _mm256_broadcastsi128_si256(row3);
    // Each group spread over four bytes as sextetsOf spreads it, from bytes 4 to 15 in the low
    // half and from bytes 0 to 11 in the high half.
    const __m256i spread =
        _mm256_setr_epi8(5, 4, 6, 5, 8, 7, 9, 8, 11, 10, 12, 11, 14, 13, 15, 14,  //
                         1, 0, 2, 1, 4, 3, 5, 4, 7, 6, 8, 7, 10, 9, 11, 10);
    // The first step's halves as the later ones have them: its first twelve bytes moved up by
    // four.
    __m256i bytes =
        _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_slli_si128(
                                    _mm_loadu_si128(reinterpret_cast<const __m128i*>(in)), 4)),
                                _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 12)), 1);
    for (;;) {
      // The four values of each group moved into one byte each, as sextetsOf does.
      bytes = _mm256_shuffle_epi8(bytes, spread);
      const __m256i high = _mm256_mulhi_epu16(
          _mm256_and_si256(bytes, _mm256_set1_epi32(0x0fc0fc00)), _mm256_set1_epi32(0x04000040));
      const __m256i low = _mm256_mullo_epi16(_mm256_and_si256(bytes, _mm256_set1_epi32(0x003f03f0)),
                                             _mm256_set1_epi32(0x01000010));
      const __m256i values = _mm256_or_si256(high, low);
      // The lookup of charactersOf, thirty-two at a time.
      const __m256i bit4 = _mm256_slli_epi16(values, 3), bit5 = _mm256_slli_epi16(values, 2);
      const __m256i rows01 = _mm256_blendv_epi8(_mm256_shuffle_epi8(rows0, values),
                                                _mm256_shuffle_epi8(rows1, values), bit4);
      const __m256i rows23 = _mm256_blendv_epi8(_mm256_shuffle_epi8(rows2, values),
                                                _mm256_shuffle_epi8(rows3, values), bit4);
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out),
                          _mm256_blendv_epi8(rows01, rows23, bit5));
      i += 24;
      out += 32;
      if (i + 28 > count) break;
      bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in + i - 4));
    }
  }
  if (i + 16 <= count) {
    const __m128i values = sextetsOf(_mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), charactersOf(values, row0, row1, row2, row3));
    i += 12;
  }
  return i;
}

// What the processor has: flags that the compiler's runtime sets once per process from the
// processor's identification (nothing of the calls is kept).
bool processorHas(Encode64Path path) {
  __builtin_cpu_init();
  switch (path) {
    case Encode64Path::kScalar:
      return true;
    case Encode64Path::kSsse3:
      return __builtin_cpu_supports("ssse3") != 0;
    case Encode64Path::kSse41:
      return __builtin_cpu_supports("sse4.1") != 0;
    case Encode64Path::kAvx2:
      return __builtin_cpu_supports("avx2") != 0;
  }
  return false;
}
#endif

// The fastest path of this build and processor for `count` bytes: below 16 bytes, too few for
// a byte shuffle, the plain one without asking the processor.
Encode64Path fastestPath(std::size_t count) {
#if NATIVES_ENCODE_SSSE3
  if (count >= 16) {
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return Encode64Path::kAvx2;
    if (__builtin_cpu_supports("sse4.1")) return Encode64Path::kSse41;
    if (__builtin_cpu_supports("ssse3")) return Encode64Path::kSsse3;
  }
#else
  static_cast<void>(count);
#endif
  return Encode64Path::kScalar;
}

}  // namespace

int isSevenBit(int value) {
  return value >= 0 && value <= 127 ? 1 : 0;
}

bool canEncode64With(Encode64Path path) {
#if NATIVES_ENCODE_SSSE3
  return processorHas(path);
#else
  return path == Encode64Path::kScalar;
#endif
}

void encode64With(Encode64Path path, char* out, const unsigned char* in, std::size_t count) {
  std::size_t i = 0;
#if NATIVES_ENCODE_SSSE3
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
  }
#else
  static_cast<void>(path);
#endif
  // The rest after the blocks of twelve bytes, if any.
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

void encode64(char* out, std::size_t outSize, const unsigned char* in, int length) {
  if (outSize == 0) return;
  const std::size_t count = length > 0 ? static_cast<std::size_t>(length) : 0;
  if (encodedLength(count) >= outSize) {
    out[0] = '\0';
    return;
  }
  encode64With(fastestPath(count), out, in, count);
}

int decode64(unsigned char* out, std::size_t capacity, const char* in) {
  std::size_t written = 0;
  return decode64(out, capacity, in, written);
}

int decode64(unsigned char* out, std::size_t capacity, const char* in, std::size_t& written) {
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

int decode64(TextBuffer& out, const char* in) {
  return decode64(reinterpret_cast<unsigned char*>(out), sizeof out - 1, in);
}

#undef NATIVES_ENCODE_SSSE3

}  // namespace tolvane
