// Daskorn.dll on the Windows file API. The tests load the DLL by name, as the Java VM does, and
// call its three natives through the fake JNIEnv on real files in a temporary directory. The
// Win32 calls themselves set up each file and check what setHidden left.
//
// They run on Windows and under Wine. Where Wine differs from what Windows documents, a case
// expects Wine's answer when it runs under Wine and says so in its output.
#include <com_tovarek_util_WinFileUtil.h>
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "daskorn/windows/WindowsPathRules.h"
#include "tests/support/FakeJni.h"
#include "tests/support/LoadedLibrary.h"

using namespace daskorn;  // NOLINT(google-build-using-namespace)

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

bool underWine() {
  HMODULE ntdll = GetModuleHandleA("ntdll.dll");
  return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

// The wide form of an ANSI text of the tests (ASCII, or bytes known to convert).
std::wstring wide(const std::string& text) {
  std::wstring result(text.size() + 1, L'\0');
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.c_str(), -1,
                                         result.data(), static_cast<int>(result.size()));
  result.resize(length > 0 ? static_cast<std::size_t>(length - 1) : 0);
  return result;
}

// An absolute path of the tests with \\?\ in front, for the W calls at any length.
std::wstring verbatim(const std::string& absolute) {
  return L"\\\\?\\" + wide(absolute);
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

// Daskorn.dll, loaded once for all tests, and a temporary directory for each test whose files
// are removed again at the end (latest first).
class DaskornDll : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    library_ = new LoadedLibrary("Daskorn.dll");
    natives_.winFileAttribute =
        library_->function<WinFileAttribute>("Java_com_tovarek_util_WinFileUtil_winFileAttribute");
    natives_.setHidden =
        library_->function<FlagNative>("Java_com_tovarek_util_WinFileUtil_setHidden");
    natives_.canWrite =
        library_->function<FlagNative>("Java_com_tovarek_util_WinFileUtil_canWrite");
  }
  static void TearDownTestSuite() {
    delete library_;
    library_ = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(library_->loaded()) << "Daskorn.dll: " << library_->error();
    ASSERT_NE(natives_.winFileAttribute, nullptr);
    ASSERT_NE(natives_.setHidden, nullptr);
    ASSERT_NE(natives_.canWrite, nullptr);
    char temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathA(sizeof temp, temp);
    ASSERT_TRUE(length != 0 && length <= MAX_PATH) << "no temporary directory";
    static int tests = 0;
    dir_ = std::string(temp) + "daskorn-" + std::to_string(GetCurrentProcessId()) + "-" +
           std::to_string(++tests);
    ASSERT_TRUE(makeDirectory(dir_)) << dir_;
  }
  void TearDown() override {
    for (auto it = made_.rbegin(); it != made_.rend(); ++it) {
      SetFileAttributesW(it->c_str(), FILE_ATTRIBUTE_NORMAL);
      if (DeleteFileW(it->c_str()) == 0) RemoveDirectoryW(it->c_str());
    }
  }

  bool makeFile(const std::string& path, const std::string& content) {
    return makeFile(verbatim(path), content);
  }
  // `path` absolute, with \\?\ in front, so that it may be of any length.
  bool makeFile(const std::wstring& path, const std::string& content) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    made_.push_back(path);
    DWORD written = 0;
    const bool ok = WriteFile(file, content.data(), static_cast<DWORD>(content.size()), &written,
                              nullptr) != 0 &&
                    written == content.size();
    CloseHandle(file);
    return ok;
  }
  bool makeDirectory(const std::string& path) { return makeDirectory(verbatim(path)); }
  bool makeDirectory(const std::wstring& path) {
    if (CreateDirectoryW(path.c_str(), nullptr) == 0) return false;
    made_.push_back(path);
    return true;
  }

  static LoadedLibrary* library_;
  static Natives natives_;
  std::string dir_;
  std::vector<std::wstring> made_;  // with \\?\ in front
};

LoadedLibrary* DaskornDll::library_ = nullptr;
Natives DaskornDll::natives_;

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

