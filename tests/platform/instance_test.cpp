// The single-instance lock and the raise socket: where they live, what they
// refuse, a client that never speaks, and a second start of the program.
#include "platform/instance.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend.h"
#include "platform/window.h"
#include "platform/window_impl.h"

extern char** environ;

namespace {

constexpr uid_t kOtherUid = 54321;

LRESULT NoProc(HWND, UINT, WPARAM, LPARAM) { return 0; }

class InstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::SetBackend(plat::Backend::kHeadless);
    char tmpl[] = "/tmp/korv-instance-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    runtime_ = root_ + "/run";
    game_ = root_ + "/game";
    ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
    ASSERT_EQ(mkdir(game_.c_str(), 0755), 0);
    oldCwd_ = std::filesystem::current_path().string();
    ASSERT_EQ(chdir(game_.c_str()), 0);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    hadXdg_ = old != nullptr;
    if (old) oldXdg_ = old;
    setenv("XDG_RUNTIME_DIR", runtime_.c_str(), 1);
  }
  void TearDown() override {
    plat::ReleaseInstanceLock();
    if (window_) {
      plat::DestroyWindow(window_);
      plat::Msg msg;
      plat::PeekMessage(msg);
    }
    for (int fd : fds_) close(fd);
    if (hadXdg_)
      setenv("XDG_RUNTIME_DIR", oldXdg_.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  std::string SocketPath() {
    std::string p = plat::InstanceLockPath();
    return p.substr(0, p.size() - 5) + ".sock";
  }
  HWND Window() {
    if (!window_) {
      window_ = plat::CreateMainWindow("instance", NoProc);
      plat::ShowWindow(window_);
    }
    return window_;
  }
  int Raises() { return window_->raiseCount; }
  void Poll() { plat::impl::PollInstanceRequests(Window()); }
  // A client that connects and says nothing until told.
  int Connect() {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = SocketPath();
    std::memcpy(addr.sun_path, path.c_str(), path.size());
    EXPECT_EQ(connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0) << strerror(errno);
    fds_.push_back(fd);
    return fd;
  }
  // The server has let this client go (it reads end of file).
  static bool Dropped(int fd) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, 0) != 1) return false;
    char c;
    return read(fd, &c, 1) == 0;
  }
  static bool Exists(const std::string& path) {
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
  }

  std::string root_, runtime_, game_, oldCwd_, oldXdg_;
  bool hadXdg_ = false;
  HWND window_ = nullptr;
  std::vector<int> fds_;
};

TEST_F(InstanceTest, LivesInTheRuntimeDirectoryAndIsRemovedAtRelease) {
  const std::string lock = plat::InstanceLockPath();
  EXPECT_EQ(lock.rfind(runtime_ + "/korvanse-", 0), 0u) << lock;
  ASSERT_TRUE(plat::AcquireInstanceLock());
  EXPECT_FALSE(plat::AcquireInstanceLock());  // held already
  EXPECT_TRUE(Exists(lock));
  EXPECT_TRUE(Exists(SocketPath()));
  plat::ReleaseInstanceLock();
  EXPECT_FALSE(Exists(lock));
  EXPECT_FALSE(Exists(SocketPath()));
  ASSERT_TRUE(plat::AcquireInstanceLock());  // and can be had again
}

