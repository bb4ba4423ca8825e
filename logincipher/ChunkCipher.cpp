// The chunked cipher: a text is read as one big-endian number, its decimal digits are cut into
// chunks of five, each chunk with a "1" in front (which keeps its leading zeros) is raised to e
// modulo n, and the values, joined with "-", are encoded with encode64.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "logincipher/Base64Alphabet.h"
#include "logincipher/BigNumber.h"
#include "logincipher/BoundedText.h"
#include "logincipher/CutToken.h"
#include "logincipher/LoginCipher.h"
#include "logincipher/SecretBuffer.h"

namespace {

constexpr std::size_t kChunkDigits = 5;
// The plain form of a CipherText: at most 765 characters, whose encoding of 1,020 characters fits
// a TextBuffer with its terminator. Every text of up to 176 bytes fits under a generated key pair.
constexpr std::size_t kPlainFormCapacity = 765;
static_assert(encodedLength(kPlainFormCapacity) < kTextBufferSize,
              "a CipherText fits a TextBuffer");
// Room for one token of a decoded cipher text: at most 127 characters and the terminator.
constexpr std::size_t kTokenSize = 128;

// Splits a decoded PublicKeyBlob: its first character '1' to '9' is the length L of e's text,
// the next L characters are e's, and the rest, at least two characters, is n's. False when the
// blob is rejected. Neither field is tested for digits.
bool splitPublicKey(const TextBuffer& decoded, TextBuffer& e, TextBuffer& n) {
  if (decoded[0] < '1' || decoded[0] > '9') return false;
  const auto eLength = static_cast<std::size_t>(decoded[0] - '0');
  const std::size_t length = strnlen(decoded, sizeof decoded);
  if (length < eLength + 3) return false;
  std::memcpy(e, decoded + 1, eLength);
  std::memcpy(n, decoded + 1 + eLength, length - 1 - eLength);
  return true;
}

int giveEmptyText(TextBuffer& out) {
  out[0] = '\0';
  return 0;
}

}  // namespace

int LoginCipher::encryptWithPublicBlob(const char* publicBlob, const char* plainText,
                                       TextBuffer& out) {
  TextBuffer decoded = {};
  if (decode64(decoded, publicBlob) == 0) return 0;
  TextBuffer eText = {};
  TextBuffer nText = {};
  if (!splitPublicKey(decoded, eText, nText)) return 0;
  const std::size_t plainLength = strnlen(plainText, kTextBufferSize);
  if (plainLength == kTextBufferSize) return 0;

  const BigNumber m(BN_new());
  const BigNumber e(BN_new());
  const BigNumber n(BN_new());
  const BigNumber r(BN_new());
  const BigNumberContext context(BN_CTX_new());
  if (!m || !e || !n || !r || !context) return 0;
  loadDecimal(e.get(), eText);
  loadDecimal(n.get(), nText);
  BN_bin2bn(reinterpret_cast<const unsigned char*>(plainText), static_cast<int>(plainLength),
            m.get());

  const DecimalText digits(BN_bn2dec(m.get()));
  if (!digits) return 0;
  const std::size_t digitCount = std::strlen(digits.get());
  const std::size_t chunkCount = (digitCount + kChunkDigits - 1) / kChunkDigits;

  char joined[kPlainFormCapacity + 1] = {};
  BoundedText plainForm(joined, sizeof joined);
  for (std::size_t i = 0; i < chunkCount; ++i) {
    {
      SecretBuffer<kChunkDigits + 1> chunk;
      SecretBuffer<kChunkDigits + 2> prefixed;
      const std::size_t start = i * kChunkDigits;
      std::memcpy(chunk.bytes, digits.get() + start, std::min(kChunkDigits, digitCount - start));
      if (std::snprintf(prefixed.bytes, sizeof prefixed.bytes, "1%s", chunk.bytes) < 0) return 0;
      const BigNumber v(BN_new());
      if (!v) return 0;
      loadDecimal(v.get(), prefixed.bytes);
      modularPower(r.get(), v.get(), e.get(), n.get(), context.get());
    }
    if (i != 0 && !plainForm.append("-")) return 0;
    const DecimalText value(BN_bn2dec(r.get()));
    if (!value || !plainForm.append(value.get())) return 0;
  }

  encode64(out, sizeof out, reinterpret_cast<const unsigned char*>(joined),
           static_cast<int>(plainForm.length()));
  return 1;
}

int LoginCipher::decryptWithPrivateKey(const char* dText, const char* nText, const char* cipherText,
                                       TextBuffer& out) {
  TextBuffer decoded = {};
  if (decode64(decoded, cipherText) == 0) return 0;

  const BigNumber d(BN_new());
  const BigNumber n(BN_new());
  const BigNumber r(BN_new());
  const BigNumberContext context(BN_CTX_new());
  if (!d || !n || !r || !context) return 0;
  loadDecimal(d.get(), dText);
  loadDecimal(n.get(), nText);

  // Every value restores "1" and its chunk; the chunks, concatenated, are the plaintext's digits.
  SecretText digitText;
  BoundedText digits(digitText.bytes, sizeof digitText.bytes);
  while (decoded[0] != '\0') {
    char token[kTokenSize] = {};
    if (cutToken(decoded, '-', token, sizeof token) >= sizeof token) return giveEmptyText(out);
    const BigNumber c(BN_new());
    if (!c) return 0;
    loadDecimal(c.get(), token);  // an empty token leaves c at zero
    modularPower(r.get(), c.get(), d.get(), n.get(), context.get());
    const DecimalText restored(BN_bn2dec(r.get()));
    if (!restored) return 0;
    if (restored.get()[0] != '\0' && !digits.append(restored.get() + 1)) {
      return giveEmptyText(out);
    }
  }

  const BigNumber plain(BN_new());
  if (!plain) return 0;
  loadDecimal(plain.get(), digitText.bytes);  // an empty digit text leaves it at zero
  SecretText byteText;
  // A number of at most 1,023 digits has at most 425 bytes; the check keeps that structural.
  if (BN_num_bytes(plain.get()) >= static_cast<int>(sizeof byteText.bytes)) {
    return giveEmptyText(out);
  }
  const int byteCount = BN_bn2bin(plain.get(), reinterpret_cast<unsigned char*>(byteText.bytes));
  const std::size_t length = strnlen(byteText.bytes, sizeof byteText.bytes);
  std::memcpy(out, byteText.bytes, length + 1);
  return byteCount > 0 ? 1 : 0;
}