TEST_F(DaskornDll, TableOfFiles) {
  const bool wine = underWine();
  const FileCase cases[] = {
      {"plain", Kind::kFile, "plain.txt", 0, "0000", nullptr, nullptr, true, true, true},
      {"hidden + read-only", Kind::kFile, "hr.txt", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_READONLY,
       "1001", nullptr, nullptr, false, true, true},
      {"system only", Kind::kFile, "system.txt", FILE_ATTRIBUTE_SYSTEM, "0100", nullptr, nullptr,
       true, true, true},
      {"temporary only", Kind::kFile, "temp.txt", FILE_ATTRIBUTE_TEMPORARY, "0010", "0000",
       "Wine drops FILE_ATTRIBUTE_TEMPORARY", true, true, true},
      // Wine's calls by name show dot files as hidden; the natives read the attributes of the
      // open file, where Wine reports what Windows does.
      {"dot file", Kind::kFile, ".profile", 0, "0000", nullptr, nullptr, true, true, true},
      {"directory", Kind::kDirectory, "folder", 0, "0000", nullptr, nullptr, false, true, false},
      {"read-only directory", Kind::kDirectory, "locked", FILE_ATTRIBUTE_READONLY, "0001", "0000",
       "Wine ignores FILE_ATTRIBUTE_READONLY on directories", false, true, false},
      {"missing", Kind::kNothing, "missing.txt", 0, "0000", nullptr, nullptr, false, false, false},
      {"empty path", Kind::kEmptyPath, "", 0, "0000", nullptr, nullptr, false, false, false},
      {"read-only, then setHidden", Kind::kFile, "ro.txt", FILE_ATTRIBUTE_READONLY, "0001", nullptr,
       nullptr, false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.kind == Kind::kEmptyPath ? "" : dir_ + "\\" + c.entry;
    if (c.kind == Kind::kFile) {
      ASSERT_TRUE(makeFile(path, "content"));
    }
    if (c.kind == Kind::kDirectory) {
      ASSERT_TRUE(makeDirectory(path));
    }
    // Read-only last: Wine keeps it in the mode, and without permission to write the file it
    // can no longer store the other attributes.
    const DWORD others = c.attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
    if (others != 0) {
      ASSERT_NE(SetFileAttributesA(path.c_str(), others), 0);
    }
    if (c.attributes != others) {
      ASSERT_NE(SetFileAttributesA(path.c_str(), c.attributes), 0);
    }

    std::string expected = c.flags;
    if (wine && c.wineFlags != nullptr) {
      std::printf("note: %s: %s; expecting \"%s\" for Windows' \"%s\"\n", c.name, c.wineNote,
                  c.wineFlags, c.flags);
      expected = c.wineFlags;
    }
    Calls calls(natives_);
    EXPECT_EQ(calls.flags(path), expected);
    EXPECT_EQ(calls.canWrite(path), c.canWrite);
    EXPECT_EQ(calls.setHidden(path), c.setHidden);
    if (c.setHidden) {
      EXPECT_EQ(calls.flags(path), "1000") << "after setHidden";
      EXPECT_EQ(GetFileAttributesA(path.c_str()) & kReported, DWORD{FILE_ATTRIBUTE_HIDDEN})
          << "after setHidden, hidden alone of the four";
    } else {
      EXPECT_EQ(calls.flags(path), "0000") << "after setHidden";
      if (c.kind != Kind::kEmptyPath) {
        EXPECT_FALSE(exists(path)) << "nothing is created";
      }
    }
    EXPECT_EQ(calls.canWrite(path), c.canWriteAfter) << "after setHidden";
    EXPECT_EQ(calls.jni().outstandingElements(), 0) << "every element buffer released";
    EXPECT_EQ(calls.jni().releasesWithoutAbort(), 0) << "released with JNI_ABORT";
  }
}

// Windows' sharing modes: a file that another handle holds open without sharing both reading and
// writing does not open for both. Access to attributes alone takes no part in sharing: the
// attributes read and change whoever holds the file, as with GetFileAttributes and
// SetFileAttributes.
TEST_F(DaskornDll, CanWriteAndSharing) {
  const std::string path = dir_ + "\\shared.txt";
  ASSERT_TRUE(makeFile(path, "shared content"));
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
    SCOPED_TRACE(holder.name);
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, holder.share, nullptr,
                              OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Calls calls(natives_);
    EXPECT_EQ(calls.canWrite(path), holder.canWrite);
    ASSERT_NE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_SYSTEM), 0);
    EXPECT_EQ(calls.flags(path), "0100");
    EXPECT_TRUE(calls.setHidden(path));
    EXPECT_EQ(calls.flags(path), "1000");
    CloseHandle(held);
  }
}

// The file is neither written nor truncated, and keeps its time and attributes.
TEST_F(DaskornDll, CanWriteLeavesTheFileAsItWas) {
  const std::string path = dir_ + "\\kept.txt";
  ASSERT_TRUE(makeFile(path, "kept content"));
  HANDLE file = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  FILETIME old{};
  old.dwHighDateTime = 0x01c00000;  // in the 1990s
  EXPECT_NE(SetFileTime(file, nullptr, nullptr, &old), 0);
  CloseHandle(file);
  ASSERT_NE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_SYSTEM), 0);
  WIN32_FILE_ATTRIBUTE_DATA before{};
  ASSERT_NE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &before), 0);

  Calls calls(natives_);
  EXPECT_TRUE(calls.canWrite(path)) << "a system file";

  WIN32_FILE_ATTRIBUTE_DATA after{};
  ASSERT_NE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &after), 0);
  EXPECT_EQ(after.nFileSizeLow, before.nFileSizeLow);
  EXPECT_EQ(after.nFileSizeHigh, before.nFileSizeHigh);
  EXPECT_EQ(CompareFileTime(&after.ftLastWriteTime, &before.ftLastWriteTime), 0)
      << "the modification time";
  EXPECT_EQ(after.dwFileAttributes & kReported, before.dwFileAttributes & kReported);
}

TEST_F(DaskornDll, BridgeCases) {
  const std::string path = dir_ + "\\bridge.txt";
  ASSERT_TRUE(makeFile(path, "content"));
  ASSERT_NE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_SYSTEM), 0);
  {
    FakeJni jni;
    EXPECT_EQ(natives_.winFileAttribute(jni.env(), nullptr, nullptr), nullptr);
    EXPECT_EQ(natives_.setHidden(jni.env(), nullptr, nullptr), JNI_FALSE);
    EXPECT_EQ(natives_.canWrite(jni.env(), nullptr, nullptr), JNI_FALSE);
  }
  // 1,024 bytes: the file's path padded with backslashes.
  const std::string tooLong = path + std::string(1024 - path.size(), '\\');
  Calls calls(natives_);
  EXPECT_EQ(calls.flags(tooLong), "0000");
  EXPECT_FALSE(calls.setHidden(tooLong));
  EXPECT_FALSE(calls.canWrite(tooLong));
  EXPECT_EQ(GetFileAttributesA(path.c_str()) & kReported, DWORD{FILE_ATTRIBUTE_SYSTEM})
      << "the file is unchanged";
  EXPECT_EQ(calls.jni().outstandingElements(), 0);
}

