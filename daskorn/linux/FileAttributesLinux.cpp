// The file operations on Linux. The DOS attributes live in the extended attribute
// user.DOSATTRIB (DosAttribute.h). Names that begin with '.' count as hidden, and a mode without
// any write permission bit counts as read-only, as Wine sees it.
//
// Each operation resolves its path once, into an O_PATH descriptor, and from then on acts on
// that one file through /proc/self/fd/N, whatever happens to the name meanwhile. An O_PATH
// descriptor opens nothing: a FIFO, a device or a leased file does not notice it.
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "daskorn/FileAttributes.h"
#include "daskorn/linux/DosAttribute.h"
#include "daskorn/linux/SystemSupport.h"

namespace daskorn {

namespace {

constexpr mode_t kAnyWrite = S_IWUSR | S_IWGRP | S_IWOTH;
constexpr mode_t kModeBits = 07777;

// Owns a file descriptor and closes it on every path.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
  ~Descriptor() {
    if (descriptor_ >= 0) ::close(descriptor_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  int get() const { return descriptor_; }
  bool valid() const { return descriptor_ >= 0; }

 private:
  int descriptor_;
};

// The file that a path names when the operation begins (symbolic links followed), held by an
// O_PATH descriptor. inodePath() reaches that same file and no other, even after the name has
// been renamed, removed or replaced.
class ResolvedFile {
 public:
  explicit ResolvedFile(const char* path)
      : descriptor_(retryOnInterrupt([path] { return ::open(path, O_PATH | O_CLOEXEC); })) {
    valid_ =
        descriptor_.valid() && refreshStatus() &&
        std::snprintf(inodePath_, sizeof inodePath_, "/proc/self/fd/%d", descriptor_.get()) > 0;
  }

  bool valid() const { return valid_; }
  const struct stat& status() const { return status_; }
  mode_t mode() const { return status_.st_mode & kModeBits; }
  const char* inodePath() const { return inodePath_; }

  bool refreshStatus() { return ::fstat(descriptor_.get(), &status_) == 0; }

 private:
  Descriptor descriptor_;
  struct stat status_ {};
  char inodePath_[32] = {};
  bool valid_ = false;
};

// Gives the file exactly this mode, and checks that the kernel kept every bit.
bool changeMode(ResolvedFile& file, mode_t mode) {
  if (retryOnInterrupt([&file, mode] { return ::chmod(file.inodePath(), mode); }) != 0) {
    return false;
  }
  return file.refreshStatus() && file.mode() == mode;
}

bool hasCapability(int capability) {
  __user_cap_header_struct header{};
  header.version = _LINUX_CAPABILITY_VERSION_3;
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return false;
  const auto index = static_cast<unsigned>(capability) / 32;
  const auto bit = 1u << (static_cast<unsigned>(capability) % 32);
  return index < _LINUX_CAPABILITY_U32S_3 && (data[index].effective & bit) != 0;
}

// Whether the caller counts as a member of the group for chmod: its effective group or one of
// its supplementary groups. When the list cannot be read, not: the caller then refuses a chmod
// that it might have made, never makes one that drops a bit.
bool inGroup(gid_t group) {
  if (::getegid() == group) return true;
  const int count = ::getgroups(0, nullptr);
  if (count <= 0) return false;
  const auto groups = allocateBuffer<gid_t>(static_cast<std::size_t>(count));
  if (groups == nullptr) return false;
  const int listed = ::getgroups(count, groups.get());
  for (int i = 0; i < listed; ++i) {
    if (groups[i] == group) return true;
  }
  return false;
}

// Whether a chmod of the file by this caller keeps every bit it is given: the kernel drops the
// setgid bit when the caller is outside the file's group and lacks CAP_FSETID.
bool chmodKeepsBits(const ResolvedFile& file) {
  return (file.mode() & S_ISGID) == 0 || inGroup(file.status().st_gid) || hasCapability(CAP_FSETID);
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

// The attributes of the file. No attribute and a file system without user attributes give no
// bits of the value; any other failure to read it (no buffer for a long value, no /proc, no
// permission) fails: the flags of a value that was not read are not known, and reading them as
// none would turn a read-only file writable.
bool attributesOf(const char* path, const ResolvedFile& file, std::uint32_t& attributes) {
  DosAttributeValue value;
  switch (value.read(file.inodePath())) {
    case DosAttributeValue::Read::kPresent:
      attributes = parseDosAttribute(value.data(), value.size());
      break;
    case DosAttributeValue::Read::kAbsent:
    case DosAttributeValue::Read::kUnsupported:
      attributes = 0;
      break;
    case DosAttributeValue::Read::kNotPermitted:
    case DosAttributeValue::Read::kFailed:
      return false;
  }
  if (isDotName(path)) attributes |= kAttributeHidden;
  if ((file.mode() & kAnyWrite) == 0) attributes |= kAttributeReadOnly;
  return true;
}

}  // namespace

bool readFileAttributes(const char* path, std::uint32_t& attributes) {
  const ResolvedFile file(path);
  return file.valid() && attributesOf(path, file, attributes);
}

// The attribute is written first, and the mode changes only where it must:
// - a read-only file (no write bit at all) gets the owner's write bit and keeps it, since
//   read-only is cleared with the rest;
// - when the write is refused for want of permission and the caller owns the file, the owner's
//   write bit is added for the write and taken away again.
// On failure the file is left as it was. A mode change that the kernel would not make whole
// (the setgid bit of a file whose group the caller is outside) is not made: the call fails.
bool replaceAttributesWithHidden(const char* path) {
  ResolvedFile file(path);
  if (!file.valid()) return false;
  if (!S_ISREG(file.status().st_mode) && !S_ISDIR(file.status().st_mode)) return false;
  const mode_t mode = file.mode();
  const bool readOnly = (mode & kAnyWrite) == 0;
  const bool owner = ::geteuid() == file.status().st_uid;
  const bool keepsBits = chmodKeepsBits(file);
  if (readOnly && !(keepsBits && (owner || hasCapability(CAP_FOWNER)))) return false;

  // The old value, to put back should a later step fail; reading it also tells a file system
  // without user attributes before anything changes. A caller that may not read the file gets
  // EACCES: there is no old value to put back then, and the call goes on without one. Any other
  // failure (no buffer for a long value, no /proc) fails the call before anything changes.
  DosAttributeValue old;
  const DosAttributeValue::Read oldRead = old.read(file.inodePath());
  const bool restorable =
      oldRead == DosAttributeValue::Read::kPresent || oldRead == DosAttributeValue::Read::kAbsent;
  if (!restorable && oldRead != DosAttributeValue::Read::kNotPermitted) return false;

  // A read-only file keeps the write bit it gets after the write; should that change fail, the
  // old value goes back, so it must be known first.
  bool refused = true;  // for want of write permission
  if (!readOnly || restorable) {
    if (writeHiddenAttribute(file.inodePath())) {
      if (!readOnly || changeMode(file, mode | S_IWUSR)) return true;
      old.restore(file.inodePath());
      changeMode(file, mode);
      return false;
    }
    refused = errno == EACCES;
  }
  if (!refused || !owner || !keepsBits) return false;

  // Refused for want of write permission: the owner's write bit, for this one write.
  if (!changeMode(file, mode | S_IWUSR)) {
    changeMode(file, mode);
    return false;
  }
  const bool written = writeHiddenAttribute(file.inodePath());
  if (written && readOnly) return true;
  if (changeMode(file, mode)) return written;
  if (written && restorable) old.restore(file.inodePath());
  return false;
}

bool canOpenForReadWrite(const char* path) {
  const ResolvedFile file(path);
  // Regular files only: a FIFO, a device, a socket or a directory is never opened.
  if (!file.valid() || !S_ISREG(file.status().st_mode)) return false;
  // Read-only as the flags report it, whoever asks: root, too, gets 0. Flags that cannot be read
  // give 0 as well.
  std::uint32_t attributes = 0;
  if (!attributesOf(path, file, attributes) || (attributes & kAttributeReadOnly) != 0) return false;
  // O_NONBLOCK: a file under another process's lease refuses at once instead of waiting for the
  // lease to be broken.
  const Descriptor opened(retryOnInterrupt(
      [&file] { return ::open(file.inodePath(), O_RDWR | O_NOCTTY | O_CLOEXEC | O_NONBLOCK); }));
  return opened.valid();  // nothing was written: the result of the close tells nothing
}

}  // namespace daskorn
