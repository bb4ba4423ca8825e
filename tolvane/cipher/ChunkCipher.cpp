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

#include "tolvane/cipher/CipherArithmetic.h"
#include "tolvane/cipher/DecodedText.h"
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
// The decimal digits of a text of up to 1,023 bytes, and the chunks they make.
constexpr std::size_t kMaxTextDigits = 2464;
constexpr std::size_t kMaxChunks = (kMaxTextDigits + kChunkDigits - 1) / kChunkDigits;
// The longest token of a decoded cipher text: 127 characters.
constexpr std::size_t kMaxTokenLength = 127;
// A decoded cipher text of up to 1,023 characters has at most that many tokens.
constexpr std::size_t kMaxTokens = kTextBufferSize - 1;
// The restored digits of a decryption: at most 1,023.
constexpr std::size_t kMaxRestoredDigits = kTextBufferSize - 1;

// A text built in a fixed buffer; an append that would pass `capacity` characters fails.
struct PlainForm {
  char* text;
  std::size_t capacity;
  std::size_t length = 0;

  bool append(const char* part, std::size_t size) {
    if (size > capacity - length) return false;
    std::memcpy(text + length, part, size);
    length += size;
    return true;
  }
  // Appends the decimal text of `value`, after a '-' unless it is the first value, written in
  // place.
  bool appendValue(std::uint64_t value, bool first) {
    const std::size_t dash = first ? 0 : 1;
    const std::size_t digits = decimalDigitCount(value);
    if (dash + digits > capacity - length) return false;
    if (dash != 0) text[length] = '-';
    writeDecimal(value, text + length + dash);
    length += dash + digits;
    return true;
  }
};

// e (or d) and n as words, when the texts allow exact 64-bit arithmetic.
bool wordKeyOf(const char* exponentText, const char* nText, std::uint64_t& exponent,
               std::uint64_t& n) {
  std::uint64_t e = 0, modulus = 0;
  if (!readPlainDecimal(exponentText, e) || !readPlainDecimal(nText, modulus)) return false;
  if (modulus < 2 || modulus >= WordModulus::kLimit) return false;
  exponent = e;
  n = modulus;
  return true;
}

// The numbers of one call on the number library: made once, used for every chunk or token. The
// errors that the library queues on the way are removed when the call ends.
struct BigNumberKey {
  ErrorQueueMark errors;
  BigNumber exponent{BN_new()}, n{BN_new()}, value{BN_new()}, result{BN_new()};
  BigNumberContext context{BN_CTX_new()};
  MontgomeryContext montgomery;

  // False when the library failed: a number or a context could not be made, or a text could not
  // be loaded. Foreign texts load as BN_dec2bn reads them.
  bool load(const char* exponentText, const char* nText, CipherArithmetic arithmetic) {
    if (!exponent || !n || !value || !result || !context) return false;
    if (!loadDecimal(exponent.get(), exponentText) || !loadDecimal(n.get(), nText)) return false;
    if (arithmetic == CipherArithmetic::kBigNumberEachExponentiation) return true;
    return makeMontgomeryContext(n.get(), context.get(), montgomery);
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
  const std::size_t end = start + kChunkDigits < digitCount ? start + kChunkDigits : digitCount;
  std::uint64_t value = 1;
  for (std::size_t k = start; k < end; ++k) value = value * 10 + std::uint64_t(digits[k] - '0');
  return value;
}

// The cipher values of the chunks on words, joined into the plain form. False when it overflows.
bool encryptOnWords(SecretArray<std::uint64_t, kMaxChunks>& chunks, std::uint64_t e,
                    std::uint64_t n, PlainForm& plainForm) {
  const WordModulus modulus(n);
  for (std::size_t i = 0; i < chunks.size(); ++i) chunks[i] = modulus.reduce(chunks[i]);
  powerAll(chunks.data(), chunks.size(), e, modulus);
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    if (!plainForm.appendValue(chunks[i], i == 0)) return false;
  }
  return true;
}

// The same on the number library: refused when the plain form overflows, failed when a number
// could not be made.
CipherOutcome encryptOnBigNumbers(const SecretArray<std::uint64_t, kMaxChunks>& chunks,
                                  const char* eText, const char* nText, CipherArithmetic arithmetic,
                                  PlainForm& plainForm) {
  BigNumberKey key;
  if (!key.load(eText, nText, arithmetic)) return CipherOutcome::kFailed;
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

int giveEmptyText(TextBuffer& out) {
  out[0] = '\0';
  return 0;
}

// Appends a restored value's decimal text without its first character (the "1" in front of the
// chunk) to the digits. False when they would pass their limit.
bool appendRestored(const char* value, std::size_t length,
                    SecretBuffer<kMaxRestoredDigits + 1>& digits, std::size_t& digitCount) {
  if (length <= 1) return true;
  if (length - 1 > kMaxRestoredDigits - digitCount) return false;
  std::memcpy(digits.bytes + digitCount, value + 1, length - 1);
  digitCount += length - 1;
  digits.bytes[digitCount] = '\0';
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
                    SecretBuffer<kMaxRestoredDigits + 1>& digits, std::size_t& digitCount) {
  SecretArray<std::uint64_t, kMaxTokens>& values = tokens.values;
  powerAll(values.data(), values.size(), d, modulus);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // The value's digits after its first one, written straight into the digits.
    const std::size_t length = decimalDigitCount(values[i]);
    if (length <= 1) continue;
    if (length - 1 > kMaxRestoredDigits - digitCount) return false;
    digitCount += writeDecimalAfterFirstDigit(values[i], digits.bytes + digitCount);
    digits.bytes[digitCount] = '\0';
  }
  return true;
}

