// Reading, writing back and parsing the value of user.DOSATTRIB.
#include "daskorn/linux/DosAttribute.h"

#include <sys/types.h>
#include <sys/xattr.h>

#include <cerrno>

namespace daskorn {

namespace {

constexpr char kDosAttributeName[] = "user.DOSATTRIB";
// Hidden alone, with the zero byte that sizeof counts.
constexpr char kHiddenValue[] = "0x2";
// A value of "0x" and more hex digits than this does not fit the 32 attribute bits.
constexpr std::size_t kMaxHexDigits = 8;

ssize_t getValue(const char* file, char* value, std::size_t size) {
  return retryOnInterrupt(
      [file, value, size] { return ::getxattr(file, kDosAttributeName, value, size); });
}

DosAttributeValue::Read failureOf(int error) {
  switch (error) {
    case ENODATA:
      return DosAttributeValue::Read::kAbsent;
    case ENOTSUP:
      return DosAttributeValue::Read::kUnsupported;
    case EACCES:
      return DosAttributeValue::Read::kNotPermitted;
    default:
      return DosAttributeValue::Read::kFailed;
  }
}

// The value of a hex digit; false for any other byte.
bool hexDigit(char c, std::uint32_t& value) {
  if (c >= '0' && c <= '9') {
    value = static_cast<std::uint32_t>(c - '0');
  } else if (c >= 'a' && c <= 'f') {
    value = static_cast<std::uint32_t>(c - 'a' + 10);
  } else if (c >= 'A' && c <= 'F') {
    value = static_cast<std::uint32_t>(c - 'A' + 10);
  } else {
    return false;
  }
  return true;
}

}  // namespace

DosAttributeValue::Read DosAttributeValue::read(const char* file) {
  present_ = false;
  ssize_t length = getValue(file, small_, sizeof small_);
  data_ = small_;
  if (length < 0 && errno == ERANGE) {
    // Longer than the small buffer (a legacy text followed by a large block): read it whole.
    const ssize_t size = getValue(file, nullptr, 0);
    if (size < 0) return failureOf(errno);
    large_ = allocateBuffer<char>(static_cast<std::size_t>(size) + 1);
    if (large_ == nullptr) return Read::kFailed;
    length = getValue(file, large_.get(), static_cast<std::size_t>(size) + 1);
    data_ = large_.get();
  }
  if (length < 0) return failureOf(errno);
  present_ = true;
  size_ = static_cast<std::size_t>(length);
  return Read::kPresent;
}

bool DosAttributeValue::restore(const char* file) const {
  if (!present_) {
    return retryOnInterrupt([file] { return ::removexattr(file, kDosAttributeName); }) == 0 ||
           errno == ENODATA;
  }
  return retryOnInterrupt(
             [this, file] { return ::setxattr(file, kDosAttributeName, data_, size_, 0); }) == 0;
}

bool writeHiddenAttribute(const char* file) {
  return retryOnInterrupt([file] {
           return ::setxattr(file, kDosAttributeName, kHiddenValue, sizeof kHiddenValue, 0);
         }) == 0;
}

std::uint32_t parseDosAttribute(const char* value, std::size_t length) {
  if (length < 3 || value[0] != '0' || value[1] != 'x') return 0;
  std::uint32_t bits = 0;
  std::size_t digits = 0;
  for (std::size_t i = 2; i < length; ++i) {
    std::uint32_t digit = 0;
    if (!hexDigit(value[i], digit)) break;
    if (++digits > kMaxHexDigits) return 0;
    bits = bits << 4 | digit;
  }
  return bits;
}

}  // namespace daskorn
