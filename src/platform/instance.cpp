#include "platform/instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/window_impl.h"

namespace plat {
namespace {

int g_lockFd = -1;
int g_listenFd = -1;

// Named after the user and the canonical game directory, so games in other
// directories (and tests running side by side) do not meet.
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
  char buf[64];
  std::snprintf(buf, sizeof buf, "korvanse-%u-%016llx", unsigned(getuid()), (unsigned long long)h);
  return buf;
}

// Abstract socket address: nothing in the file system to clean up.
socklen_t SocketAddress(sockaddr_un& addr) {
  std::memset(&addr, 0, sizeof addr);
  addr.sun_family = AF_UNIX;
  const std::string name = InstanceKey();
  std::memcpy(addr.sun_path + 1, name.data(), name.size());
  return socklen_t(offsetof(sockaddr_un, sun_path) + 1 + name.size());
}

void Listen() {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_un addr;
  socklen_t len = SocketAddress(addr);
  if (bind(fd, reinterpret_cast<sockaddr*>(&addr), len) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return;
  }
  g_listenFd = fd;
}

}  // namespace

bool AcquireInstanceLock() {
  if (g_lockFd >= 0) return false;  // this process holds it already
  const std::string path = "/tmp/" + InstanceKey() + ".lock";
  int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return true;  // no lock to be had: run rather than refuse
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return false;
  }
  g_lockFd = fd;
  Listen();
  return true;
}

void AskRunningInstanceToRaise() {
  int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  sockaddr_un addr;
  socklen_t len = SocketAddress(addr);
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0) {
    const char req = 'R';
    ssize_t n = write(fd, &req, 1);
    (void)n;
  }
  close(fd);
}

void ReleaseInstanceLock() {
  if (g_listenFd >= 0) close(g_listenFd);
  g_listenFd = -1;
  if (g_lockFd >= 0) close(g_lockFd);
  g_lockFd = -1;
}

namespace impl {
void PollInstanceRequests(PlatWindow* w) {
  if (g_listenFd < 0) return;
  for (;;) {
    int c = accept4(g_listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (c < 0) return;
    // The asking side writes its byte before closing; wait for it briefly.
    char req = 0;
    for (int i = 0; i < 50; ++i) {
      ssize_t n = read(c, &req, 1);
      if (n == 1 || n == 0) break;
      usleep(1000);
    }
    close(c);
    if (req == 'R') RaiseWindow(w);
  }
}
}  // namespace impl

}  // namespace plat
