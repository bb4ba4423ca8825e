// setHidden and canWrite on Linux against what another user or process may do meanwhile: a name
// swapped between two files during the call, modes with special bits, files of another owner,
// a file system without user extended attributes, FIFOs with a waiting peer, devices, sockets
// and leased files. The natives run through the fake JNIEnv on real files; the checks read the
// files with the system calls themselves.
//
// Parts that need root (another user, a ramfs mount, a device node) say why they skip without.
#include <com_tovarek_util_WinFileUtil.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/FakeJni.h"
#include "tests/support/TemporaryDirectory.h"

namespace {

using namespace std::string_literals;

constexpr char kDosAttribute[] = "user.DOSATTRIB";
// The unprivileged user that the tests run as where they need one, and a group it is not in.
constexpr uid_t kOtherUserId = 1000;
constexpr gid_t kOtherUsersGroup = 1000;
constexpr gid_t kForeignGroup = 1001;

bool setHidden(const std::string& path) {
  FakeJni jni;
  return Java_com_tovarek_util_WinFileUtil_setHidden(jni.env(), nullptr, jni.array(path)) ==
         JNI_TRUE;
}

bool canWrite(const std::string& path) {
  FakeJni jni;
  return Java_com_tovarek_util_WinFileUtil_canWrite(jni.env(), nullptr, jni.array(path)) ==
         JNI_TRUE;
}

class Descriptor {
 public:
  explicit Descriptor(int descriptor = -1) : descriptor_(descriptor) {}
  ~Descriptor() { reset(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return descriptor_; }
  void reset(int descriptor = -1) {
    if (descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = descriptor;
  }

 private:
  int descriptor_;
};

// The raw value, or "none" when the file has none.
std::string dosAttribute(const std::string& path) {
  char value[4096];
  const ssize_t length = ::getxattr(path.c_str(), kDosAttribute, value, sizeof value);
  return length < 0 ? "none" : std::string(value, static_cast<std::size_t>(length));
}

std::string dosAttributeOf(int descriptor) {
  char value[4096];
  const ssize_t length = ::fgetxattr(descriptor, kDosAttribute, value, sizeof value);
  return length < 0 ? "none" : std::string(value, static_cast<std::size_t>(length));
}

mode_t modeOf(int descriptor) {
  struct stat status {};
  return ::fstat(descriptor, &status) == 0 ? status.st_mode & 07777 : 0;
}

// Makes this process the unprivileged user, in its own group only. Needs root.
bool becomeOtherUser() {
  return ::setgroups(0, nullptr) == 0 &&
         ::setresgid(kOtherUsersGroup, kOtherUsersGroup, kOtherUsersGroup) == 0 &&
         ::setresuid(kOtherUserId, kOtherUserId, kOtherUserId) == 0;
}

// The answer of `call` in a child process that runs as the unprivileged user. The test process
// must have one thread.
bool asOtherUser(bool (*call)(const std::string&), const std::string& path) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(!becomeOtherUser() ? 2 : call(path) ? 1 : 0);
  int status = 0;
  EXPECT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) < 2)
      << "the child could not become the user";
  return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// Empty when files in the directory can be given to the unprivileged user and a group it is not
// in, and a child running as that user reaches them; otherwise why not (not root, a container's
// limits, or a temporary directory below one that the user may not enter, such as root's home).
std::string whyNoOtherUser(const std::string& dir) {
  if (::geteuid() != 0) return "needs root";
  const std::string probe = dir + "/probe";
  if (!std::ofstream(probe)) return "cannot make a file";
  if (::lchown(probe.c_str(), kOtherUserId, kForeignGroup) != 0) {
    const int error = errno;
    ::unlink(probe.c_str());
    return "chown: "s + std::strerror(error);
  }
  const pid_t child = ::fork();
  if (child == 0) {
    struct stat status {};
    ::_exit(!becomeOtherUser() ? 1 : ::stat(probe.c_str(), &status) != 0 ? 2 : 0);
  }
  int status = 0;
  const bool waited = ::waitpid(child, &status, 0) == child && WIFEXITED(status);
  ::unlink(probe.c_str());
  if (!waited || WEXITSTATUS(status) == 1) {
    return "cannot switch to user " + std::to_string(kOtherUserId);
  }
  if (WEXITSTATUS(status) != 0) {
    return "user " + std::to_string(kOtherUserId) + " cannot reach " + dir +
           " (set TMPDIR to a directory that every user can enter)";
  }
  return "";
}

// The inotify events that a watch on one file saw.
class Watch {
 public:
  Watch(const std::string& path, std::uint32_t mask) : inotify_(::inotify_init1(IN_NONBLOCK)) {
    valid_ = inotify_.get() >= 0 && ::inotify_add_watch(inotify_.get(), path.c_str(), mask) >= 0;
  }
  bool valid() const { return valid_; }
  // The masks of the events so far, in order, with IN_ISDIR taken off.
  std::vector<std::uint32_t> events() const {
    std::vector<std::uint32_t> masks;
    alignas(inotify_event) char buffer[4096];
    ssize_t length;
    while ((length = ::read(inotify_.get(), buffer, sizeof buffer)) > 0) {
      for (ssize_t at = 0; at < length;) {
        inotify_event event;
        std::memcpy(&event, buffer + at, sizeof event);
        masks.push_back(event.mask & ~static_cast<std::uint32_t>(IN_ISDIR));
        at += static_cast<ssize_t>(sizeof event + event.len);
      }
    }
    return masks;
  }