// What a native does with a path that names no file or directory of a file system, and what
// the path rules say of it before anything is opened.
void expectRefused(Calls& calls, const std::string& path) {
  const WindowsPath windowsPath(path.c_str());
  EXPECT_EQ(windowsPath.get(), nullptr) << "refused by name, before any open";
  EXPECT_EQ(calls.flags(path), "0000");
  EXPECT_FALSE(calls.setHidden(path));
  EXPECT_FALSE(calls.canWrite(path));
}

// The path in the ANSI code page's bytes, or empty when the code page lacks a character of it.
std::string ansi(const std::wstring& path) {
  std::string result(path.size() * 2 + 1, '\0');
  BOOL lacking = FALSE;
  const int length =
      WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path.c_str(), -1, result.data(),
                          static_cast<int>(result.size()), nullptr, &lacking);
  if (length <= 0 || lacking) return "";
  result.resize(static_cast<std::size_t>(length - 1));
  return result;
}

// A named pipe whose server waits for its one client in a thread of its own, as a server that
// a user has put at a path would: ConnectNamedPipe, then one message each way.
class PipeServer {
 public:
  explicit PipeServer(const std::wstring& path)
      : pipe_(CreateNamedPipeW(path.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE | PIPE_WAIT, 1, 64,
                               64, 0, nullptr)),
        path_(path) {
    if (pipe_ != INVALID_HANDLE_VALUE) {
      thread_ = CreateThread(nullptr, 0, &PipeServer::serve, this, 0, nullptr);
    }
  }
  ~PipeServer() {
    if (thread_ != nullptr) {
      // A server still waiting gets a client of its own, so that the thread ends.
      if (waiting()) CloseHandle(connectClient());
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
    }
    if (pipe_ != INVALID_HANDLE_VALUE) CloseHandle(pipe_);
    if (listening_ != nullptr) CloseHandle(listening_);
  }
  PipeServer(const PipeServer&) = delete;
  PipeServer& operator=(const PipeServer&) = delete;

  // The thread runs and is about to wait in ConnectNamedPipe.
  bool listening() const {
    return thread_ != nullptr && WaitForSingleObject(listening_, 10000) == WAIT_OBJECT_0;
  }
  bool waiting() const { return WaitForSingleObject(thread_, 0) == WAIT_TIMEOUT; }
  // After the thread has ended: what its client sent.
  bool finish() { return WaitForSingleObject(thread_, 10000) == WAIT_OBJECT_0; }
  const std::string& received() const { return received_; }

  HANDLE connectClient() const {
    return CreateFileW(path().c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       SECURITY_SQOS_PRESENT | SECURITY_IDENTIFICATION, nullptr);
  }
  const std::wstring& path() const { return path_; }

 private:
  static DWORD WINAPI serve(void* self) {
    auto* server = static_cast<PipeServer*>(self);
    SetEvent(server->listening_);
    // ERROR_PIPE_CONNECTED: the client came before this call.
    if (ConnectNamedPipe(server->pipe_, nullptr) == 0 && GetLastError() != ERROR_PIPE_CONNECTED) {
      return 0;
    }
    char buffer[16] = {};
    DWORD count = 0;
    if (ReadFile(server->pipe_, buffer, sizeof buffer - 1, &count, nullptr) != 0) {
      server->received_.assign(buffer, count);
      WriteFile(server->pipe_, "served", 6, &count, nullptr);
    }
    FlushFileBuffers(server->pipe_);
    return 0;
  }

  HANDLE pipe_;
  HANDLE thread_ = nullptr;
  std::wstring path_;
  HANDLE listening_ = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::string received_;
};