TEST_F(InstanceTest, RuntimeDirectoryThatIsNotPrivateIsNotUsed) {
  ASSERT_EQ(chmod(runtime_.c_str(), 0755), 0);
  const std::string dir = plat::InstanceRuntimeDir();
  EXPECT_NE(dir, runtime_);
  ASSERT_FALSE(dir.empty());
  struct stat st;
  ASSERT_EQ(lstat(dir.c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_EQ(st.st_mode & 077, 0u);
}

// Another user's file (locked by them, as a copy that runs would hold it) or
// a link at the lock's place does not stop the program, and is not written
// through.
TEST_F(InstanceTest, LockFileThatIsNotOursDoesNotStopTheProgram) {
  if (getuid() != 0) GTEST_SKIP() << "making another user's file needs root";
  const std::string lock = plat::InstanceLockPath();
  const std::string elsewhere = root_ + "/elsewhere";
  for (const bool link : {false, true}) {
    SCOPED_TRACE(link ? "link" : "another user's file");
    int theirs = -1;
    if (link) {
      ASSERT_EQ(symlink(elsewhere.c_str(), lock.c_str()), 0);
    } else {
      theirs = open(lock.c_str(), O_RDWR | O_CREAT, 0644);
      ASSERT_GE(theirs, 0);
      ASSERT_EQ(fchown(theirs, kOtherUid, kOtherUid), 0);
      ASSERT_EQ(flock(theirs, LOCK_EX | LOCK_NB), 0);
    }
    EXPECT_TRUE(plat::AcquireInstanceLock());
    struct stat st;
    ASSERT_EQ(lstat(lock.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_FALSE(Exists(elsewhere));
    EXPECT_FALSE(plat::AcquireInstanceLock());  // the lock we hold now is a real one
    plat::ReleaseInstanceLock();
    if (theirs >= 0) close(theirs);
  }
}

TEST_F(InstanceTest, SocketThatIsNotOursIsNotAsked) {
  if (getuid() != 0) GTEST_SKIP() << "making another user's socket needs root";
  // Someone else listens where the running copy's socket would be.
  const std::string path = SocketPath();
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  fds_.push_back(fd);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.c_str(), path.size());
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(listen(fd, 4), 0);
  ASSERT_EQ(lchown(path.c_str(), kOtherUid, kOtherUid), 0);
  plat::AskRunningInstanceToRaise();
  EXPECT_LT(accept(fd, nullptr, nullptr), 0);  // nobody connected
  ASSERT_EQ(lchown(path.c_str(), getuid(), getgid()), 0);
  plat::AskRunningInstanceToRaise();
  const int c = accept(fd, nullptr, nullptr);
  EXPECT_GE(c, 0);  // the same socket of our own is asked
  if (c >= 0) close(c);
}

TEST_F(InstanceTest, SilentClientsDoNotHoldUpThePoll) {
  ASSERT_TRUE(plat::AcquireInstanceLock());
  Window();
  const int silent = Connect();
  Poll();  // returns with the client still waiting for its byte
  EXPECT_EQ(Raises(), 0);
  EXPECT_FALSE(Dropped(silent));

  plat::AskRunningInstanceToRaise();  // a real request behind it is served
  Poll();
  EXPECT_EQ(Raises(), 1);
  EXPECT_FALSE(Dropped(silent));

  ASSERT_EQ(write(silent, "R", 1), 1);  // the first speaks at last
  Poll();
  EXPECT_EQ(Raises(), 2);
  EXPECT_TRUE(Dropped(silent));

  // Too many silent clients: the oldest are let go, the poll still returns.
  std::vector<int> many;
  for (int i = 0; i < 12; ++i) {
    many.push_back(Connect());
    Poll();
  }
  EXPECT_TRUE(Dropped(many.front()));
  EXPECT_FALSE(Dropped(many.back()));
  plat::AskRunningInstanceToRaise();
  Poll();
  EXPECT_EQ(Raises(), 3);
}

// The real program started a second time in the same game directory hands
// over to the first and ends with 0.
TEST_F(InstanceTest, SecondStartRaisesTheFirst) {
  const char* bin = std::getenv("KORV_BINARY_DIR");
  ASSERT_NE(bin, nullptr);
  const std::string player = std::string(bin) + "/korvanse";
  ASSERT_TRUE(Exists(player)) << player;
  ASSERT_TRUE(plat::AcquireInstanceLock());
  Window();
  char* argv[] = {const_cast<char*>(player.c_str()), nullptr};
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, player.c_str(), nullptr, nullptr, argv, environ), 0);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  Poll();
  EXPECT_EQ(Raises(), 1);
  EXPECT_TRUE(Exists(plat::InstanceLockPath()));  // the second start left ours alone
}

}  // namespace
