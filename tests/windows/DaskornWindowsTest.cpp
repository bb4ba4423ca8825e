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
#include <string>
#include <vector>

#include "tests/FakeJni.h"
#include "tests/LoadedLibrary.h"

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
      SetFileAttributesA(it->c_str(), FILE_ATTRIBUTE_NORMAL);
      if (DeleteFileA(it->c_str()) == 0) RemoveDirectoryA(it->c_str());
    }
  }

  bool makeFile(const std::string& path, const std::string& content) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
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
  bool makeDirectory(const std::string& path) {
    if (CreateDirectoryA(path.c_str(), nullptr) == 0) return false;
    made_.push_back(path);
    return true;
  }

  static LoadedLibrary* library_;
  static Natives natives_;
  std::string dir_;
  std::vector<std::string> made_;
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
// writing does not open for both.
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

}  // namespace
