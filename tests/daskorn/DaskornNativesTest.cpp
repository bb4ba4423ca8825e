// The WinFileUtil natives through the fake JNIEnv, on real files in a temporary directory. The
// cases that hold on every platform come first; the Linux backend's own cases follow, with the
// attribute values written and read with the system calls themselves. The Windows backend's own
// cases are in tests/windows/DaskornWindowsTest.cpp.
#include <com_tovarek_util_WinFileUtil.h>
#include <gtest/gtest.h>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/FakeJni.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

// Turns a null result into the text "null", which cannot be confused with a four-digit answer, so
// the tests can compare plain strings.
std::string winFileAttribute(FakeJni& jni, jbyteArray path) {
  jbyteArray result = Java_com_tovarek_util_WinFileUtil_winFileAttribute(jni.env(), nullptr, path);
  return result == nullptr ? "null" : jni.bytesOf(result);
}

bool setHidden(FakeJni& jni, jbyteArray path) {
  return Java_com_tovarek_util_WinFileUtil_setHidden(jni.env(), nullptr, path) == JNI_TRUE;
}

bool canWrite(FakeJni& jni, jbyteArray path) {
  return Java_com_tovarek_util_WinFileUtil_canWrite(jni.env(), nullptr, path) == JNI_TRUE;
}

void writeFile(const std::string& path, const std::string& content) {
  // The temporary stream is closed at the end of this statement, so the content is in the file
  // before the caller goes on. Binary mode keeps the bytes as given on each platform.
  std::ofstream(path, std::ios::binary) << content;
}

#if defined(_WIN32)
constexpr char kSeparator[] = "\\";
#else
constexpr char kSeparator[] = "/";
#endif

class DaskornNatives : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeTemporaryDirectory();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override {
#if !defined(_WIN32)
    // A directory without write permission would keep its entries.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
      // The iterator yields a directory before it descends into it, so the mode is widened in time
      // for its entries to be listed and removed. Links are left out because chmod follows them
      // and would change the target.
      if (entry.is_directory() && !entry.is_symlink()) ::chmod(entry.path().c_str(), 0700);
    }
#endif
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const {
    return dir_ + kSeparator + name;
  }

  std::string dir_;
};

// Each block has its own FakeJni, so the failure switches and call records of one do not reach the
// next. All of them share one file, which lets the third block show that the failed setHidden
// calls before it left no trace.
TEST_F(DaskornNatives, BridgeFailures) {
  const std::string file = path("plain.txt");
  writeFile(file, "content");
  {
    FakeJni jni;
    EXPECT_EQ(winFileAttribute(jni, nullptr), "null");
    EXPECT_FALSE(setHidden(jni, nullptr));
    EXPECT_FALSE(canWrite(jni, nullptr));
    // A null argument is answered before the JNIEnv is used at all.
    EXPECT_TRUE(jni.calls().empty());
  }
  {
    FakeJni jni;
    jni.failElements = true;
    jbyteArray argument = jni.array(file);
    EXPECT_EQ(winFileAttribute(jni, argument), "null");
    EXPECT_FALSE(setHidden(jni, argument));
    EXPECT_FALSE(canWrite(jni, argument));
    // When the path cannot be read, winFileAttribute returns null without creating a result array
    // first.
    EXPECT_TRUE(jni.newArrays().empty());
  }
  {
    FakeJni jni;
    EXPECT_EQ(winFileAttribute(jni, jni.array(file)), "0000") << "setHidden did nothing";
  }
  {
    FakeJni jni;
    jni.failNewArray = true;
    EXPECT_EQ(winFileAttribute(jni, jni.array(file)), "null");
    EXPECT_EQ(jni.outstandingElements(), 0);
  }
}

