#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>

#include "platform/window_impl.h"

namespace plat {
namespace {

constexpr size_t kMaxPendingClients = 8;  // asking clients kept between polls
constexpr int kMaxAcceptsPerPoll = 16;

int g_lockFd = -1;
int g_listenFd = -1;
std::string g_lockPath, g_socketPath;  // the files to remove at release
std::deque<int> g_pending;               // accepted, their byte not read yet

// Named after the canonical game directory, so games in other directories
// (and tests running side by side) do not meet.
std::string InstanceKey() {
  std::string dir;
  if (char* real = realpath(".", nullptr)) {
    dir = real;
    free(real);
  }
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : dir) {
    h ^= c;
    h *= 1099511628211ull;
  }
  char buf[40];
  std::snprintf(buf, sizeof buf, "korvanse-%016llx", (unsigned long long)h);
  return buf;
}

// A directory (not a link) of this user's that nobody else may enter.
bool IsPrivateDir(const std::string& dir) {
  struct stat st;
  return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == getuid() &&
         (st.st_mode & 077) == 0;
}

bool OwnedBy(const struct stat& st) { return st.st_uid == getuid(); }

bool MakeSocketAddress(const std::string& path, sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  return true;
}

// The other end of a connected socket belongs to this user.
bool PeerIsSameUser(int fd) {
  ucred cred{};
  socklen_t len = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == getuid();
}

void Listen(const std::string& path) {
  sockaddr_un addr;
  if (!MakeSocketAddress(path, addr)) return;
  // The lock is held, so whatever is left at the path is stale.
  unlink(path.c_str());
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(fd, 8) != 0) {
    close(fd);
    return;
  }
  g_listenFd = fd;
  g_socketPath = path;
}

// Opens the lock file; a file there that is not this user's plain file is
// removed (the directory is ours) and made anew. -1 when none can be had.
int OpenLockFile(const std::string& path) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    struct stat st;
    if (fd < 0) {
      // A link, or a file we may not open: whose is it?
      if (lstat(path.c_str(), &st) != 0 || (S_ISREG(st.st_mode) && OwnedBy(st))) return -1;
    } else {
      if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && OwnedBy(st)) return fd;
      close(fd);
    }
    std::fprintf(stderr, "instance: %s belongs to someone else; replacing it\n", path.c_str());
    if (unlink(path.c_str()) != 0) return -1;
  }
  return -1;
}

}  // namespace

std::string InstanceRuntimeDir() {
  const char* xdg = std::getenv("XDG_RUNTIME_DIR");
  if (xdg && xdg[0] == '/' && IsPrivateDir(xdg)) return xdg;
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/korvanse-" + std::to_string(getuid());
  if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return {};
  struct stat st;
  if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || !OwnedBy(st)) return {};
  if ((st.st_mode & 077) != 0 && chmod(dir.c_str(), 0700) != 0) return {};
  return dir;
}

std::string InstanceLockPath() {
  const std::string dir = InstanceRuntimeDir();
  return dir.empty() ? std::string() : dir + "/" + InstanceKey() + ".lock";
}

bool AcquireInstanceLock() {
  if (g_lockFd >= 0) return false;  // this process holds it already
  const std::string dir = InstanceRuntimeDir();
  if (dir.empty()) {
    std::fprintf(stderr, "instance: no private runtime directory; not checking for another copy\n");
    return true;  // run rather than refuse
  }
  const std::string key = InstanceKey();
  const std::string path = dir + "/" + key + ".lock";
  for (int attempt = 0; attempt < 8; ++attempt) {
    const int fd = OpenLockFile(path);
    if (fd < 0) {
      std::fprintf(stderr, "instance: cannot open %s; not checking for another copy\n", path.c_str());
      return true;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      const bool held = errno == EWOULDBLOCK;
      close(fd);
      return !held;
    }
    // A holder that was ending may have removed the file between our open
    // and our lock: then the lock is on a file nobody else will see.
    struct stat mine, named;
    if (fstat(fd, &mine) == 0 && stat(path.c_str(), &named) == 0 && mine.st_dev == named.st_dev &&
        mine.st_ino == named.st_ino) {
      g_lockFd = fd;
      g_lockPath = path;
      Listen(dir + "/" + key + ".sock");
      return true;
    }
    close(fd);
  }
  return true;
}

void AskRunningInstanceToRaise() {
  const std::string dir = InstanceRuntimeDir();
  if (dir.empty()) return;
  const std::string path = dir + "/" + InstanceKey() + ".sock";
  struct stat st;
  if (lstat(path.c_str(), &st) != 0 || !S_ISSOCK(st.st_mode) || !OwnedBy(st)) return;
  sockaddr_un addr;
  if (!MakeSocketAddress(path, addr)) return;
  // Non-blocking: a full backlog is an instance that does not listen.
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 && PeerIsSameUser(fd)) {
    const char req = 'R';
    ssize_t n = write(fd, &req, 1);
    (void)n;
  }
  close(fd);
}

void ReleaseInstanceLock() {
  for (int c : g_pending) close(c);
  g_pending.clear();
  if (g_listenFd >= 0) {
    close(g_listenFd);
    unlink(g_socketPath.c_str());
  }
  g_listenFd = -1;
  g_socketPath.clear();
  if (g_lockFd >= 0) {
    // Removed while still locked: a start that opened it just before sees
    // the file gone once it has the lock, and tries again.
    unlink(g_lockPath.c_str());
    close(g_lockFd);
  }
  g_lockFd = -1;
  g_lockPath.clear();
}

namespace impl {
// Never waits: a client whose byte has not come yet is kept for the next
// poll, and the oldest is dropped when too many wait.
void PollInstanceRequests(PlatWindow* w) {
  if (g_listenFd < 0) return;
  for (int n = 0; n < kMaxAcceptsPerPoll; ++n) {
    int c = accept4(g_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) break;
    if (!PeerIsSameUser(c)) {
      close(c);
      continue;
    }
    if (g_pending.size() >= kMaxPendingClients) {
      close(g_pending.front());
      g_pending.pop_front();
    }
    g_pending.push_back(c);
  }
  bool raise = false;
  for (auto it = g_pending.begin(); it != g_pending.end();) {
    char req = 0;
    const ssize_t n = read(*it, &req, 1);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
      ++it;
      continue;
    }
    if (n == 1 && req == 'R') raise = true;
    close(*it);
    it = g_pending.erase(it);
  }
  if (raise) RaiseWindow(w);
}
}  // namespace impl

}  // namespace plat
