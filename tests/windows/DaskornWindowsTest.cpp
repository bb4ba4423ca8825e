// Daskorn.dll on the Windows file API. The program loads the DLL by name, as the Java VM does,
// and calls its three natives through the fake JNIEnv on real files in a temporary directory.
// The Win32 calls themselves set up each file and check what setHidden left.
//
// It runs on Windows and under Wine. Where Wine differs from what Windows documents, the check
// expects Wine's answer when it runs under Wine and says so in its output.
#include <com_tovarek_util_WinFileUtil.h>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/FakeJni.h"

namespace {

using WinFileAttribute = decltype(&Java_com_tovarek_util_WinFileUtil_winFileAttribute);
using FlagNative = decltype(&Java_com_tovarek_util_WinFileUtil_canWrite);

struct Natives {
  WinFileAttribute winFileAttribute = nullptr;
  FlagNative setHidden = nullptr;
  FlagNative canWrite = nullptr;
};

constexpr DWORD kReported = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                            FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_READONLY;

int checks = 0;
int failures = 0;

void check(bool passed, const std::string& what) {
  ++checks;
  if (!passed) {
    ++failures;
    std::printf("FAILED: %s\n", what.c_str());
  }
}

void checkEqual(const std::string& actual, const std::string& expected, const std::string& what) {
  check(actual == expected, what + ": \"" + actual + "\", expected \"" + expected + "\"");
}

bool underWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

template <typename Function>
Function exported(HMODULE library, const char* name) {
  // Through void(*)(), the one function type that converts to any other without a warning.
  auto* function = reinterpret_cast<void (*)()>(GetProcAddress(library, name));
  if (function == nullptr) std::printf("FAILED: Daskorn.dll does not export %s\n", name);
  return reinterpret_cast<Function>(function);
}

class Calls {
 public:
  explicit Calls(const Natives& natives) : natives_(natives) {}

  std::string flags(const std::string& path) {
    jbyteArray result = natives_.winFileAttribute(jni_.env(), nullptr, jni_.array(path));
    return result == nullptr ? "null" : jni_.bytesOf(result);
  }
  bool setHidden(const std::string& path) {
    return natives_.setHidden(jni_.env(), nullptr, jni_.array(path)) == JNI_TRUE;
  }
  bool canWrite(const std::string& path) {
    return natives_.canWrite(jni_.env(), nullptr, jni_.array(path)) == JNI_TRUE;
  }
  FakeJni& jni() { return jni_; }

 private:
  const Natives& natives_;
  FakeJni jni_;
};

// Files made here, removed again at the end (latest first).
std::vector<std::string> made;

bool makeFile(const std::string& path, const std::string& content) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  made.push_back(path);
  DWORD written = 0;
  const bool ok =
      WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written, nullptr) != 0 &&
      written == content.size();
  CloseHandle(file);
  return ok;
}

bool makeDirectory(const std::string& path) {
  if (CreateDirectoryA(path.c_str(), nullptr) == 0) return false;
  made.push_back(path);
  return true;
}

void removeMade() {
  for (auto it = made.rbegin(); it != made.rend(); ++it) {
    SetFileAttributesA(it->c_str(), FILE_ATTRIBUTE_NORMAL);
    if (DeleteFileA(it->c_str()) == 0) RemoveDirectoryA(it->c_str());
  }
}