TEST_F(DaskornNatives, ResultIsAFreshArrayOfFourBytes) {
  const std::string file = path("hidden.txt");
  writeFile(file, "content");
  {
    FakeJni jni;
    ASSERT_TRUE(setHidden(jni, jni.array(file)));
  }
  FakeJni jni;
  jbyteArray argument = jni.array(file);
  jbyteArray result =
      Java_com_tovarek_util_WinFileUtil_winFileAttribute(jni.env(), nullptr, argument);
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(jni.bytesOf(result), "1000");
  const std::vector<std::string> expected = {"GetArrayLength", "GetByteArrayRegion",
                                             "ExceptionCheck", "NewByteArray",
                                             "SetByteArrayRegion"};
  EXPECT_EQ(jni.functionNames(), expected);
}

// A zero byte inside the path: with a non-zero byte after it, the path is refused, as Java's file
// API refuses it, even where the bytes before the zero name a file (which the system would take
// for the whole path). Zero bytes that only pad the end are a terminated text: the file's path.
TEST_F(DaskornNatives, ZeroByteInsideThePath) {
  using namespace std::string_literals;
  const std::string file = path("file.txt");
  writeFile(file, "content");
  const struct {
    const char* name;
    std::string bytes;
    bool refused;
  } rows[] = {
      {"an extension after the zero", file + "\0.exe"s, true},
      {"one byte after the zero", file + "\0x"s, true},
      {"a byte after several zeros", file + "\0\0\0x"s, true},
      {"a zero first", "\0"s + file, true},
      {"a zero between the directory and the name", dir_ + "\0"s + kSeparator + "file.txt", true},
      {"one terminating zero", file + "\0"s, false},
      {"zeros padding to 1,023 bytes", file + std::string(1023 - file.size(), '\0'), false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    FakeJni jni;
    jbyteArray argument = jni.array(row.bytes);
    if (row.refused) {
      EXPECT_EQ(winFileAttribute(jni, argument), "0000");
      EXPECT_FALSE(canWrite(jni, argument));
      EXPECT_FALSE(setHidden(jni, argument));
      EXPECT_EQ(winFileAttribute(jni, jni.array(file)), "0000") << "the file is not hidden";
    } else {
      EXPECT_TRUE(canWrite(jni, argument));
      EXPECT_TRUE(setHidden(jni, argument));
      EXPECT_EQ(winFileAttribute(jni, argument), "1000");
      EXPECT_EQ(winFileAttribute(jni, jni.array(file)), "1000") << "the file itself";
      // Back to no attributes for the next row: replacing them needs a path, not a native.
      std::filesystem::remove(file);
      writeFile(file, "content");
    }
    EXPECT_EQ(jni.bytesOf(argument), row.bytes) << "the argument is unchanged";
    EXPECT_EQ(jni.outstandingElements(), 0);
  }
}

// The Linux backend's own cases: user.DOSATTRIB, the mode bits, symbolic links, paths of 1,023
// bytes and the absence of sharing modes. None of that exists on Windows, whose ANSI file API
// also stops at MAX_PATH (260 characters) long before 1,023 bytes: the Windows build compiles
// these out, and the cases in tests/windows cover the same natives on the Windows file API.
#if !defined(_WIN32)

constexpr char kDosAttribute[] = "user.DOSATTRIB";

// The size is passed explicitly, so zero bytes inside or at the end of a value are stored too. A
// failed ASSERT here returns from this helper only; the calling test continues.
void setDosAttribute(const std::string& path, const std::string& value) {
  ASSERT_EQ(::setxattr(path.c_str(), kDosAttribute, value.data(), value.size(), 0), 0) << path;
}

// The raw value, or "none" when the file has no such attribute.
std::string dosAttribute(const std::string& path) {
  // A value longer than this buffer makes getxattr fail and would also read as "none".
  char value[4096];
  const ssize_t length = ::getxattr(path.c_str(), kDosAttribute, value, sizeof value);
  return length < 0 ? "none" : std::string(value, static_cast<std::size_t>(length));
}

mode_t modeOf(const std::string& path) {
  struct stat status {};
  // Follows symbolic links. The 0 for a failed stat has no write bit, so a check for one fails on
  // a missing file too.
  return ::stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

bool exists(const std::string& path) {
  struct stat status {};
  // lstat does not follow links, so a dangling link counts as existing.
  return ::lstat(path.c_str(), &status) == 0;
}

enum class Kind { kFile, kDirectory, kSymlinkToFile, kUnderFile, kNothing, kEmptyPath };

// One row of the table: the state to prepare, the answers expected before setHidden, its own
// answer, and the answers afterwards. The digits in flags stand for hidden, system, temporary and
// read-only, in that order: 0x3 gives "1001", 0x4 gives "0100" and 0x100 gives "0010".
struct FileCase {
  const char* name;
  Kind kind;
  std::string entry;  // the name of the entry in the temporary directory
  std::optional<std::string> dosAttribute;
  // Applied only to files, directories and link targets; the other kinds ignore it.
  mode_t mode;
  const char* flags;
  bool canWrite;
  bool setHidden;
  const char* flagsAfter;
  bool canWriteAfter;
};

TEST_F(DaskornNatives, TableOfFiles) {
  using namespace std::string_literals;
  // After a successful setHidden the flags are "1000" in each row, because the old attribute is
  // replaced and not merged: a system file goes from "0100" to "1000", not to "1100". Read-only
  // goes away whether it came from the mode or from the attribute. Directories answer false to
  // canWrite before and after.
  const FileCase cases[] = {
      {"plain", Kind::kFile, "plain.txt", {}, 0644, "0000", true, true, "1000", true},
      {"hidden + read-only", Kind::kFile, "hr.txt", "0x3\0"s, 0444, "1001", false, true, "1000",
       true},
      {"system only", Kind::kFile, "system.txt", "0x4\0"s, 0644, "0100", true, true, "1000", true},
      {"temporary only", Kind::kFile, "temp.txt", "0x100\0"s, 0644, "0010", true, true, "1000",
       true},
      {"archive only: not reported", Kind::kFile, "archive.txt", "0x20\0"s, 0644, "0000", true,
       true, "1000", true},
      {"dot file", Kind::kFile, ".profile", {}, 0644, "1000", true, true, "1000", true},
      {"directory", Kind::kDirectory, "folder", {}, 0755, "0000", false, true, "1000", false},
      {"directory without write bits",
       Kind::kDirectory,
       "locked",
       {},
       0555,
       "0001",
       false,
       true,
       "1000",
       false},
      {"missing", Kind::kNothing, "missing.txt", {}, 0, "0000", false, false, "0000", false},
      {"empty path", Kind::kEmptyPath, "", {}, 0, "0000", false, false, "0000", false},
      {"a component that is a file",
       Kind::kUnderFile,
       "parent.txt/child",
       {},
       0644,
       "0000",
       false,
       false,
       "0000",
       false},
      {"name too long",
       Kind::kNothing,
       std::string(300, 'n'),
       {},
       0,
       "0000",
       false,
       false,
       "0000",
       false},
      {"read-only by mode, then setHidden",
       Kind::kFile,
       "ro-mode.txt",
       {},
       0444,
       "0001",
       false,
       true,
       "1000",
       true},
      {"read-only by attribute, then setHidden", Kind::kFile, "ro-attr.txt", "0x1\0"s, 0644, "0001",
       false, true, "1000", true},
      {"symbolic link to a system file", Kind::kSymlinkToFile, "link", "0x4\0"s, 0644, "0100", true,
       true, "1000", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // path("") would name the temporary directory itself with a separator behind it, so the empty
    // path is passed on unchanged.
    const std::string target = c.kind == Kind::kEmptyPath ? "" : path(c.entry);
    std::string file = target;  // where the attributes end up
    switch (c.kind) {
      case Kind::kFile:
        writeFile(target, "content");
        break;
      case Kind::kDirectory:
        ASSERT_EQ(::mkdir(target.c_str(), 0755), 0);
        break;
      case Kind::kSymlinkToFile:
        // The attribute and mode go to the target, since Linux does not allow user attributes on a
        // symbolic link. The natives still receive the link's name, so the row shows that they
        // follow it.
        file = target + "-target";
        writeFile(file, "content");
        ASSERT_EQ(::symlink(file.c_str(), target.c_str()), 0);
        break;
      case Kind::kUnderFile:
        writeFile(path("parent.txt"), "content");
        break;
      case Kind::kNothing:
      case Kind::kEmptyPath:
        break;
    }
    // The attribute has to be set before chmod: an owner without root's rights cannot write a user
    // attribute to a file of mode 0444.
    if (c.dosAttribute) setDosAttribute(file, *c.dosAttribute);
    if (c.kind == Kind::kFile || c.kind == Kind::kDirectory || c.kind == Kind::kSymlinkToFile) {
      // An explicit chmod gives the exact mode, whereas the modes passed at creation are reduced
      // by the umask.
      ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    }

    FakeJni jni;
    jbyteArray argument = jni.array(target);
    // The order matters: the first two calls read the prepared state, setHidden changes it, and
    // the last two read the outcome. All five share one argument array, which is compared with the
    // path at the end to show that none of them wrote to it.
    EXPECT_EQ(winFileAttribute(jni, argument), c.flags);
    EXPECT_EQ(canWrite(jni, argument), c.canWrite);
    EXPECT_EQ(setHidden(jni, argument), c.setHidden);
    EXPECT_EQ(winFileAttribute(jni, argument), c.flagsAfter);
    EXPECT_EQ(canWrite(jni, argument), c.canWriteAfter);
    if (c.setHidden) {
      // The s suffix keeps the trailing zero byte, so four bytes are compared and not three.
      EXPECT_EQ(dosAttribute(file), "0x2\0"s);
      EXPECT_NE(modeOf(file) & 0222, 0u);
    } else if (c.kind != Kind::kEmptyPath) {
      EXPECT_FALSE(exists(target)) << "nothing is created";
    }
    EXPECT_EQ(jni.bytesOf(argument), target);
    EXPECT_EQ(jni.outstandingElements(), 0);
    EXPECT_EQ(jni.releasesWithoutAbort(), 0);
  }
}

// Values as the JDK (zero byte), Wine (no zero byte) and Samba (legacy text, then other bytes)
// write them, and values that are not such a text.
TEST_F(DaskornNatives, DosAttributeValueForms) {
  using namespace std::string_literals;
  // Hexadecimal digits are read after a lower-case "0x" up to the first other character, so "0x2
  // and more" counts as 0x2, while "0xg2" has no digit and gives nothing. Bits without a digit in
  // the answer are dropped: 0x2A is 0x20 + 0x8 + 0x2, and only 0x2 shows, as "1000". 0x100000002
  // does not fit in 32 bits and is refused; cut to its low 32 bits it would be 0x2 and read
  // "1000".
  const struct {
    std::string value;
    const char* flags;
  } cases[] = {
      {"0x2\0"s, "1000"},
      {"0x2", "1000"},
      {"0x7\0"s, "1101"},
      {"0x107\0"s, "1111"},
      {"0x2A\0"s, "1000"},
      {"0x00000004\0"s, "0100"},
      {"0x22\0\x04\0\0\0\x01\x02\x03"s, "1000"},
      {"0x6\0"s + std::string(3000, '\x5a'), "1100"},
      {"0x2 and more", "1000"},
      {"\0\x04\0\0\0\x07\0\0\0"s, "0000"},
      {"", "0000"},
      {"0x", "0000"},
      {"0x\0"s, "0000"},
      {"2", "0000"},
      {"0X2", "0000"},
      {"x2", "0000"},
      {"0xg2", "0000"},
      {"0x100000002", "0000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    const std::string file = path("value.txt");
    writeFile(file, "content");
    setDosAttribute(file, c.value);
    FakeJni jni;
    EXPECT_EQ(winFileAttribute(jni, jni.array(file)), c.flags);
    // The next case starts from a new file, without the attribute of this one.
    ASSERT_EQ(::unlink(file.c_str()), 0);
  }
}

TEST_F(DaskornNatives, CanWriteLeavesTheFileAsItWas) {
  using namespace std::string_literals;
  const std::string file = path("kept.bin");
  // The zero byte in the middle makes this 10 bytes; without the s suffix the content would end
  // after "some".
  writeFile(file, "some\0bytes"s);
  setDosAttribute(file, "0x24\0"s);
  // A time far in the past makes a write visible, as it would move the modification time to the
  // present. It is set after writeFile, which changes that time itself.
  const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
  struct stat before {};
  ASSERT_EQ(::stat(file.c_str(), &before), 0);

  FakeJni jni;
  EXPECT_TRUE(canWrite(jni, jni.array(file)));

  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_size, before.st_size);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(dosAttribute(file), "0x24\0"s);
  std::ifstream in(file, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "some\0bytes"s);
}

// Linux has no sharing modes: a file that another descriptor holds open for writing opens again.
TEST_F(DaskornNatives, CanWriteOfAFileHeldOpenElsewhere) {
  const std::string file = path("held.txt");
  writeFile(file, "content");
  const int held = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  FakeJni jni;
  EXPECT_TRUE(canWrite(jni, jni.array(file)));
  ::close(held);
}

// 1,023 bytes arrive whole; 1,024 bytes are refused like a path that cannot be resolved, even
// where the same directory with a trailing '/' would resolve.
TEST_F(DaskornNatives, PathLengthBounds) {
  std::string directory = dir_;
  // Each step adds 201 bytes, a slash and a name of 200, which stays within the 255 bytes Linux
  // file systems commonly allow for a name. From a dir_ of 20 bytes the sizes are 221, 422, 623
  // and 824; then the last name gets 1023 - 824 - 1 = 198 bytes, and 824 + 1 + 198 = 1023.
  while (directory.size() + 201 < 1023) {
    directory += "/" + std::string(200, 'd');
    ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
  }
  directory += "/" + std::string(1023 - directory.size() - 1, 'e');
  ASSERT_EQ(directory.size(), 1023u);
  ASSERT_EQ(::mkdir(directory.c_str(), 0755), 0);
  setDosAttribute(directory, "0x4");

  FakeJni jni;
  EXPECT_EQ(winFileAttribute(jni, jni.array(directory)), "0100");
  const std::string tooLong = directory + "/";
  // The directory carries 0x4, so "0000" can only mean that the path was refused.
  EXPECT_EQ(winFileAttribute(jni, jni.array(tooLong)), "0000");
  EXPECT_FALSE(setHidden(jni, jni.array(tooLong)));
  // Has to come before the next setHidden, which replaces the value.
  EXPECT_EQ(dosAttribute(directory), "0x4");
  EXPECT_TRUE(setHidden(jni, jni.array(directory)));
  EXPECT_EQ(winFileAttribute(jni, jni.array(directory)), "1000");

  const std::string file = path("short.txt");
  writeFile(file, "content");
  // Shows that the file is writable, so the refusal of the padded path below comes from its length
  // alone.
  EXPECT_TRUE(canWrite(jni, jni.array(file)));
  EXPECT_FALSE(canWrite(jni, jni.array(file + std::string(1024 - file.size(), '\0'))))
      << "1,024 bytes, even when a zero byte would end the text in time";
  EXPECT_EQ(jni.outstandingElements(), 0);
}

TEST_F(DaskornNatives, FailedElementsLeaveTheAttributeAlone) {
  const std::string file = path("plain.txt");
  writeFile(file, "content");
  FakeJni jni;
  jni.failElements = true;
  EXPECT_FALSE(setHidden(jni, jni.array(file)));
  // Reads the attribute with the system call, so the result does not depend on what the natives
  // report.
  EXPECT_EQ(dosAttribute(file), "none");
}

#endif  // !defined(_WIN32)

}  // namespace
