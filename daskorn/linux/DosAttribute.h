#pragma once

// The DOS attributes of a file on Linux, where the JDK's DosFileAttributeView, Samba and Wine
// keep them: in the extended attribute user.DOSATTRIB, whose value is the text "0x" and hex
// digits, followed by one zero byte as the JDK writes it. `file` is a path for the *xattr
// calls.
#include <cstddef>
#include <cstdint>

#include "daskorn/linux/SystemSupport.h"

namespace daskorn {

// A value of user.DOSATTRIB as read from a file, kept so that it can be written back.
class DosAttributeValue {
 public:
  DosAttributeValue() = default;
  DosAttributeValue(const DosAttributeValue&) = delete;
  DosAttributeValue& operator=(const DosAttributeValue&) = delete;

  // What a read found. The value is in data() and size() after kPresent only.
  enum class Read {
    kPresent,       // the file has the attribute, and its value was read
    kAbsent,        // the file has no such attribute (ENODATA)
    kUnsupported,   // the file system keeps no user attributes (ENOTSUP)
    kNotPermitted,  // the caller may not read the file's attributes (EACCES)
    kFailed,        // anything else: no buffer for a long value, no /proc, ...
  };

  Read read(const char* file);

  // Puts the value back as it was read, or removes the attribute that the file did not have.
  bool restore(const char* file) const;

  const char* data() const { return data_; }
  std::size_t size() const { return size_; }

 private:
  char small_[256] = {};
  MallocBuffer<char> large_;
  const char* data_ = small_;
  std::size_t size_ = 0;
  bool present_ = false;
};

// Makes the value "0x2" and its zero byte: hidden alone. True on success.
bool writeHiddenAttribute(const char* file);

// The bits of a user.DOSATTRIB value: "0x" and its hex digits, up to the first other byte (the
// JDK's zero byte, or whatever Samba's legacy form puts after the text). A value of another
// form holds no bits.
std::uint32_t parseDosAttribute(const char* value, std::size_t length);

}  // namespace daskorn