bool exists(const std::string& path) {
  return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

enum class Kind { kFile, kDirectory, kNothing, kEmptyPath };

struct FileCase {
  const char* name;
  Kind kind;
  const char* entry;
  DWORD attributes;  // set with SetFileAttributesA; 0 sets none
  const char* flags;
  const char* wineFlags;  // what Wine reports instead, or null
  const char* wineNote;
  bool canWrite;
  bool setHidden;
  bool canWriteAfter;
};

void tableOfFiles(const Natives& natives, const std::string& dir, bool wine) {
  const FileCase cases[] = {
      {"plain", Kind::kFile, "plain.txt", 0, "0000", nullptr, nullptr, true, true, true},
      {"hidden + read-only", Kind::kFile, "hr.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY,
       "1001", nullptr, nullptr, false, true, true},
      {"system only", Kind::kFile, "system.txt", FILE_ATTRIBUTE_SYSTEM, "0100", nullptr, nullptr,
       true, true, true},
      {"temporary only", Kind::kFile, "temp.txt", FILE_ATTRIBUTE_TEMPORARY, "0010", "0000",
       "Wine drops FILE_ATTRIBUTE_TEMPORARY", true, true, true},
      {"dot file", Kind::kFile, ".profile", 0, "0000", "1000",
       "Wine treats names that begin with '.' as hidden", true, true, true},
      {"directory", Kind::kDirectory, "folder", 0, "0000", nullptr, nullptr, false, true, false},
      {"read-only directory", Kind::kDirectory, "locked", FILE_ATTRIBUTE_READONLY, "0001", "0000",
       "Wine ignores FILE_ATTRIBUTE_READONLY on directories", false, true, false},
      {"missing", Kind::kNothing, "missing.txt", 0, "0000", nullptr, nullptr, false, false, false},
      {"empty path", Kind::kEmptyPath, "", 0, "0000", nullptr, nullptr, false, false, false},
      {"read-only, then setHidden", Kind::kFile, "ro.txt", FILE_ATTRIBUTE_READONLY, "0001", nullptr,
       nullptr, false, true, true},
  };
  for (const auto& c : cases) {
    const std::string path = c.kind == Kind::kEmptyPath ? "" : dir + "\\" + c.entry;
    const std::string what = std::string(c.name) + ": ";
    if (c.kind == Kind::kFile) check(makeFile(path, "content"), what + "made");
    if (c.kind == Kind::kDirectory) check(makeDirectory(path), what + "made");
    // Read-only last: Wine keeps it in the mode, and without permission to write the file it
    // can no longer store the other attributes.
    const DWORD others = c.attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (others != 0) check(SetFileAttributesA(path.c_str(), others) != 0, what + "set");
    if (c.attributes != others) {
      check(SetFileAttributesA(path.c_str(), c.attributes) != 0, what + "set read-only");
    }

    std::string expected = c.flags;
    if (wine && c.wineFlags != nullptr) {
      std::printf("note: %s: %s; expecting \"%s\" for Windows' \"%s\"\n", c.name, c.wineNote,
                  c.wineFlags, c.flags);
      expected = c.wineFlags;
    }
    Calls calls(natives);
    checkEqual(calls.flags(path), expected, what + "winFileAttribute");
    check(calls.canWrite(path) == c.canWrite, what + "canWrite");
    check(calls.setHidden(path) == c.setHidden, what + "setHidden");
    if (c.setHidden) {
      checkEqual(calls.flags(path), "1000", what + "winFileAttribute after setHidden");
      check((GetFileAttributesA(path.c_str()) & kReported) == FILE_ATTRIBUTE_HIDDEN,
            what + "GetFileAttributesA after setHidden: hidden alone of the four");
    } else {
      checkEqual(calls.flags(path), "0000", what + "winFileAttribute after setHidden");
      if (c.kind != Kind::kEmptyPath) check(!exists(path), what + "nothing is created");
    }
    check(calls.canWrite(path) == c.canWriteAfter, what + "canWrite after setHidden");
    check(calls.jni().outstandingElements() == 0, what + "every element buffer released");
    check(calls.jni().releasesWithoutAbort() == 0, what + "released with JNI_ABORT");
  }
}

void canWriteAndSharing(const Natives& natives, const std::string& dir) {
  const std::string path = dir + "\\shared.txt";
  check(makeFile(path, "shared content"), "sharing: made");
  const struct {
    const char* name;
    DWORD share;
    bool canWrite;
  } holders[] = {
      {"held open sharing reading and writing", FILE_SHARE_READ | FILE_SHARE_WRITE, true},
      {"held open sharing reading only", FILE_SHARE_READ, false},
      {"held open sharing writing only", FILE_SHARE_WRITE, false},
      {"held open sharing nothing", 0, false},
  };
  for (const auto& holder : holders) {
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, holder.share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    check(held != INVALID_HANDLE_VALUE, std::string(holder.name) + ": opened");
    Calls calls(natives);
    check(calls.canWrite(path) == holder.canWrite, std::string(holder.name) + ": canWrite");
    CloseHandle(held);
  }

  // The file is neither written nor truncated, and keeps its time and attributes.
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  FILETIME old{};
  old.dwHighDateTime = 0x01c00000;  // in the 1990s
  check(SetFileTime(file, nullptr, nullptr, &old) != 0, "canWrite: time set");
  CloseHandle(file);
  check(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_SYSTEM) != 0, "canWrite: attribute set");
  WIN32_FILE_ATTRIBUTE_DATA before{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &before);
  Calls calls(natives);
  check(calls.canWrite(path), "canWrite of a system file");
  WIN32_FILE_ATTRIBUTE_DATA after{};
  GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &after);
  check(after.nFileSizeLow == before.nFileSizeLow && after.nFileSizeHigh == before.nFileSizeHigh,
        "canWrite keeps the size");
  check(CompareFileTime(&after.ftLastWriteTime, &before.ftLastWriteTime) == 0,
        "canWrite keeps the modification time");
  check((after.dwFileAttributes & kReported) == (before.dwFileAttributes & kReported),
        "canWrite keeps the attributes");
}