// A pipe at every spelling that reaches it, and some that would reach it on Windows only (other
// servers' pipes, the device tree): no native connects, and the real client is served after.
TEST_F(DaskornDll, NoNativeConnectsToAPipe) {
  const std::string name = "daskorn-" + std::to_string(GetCurrentProcessId());
  PipeServer server(wide("\\\\.\\pipe\\" + name));
  ASSERT_TRUE(server.listening());
  const std::string paths[] = {
      "\\\\.\\pipe\\" + name,
      "\\\\?\\pipe\\" + name,
      "//./pipe/" + name,
      "\\\\.\\PIPE\\" + name,
      "\\\\.\\C:\\..\\pipe\\" + name,  // ".." climbs over the drive of \\.\ paths
      "\\\\.\\UNC\\..\\pipe\\" + name,
      "\\\\localhost\\pipe\\" + name,
      "\\\\127.0.0.1\\Pipe. \\" + name,
      "\\\\?\\UNC\\localhost\\pipe\\" + name,
      "\\\\.\\UNC\\localhost\\pipe\\" + name,
      // A redirector named directly: its first element is the server, the second the share.
      "\\\\;LanmanRedirector\\localhost\\pipe\\" + name,
      "\\\\;lanmanredirector\\127.0.0.1\\PIPE\\" + name,
      "//;LanmanRedirector/localhost/pipe/" + name,
      "\\\\?\\UNC\\;LanmanRedirector\\localhost\\pipe\\" + name,
      "\\\\.\\UNC\\;LanmanRedirector\\localhost\\pipe\\" + name,
      "\\\\;LanmanRedirector\\localhost\\share\\file.txt",
      "\\\\;WebDavRedirector\\localhost\\share\\file.txt",
      // A server's IPC$ share, in every spelling of a UNC path.
      "\\\\localhost\\IPC$\\" + name,
      "\\\\localhost\\ipc$\\" + name,
      "//localhost/Ipc$. /" + name,
      "\\\\?\\UNC\\localhost\\IPC$\\" + name,
      "\\\\.\\UNC\\localhost\\IPC$\\" + name,
      "\\\\localhost\\IPC$",
      // Allowed as given, refused in the absolute form that GetFullPathNameW makes.
      "\\\\.\\C:\\..\\UNC\\;LanmanRedirector\\localhost\\pipe\\" + name,
      "\\\\.\\C:\\..\\UNC\\localhost\\IPC$\\" + name,
      "\\\\.\\GLOBALROOT\\Device\\NamedPipe\\" + name,
      "\\\\?\\GLOBALROOT\\Device\\NamedPipe\\" + name,
  };
  Calls calls(natives_);
  for (const auto& path : paths) {
    SCOPED_TRACE(path);
    expectRefused(calls, path);
  }
  // The NT form of the pipe's name, which CreateFile itself would connect to, is no device name:
  // its absolute form, the one opened, is a path on the current drive, which does not exist.
  const std::string ntForm = "\\??\\pipe\\" + name;
  EXPECT_EQ(calls.flags(ntForm), "0000");
  EXPECT_FALSE(calls.setHidden(ntForm));
  EXPECT_FALSE(calls.canWrite(ntForm));
  EXPECT_TRUE(server.waiting()) << "the server still waits for its client";

  HANDLE client = server.connectClient();
  ASSERT_NE(client, INVALID_HANDLE_VALUE) << "the real client connects, error " << GetLastError();
  DWORD count = 0;
  EXPECT_NE(WriteFile(client, "client", 6, &count, nullptr), 0);
  char reply[16] = {};
  EXPECT_NE(ReadFile(client, reply, sizeof reply - 1, &count, nullptr), 0);
  EXPECT_EQ(std::string(reply, count), "served");
  CloseHandle(client);
  ASSERT_TRUE(server.finish());
  EXPECT_EQ(server.received(), "client") << "the server's one instance served the real client";
}

// Devices, the device namespaces, mailslots and other servers' IPC give the failure result by
// name. Wine opens NUL, COM1, AUX, \\.\PhysicalDrive0, \\.\C: and \\.\GLOBALROOT\Device\Null
// for reading and writing: before, canWrite answered 1 for them.
TEST_F(DaskornDll, DevicesAndNamespacesAreRefusedByName) {
  const std::wstring mailslotPath =
      L"\\\\.\\mailslot\\daskorn-" + std::to_wstring(GetCurrentProcessId());
  HANDLE mailslot = CreateMailslotW(mailslotPath.c_str(), 0, 0, nullptr);
  ASSERT_NE(mailslot, INVALID_HANDLE_VALUE);
  const std::wstring dir = wide(dir_);
  const std::wstring paths[] = {
      // Reserved DOS device names in any directory, case, extension, stream, trailing dots and
      // spaces, and the digits of COM and LPT with their superscripts.
      L"NUL", L"nul.txt", L"Nul.tar.gz", L"NUL  ", L"nul. .", L"nul .txt", L"nul:", L"nul:data",
      L"C:NUL", L"C:\\nul", L".\\aux", L"sub/dir/Aux.c", dir + L"\\COM1", dir + L"\\com9.log",
      L"COM0", L"LPT0", dir + L"\\lpt9.txt", L"COM\u00B9", dir + L"\\LPT\u00B3.txt", L"CON", L"prn",
      L"conin$", L"CONOUT$.txt",
      // Device namespaces without a drive's root or UNC after them.
      L"\\\\.\\PhysicalDrive0", L"\\\\.\\C:", L"\\\\?\\C:", L"\\\\.\\GLOBALROOT\\Device\\Null",
      L"\\\\?\\GLOBALROOT\\Device\\Null", L"\\\\.\\", L"\\\\?\\", L"\\\\.", L"\\\\?", L"//./nul",
      L"\\\\.\\CON", L"\\\\?\\Volume{00000000-0000-0000-0000-000000000000}\\",
      // Mailslots and other servers' pipes; UNC paths without a share.
      mailslotPath, L"\\\\*\\mailslot\\daskorn", L"\\\\server\\MailSlot\\x", L"\\\\server\\pipe\\x",
      L"\\\\?\\UNC\\server\\pipe\\x", L"\\\\server", L"\\\\server\\", L"\\\\?\\UNC\\server"};
  Calls calls(natives_);
  for (const auto& path : paths) {
    const std::string bytes = ansi(path);
    SCOPED_TRACE(bytes);
    if (bytes.empty()) {
      std::printf("note: code page %u lacks a character of a device name\n", GetACP());
      continue;
    }
    expectRefused(calls, bytes);
  }
  CloseHandle(mailslot);
}

