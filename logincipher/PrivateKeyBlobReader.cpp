/*
 * Takes a decoded private key text apart into d and n, using the two-character length in front of
 * d to find where n begins.
 */
#include "logincipher/PrivateKeyBlobReader.h"

#include <cstring>

namespace {

bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

int parseLengthField(const char (&field)[3]) {
  const char* p = field;
  while (isWhiteSpace(*p)) ++p;
  const bool negative = *p == '-';
  if (*p == '+' || *p == '-') ++p;
  int value = 0;
  // At most two digits precede the terminator, so the value stays within 99 and cannot overflow.
  for (; *p >= '0' && *p <= '9'; ++p) value = value * 10 + (*p - '0');
  return negative ? -value : value;
}

bool splitPrivateKey(const char* decoded, TextBuffer& d, TextBuffer& n) {
  const auto length = static_cast<int>(strnlen(decoded, kTextBufferSize - 1));
  if (length <= 2) return false;

  char field[3] = {decoded[0], decoded[1], '\0'};
  const int dLength = parseLengthField(field);
  // For 0651396120738867 the length is 16 and L is 6, below the limit of 12, so d is 513961 and n
  // is 20738867.
  if (dLength <= 0 || dLength >= length - 4) return false;

  const auto dSize = static_cast<std::size_t>(dLength);
  std::memcpy(d, decoded + 2, dSize);
  d[dSize] = '\0';
  const auto nSize = static_cast<std::size_t>(length) - 2 - dSize;
  std::memcpy(n, decoded + 2 + dSize, nSize);
  n[nSize] = '\0';
  return true;
}