 private:
  Descriptor inotify_;
  bool valid_ = false;
};

class DaskornHostileFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = makeTemporaryDirectory();
    ASSERT_FALSE(dir_.empty());
    // The other user must reach the files in it.
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);
  }
  void TearDown() override {
    if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
    std::filesystem::remove_all(dir_);
  }
  std::string path(const std::string& name) const { return dir_ + "/" + name; }

  // Mounts a ramfs, a file system without user extended attributes, at the path; the mount
  // lives in a mount namespace of the test process's own. An empty result, or why not.
  std::string mountRamfs(const std::string& at) {
    static const std::string privateNamespace = [] {
      if (::unshare(CLONE_NEWNS) != 0) return "unshare(CLONE_NEWNS): "s + std::strerror(errno);
      if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        return "making the mounts private: "s + std::strerror(errno);
      }
      return ""s;
    }();
    if (!privateNamespace.empty()) return privateNamespace;
    if (::mkdir(at.c_str(), 0755) != 0) return "mkdir: "s + std::strerror(errno);
    if (::mount("ramfs", at.c_str(), "ramfs", 0, "mode=0755") != 0) {
      return "mount -t ramfs: "s + std::strerror(errno);
    }
    mounted_ = at;
    return "";
  }

  std::string dir_;
  std::string mounted_;
};