// Names that only resemble devices are files like any other, and so is a device's name after
// \\?\, where Windows takes every name as it stands.
TEST_F(DaskornDll, NamesLikeDevicesAreFiles) {
  const std::string names[] = {"nullable.txt", "COM10", "CONSOLE", "LPT", "con-fig", "aux_"};
  Calls calls(natives_);
  for (const auto& name : names) {
    SCOPED_TRACE(name);
    const std::string path = dir_ + "\\" + name;
    ASSERT_TRUE(makeFile(path, "content"));
    ASSERT_NE(SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_SYSTEM), 0);
    EXPECT_EQ(calls.flags(path), "0100");
    EXPECT_TRUE(calls.canWrite(path));
  }
  const std::string verbatimNul = "\\\\?\\" + dir_ + "\\nul.txt";
  ASSERT_TRUE(makeFile(wide(verbatimNul), "content"));
  EXPECT_EQ(calls.flags(verbatimNul), "0000");
  EXPECT_TRUE(calls.canWrite(verbatimNul));
  EXPECT_TRUE(calls.setHidden(verbatimNul));
  EXPECT_EQ(calls.flags(verbatimNul), "1000");
}

// Restores the current directory at the end of a test.
class CurrentDirectory {
 public:
  CurrentDirectory() { GetCurrentDirectoryW(MAX_PATH, saved_); }
  ~CurrentDirectory() { SetCurrentDirectoryW(saved_); }
  CurrentDirectory(const CurrentDirectory&) = delete;
  CurrentDirectory& operator=(const CurrentDirectory&) = delete;

 private:
  wchar_t saved_[MAX_PATH] = {};
};

// Files at paths of 250 to 1,000 characters, relative and absolute, with and without \\?\:
// their real attributes, and they can be hidden and opened. Before, a path of MAX_PATH (260)
// characters or more read as missing.
TEST_F(DaskornDll, PathsOfAnyLength) {
  CurrentDirectory restored;
  ASSERT_NE(SetCurrentDirectoryA(dir_.c_str()), 0);
  const struct {
    std::size_t length;
    bool relative;
  } rows[] = {{250, false}, {259, false}, {260, false}, {300, false}, {1000, false},
              {250, true},  {260, true},  {300, true},  {1000, true}};
  char letter = 'a';
  Calls calls(natives_);
  for (const auto& row : rows) {
    SCOPED_TRACE(std::to_string(row.length) + (row.relative ? " relative" : " absolute"));
    // Directories of up to 200 characters, then a file name that makes the length exact.
    const std::string base = row.relative ? "" : dir_ + "\\";
    std::string path = base;
    while (row.length - path.size() > 210) {
      path += std::string(200, letter);
      ASSERT_TRUE(makeDirectory(verbatim(dir_ + "\\" + path.substr(base.size()))));
      path += "\\";
    }
    path += std::string(row.length - path.size() - 4, letter) + ".txt";
    ++letter;
    ASSERT_EQ(path.size(), row.length);
    const std::wstring file = verbatim(dir_ + "\\" + path.substr(base.size()));
    ASSERT_TRUE(makeFile(file, "long content"));

    std::vector<std::string> spellings = {path};
    if (!row.relative) spellings.push_back("\\\\?\\" + path);
    for (const auto& spelling : spellings) {
      SCOPED_TRACE(spelling.substr(0, 8));
      ASSERT_NE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_SYSTEM), 0);
      EXPECT_EQ(calls.flags(spelling), "0100");
      EXPECT_TRUE(calls.canWrite(spelling));
      EXPECT_TRUE(calls.setHidden(spelling));
      EXPECT_EQ(GetFileAttributesW(file.c_str()) & kReported, DWORD{FILE_ATTRIBUTE_HIDDEN});
      EXPECT_EQ(calls.flags(spelling), "1000");
    }
  }
  // The directory that holds the longest file: a directory, not a file to write.
  const std::string directory = dir_ + "\\" + std::string(200, 'e');
  EXPECT_EQ(calls.flags(directory), "0000");
  EXPECT_FALSE(calls.canWrite(directory));
  EXPECT_TRUE(calls.setHidden(directory));
  EXPECT_EQ(calls.flags(directory), "1000");
}

// Path bytes are text in the ANSI code page: they name the file whose name they convert to, and
// bytes that do not convert give the failure result. In Shift JIS the second byte of a character
// may be 0x5C, a backslash in ASCII: read as bytes, "\x95\x5Cnul" would end in the device NUL;
// converted first, it is the file "\u8868nul", which every native acts on. The rows of the code
// page in use run; the Windows stage runs the suite in code page 1252 and, with
// DASKORN_TEST_CODE_PAGE set, in 932.
TEST_F(DaskornDll, PathBytesInTheAnsiCodePage) {
  const char* expected = std::getenv("DASKORN_TEST_CODE_PAGE");
  if (expected != nullptr) {
    ASSERT_EQ(std::to_string(GetACP()), expected) << "the code page the stage asked for";
  }
  const struct {
    const char* what;
    UINT codePage;
    const char* bytes;
    const wchar_t* name;  // null: the bytes do not convert
  } rows[] = {
      {"cafe with an e acute", 1252, "caf\xE9.txt", L"caf\u00E9.txt"},
      {"a kanji whose second byte is a backslash, then nul", 932, "\x95\x5Cnul", L"\u8868nul"},
      {"a kana whose second byte is a backslash, then con", 932,
       "\x83\x5C"
       "con",
       L"\u30BDcon"},
      {"code page 1252's cafe with an e acute", 932, "caf\xE9.txt", nullptr},
      {"a lead byte at the end", 932, "x\x81", nullptr},
  };
  Calls calls(natives_);
  bool ran = false;
  for (const auto& row : rows) {
    if (row.codePage != GetACP()) continue;
    ran = true;
    SCOPED_TRACE(row.what);
    const std::string path = dir_ + "\\" + row.bytes;
    wchar_t converted[64] = {};
    const int length =
        MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, row.bytes, -1, converted, 64);
    if (row.name == nullptr) {
      ASSERT_EQ(length, 0) << "the bytes do not convert";
      expectRefused(calls, path);
      continue;
    }
    ASSERT_EQ(std::wstring(converted), row.name);
    const std::wstring file = verbatim(dir_) + L"\\" + row.name;
    // Wine keeps names in the encoding of the Linux locale: for code page 932 the Windows stage
    // makes ja_JP.UTF-8 (tests/CMakeLists.txt names its LOCPATH).
    ASSERT_TRUE(makeFile(file, "content")) << "the file system holds the name";
    ASSERT_NE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_SYSTEM), 0);
    EXPECT_EQ(calls.flags(path), "0100");
    EXPECT_TRUE(calls.canWrite(path));
    EXPECT_TRUE(calls.setHidden(path));
    EXPECT_EQ(GetFileAttributesW(file.c_str()) & kReported, DWORD{FILE_ATTRIBUTE_HIDDEN});
  }
  if (!ran) std::printf("note: no rows for code page %u\n", GetACP());
}

