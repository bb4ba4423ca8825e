// The file operations on Linux. The DOS attributes live where the JDK's DosFileAttributeView,
// Samba and Wine keep them, in the extended attribute user.DOSATTRIB: the text "0x" and hex
// digits, followed by one zero byte as the JDK writes it. Names that begin with '.' count as
// hidden, and a mode without any write permission bit counts as read-only, as Wine sees it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <new>

#include "fileutil/FileAttributes.h"

namespace {

constexpr char kDosAttributeName[] = "user.DOSATTRIB";
// Hidden alone, with the zero byte that sizeof counts.
constexpr char kHiddenValue[] = "0x2";
constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
// A value of "0x" and more hex digits than this does not fit the 32 attribute bits.
constexpr std::size_t kMaxHexDigits = 8;

bool statPath(const char* path, struct stat& status) {
  int result;
  do {
    result = ::stat(path, &status);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

bool changeMode(const char* path, mode_t mode) {
  int result;
  do {
    result = ::chmod(path, mode);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

ssize_t getDosAttribute(const char* path, char* value, std::size_t size) {
  ssize_t length;
  do {
    length = ::getxattr(path, kDosAttributeName, value, size);
  } while (length < 0 && errno == EINTR);
  return length;
}

bool setDosAttribute(const char* path, const char* value, std::size_t size) {
  int result;
  do {
    result = ::setxattr(path, kDosAttributeName, value, size, 0);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bits of a user.DOSATTRIB value: "0x" and its hex digits, up to the first other byte (the
// JDK's zero byte, or whatever Samba's legacy form puts after the text). A value of another
// form holds no bits.
std::uint32_t parseDosAttribute(const char* value, std::size_t length) {
  if (length < 3 || value[0] != '0' || value[1] != 'x') return 0;
  std::uint32_t bits = 0;
  std::size_t digits = 0;
  for (std::size_t i = 2; i < length; ++i) {
    const int digit = hexDigitValue(value[i]);
    if (digit < 0) break;
    if (++digits > kMaxHexDigits) return 0;
    bits = bits << 4 | static_cast<std::uint32_t>(digit);
  }
  return bits;
}

// No attribute (ENODATA), a file system without user attributes (ENOTSUP) and every other
// failure give no bits.
std::uint32_t readDosAttributeBits(const char* path) {
  char value[256];
  const ssize_t length = getDosAttribute(path, value, sizeof value);
  if (length >= 0) return parseDosAttribute(value, static_cast<std::size_t>(length));
  if (errno != ERANGE) return 0;

  // Longer than the buffer (a legacy text followed by a large block): read it whole, once.
  const ssize_t size = getDosAttribute(path, nullptr, 0);
  if (size <= 0) return 0;
  std::unique_ptr<char[]> whole(new (std::nothrow) char[static_cast<std::size_t>(size)]);
  if (whole == nullptr) return 0;
  const ssize_t wholeLength = getDosAttribute(path, whole.get(), static_cast<std::size_t>(size));
  if (wholeLength < 0) return 0;
  return parseDosAttribute(whole.get(), static_cast<std::size_t>(wholeLength));
}

// Whether the last component of the path begins with '.' and is not "." or "..".
bool isDotName(const char* path) {
  std::size_t end = std::strlen(path);
  while (end > 0 && path[end - 1] == '/') --end;
  std::size_t start = end;
  while (start > 0 && path[start - 1] != '/') --start;
  const std::size_t length = end - start;
  if (length == 0 || path[start] != '.') return false;
  return length > 2 || (length == 2 && path[start + 1] != '.');
}

std::uint32_t attributesOf(const char* path, const struct stat& status) {
  std::uint32_t attributes = readDosAttributeBits(path);
  if (isDotName(path)) attributes |= kAttributeHidden;
  if ((status.st_mode & kAnyWrite) == 0) attributes |= kAttributeReadOnly;
  return attributes;
}

}  // namespace

bool readFileAttributes(const char* path, std::uint32_t& attributes) {
  struct stat status;
  if (!statPath(path, status)) return false;
  attributes = attributesOf(path, status);
  return true;
}

bool replaceAttributesWithHidden(const char* path) {
  struct stat status;
  if (!statPath(path, status)) return false;
  // Read-only goes with the rest. The write bit comes first: a user other than root may set a
  // user attribute only on a file that it may write.
  const mode_t mode = status.st_mode & 07777;
  const bool addWrite = (mode & kAnyWrite) == 0;
  if (addWrite && !changeMode(path, mode | S_IWUSR)) return false;
  if (setDosAttribute(path, kHiddenValue, sizeof kHiddenValue)) return true;
  if (addWrite) changeMode(path, mode);  // a failure leaves the mode as it was
  return false;
}

bool canOpenForReadWrite(const char* path) {
  struct stat status;
  if (!statPath(path, status) || S_ISDIR(status.st_mode)) return false;
  // Read-only as the flags report it, whoever asks: root, too, gets 0.
  if ((attributesOf(path, status) & kAttributeReadOnly) != 0) return false;
  int descriptor;
  do {
    descriptor = ::open(path, O_RDWR | O_NOCTTY | O_CLOEXEC);
  } while (descriptor < 0 && errno == EINTR);
  if (descriptor < 0) return false;
  ::close(descriptor);  // nothing was written: its result tells nothing
  return true;
}