// A helper thread swaps the name between a file of mode 0555 and a symbolic link to a victim
// file of mode 0600 while setHidden runs on the name. Each call must act on one of the two
// alone: the one that gets the attribute is the only one whose mode may change, the victim
// keeps 0600 (it has a write bit), and the file gets the owner's write bit (it had none).
TEST_F(DaskornHostileFiles, SetHiddenActsOnOneFileWhileItsNameIsSwapped) {
  constexpr int kRounds = 4000;
  const std::string name = path("name");
  const std::string other = path("other");
  const std::string victim = path("victim");
  std::ofstream(name) << "the caller's file";
  std::ofstream(victim) << "the victim";
  ASSERT_EQ(::symlink(victim.c_str(), other.c_str()), 0);
  ASSERT_EQ(::chmod(victim.c_str(), 0600), 0);
  const Descriptor file(::open(name.c_str(), O_RDONLY | O_CLOEXEC));
  const Descriptor target(::open(victim.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_GE(file.get(), 0);
  ASSERT_GE(target.get(), 0);
  if (::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE) != 0) {
    GTEST_SKIP() << "this file system cannot exchange two names: " << std::strerror(errno);
  }

  std::atomic<bool> stop{false};
  std::thread swapper([&] {
    while (!stop.load(std::memory_order_relaxed)) {
      ::renameat2(AT_FDCWD, name.c_str(), AT_FDCWD, other.c_str(), RENAME_EXCHANGE);
    }
  });
  struct Join {
    std::atomic<bool>& stop;
    std::thread& thread;
    ~Join() {
      stop = true;
      thread.join();
    }
  } join{stop, swapper};

  int fileHits = 0;
  int victimHits = 0;
  for (int round = 0; round < kRounds; ++round) {
    // The attribute goes first, while the file that was hidden may still be written.
    for (const int descriptor : {file.get(), target.get()}) {
      if (dosAttributeOf(descriptor) != "none") {
        ASSERT_EQ(::fremovexattr(descriptor, kDosAttribute), 0) << std::strerror(errno);
      }
    }
    ASSERT_EQ(::fchmod(file.get(), 0555), 0);

    const bool result = setHidden(name);

    const bool fileHidden = dosAttributeOf(file.get()) == "0x2\0"s;
    const bool victimHidden = dosAttributeOf(target.get()) == "0x2\0"s;
    ASSERT_TRUE(result) << "round " << round;
    ASSERT_NE(fileHidden, victimHidden) << "round " << round << ": exactly one file is hidden";
    ASSERT_EQ(modeOf(target.get()), 0600u) << "round " << round << ": the victim's mode";
    ASSERT_EQ(modeOf(file.get()), fileHidden ? 0755u : 0555u) << "round " << round;
    ++(fileHidden ? fileHits : victimHits);
  }
  // Both names were seen, or the race was not run at all.
  EXPECT_GT(fileHits, 0);
  EXPECT_GT(victimHits, 0);
}

enum class Kind { kFile, kDirectory, kFifo, kSocket };

bool make(Kind kind, const std::string& path) {
  switch (kind) {
    case Kind::kFile:
      return static_cast<bool>(std::ofstream(path) << "content");
    case Kind::kDirectory:
      return ::mkdir(path.c_str(), 0755) == 0;
    case Kind::kFifo:
      return ::mkfifo(path.c_str(), 0644) == 0;
    case Kind::kSocket: {
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      if (path.size() >= sizeof address.sun_path) return false;
      std::memcpy(address.sun_path, path.c_str(), path.size());
      const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
      return ::bind(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
  }
  return false;
}

// What setHidden may change or must keep, read without opening anything but regular files.
struct Snapshot {
  mode_t mode = 0;  // with the type bits
  dev_t device = 0;
  ino_t inode = 0;
  uid_t owner = 0;
  gid_t group = 0;
  off_t size = 0;
  timespec modified{};
  std::string content;
  std::string attribute;
};

Snapshot snapshotOf(const std::string& path) {
  Snapshot snapshot;
  struct stat status {};
  EXPECT_EQ(::lstat(path.c_str(), &status), 0) << path;
  snapshot.mode = status.st_mode;
  snapshot.device = status.st_dev;
  snapshot.inode = status.st_ino;
  snapshot.owner = status.st_uid;
  snapshot.group = status.st_gid;
  snapshot.size = status.st_size;
  snapshot.modified = status.st_mtim;
  if (S_ISREG(status.st_mode)) {
    std::ifstream in(path, std::ios::binary);
    snapshot.content.assign(std::istreambuf_iterator<char>(in), {});
  }
  snapshot.attribute = dosAttribute(path);
  return snapshot;
}

void expectSnapshot(const Snapshot& actual, const Snapshot& expected) {
  EXPECT_EQ(actual.mode & S_IFMT, expected.mode & S_IFMT) << "type";
  EXPECT_EQ(actual.mode & 07777, expected.mode & 07777)
      << "mode, in octal: " << std::oct << (actual.mode & 07777) << " for "
      << (expected.mode & 07777);
  EXPECT_EQ(actual.device, expected.device) << "device";
  EXPECT_EQ(actual.inode, expected.inode) << "inode";
  EXPECT_EQ(actual.owner, expected.owner) << "owner";
  EXPECT_EQ(actual.group, expected.group) << "group";
  EXPECT_EQ(actual.size, expected.size) << "size";
  EXPECT_EQ(actual.modified.tv_sec, expected.modified.tv_sec) << "modification time";
  EXPECT_EQ(actual.modified.tv_nsec, expected.modified.tv_nsec) << "modification time";
  EXPECT_EQ(actual.content, expected.content) << "content";
  EXPECT_EQ(actual.attribute, expected.attribute) << "attribute";
}

enum class Caller { kTestUser, kOtherUser };

struct ModeCase {
  const char* name;
  Kind kind;
  mode_t mode;
  bool foreignGroup;  // a group that neither caller is in; otherwise the owner's own
  bool hidesForTestUser;
  bool hidesForOtherUser;
  mode_t modeAfterHiding;
};

// The mode table in one directory, on a file system with user extended attributes or without.
// The caller owns each file: the test's user, or (as root) the unprivileged user in a child
// process. A failed call leaves every field as it was and changes nothing even for a moment
// (the watch sees no attribute change at all).
void checkModeTable(const std::string& dir, bool userAttributes) {
  const ModeCase cases[] = {
      {"read-only 0444", Kind::kFile, 0444, false, true, true, 0644},
      {"0464: only the group and others may write", Kind::kFile, 0464, false, true, true, 0464},
      {"0644", Kind::kFile, 0644, false, true, true, 0644},
      // Root keeps the bit (CAP_FSETID); an unprivileged owner outside the group cannot.
      {"setgid 2555, the owner outside the group", Kind::kFile, 02555, true, true, false, 02755},
      {"setuid 4755", Kind::kFile, 04755, false, true, true, 04755},
      {"directory 0755", Kind::kDirectory, 0755, false, true, true, 0755},
      {"read-only directory 0555", Kind::kDirectory, 0555, false, true, true, 0755},
      {"FIFO 0666", Kind::kFifo, 0666, false, false, false, 0},
      {"socket 0777", Kind::kSocket, 0777, false, false, false, 0},
  };
  const std::string noOtherUser = whyNoOtherUser(dir);
  int entry = 0;
  for (const Caller caller : {Caller::kTestUser, Caller::kOtherUser}) {
    if (caller == Caller::kOtherUser && !noOtherUser.empty()) {
      std::printf("skipped: the cases as an unprivileged owner: %s\n", noOtherUser.c_str());
      continue;
    }
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.name) +
                   (caller == Caller::kTestUser ? ", as the test's user" : ", as another user"));
      if (c.foreignGroup && !noOtherUser.empty()) {
        std::printf("skipped: %s: no group its owner is outside of: %s\n", c.name,
                    noOtherUser.c_str());
        continue;
      }
      const std::string file = dir + "/entry-" + std::to_string(entry++);
      ASSERT_TRUE(make(c.kind, file));
      const bool attributes = c.kind == Kind::kFile || c.kind == Kind::kDirectory;
      if (userAttributes && attributes) {
        ASSERT_EQ(::setxattr(file.c_str(), kDosAttribute, "0x20", 5, 0), 0) << "archive";
      }
      if (caller == Caller::kOtherUser || c.foreignGroup) {
        const uid_t owner = caller == Caller::kOtherUser ? kOtherUserId : ::geteuid();
        const gid_t group = c.foreignGroup                 ? kForeignGroup
                            : caller == Caller::kOtherUser ? kOtherUsersGroup
                                                           : ::getegid();
        ASSERT_EQ(::lchown(file.c_str(), owner, group), 0);
      }
      ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);  // after chown, which clears setuid and setgid
      const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), old, 0), 0);
      const Snapshot before = snapshotOf(file);
      ASSERT_EQ(before.mode & 07777, c.mode);
      const Watch watch(file, IN_ATTRIB | IN_MODIFY | IN_OPEN);
      ASSERT_TRUE(watch.valid());

      const bool hides = caller == Caller::kTestUser ? c.hidesForTestUser : c.hidesForOtherUser;
      const bool expected = userAttributes && hides;
      const bool result =
          caller == Caller::kTestUser ? setHidden(file) : asOtherUser(setHidden, file);
      EXPECT_EQ(result, expected);

      Snapshot after = before;
      if (expected) {
        after.mode = (before.mode & S_IFMT) | c.modeAfterHiding;
        after.attribute = "0x2\0"s;
      } else {
        EXPECT_EQ(watch.events(), std::vector<std::uint32_t>{}) << "a failed call changed things";
      }
      expectSnapshot(snapshotOf(file), after);
    }
  }
}