// Shares and servers that only resemble IPC or a redirector are file shares.
TEST(WindowsPathRules, SharesLikeIpcAreFileShares) {
  for (const wchar_t* path :
       {L"\\\\server\\IPC$x\\f", L"\\\\server\\myIPC$\\f", L"\\\\server;x\\share\\f",
        L"\\\\?\\UNC\\server\\IPC\\f", L"\\\\server\\share\\;LanmanRedirector\\f"}) {
    EXPECT_TRUE(namesFileSystemEntry(path)) << ansi(path);
  }
}

// The dwFlagsAndAttributes of every CreateFileW that Daskorn.dll makes while one of these lives:
// the DLL's own entry for CreateFileW in its import address table is replaced by a recorder that
// keeps the flags and forwards the call to the real function, so the DLL does what it always
// does, and is only observed.
class CreateFileRecorder {
 public:
  explicit CreateFileRecorder(HMODULE module) : slot_(importSlot(module, "CreateFileW")) {
    if (slot_ == nullptr) return;
    real_ = reinterpret_cast<CreateFileFunction>(*slot_);
    replace(reinterpret_cast<void*>(&CreateFileRecorder::record));
    recorded().clear();
  }
  ~CreateFileRecorder() {
    if (slot_ != nullptr) replace(reinterpret_cast<void*>(real_));
  }
  CreateFileRecorder(const CreateFileRecorder&) = delete;
  CreateFileRecorder& operator=(const CreateFileRecorder&) = delete;

  bool installed() const { return slot_ != nullptr; }
  // The flags of each call since the last take, in order.
  std::vector<DWORD> take() {
    std::vector<DWORD> flags;
    flags.swap(recorded());
    return flags;
  }

 private:
  using CreateFileFunction = HANDLE(WINAPI*)(LPCWSTR, DWORD, DWORD, LPSECURITY_ATTRIBUTES, DWORD,
                                             DWORD, HANDLE);

  static std::vector<DWORD>& recorded() {
    static std::vector<DWORD> flags;
    return flags;
  }
  static CreateFileFunction& real() {
    static CreateFileFunction function = nullptr;
    return function;
  }
  static HANDLE WINAPI record(LPCWSTR path, DWORD access, DWORD share,
                              LPSECURITY_ATTRIBUTES security, DWORD disposition, DWORD flags,
                              HANDLE templateFile) {
    recorded().push_back(flags);
    return real()(path, access, share, security, disposition, flags, templateFile);
  }

  // The import address table's slot for kernel32's function `name` in `module`, or null.
  static void** importSlot(HMODULE module, const char* name) {
    if (module == nullptr) return nullptr;
    auto* base = reinterpret_cast<unsigned char*>(module);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* entry =
             reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
         entry->Name != 0; ++entry) {
      if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), "kernel32.dll") != 0)
        continue;
      auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
      auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + entry->FirstThunk);
      for (; names->u1.AddressOfData != 0; ++names, ++slots) {
        if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
        const auto* byName =
            reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
        if (std::strcmp(reinterpret_cast<const char*>(byName->Name), name) == 0) {
          return reinterpret_cast<void**>(&slots->u1.Function);
        }
      }
    }
    return nullptr;
  }

  void replace(void* function) {
    DWORD old = 0;
    if (VirtualProtect(slot_, sizeof *slot_, PAGE_READWRITE, &old) == 0) return;
    *slot_ = function;
    VirtualProtect(slot_, sizeof *slot_, old, &old);
    real() = real_;
  }

  void** slot_;
  CreateFileFunction real_ = nullptr;
};