void bridgeCases(const Natives& natives, const std::string& dir) {
  const std::string path = dir + "\\bridge.txt";
  check(makeFile(path, "content"), "bridge: made");
  check(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_SYSTEM) != 0, "bridge: set");
  {
    FakeJni jni;
    check(natives.winFileAttribute(jni.env(), nullptr, nullptr) == nullptr,
          "null argument: winFileAttribute gives null");
    check(natives.setHidden(jni.env(), nullptr, nullptr) == JNI_FALSE, "null argument: setHidden");
    check(natives.canWrite(jni.env(), nullptr, nullptr) == JNI_FALSE, "null argument: canWrite");
  }
  // 1,024 bytes: the file's path padded with backslashes.
  const std::string tooLong = path + std::string(1024 - path.size(), '\\');
  Calls calls(natives);
  checkEqual(calls.flags(tooLong), "0000", "1,024 bytes: winFileAttribute");
  check(!calls.setHidden(tooLong), "1,024 bytes: setHidden");
  check(!calls.canWrite(tooLong), "1,024 bytes: canWrite");
  check((GetFileAttributesA(path.c_str()) & kReported) == FILE_ATTRIBUTE_SYSTEM,
        "1,024 bytes: the file is unchanged");
  check(calls.jni().outstandingElements() == 0, "1,024 bytes: every element buffer released");
}

}  // namespace

int main() {
  _setmode(_fileno(stdout), _O_BINARY);  // "\n" alone, for the runner reading the output
  const bool wine = underWine();
  std::printf("Daskorn.dll on the Windows file API%s\n", wine ? ", under Wine" : "");

  HMODULE library = LoadLibraryA("Daskorn.dll");
  if (library == nullptr) {
    std::printf("FAILED: Daskorn.dll does not load (error %lu)\n", GetLastError());
    return 1;
  }
  Natives natives;
  natives.winFileAttribute =
      exported<WinFileAttribute>(library, "Java_com_tovarek_util_WinFileUtil_winFileAttribute");
  natives.setHidden = exported<FlagNative>(library, "Java_com_tovarek_util_WinFileUtil_setHidden");
  natives.canWrite = exported<FlagNative>(library, "Java_com_tovarek_util_WinFileUtil_canWrite");
  if (natives.winFileAttribute == nullptr || natives.setHidden == nullptr ||
      natives.canWrite == nullptr) {
    return 1;
  }

  char temp[MAX_PATH + 1] = {};
  const DWORD length = GetTempPathA(sizeof temp, temp);
  if (length == 0 || length > MAX_PATH) {
    std::printf("FAILED: no temporary directory\n");
    return 1;
  }
  const std::string dir = std::string(temp) + "daskorn-" + std::to_string(GetCurrentProcessId());
  if (!makeDirectory(dir)) {
    std::printf("FAILED: cannot make %s\n", dir.c_str());
    return 1;
  }

  tableOfFiles(natives, dir, wine);
  canWriteAndSharing(natives, dir);
  bridgeCases(natives, dir);
  removeMade();
  FreeLibrary(library);

  std::printf("daskorn windows tests: %d checks, %d failed\n", checks, failures);
  return failures == 0 ? 0 : 1;
}
