/*
 * Builds and takes apart the texts that carry a key's decimal numbers. Writing joins a length
 * field, the first number and n in a secret buffer and encodes them as one text. Only the first
 * number's length is stored, so n is whatever remains. Reading expects text that is already
 * decoded, and checks the lengths before it copies anything.
 */
#include "tolvane/keys/KeyBlobs.h"

#include <cstring>

#include "tolvane/codec/Base64Codec.h"
#include "tolvane/numbers/DecimalDigits.h"
#include "tolvane/secret/SecretBuffer.h"

namespace tolvane {

namespace {

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

const unsigned char* bytesOf(const char* text) {
  return reinterpret_cast<const unsigned char*>(text);
}

// Encodes the plain text of a blob: its length field, then the two decimal texts.
bool writeBlob(const char* field, std::size_t fieldLength, const char* first,
               std::size_t firstLength, const char* n, std::size_t nLength, TextBuffer& out) {
  SecretText plain;
  // Equality is refused too, which keeps one byte for the terminator.
  if (fieldLength + firstLength + nLength >= sizeof plain.bytes) return false;
  char* p = plain.bytes;
  std::memcpy(p, field, fieldLength);
  std::memcpy(p + fieldLength, first, firstLength);
  std::memcpy(p + fieldLength + firstLength, n, nLength);
  const std::size_t length = fieldLength + firstLength + nLength;
  plain.bytes[length] = '\0';
  encode64(out, sizeof out, bytesOf(plain.bytes), static_cast<int>(length));
  return true;
}

}  // namespace

bool writePublicKeyBlob(const char* e, std::size_t eLength, const char* n, std::size_t nLength,
                        TextBuffer& out) {
  char field[kMaxDigits64];
  const std::size_t fieldLength = writeDecimal(eLength, field);
  return writeBlob(field, fieldLength, e, eLength, n, nLength, out);
}

bool writePrivateKeyBlob(const char* d, std::size_t dLength, const char* n, std::size_t nLength,
                         TextBuffer& out) {
  // The preset '0' stays only for a one-digit count: 7 gives "07", while 16 is written over it as
  // "16".
  char field[kMaxDigits64 + 1] = {'0'};
  const std::size_t fieldLength =
      dLength <= 9 ? 1 + writeDecimal(dLength, field + 1) : writeDecimal(dLength, field);
  return writeBlob(field, fieldLength, d, dLength, n, nLength, out);
}

bool splitPublicKey(const char* decoded, PublicKeyFields& fields) {
  if (decoded[0] < '1' || decoded[0] > '9') return false;
  const auto eLength = static_cast<std::size_t>(decoded[0] - '0');
  const std::size_t length = strnlen(decoded, kTextBufferSize);
  // Counts the length digit, e and two characters of n: with L = 3 the text needs 6. This also
  // keeps the copy below inside the text.
  if (length < eLength + 3) return false;
  std::memcpy(fields.e, decoded + 1, eLength);
  fields.e[eLength] = '\0';
  // Points into `decoded`, which must therefore outlive `fields`.
  fields.n = decoded + 1 + eLength;
  return true;
}

// The terminator ends each loop. " 7" gives 7, and "-5" gives -5, which splitPrivateKey refuses.
int parseLengthField(const char (&field)[3]) {
  const char* p = field;
  while (isWhiteSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  int value = 0;
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
  return negative ? -value : value;
}

bool splitPrivateKey(const char* decoded, TextBuffer& d, TextBuffer& n) {
  // The cap leaves room for a terminator in both outputs.
  const auto length = static_cast<int>(strnlen(decoded, kTextBufferSize - 1));
  if (length <= 2) return false;

  char field[3] = {decoded[0], decoded[1], '\0'};
  const int dLength = parseLengthField(field);
  // With 18 characters, 13 passes and leaves n three; 14 is refused. Negative values must be
  // stopped before the unsigned cast.
  if (dLength <= 0 || dLength >= length - 4) return false;

  const auto dSize = static_cast<std::size_t>(dLength);
  std::memcpy(d, decoded + 2, dSize);
  d[dSize] = '\0';
  const auto nSize = static_cast<std::size_t>(length) - 2 - dSize;
  std::memcpy(n, decoded + 2 + dSize, nSize);
  n[nSize] = '\0';
  return true;
}

}  // namespace tolvane