// Every open of every native asks for anonymous impersonation and nothing more: a pipe server or
// any other end that a path reaches learns nothing of the caller. Before, each asked for
// identification, which gives the server the caller's SID, groups and privileges.
TEST_F(DaskornDll, EveryOpenIsAnonymous) {
  CreateFileRecorder recorder(GetModuleHandleA("Daskorn.dll"));
  ASSERT_TRUE(recorder.installed()) << "Daskorn.dll imports CreateFileW from kernel32";
  const std::string file = dir_ + "\\recorded.txt";
  const std::string readOnly = dir_ + "\\read-only.txt";
  const std::string directory = dir_ + "\\recorded";
  ASSERT_TRUE(makeFile(file, "content"));
  ASSERT_TRUE(makeFile(readOnly, "content"));
  ASSERT_NE(SetFileAttributesA(readOnly.c_str(), FILE_ATTRIBUTE_READONLY), 0);
  ASSERT_TRUE(makeDirectory(directory));
  Calls calls(natives_);
  const struct {
    const char* what;
    bool (*call)(Calls&, const std::string&);
    const std::string& path;
  } rows[] = {
      {"winFileAttribute of a file",
       [](Calls& c, const std::string& p) { return c.flags(p) == "0000"; }, file},
      {"canWrite of a file", [](Calls& c, const std::string& p) { return c.canWrite(p); }, file},
      {"setHidden of a file", [](Calls& c, const std::string& p) { return c.setHidden(p); }, file},
      {"winFileAttribute of a directory",
       [](Calls& c, const std::string& p) { return c.flags(p) == "0000"; }, directory},
      {"canWrite of a directory", [](Calls& c, const std::string& p) { return !c.canWrite(p); },
       directory},
      {"setHidden of a directory", [](Calls& c, const std::string& p) { return c.setHidden(p); },
       directory},
      // Under Wine the first open of setHidden is refused and a second one follows.
      {"setHidden of a read-only file",
       [](Calls& c, const std::string& p) { return c.setHidden(p); }, readOnly},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_TRUE(row.call(calls, row.path)) << "the native's usual answer";
    const std::vector<DWORD> opens = recorder.take();
    EXPECT_FALSE(opens.empty()) << "an open was recorded";
    for (const DWORD flags : opens) {
      EXPECT_EQ(flags & SECURITY_VALID_SQOS_FLAGS,
                DWORD{SECURITY_SQOS_PRESENT | SECURITY_ANONYMOUS})
          << std::hex << "flags 0x" << flags;
    }
  }
}

// The Unix path of a Windows path under Wine (kernel32's wine_get_unix_file_name), or empty.
std::string unixPath(const std::string& path) {
  using UnixName = char*(CDECL*)(const wchar_t*);
  const auto name = reinterpret_cast<UnixName>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  char* unix = name == nullptr ? nullptr : name(wide(path).c_str());
  if (unix == nullptr) return "";
  std::string result(unix);
  HeapFree(GetProcessHeap(), 0, unix);
  return result;
}

// Starts a Unix program from its command line, as Wine does for ELF files. Wine's handle of such
// a process tells neither its end nor its exit code, so what it does is seen in its files.
bool startUnixProgram(const std::string& commandLine) {
  std::wstring line = wide(commandLine);
  STARTUPINFOW startup = {};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process = {};
  if (CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                     &process) == 0) {
    return false;
  }
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return true;
}

// The directory has an entry of that name (FindFirstFileA lists FIFOs and devices too, which
// Wine's GetFileAttributesA does not report); waits up to ten seconds for it.
bool waitForEntry(const std::string& path) {
  for (int turn = 0; turn < 1000; ++turn) {
    WIN32_FIND_DATAA found = {};
    HANDLE search = FindFirstFileA(path.c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      FindClose(search);
      return true;
    }
    Sleep(10);
  }
  return false;
}

