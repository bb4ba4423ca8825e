#include "tolvane/keys/KeyBlobs.h"

#include <cstring>

#include "tolvane/codec/Base64Codec.h"
#include "tolvane/numbers/DecimalDigits.h"

namespace tolvane {

namespace {

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Encodes the plain text of a blob: its length field of `fieldWidth` digits at least (with
// leading zeros), the digits of `first`, then those of n.
bool writeBlob(std::size_t fieldWidth, std::uint64_t first, std::uint64_t n, SecretText& out) {
  // Two numbers of at most 20 digits and a field of at most 20.
  char plain[3 * kMaxDigits64];
  const std::size_t firstLength = decimalDigitCount(first);
  const std::size_t fieldDigits = decimalDigitCount(firstLength);
  const std::size_t fieldLength = fieldDigits < fieldWidth ? fieldWidth : fieldDigits;
  std::memset(plain, '0', fieldLength - fieldDigits);
  writeDecimal(firstLength, plain + fieldLength - fieldDigits);
  writeDecimal(first, plain + fieldLength);
  const std::size_t length =
      fieldLength + firstLength + writeDecimal(n, plain + fieldLength + firstLength);
  const bool written = encode64(reinterpret_cast<const unsigned char*>(plain), length, out);
  // The private exponent's digits.
  wipeBytes(plain, sizeof plain);
  return written;
}

}  // namespace

bool writePublicKeyBlob(std::uint64_t e, std::uint64_t n, SecretText& out) {
  return writeBlob(1, e, n, out);
}

bool writePrivateKeyBlob(std::uint64_t d, std::uint64_t n, SecretText& out) {
  return writeBlob(2, d, n, out);
}

bool splitPublicKey(std::string_view decoded, PublicKeyFields& fields) {
  if (decoded.empty() || decoded[0] < '1' || decoded[0] > '9') return false;
  const auto eLength = static_cast<std::size_t>(decoded[0] - '0');
  if (decoded.size() < eLength + 3) return false;
  std::memcpy(fields.eText, decoded.data() + 1, eLength);
  fields.eText[eLength] = '\0';
  fields.e = std::string_view(fields.eText, eLength);
  // A plain view, not substr, whose range check raises an exception.
  fields.n = std::string_view(decoded.data() + 1 + eLength, decoded.size() - 1 - eLength);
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

bool splitPrivateKey(std::string_view decoded, SecretText& d, SecretText& n) {
  const std::size_t length = decoded.size();
  if (length <= 2 || length >= kTextBufferSize) return false;

  const char field[3] = {decoded[0], decoded[1], '\0'};
  const int dLength = parseLengthField(field);
  if (dLength <= 0 || static_cast<std::size_t>(dLength) + 4 >= length) return false;

  const auto dSize = static_cast<std::size_t>(dLength);
  std::memcpy(d.bytes, decoded.data() + 2, dSize);
  d.setLength(dSize);
  const std::size_t nSize = length - 2 - dSize;
  std::memcpy(n.bytes, decoded.data() + 2 + dSize, nSize);
  n.setLength(nSize);
  return true;
}

}  // namespace tolvane
