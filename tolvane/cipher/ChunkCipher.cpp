// The chunked cipher: a text is read as one big-endian number, its decimal digits are cut into
// chunks of five, each chunk with a "1" in front (which keeps its leading zeros) is raised to e
// modulo n, and the values, joined with "-", are encoded with encode64.
//
// Under every generated key pair the numbers fit 64-bit integers exactly: n < 2^32, so the
// product of two residues stays below 2^64. There the cipher runs on words; any other key (a
// foreign blob with a sign, other characters, a modulus below 2 or from 2^32 on, overlong fields)
// takes the number library, with one context (and one Montgomery context for an odd modulus)
// for all exponentiations of the call. Both give the same texts, byte for byte.
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "tolvane/cipher/ChunkCipher.h"
#include "tolvane/cipher/TokenSplitter.h"
#include "tolvane/codec/Base64Alphabet.h"
#include "tolvane/codec/Base64Codec.h"
#include "tolvane/keys/KeyBlobs.h"
#include "tolvane/numbers/BigNumber.h"
#include "tolvane/numbers/DecimalDigits.h"
#include "tolvane/numbers/WordArithmetic.h"
#include "tolvane/secret/SecretBuffer.h"

namespace tolvane {

namespace {

constexpr std::size_t kChunkDigits = 5;
// The plain form of a CipherText: at most 765 characters, whose encoding of 1,020 characters fits
// a TextBuffer with its terminator. Every text of up to 176 bytes fits under a generated key pair.
constexpr std::size_t kPlainFormCapacity = 765;
static_assert(encodedLength(kPlainFormCapacity) < kTextBufferSize,
              "a CipherText fits a TextBuffer");
// The largest value of a chunk: "1" and five digits.
constexpr std::uint64_t kLargestChunkValue = 199999;
// The decimal digits of a text of up to 1,023 bytes, and the chunks they make.
constexpr std::size_t kMaxTextDigits = 2464;
constexpr std::size_t kMaxChunks = (kMaxTextDigits + kChunkDigits - 1) / kChunkDigits;
// The longest token of a decoded cipher text: 127 characters.
constexpr std::size_t kMaxTokenLength = 127;
// A decoded cipher text of up to 1,023 characters has at most that many tokens.
constexpr std::size_t kMaxTokens = kTextBufferSize - 1;
// The restored digits of a decryption: at most 1,023.
constexpr std::size_t kMaxRestoredDigits = kTextBufferSize - 1;
// Room after a text for the 8-byte store of writeSmallDecimal.
constexpr std::size_t kSmallDecimalRoom = 8;
// The restored digits, and the room for the last store.
using RestoredDigits = SecretBuffer<kMaxRestoredDigits + 1 + kSmallDecimalRoom>;

// Writes the digits of `value` at `out`, with the first `skip` (0 or 1) of them left out; the
// room after `out` holds their count and kSmallDecimalRoom bytes more.
std::size_t writeValueDigits(std::uint64_t value, std::size_t skip, char* out) {
  if (value < kSmallDecimalLimit) return writeSmallDecimal(value, skip, out);
  return skip == 0 ? writeDecimal(value, out) : writeDecimalAfterFirstDigit(value, out);
}

// The plain form of a CipherText, built in a fixed buffer; an append that would pass
// kPlainFormCapacity characters fails.
struct PlainForm {
  static constexpr std::size_t capacity = kPlainFormCapacity;
  char text[kPlainFormCapacity + kSmallDecimalRoom];
  std::size_t length = 0;

  bool append(const char* part, std::size_t size) {
    if (size > capacity - length) return false;
    std::memcpy(text + length, part, size);
    length += size;
    return true;
  }
  // Appends the decimal texts of the `count` values, joined with '-' (and after one unless the
  // text is empty), written in place.
  bool appendValues(const std::uint64_t* values, std::size_t count) {
    // The length in a local: the characters' stores may alias the member, which would hold it in
    // memory, a store and a load on the path from each value to the next.
    std::size_t end = length;
    for (std::size_t i = 0; i < count; ++i) {
      const std::size_t dash = end == 0 ? 0 : 1;
      const std::size_t digits = decimalDigitCount(values[i]);
      if (dash + digits > capacity - end) return false;
      // The dash goes first; a first value's digits write over it.
      text[end] = '-';
      writeValueDigits(values[i], 0, text + end + dash);
      end += dash + digits;
      length = end;
    }
    return true;
  }
};

// The numbers of one call on the number library: made once, used for every chunk or token. The
// errors that the library queues on the way are removed when the call ends.
struct BigNumberKey {
  ErrorQueueMark errors;
  BigNumber exponent{BN_new()}, n{BN_new()}, value{BN_new()}, result{BN_new()};
  BigNumberContext context{BN_CTX_new()};
  MontgomeryContext montgomery;