// Ends the test program with a failure when a case has not finished in time: a regression that
// opens a FIFO may block, and must fail rather than hang the suite.
class Watchdog {
 public:
  explicit Watchdog(const char* what)
      : what_(what),
        done_(CreateEventW(nullptr, TRUE, FALSE, nullptr)),
        thread_(CreateThread(nullptr, 0, &Watchdog::watch, this, 0, nullptr)) {}
  ~Watchdog() {
    SetEvent(done_);
    if (thread_ != nullptr) {
      WaitForSingleObject(thread_, INFINITE);
      CloseHandle(thread_);
    }
    CloseHandle(done_);
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  static DWORD WINAPI watch(void* self) {
    auto* watchdog = static_cast<Watchdog*>(self);
    if (WaitForSingleObject(watchdog->done_, 120000) == WAIT_TIMEOUT) {
      std::printf("failure: %s did not finish within two minutes\n", watchdog->what_);
      std::fflush(stdout);
      TerminateProcess(GetCurrentProcess(), 3);
    }
    return 0;
  }

  const char* what_;
  HANDLE done_;
  HANDLE thread_;
};

// Under Wine, drive Z: and Unix symbolic links in the prefix reach Unix FIFOs, devices and
// sockets. None of them is opened: Wine's GetFileAttributesW, which opens nothing, refuses them
// first. A writer waits on the FIFO the whole time, and a single open by any native would release
// it (before, winFileAttribute alone did). A Unix link to a file is followed, to that file.
TEST_F(DaskornDll, UnixSpecialFilesUnderWineAreNeverOpened) {
  if (!underWine()) GTEST_SKIP() << "Unix special files exist under Wine only";
  const Watchdog watchdog("UnixSpecialFilesUnderWineAreNeverOpened");
  const std::string unixDir = unixPath(dir_);
  ASSERT_FALSE(unixDir.empty()) << "Wine names the Unix path of " << dir_;
  const std::string fifo = dir_ + "\\fifo";
  const std::string file = dir_ + "\\target.txt";
  ASSERT_TRUE(makeFile(file, "content"));
  const struct {
    const char* command;
    const char* made;  // the entry in the temporary directory, removed at the end
  } setup[] = {
      {"/usr/bin/mkfifo fifo", "fifo"},
      {"/bin/ln -s fifo link-to-fifo", "link-to-fifo"},
      {"/bin/ln -s /dev/null link-to-null", "link-to-null"},
      {"/bin/ln -s /dev/zero link-to-zero", "link-to-zero"},
      {"/bin/ln -s target.txt link-to-file", "link-to-file"},
  };
  const std::string shell = "Z:\\bin\\sh -c \"cd '" + unixDir + "' && ";
  for (const auto& step : setup) {
    ASSERT_TRUE(startUnixProgram(shell + step.command + "\"")) << step.command;
    made_.push_back(verbatim(dir_ + "\\" + step.made));
    ASSERT_TRUE(waitForEntry(dir_ + "\\" + step.made)) << step.command;
  }
  // The writer blocks in its open until a reader comes, and gives up by itself after a minute. Its
  // files say that it has started and that its open has returned.
  const std::string started = dir_ + "\\writer-started";
  const std::string opened = dir_ + "\\writer-opened";
  made_.push_back(verbatim(started));
  made_.push_back(verbatim(opened));
  ASSERT_TRUE(startUnixProgram("Z:\\usr\\bin\\timeout 60 /bin/sh -c \"cd '" + unixDir +
                               "' && : >writer-started && exec 3>fifo && : >writer-opened && "
                               "echo waited >&3\""));
  ASSERT_TRUE(waitForEntry(started));
  Sleep(200);  // from its first file to its open of the FIFO: a few system calls
  ASSERT_FALSE(exists(opened)) << "the writer waits on the FIFO";

  // The FIFO through drive Z:, which is the Unix root.
  std::string throughZ = "Z:" + unixDir + "/fifo";
  for (char& c : throughZ) c = c == '/' ? '\\' : c;
  const std::string refused[] = {fifo,
                                 throughZ,
                                 dir_ + "\\link-to-fifo",
                                 dir_ + "\\link-to-null",
                                 dir_ + "\\link-to-zero",
                                 "Z:\\dev\\null",
                                 "Z:\\dev\\zero",
                                 "Z:\\dev\\tty"};
  Calls calls(natives_);
  for (const std::string& path : refused) {
    SCOPED_TRACE(path);
    EXPECT_EQ(calls.flags(path), "0000");
    EXPECT_FALSE(calls.canWrite(path));
    EXPECT_FALSE(calls.setHidden(path));
    EXPECT_FALSE(exists(opened)) << "no native opened the FIFO";
  }

  const std::string link = dir_ + "\\link-to-file";
  ASSERT_NE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_SYSTEM), 0);
  EXPECT_EQ(calls.flags(link), "0100") << "the link's target";
  EXPECT_TRUE(calls.canWrite(link));
  EXPECT_TRUE(calls.setHidden(link));
  EXPECT_EQ(GetFileAttributesA(file.c_str()) & kReported, DWORD{FILE_ATTRIBUTE_HIDDEN});

  // The test itself is the FIFO's first reader: it releases the writer and reads what it waited
  // to write.
  ASSERT_FALSE(exists(opened)) << "no native opened the FIFO";
  HANDLE reader = CreateFileA(fifo.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE) << "error " << GetLastError();
  // An empty read is the end of a FIFO that has no writer yet: read again, for ten seconds at most.
  std::string text;
  char part[16] = {};
  DWORD count = 0;
  for (int turn = 0; turn < 1000 && text.size() < 7; ++turn) {
    if (ReadFile(reader, part, sizeof part, &count, nullptr) == 0) break;
    if (count == 0) Sleep(10);
    text.append(part, count);
  }
  CloseHandle(reader);
  EXPECT_EQ(text, "waited\n");
  EXPECT_TRUE(waitForEntry(opened)) << "the writer's open returned";
}

// A symbolic link or junction as the last element is not followed by canWrite: its target never
// passed the path rules. Wine makes no such link (CreateSymbolicLinkW reports success and does
// nothing); there the Unix links of the test above are what a path follows.
TEST_F(DaskornDll, CanWriteFollowsNoFinalWindowsLink) {
  const std::string file = dir_ + "\\target.txt";
  const std::string link = dir_ + "\\link.txt";
  ASSERT_TRUE(makeFile(file, "content"));
  const BOOL made =
      CreateSymbolicLinkA(link.c_str(), file.c_str(), SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  const DWORD attributes = GetFileAttributesA(link.c_str());
  if (made == 0 || attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
    if (!underWine()) GTEST_SKIP() << "no symbolic link can be made: no privilege for it";
    // Wine differs from Windows here, as in the attributes of TableOfFiles.
    std::printf(
        "note: Wine makes no Windows symbolic link; the Unix links that Wine follows are "
        "the final links of UnixSpecialFilesUnderWineAreNeverOpened\n");
    return;
  }
  made_.push_back(verbatim(link));
  Calls calls(natives_);
  EXPECT_FALSE(calls.canWrite(link)) << "the link is not followed";
  EXPECT_TRUE(calls.canWrite(file));
  EXPECT_TRUE(calls.setHidden(link)) << "the link itself, as SetFileAttributes does";
  EXPECT_EQ(GetFileAttributesA(file.c_str()) & kReported, DWORD{0}) << "the target is unchanged";
}

}  // namespace