// The same on the number library: refused when the digits pass their limit (or a token passes
// its own), failed when a number could not be made.
CipherOutcome decryptOnBigNumbers(std::string_view text, const char* dText, const char* nText,
                                  CipherArithmetic arithmetic,
                                  SecretBuffer<kMaxRestoredDigits + 1>& digits,
                                  std::size_t& digitCount) {
  BigNumberKey key;
  if (!key.load(dText, nText, arithmetic)) return CipherOutcome::kFailed;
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
    restored.bytes[*length] = '\0';
    // A negative value's text loses its sign, any other its first digit.
    if (!appendRestored(restored.bytes, *length, digits, digitCount)) {
      return CipherOutcome::kRefused;
    }
  }
  return CipherOutcome::kDone;
}

}  // namespace

int encryptWithPublicBlobUsing(CipherArithmetic arithmetic, const char* publicBlob,
                               const char* plainText, TextBuffer& out) {
  char decoded[kTextBufferSize];
  std::size_t written = 0;
  // What decoded before a rejected group is the blob.
  if (decodeText(publicBlob, decoded, written) == DecodedText::kRefused) return 0;
  PublicKeyFields key;
  if (!splitPublicKey(decoded, key)) return 0;
  return encryptWithKeyTexts(arithmetic, key.e, key.n, plainText, out);
}

int encryptWithKeyTexts(CipherArithmetic arithmetic, const char* eText, const char* nText,
                        const char* plainText, TextBuffer& out) {
  const std::size_t plainLength = strnlen(plainText, kTextBufferSize);
  if (plainLength == kTextBufferSize) return 0;

  SecretBuffer<kMaxTextDigits + 1> digits;
  const std::optional<std::size_t> converted = bytesToDecimal(
      reinterpret_cast<const unsigned char*>(plainText), plainLength, digits.bytes, kMaxTextDigits);
  if (!converted) return 0;
  const std::size_t digitCount = *converted;
  digits.bytes[digitCount] = '\0';
  SecretArray<std::uint64_t, kMaxChunks> chunks;
  for (std::size_t i = 0; i * kChunkDigits < digitCount; ++i) {
    chunks.push(chunkValue(digits.bytes, digitCount, i));
  }

  char joined[kPlainFormCapacity];
  PlainForm plainForm{joined, sizeof joined};
  std::uint64_t e = 0, n = 0;
  if (arithmetic == CipherArithmetic::kExactWhereItFits && wordKeyOf(eText, nText, e, n)) {
    if (!encryptOnWords(chunks, e, n, plainForm)) return 0;
  } else {
    const CipherOutcome encrypted =
        encryptOnBigNumbers(chunks, eText, nText, arithmetic, plainForm);
    if (encrypted != CipherOutcome::kDone) return statusOf(encrypted);
  }
  encode64(out, sizeof out, reinterpret_cast<const unsigned char*>(joined),
           static_cast<int>(plainForm.length));
  return 1;
}

int decryptWithPrivateKeyUsing(CipherArithmetic arithmetic, const char* dText, const char* nText,
                               const char* cipherText, TextBuffer& out) {
  char decoded[kTextBufferSize];
  std::size_t written = 0;
  // What decoded before a rejected group is the cipher text.
  if (decodeText(cipherText, decoded, written) == DecodedText::kRefused) return 0;
  const std::string_view text(decoded, strnlen(decoded, written));
  std::uint64_t d = 0, n = 0;
  const bool wordKey =
      arithmetic == CipherArithmetic::kExactWhereItFits && wordKeyOf(dText, nText, d, n);
  const WordModulus modulus(wordKey ? n : 2);
  TokenResidues tokens;
  tokens.read(text, wordKey ? &modulus : nullptr);
  if (tokens.tooLong) return giveEmptyText(out);

  // Every value restores "1" and its chunk; the chunks, concatenated, are the plaintext's digits.
  SecretBuffer<kMaxRestoredDigits + 1> digits;
  std::size_t digitCount = 0;
  if (wordKey && tokens.digitsOnly) {
    if (!decryptOnWords(tokens, d, modulus, digits, digitCount)) return giveEmptyText(out);
  } else {
    const CipherOutcome restored =
        decryptOnBigNumbers(text, dText, nText, arithmetic, digits, digitCount);
    if (restored == CipherOutcome::kFailed) return -1;
    if (restored == CipherOutcome::kRefused) return giveEmptyText(out);
  }

  SecretBuffer<kTextBufferSize> bytes;
  const std::optional<std::size_t> converted =
      decimalToBytes(digits.bytes, digitCount, reinterpret_cast<unsigned char*>(bytes.bytes),
                     sizeof bytes.bytes - 1);
  if (!converted) return giveEmptyText(out);
  const std::size_t byteCount = *converted;
  bytes.holdsBytes(byteCount + 1);
  bytes.bytes[byteCount] = '\0';
  const std::size_t length = strnlen(bytes.bytes, sizeof bytes.bytes);
  std::memcpy(out, bytes.bytes, length + 1);
  return byteCount > 0 ? 1 : 0;
}

}  // namespace tolvane