TEST_F(DaskornHostileFiles, SetHiddenModeTableWithUserAttributes) {
  checkModeTable(dir_, true);
}

TEST_F(DaskornHostileFiles, SetHiddenModeTableWithoutUserAttributes) {
  const std::string ramfs = path("ramfs");
  const std::string failure = mountRamfs(ramfs);
  if (!failure.empty()) GTEST_SKIP() << "no ramfs to test on: " << failure;
  ASSERT_EQ(::setxattr(ramfs.c_str(), kDosAttribute, "0x2", 4, 0), -1);
  ASSERT_EQ(errno, ENOTSUP) << "ramfs has user attributes after all";
  checkModeTable(ramfs, false);
}

// A thread blocked in open(2) of a FIFO, waiting for the other end. released() tells whether its
// open returned; the destructor lets it go with an open of the other end.
class WaitingOpener {
 public:
  WaitingOpener(const std::string& fifo, int flags) : fifo_(fifo), flags_(flags) {
    thread_ = std::thread([this] {
      tid_ = ::gettid();
      const Descriptor end(::open(fifo_.c_str(), flags_ | O_CLOEXEC));
      released_ = true;
    });
    // Wait until the thread sleeps in its open.
    const std::string syscall = std::to_string(SYS_openat) + " ";
    for (int i = 0; i < 2000 && !inOpen(syscall); ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  ~WaitingOpener() {
    // Opens of the other end until the thread's open has returned, however late it began.
    const int other = (flags_ & O_ACCMODE) == O_WRONLY ? O_RDONLY : O_WRONLY;
    while (!released_) {
      const Descriptor end(::open(fifo_.c_str(), other | O_NONBLOCK | O_CLOEXEC));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    thread_.join();
  }
  WaitingOpener(const WaitingOpener&) = delete;
  WaitingOpener& operator=(const WaitingOpener&) = delete;

  bool released() const { return released_; }

 private:
  bool inOpen(const std::string& syscall) const {
    const pid_t tid = tid_;
    if (tid == 0) return false;
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    std::string line;
    std::getline(in, line);
    return line.compare(0, syscall.size(), syscall) == 0;
  }

  std::string fifo_;
  int flags_;
  std::atomic<pid_t> tid_{0};
  std::atomic<bool> released_{false};
  std::thread thread_;
};

// A child process that holds a read lease on the file until the object goes away. The holder
// ignores the SIGIO that an open for writing sends it.
class LeaseHolder {
 public:
  explicit LeaseHolder(const std::string& file) {
    int ready[2];
    int release[2];
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(release, O_CLOEXEC) != 0) return;
    child_ = ::fork();
    if (child_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      ::signal(SIGIO, SIG_IGN);
      const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
      int error = 0;
      if (descriptor < 0 || ::fcntl(descriptor, F_SETLEASE, F_RDLCK) != 0) error = errno;
      if (::write(ready[1], &error, sizeof error) != sizeof error) ::_exit(1);
      char byte;
      while (::read(release[0], &byte, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_.reset(release[1]);
    int error = EIO;
    if (::read(ready[0], &error, sizeof error) != sizeof error) error = EIO;
    ::close(ready[0]);
    error_ = error;
  }
  ~LeaseHolder() {
    release_.reset();
    if (child_ > 0) ::waitpid(child_, nullptr, 0);
  }
  LeaseHolder(const LeaseHolder&) = delete;
  LeaseHolder& operator=(const LeaseHolder&) = delete;

  // 0 when the lease is held, or why not.
  int error() const { return error_; }

 private:
  pid_t child_ = -1;
  Descriptor release_;
  int error_ = ENOSYS;
};

enum class Object { kFile, kFifoWithWriter, kFifoWithReader, kDevice, kSocket, kLeasedFile };

// canWrite opens regular files only, and never waits: a FIFO's waiting peer is not released, a
// device is not opened, a lease makes it answer 0 at once. The watch shows what canWrite did to
// the object; on a regular file an open and a close after writing, nothing else.
TEST_F(DaskornHostileFiles, CanWriteNeverOpensOrWaitsOnWhatIsNotAPlainFile) {
  const struct {
    const char* name;
    Object object;
    bool canWrite;
    std::vector<std::uint32_t> events;
  } cases[] = {
      {"regular file", Object::kFile, true, {IN_OPEN, IN_CLOSE_WRITE}},
      {"FIFO with a writer waiting for a reader", Object::kFifoWithWriter, false, {}},
      {"FIFO with a reader waiting for a writer", Object::kFifoWithReader, false, {}},
      {"character device (the null device's numbers)", Object::kDevice, false, {}},
      {"socket", Object::kSocket, false, {}},
      {"file under a read lease of another process", Object::kLeasedFile, false, {}},
  };
  int entry = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string object = path("object-" + std::to_string(entry++));
    switch (c.object) {
      case Object::kFile:
      case Object::kLeasedFile:
        ASSERT_TRUE(make(Kind::kFile, object));
        break;
      case Object::kFifoWithWriter:
      case Object::kFifoWithReader:
        ASSERT_EQ(::mkfifo(object.c_str(), 0666), 0);
        break;
      case Object::kDevice:
        if (::mknod(object.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
          std::printf("skipped: %s: mknod: %s\n", c.name, std::strerror(errno));
          continue;
        }
        break;
      case Object::kSocket:
        ASSERT_TRUE(make(Kind::kSocket, object));
        break;
    }
    ASSERT_EQ(::chmod(object.c_str(), 0666), 0);
    std::unique_ptr<WaitingOpener> peer;
    if (c.object == Object::kFifoWithWriter)
      peer = std::make_unique<WaitingOpener>(object, O_WRONLY);
    if (c.object == Object::kFifoWithReader)
      peer = std::make_unique<WaitingOpener>(object, O_RDONLY);
    std::unique_ptr<LeaseHolder> lease;
    if (c.object == Object::kLeasedFile) {
      lease = std::make_unique<LeaseHolder>(object);
      if (lease->error() != 0) {
        std::printf("skipped: %s: F_SETLEASE: %s\n", c.name, std::strerror(lease->error()));
        continue;
      }
    }
    const Watch watch(object, IN_ALL_EVENTS);
    ASSERT_TRUE(watch.valid());

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(canWrite(object), c.canWrite);
    // Blocking means the lease break time (45 s by default).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    EXPECT_EQ(watch.events(), c.events);
    if (peer) {
      // A released peer returns from its open at once; give it time to say so.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      EXPECT_FALSE(peer->released()) << "the waiting peer was let go";
    }
  }
}

}  // namespace