  // False when the library failed: a number or a context could not be made, or a text could not
  // be loaded. Foreign texts load as BN_dec2bn reads them.
  bool load(KeyTexts texts, CipherArithmetic arithmetic) {
    if (!exponent || !n || !value || !result || !context) return false;
    if (!loadText(exponent.get(), texts.exponent) || !loadText(n.get(), texts.n)) return false;
    if (arithmetic == CipherArithmetic::kBigNumberEachExponentiation) return true;
    return makeMontgomeryContext(n.get(), context.get(), montgomery);
  }
  // False when the library failed.
  static bool loadText(BIGNUM* number, std::string_view text) {
    // BN_dec2bn reads a terminated text; a private exponent's digits are wiped after.
    SecretText copy;
    if (text.size() > copy.capacity()) return false;
    std::memcpy(copy.bytes, text.data(), text.size());
    copy.setLength(text.size());
    return loadDecimal(number, copy.bytes);
  }
  // False when the library failed.
  bool power() {
    return modularPower(result.get(), value.get(), exponent.get(), n.get(), context.get(),
                        montgomery.get());
  }
};

// The value of chunk i of the digits: "1" and the chunk's digits read as a number.
std::uint64_t chunkValue(const char* digits, std::size_t digitCount, std::size_t i) {
  const std::size_t start = i * kChunkDigits;
  const auto digit = [digits](std::size_t k) { return std::uint64_t(digits[k] - '0'); };
  if (start + kChunkDigits <= digitCount) {
    // A whole chunk, as independent products rather than a chain of one per digit.
    return 100000 + digit(start) * 10000 + digit(start + 1) * 1000 + digit(start + 2) * 100 +
           digit(start + 3) * 10 + digit(start + 4);
  }
  std::uint64_t value = 1;
  for (std::size_t k = start; k < digitCount; ++k) value = value * 10 + digit(k);
  return value;
}

// The cipher values of the chunks on words, joined into the plain form. False when it overflows.
bool encryptOnWords(SecretArray<std::uint64_t, kMaxChunks>& chunks, std::uint64_t e,
                    std::uint64_t n, PlainForm& plainForm) {
  const WordModulus modulus(n);
  // A chunk's value is its own residue under every generated key, whose n passes them all.
  if (n <= kLargestChunkValue) {
    for (std::size_t i = 0; i < chunks.size(); ++i) chunks[i] = modulus.reduce(chunks[i]);
  }
  powerAll(chunks.data(), chunks.size(), e, modulus);
  return plainForm.appendValues(chunks.data(), chunks.size());
}

// The same on the number library: refused when the plain form overflows, failed when a number
// could not be made.
CipherOutcome encryptOnBigNumbers(const SecretArray<std::uint64_t, kMaxChunks>& chunks,
                                  KeyTexts texts, CipherArithmetic arithmetic,
                                  PlainForm& plainForm) {
  BigNumberKey key;
  if (!key.load(texts, arithmetic)) return CipherOutcome::kFailed;
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (BN_set_word(key.value.get(), static_cast<BN_ULONG>(chunks[i])) != 1) {
      return CipherOutcome::kFailed;
    }
    if (!key.power()) return CipherOutcome::kFailed;
    if (i != 0 && !plainForm.append("-", 1)) return CipherOutcome::kRefused;
    const std::size_t room = plainForm.capacity - plainForm.length;
    const std::optional<std::size_t> length =
        writeDecimalOf(key.result.get(), plainForm.text + plainForm.length, room);
    if (!length) return CipherOutcome::kRefused;
    plainForm.length += *length;
  }
  return CipherOutcome::kDone;
}

// Appends a restored value's decimal text without its first character (the "1" in front of the
// chunk) to the digits. False when they would pass their limit.
bool appendRestored(const char* value, std::size_t length, RestoredDigits& digits,
                    std::size_t& digitCount) {
  if (length <= 1) return true;
  if (length - 1 > kMaxRestoredDigits - digitCount) return false;
  std::memcpy(digits.bytes + digitCount, value + 1, length - 1);
  digitCount += length - 1;
  digits.setLength(digitCount);
  return true;
}

// The residues modulo n of a decoded cipher text's tokens, read in one pass that also finds
// whether the tokens are digits only and whether one is longer than kMaxTokenLength; the residues
// are complete only for tokens of digits.
struct TokenResidues {
  SecretArray<std::uint64_t, kMaxTokens> values;
  bool digitsOnly = true;
  bool tooLong = false;

