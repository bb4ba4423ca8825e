// The file operations on the Windows file API. Each path goes through WindowsPath (conversion,
// refusal by name of devices, pipes and mailslots, long paths) and is then opened once, with a
// security quality of service that gives whatever is at the other end nothing of the caller
// (anonymous); what turns out not to be a file or directory on a disk is left alone at once.
#include <windows.h>

#include "daskorn/FileAttributes.h"
#include "daskorn/windows/WindowsPathRules.h"

namespace daskorn {

static_assert(kAttributeReadOnly == FILE_ATTRIBUTE_READONLY);
static_assert(kAttributeHidden == FILE_ATTRIBUTE_HIDDEN);
static_assert(kAttributeSystem == FILE_ATTRIBUTE_SYSTEM);
static_assert(kAttributeTemporary == FILE_ATTRIBUTE_TEMPORARY);

namespace {

// A pipe server reached in a way that no name shows (a drive letter that the user defined, a
// junction or object-manager link in a middle element) can neither identify nor impersonate an
// anonymous client.
constexpr DWORD kAnonymous = SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS;

// Wine maps Unix files into its drives: through Z:\ or a Unix symbolic link a path reaches
// FIFOs, devices and sockets, which it opens like files. Its GetFileAttributesW asks the Unix
// file system without opening anything and fails for all of those, so under Wine a path must
// pass it first. Windows' own GetFileAttributesW reaches the file system through an open of its
// own, which asks for no quality of service, so there the one open below stays the only one.
// Asked once, as the library loads (a namespace-scope constant: no guard of a function-local
// static, which would take winpthreads into the DLL), not on every open.
bool underWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}
const bool kUnderWine = underWine();

HANDLE openExisting(const WindowsPath& path, DWORD access, DWORD share, DWORD flags) {
  if (path.get() == nullptr) return INVALID_HANDLE_VALUE;
  if (kUnderWine && GetFileAttributesW(path.get()) == INVALID_FILE_ATTRIBUTES) {
    return INVALID_HANDLE_VALUE;
  }
  return CreateFileW(path.get(), access, share, nullptr, OPEN_EXISTING, flags | kAnonymous,
                     nullptr);
}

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
  return FileHandle(openExisting(path, access,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT));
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

// A final symbolic link or junction is not followed: its target was never seen by the rules of
// WindowsPath and may be a pipe or a device. The open takes the link itself, which is then no
// file to write. Other reparse points (files of a cloud or deduplicated store) are files, opened
// as they stand.
bool canOpenForReadWrite(const char* path) {
  const WindowsPath windowsPath(path);
  const FileHandle file(openExisting(windowsPath, GENERIC_READ | GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE,
                                     FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT));
  FILE_ATTRIBUTE_TAG_INFO info = {};
  if (!isOnDisk(file) ||
      GetFileInformationByHandleEx(file.get(), FileAttributeTagInfo, &info, sizeof info) == 0) {
    return false;
  }
  const bool link = (info.FileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 &&
                    IsReparseTagNameSurrogate(info.ReparseTag);
  return !link && (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace daskorn
