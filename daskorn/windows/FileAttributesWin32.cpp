// The file operations on the Windows file API. Each path goes through WindowsPath (conversion,
// refusal by name of devices, pipes and mailslots, long paths) and is then opened once, with a
// security quality of service that lets nothing at the other end impersonate the caller; what
// turns out not to be a file or directory on a disk is left alone at once.
#include <windows.h>

#include "daskorn/FileAttributes.h"
#include "daskorn/windows/WindowsPathRules.h"

namespace daskorn {

static_assert(kAttributeReadOnly == FILE_ATTRIBUTE_READONLY);
static_assert(kAttributeHidden == FILE_ATTRIBUTE_HIDDEN);
static_assert(kAttributeSystem == FILE_ATTRIBUTE_SYSTEM);
static_assert(kAttributeTemporary == FILE_ATTRIBUTE_TEMPORARY);

namespace {

constexpr DWORD kIdentifyOnly = SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION;

// Owns a handle of CreateFileW and closes it on every path. Nothing is written through it, so
// the result of the close tells nothing.
class FileHandle {
 public:
  explicit FileHandle(HANDLE handle) : handle_(handle) {}
  ~FileHandle() {
    if (valid()) CloseHandle(handle_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;

  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

// The file or directory itself, for its attributes only: directories open too, and a symbolic
// link or junction is not followed, as with GetFileAttributesW and SetFileAttributesW. Access
// to attributes alone takes no part in sharing, so other handles neither block it nor are
// blocked by it.
FileHandle openForAttributes(const WindowsPath& path, DWORD access) {
  if (path.get() == nullptr) return FileHandle(INVALID_HANDLE_VALUE);
  return FileHandle(CreateFileW(
      path.get(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT | kIdentifyOnly,
      nullptr));
}

// A file or directory of a file system, not a device, pipe or console that a name or a link
// led to.
bool isOnDisk(const FileHandle& file) {
  return file.valid() && GetFileType(file.get()) == FILE_TYPE_DISK;
}

bool readAttributes(const FileHandle& file, DWORD& attributes) {
  FILE_BASIC_INFO info = {};
  if (GetFileInformationByHandleEx(file.get(), FileBasicInfo, &info, sizeof info) == 0) {
    return false;
  }
  attributes = info.FileAttributes;
  return true;
}

// Times of zero are left as they are; the attributes become hidden alone.
bool setHiddenAlone(const FileHandle& file) {
  FILE_BASIC_INFO info = {};
  info.FileAttributes = FILE_ATTRIBUTE_HIDDEN;
  return SetFileInformationByHandle(file.get(), FileBasicInfo, &info, sizeof info) != 0;
}

}  // namespace

bool readFileAttributes(const char* path, std::uint32_t& attributes) {
  const WindowsPath windowsPath(path);
  const FileHandle file = openForAttributes(windowsPath, FILE_READ_ATTRIBUTES);
  DWORD read = 0;
  if (!isOnDisk(file) || !readAttributes(file, read)) return false;
  attributes = read;
  return true;
}

bool replaceAttributesWithHidden(const char* path) {
  const WindowsPath windowsPath(path);
  if (windowsPath.get() == nullptr) return false;
  {
    const FileHandle file = openForAttributes(windowsPath, FILE_WRITE_ATTRIBUTES);
    if (file.valid()) return isOnDisk(file) && setHiddenAlone(file);
    if (GetLastError() != ERROR_ACCESS_DENIED) return false;
  }
  // Wine keeps read-only as a mode without write permission and so refuses FILE_WRITE_ATTRIBUTES
  // for a read-only file, which Windows grants; Wine then sets the attributes through a handle
  // for reading them. Windows refuses that as it refused the first open: the answer stays 0.
  const FileHandle file = openForAttributes(windowsPath, FILE_READ_ATTRIBUTES);
  return isOnDisk(file) && setHiddenAlone(file);
}

bool canOpenForReadWrite(const char* path) {
  const WindowsPath windowsPath(path);
  if (windowsPath.get() == nullptr) return false;
  const FileHandle file(CreateFileW(windowsPath.get(), GENERIC_READ | GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL | kIdentifyOnly, nullptr));
  DWORD attributes = 0;
  return isOnDisk(file) && readAttributes(file, attributes) &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace daskorn