  // `modulus` null: only the checks, no residues.
  void read(std::string_view text, const WordModulus* modulus) {
    for (TokenSplitter tokens(text); !tokens.done();) {
      const std::string_view token = tokens.next();
      if (token.size() > kMaxTokenLength) {
        tooLong = true;
        return;
      }
      // A residue below 2^32 followed by nine more digits stays below 2^62: one reduction per
      // nine digits gives the same residue as one per digit. A token with any other character is
      // never taken on words, so its value only has to be computed without harm.
      std::uint64_t value = 0;
      bool otherCharacter = false;
      for (std::size_t i = 0; i < token.size();) {
        const std::size_t end = token.size() - i > 9 ? i + 9 : token.size();
        for (; i < end; ++i) {
          const unsigned digit = static_cast<unsigned char>(token[i]) - unsigned{'0'};
          otherCharacter |= digit > 9;
          value = value * 10 + digit;
        }
        if (modulus != nullptr && i < token.size()) value = modulus->reduce(value);
      }
      if (otherCharacter) digitsOnly = false;
      if (modulus != nullptr) values.push(modulus->reduce(value));
    }
  }
};

// The restored digits of every token on words, from the tokens' residues.
bool decryptOnWords(TokenResidues& tokens, std::uint64_t d, const WordModulus& modulus,
                    RestoredDigits& digits, std::size_t& digitCount) {
  SecretArray<std::uint64_t, kMaxTokens>& values = tokens.values;
  powerAll(values.data(), values.size(), d, modulus);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The value's digits after its first one, written straight into the digits.
    const std::size_t length = decimalDigitCount(values[i]);
    if (length <= 1) continue;
    if (length - 1 > kMaxRestoredDigits - digitCount) return false;
    // The store may reach kSmallDecimalRoom bytes beyond the digits, which the wipe covers.
    digits.holdsBytes(digitCount + length + kSmallDecimalRoom);
    digitCount += writeValueDigits(values[i], 1, digits.bytes + digitCount);
    digits.setLength(digitCount);
  }
  return true;
}

// The same on the number library: refused when the digits pass their limit (or a token passes
// its own), failed when a number could not be made.
CipherOutcome decryptOnBigNumbers(std::string_view text, KeyTexts texts,
                                  CipherArithmetic arithmetic, RestoredDigits& digits,
                                  std::size_t& digitCount) {
  BigNumberKey key;
  if (!key.load(texts, arithmetic)) return CipherOutcome::kFailed;
  for (TokenSplitter tokens(text); !tokens.done();) {
    const std::string_view token = tokens.next();
    // The caller refuses longer tokens before; the bound of this buffer is checked here too.
    if (token.size() > kMaxTokenLength) return CipherOutcome::kRefused;
    char tokenText[kMaxTokenLength + 1];
    std::memcpy(tokenText, token.data(), token.size());
    tokenText[token.size()] = '\0';
    BN_zero(key.value.get());
    // An empty token leaves the value at zero.
    if (!loadDecimal(key.value.get(), tokenText) || !key.power()) return CipherOutcome::kFailed;
    // A value below n, whose text has at most 1,021 digits: it has at most 425 bytes.
    SecretBuffer<kMaxTextDigits + 2> restored;
    const std::optional<std::size_t> length =
        writeDecimalOf(key.result.get(), restored.bytes, sizeof restored.bytes - 1);
    if (!length) return CipherOutcome::kRefused;
    restored.setLength(*length);
    // A negative value's text loses its sign, any other its first digit.
    if (!appendRestored(restored.bytes, *length, digits, digitCount)) {
      return CipherOutcome::kRefused;
    }
  }
  return CipherOutcome::kDone;
}

// The chunks of a plain text's decimal digits, each with its "1" in front; false when the text
// passes 1,023 bytes.
bool chunksOf(std::string_view plainText, SecretArray<std::uint64_t, kMaxChunks>& chunks) {
  SecretBuffer<kMaxTextDigits + 1> digits;
  const std::optional<std::size_t> converted =
      bytesToDecimal(reinterpret_cast<const unsigned char*>(plainText.data()), plainText.size(),
                     digits.bytes, kMaxTextDigits);
  if (!converted) return false;
  digits.setLength(*converted);
  for (std::size_t i = 0; i * kChunkDigits < *converted; ++i) {
    chunks.push(chunkValue(digits.bytes, *converted, i));
  }
  return true;
}

