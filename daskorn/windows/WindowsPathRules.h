#pragma once

#include <cstdlib>
#include <memory>

#include "bridge/TextBuffer.h"

namespace daskorn {

using bridge::kTextBufferSize;
using bridge::TextBuffer;

// How the Windows backend turns the path bytes of a native into a path for the file calls ending
// in W, and which paths it refuses by name before anything is opened.
//
// The natives act on files and directories only. Windows reaches more than that through the
// same calls: devices (NUL, COM1, CONIN$, \\.\PhysicalDrive0, \\.\C:), named pipes and
// mailslots, whose server may be waiting for its one client or may impersonate it. Such a path
// is refused by its name, as Windows itself would read it:
// - the device namespaces \\.\ and \\?\ unless a drive ("X:\") or "UNC\" follows;
// - UNC paths whose share is pipe, mailslot or IPC$ (\\SERVER\pipe\NAME), that lack a server
//   or a share, or whose server begins with ';' (a redirector named directly,
//   \\;LanmanRedirector\SERVER\pipe\NAME);
// - a reserved DOS device name as the last element of a path that is not UNC or in a device
//   namespace: CON, PRN, AUX, NUL, CONIN$, CONOUT$, COM0-9 and LPT0-9 (also with the digits
//   superscript one to three), in any case, with any extension or stream after it, and with
//   trailing spaces before that.

// True when `path` (zero-terminated) may name a file or directory on a file system: none of
// the rules above refuses it. Looks at the text only.
bool namesFileSystemEntry(const wchar_t* path);

// The path for the W calls made from the bytes a native got. The bytes are text in the
// system's ANSI code page (as the Java VM gives them) and are converted with
// MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS). A path that begins with \\?\ goes to the
// calls as it is; any other path is made absolute with GetFullPathNameW, the way the file calls
// themselves resolve it, and the rules are applied to both forms. An absolute form of MAX_PATH
// characters or more gets the \\?\ (or \\?\UNC\) prefix, so that a path of any length reaches
// its file, as the JDK does it.
//
// get() is null when the bytes do not convert, a rule refuses the path, the system cannot make
// it absolute, or memory runs out: the natives then give their failure result.
class WindowsPath {
 public:
  explicit WindowsPath(const char* path);
  WindowsPath(const WindowsPath&) = delete;
  WindowsPath& operator=(const WindowsPath&) = delete;

  const wchar_t* get() const { return path_; }

 private:
  struct Release {
    void operator()(wchar_t* text) const { std::free(text); }
  };

  void makeAbsolute();

  wchar_t converted_[kTextBufferSize] = {};
  std::unique_ptr<wchar_t[], Release> absolute_;
  const wchar_t* path_ = nullptr;
};

}  // namespace daskorn
