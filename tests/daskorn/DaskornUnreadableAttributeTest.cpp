// The WinFileUtil natives on Linux when the attribute user.DOSATTRIB cannot be read for another
// reason than its absence or a file system without user attributes: the flags of such a file
// are not known, so winFileAttribute gives "0000" and canWrite 0, never the flags of a file
// without the attribute.
//
// Without /proc: each native reaches its file through /proc/self/fd, so every native gives its
// failure result ("0000", 0) and changes nothing. Those calls run in a child process with a mount
// namespace of its own in which /proc is unmounted (or covered by an empty file system); where no
// such namespace can be made, the test is skipped with the reason.
#include <com_tovarek_util_WinFileUtil.h>
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/FakeJni.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using namespace std::string_literals;

constexpr char kDosAttribute[] = "user.DOSATTRIB";

std::string winFileAttribute(const std::string& path) {
  FakeJni jni;
  jbyteArray result =
      Java_com_tovarek_util_WinFileUtil_winFileAttribute(jni.env(), nullptr, jni.array(path));
  return result == nullptr ? "null" : jni.bytesOf(result);
}
std::string setHidden(const std::string& path) {
  FakeJni jni;
  return Java_com_tovarek_util_WinFileUtil_setHidden(jni.env(), nullptr, jni.array(path)) ==
                 JNI_TRUE
             ? "1"
             : "0";
}
std::string canWrite(const std::string& path) {
  FakeJni jni;
  return Java_com_tovarek_util_WinFileUtil_canWrite(jni.env(), nullptr, jni.array(path)) == JNI_TRUE
             ? "1"
             : "0";
}

std::string dosAttribute(const std::string& path) {
  char value[256];
  const ssize_t length = ::getxattr(path.c_str(), kDosAttribute, value, sizeof value);
  return length < 0 ? "none" : std::string(value, static_cast<std::size_t>(length));
}

// Takes /proc away in a new mount namespace of this process. Empty, or why it cannot.
std::string leaveProcBehind() {
  if (::unshare(CLONE_NEWNS) != 0) return "unshare(CLONE_NEWNS): "s + std::strerror(errno);
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    return "making the mounts private: "s + std::strerror(errno);
  }
  if (::umount2("/proc", MNT_DETACH) != 0 &&
      ::mount("none", "/proc", "tmpfs", MS_NOSUID | MS_NODEV | MS_NOEXEC, "size=4k") != 0) {
    return "neither unmounting /proc nor mounting over it: "s + std::strerror(errno);
  }
  if (::access("/proc/self/fd", F_OK) == 0) return "/proc/self/fd is still there";
  return "";
}

// Takes from this process what lets root read every file (CAP_DAC_OVERRIDE and
// CAP_DAC_READ_SEARCH), where it has them. Empty, or why it cannot.
std::string stopReadingEveryFile() {
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
  if (::syscall(SYS_capget, &header, data) != 0) return "capget: "s + std::strerror(errno);
  for (const unsigned capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
    data[capability / 32].effective &= ~(1u << (capability % 32));
  }
  if (::syscall(SYS_capset, &header, data) != 0) return "capset: "s + std::strerror(errno);
  return "";
}

// The answers of `calls` in a child process that `leave` made first, as one text; or, with
// `skipped` set, why `leave` could not be made.
template <typename Leave, typename Calls>
std::string inChild(Leave leave, Calls calls, bool& skipped) {
  int channel[2];
  if (::pipe(channel) != 0) return "pipe failed";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(channel[0]);
    const std::string why = leave();
    const std::string answer = why.empty() ? calls() : why;
    const bool written =
        ::write(channel[1], answer.data(), answer.size()) == static_cast<ssize_t>(answer.size());
    ::_exit(!written ? 3 : why.empty() ? 0 : 2);
  }
  ::close(channel[1]);
  std::string answer;
  char buffer[256];
  ssize_t length;
  while ((length = ::read(channel[0], buffer, sizeof buffer)) > 0) {
    answer.append(buffer, static_cast<std::size_t>(length));
  }
  ::close(channel[0]);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 3) << "the child failed";
  skipped = WIFEXITED(status) && WEXITSTATUS(status) == 2;
  return answer;
}

class DaskornUnreadableAttribute : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeTemporaryDirectory();
    ASSERT_FALSE(dir_.empty());
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  std::string dir_;
};

// Files whose answers all differ from the failure results while /proc is there: a system file,
// a read-only one (mode 0444), a dot file, and a writable one (canWrite 1, setHidden 1).
TEST_F(DaskornUnreadableAttribute, WithoutProcEveryNativeGivesItsFailureResult) {
  const std::string system = path("system");
  const std::string readOnly = path("read-only");
  const std::string dotFile = path(".dot");
  const std::string writable = path("writable");
  for (const std::string& file : {system, readOnly, dotFile, writable}) {
    std::ofstream(file) << "content";
  }
  ASSERT_EQ(::setxattr(system.c_str(), kDosAttribute, "0x4", 4, 0), 0) << std::strerror(errno);
  ASSERT_EQ(::setxattr(writable.c_str(), kDosAttribute, "0x20", 5, 0), 0);
  ASSERT_EQ(::chmod(readOnly.c_str(), 0444), 0);
  const auto calls = [&] {
    return winFileAttribute(system) + " " + winFileAttribute(readOnly) + " " +
           winFileAttribute(dotFile) + " " + canWrite(writable) + " " + setHidden(writable);
  };
  // With /proc, in this process.
  ASSERT_EQ(calls(), "0100 0001 1000 1 1");
  ASSERT_EQ(::setxattr(writable.c_str(), kDosAttribute, "0x20", 5, 0), 0);

  bool skipped = false;
  const std::string answers = inChild(leaveProcBehind, calls, skipped);
  if (skipped) {
    std::printf("skipped: the natives without /proc: %s\n", answers.c_str());
    GTEST_SKIP() << answers;
  }
  EXPECT_EQ(answers, "0000 0000 0000 0 0");
  EXPECT_EQ(dosAttribute(writable), "0x20\0"s) << "setHidden changed the file";
}

// A file of mode 0000, a dot file with the system bit, that the caller may not read: its
// attribute cannot be read, so neither hidden nor read-only is reported. The calls run in a child
// process without the capabilities that let root read every file.
TEST_F(DaskornUnreadableAttribute, AnAttributeThatMayNotBeReadGivesTheFailureResult) {
  const std::string file = path(".unreadable");
  std::ofstream(file) << "content";
  ASSERT_EQ(::setxattr(file.c_str(), kDosAttribute, "0x4", 4, 0), 0) << std::strerror(errno);
  ASSERT_EQ(::chmod(file.c_str(), 0), 0);
  const auto calls = [&] {
    char value[16];
    if (::getxattr(file.c_str(), kDosAttribute, value, sizeof value) >= 0) return "readable"s;
    if (errno != EACCES) return "getxattr: "s + std::strerror(errno);
    return winFileAttribute(file) + " " + canWrite(file);
  };
  bool skipped = false;
  const std::string answers = inChild(stopReadingEveryFile, calls, skipped);
  if (skipped) {
    std::printf("skipped: an attribute that may not be read: %s\n", answers.c_str());
    GTEST_SKIP() << answers;
  }
  EXPECT_EQ(answers, "0000 0");
}

}  // namespace