// The CipherText of a plain form.
void encodePlainForm(const PlainForm& plainForm, SecretText& out) {
  encode64(reinterpret_cast<const unsigned char*>(plainForm.text), plainForm.length, out);
}

}  // namespace

bool wordKeyOf(KeyTexts texts, WordKey& key) {
  const std::optional<std::uint64_t> exponent = readPlainDecimal(texts.exponent);
  const std::optional<std::uint64_t> n = readPlainDecimal(texts.n);
  if (!exponent || !n || *n < 2 || *n >= WordModulus::kLimit) return false;
  key = WordKey{*exponent, *n};
  return true;
}

bool encryptWithWordKey(WordKey key, std::string_view plainText, SecretText& out) {
  out.clear();
  SecretArray<std::uint64_t, kMaxChunks> chunks;
  if (!chunksOf(plainText, chunks)) return false;
  PlainForm plainForm;
  if (!encryptOnWords(chunks, key.exponent, key.n, plainForm)) return false;
  encodePlainForm(plainForm, out);
  return true;
}

CipherOutcome encryptWithKeyTexts(CipherArithmetic arithmetic, KeyTexts key,
                                  std::string_view plainText, SecretText& out) {
  WordKey words{};
  if (arithmetic == CipherArithmetic::kExactWhereItFits && wordKeyOf(key, words)) {
    return encryptWithWordKey(words, plainText, out) ? CipherOutcome::kDone
                                                     : CipherOutcome::kRefused;
  }
  out.clear();
  SecretArray<std::uint64_t, kMaxChunks> chunks;
  if (!chunksOf(plainText, chunks)) return CipherOutcome::kRefused;
  PlainForm plainForm;
  const CipherOutcome encrypted = encryptOnBigNumbers(chunks, key, arithmetic, plainForm);
  if (encrypted == CipherOutcome::kDone) encodePlainForm(plainForm, out);
  return encrypted;
}

CipherOutcome encryptWithPublicBlob(CipherArithmetic arithmetic, std::string_view publicBlob,
                                    std::string_view plainText, SecretText& out) {
  out.clear();
  SecretText decoded;
  // What decoded before a rejected group is the blob.
  if (decode64(publicBlob, decoded) == Decode64End::kRefused) return CipherOutcome::kRefused;
  PublicKeyFields fields;
  if (!splitPublicKey(decoded.text(), fields)) return CipherOutcome::kRefused;
  return encryptWithKeyTexts(arithmetic, KeyTexts{fields.e, fields.n}, plainText, out);
}

Decryption decryptWithPrivateKey(CipherArithmetic arithmetic, KeyTexts key,
                                 std::string_view cipherText, SecretText& out) {
  out.clear();
  SecretText decoded;
  // What decoded before a rejected group is the cipher text.
  if (decode64(cipherText, decoded) == Decode64End::kRefused) return Decryption::kNoNumber;
  const std::string_view text = decoded.text();
  WordKey words{};
  const bool wordKey = arithmetic == CipherArithmetic::kExactWhereItFits && wordKeyOf(key, words);
  const WordModulus modulus(wordKey ? words.n : 2);
  TokenResidues tokens;
  tokens.read(text, wordKey ? &modulus : nullptr);
  if (tokens.tooLong) return Decryption::kNoNumber;

  // Every value restores "1" and its chunk; the chunks, concatenated, are the plaintext's digits.
  RestoredDigits digits;
  std::size_t digitCount = 0;
  if (wordKey && tokens.digitsOnly) {
    if (!decryptOnWords(tokens, words.exponent, modulus, digits, digitCount)) {
      return Decryption::kNoNumber;
    }
  } else {
    const CipherOutcome restored = decryptOnBigNumbers(text, key, arithmetic, digits, digitCount);
    if (restored == CipherOutcome::kFailed) return Decryption::kFailed;
    if (restored == CipherOutcome::kRefused) return Decryption::kNoNumber;
  }

  const std::optional<std::size_t> converted = decimalToBytes(
      digits.bytes, digitCount, reinterpret_cast<unsigned char*>(out.bytes), out.capacity());
  if (!converted) return Decryption::kNoNumber;
  // The bytes after a zero byte among them are no part of the text, but are wiped with it.
  out.holdsBytes(*converted);
  out.setLength(textLength(out.bytes, *converted));
  return *converted > 0 ? Decryption::kNumber : Decryption::kNoNumber;
}

}  // namespace tolvane
