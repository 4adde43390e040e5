#include "platform/hostfs.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <unordered_map>
#include <vector>

#include "platform/cp932.h"

namespace plat {
namespace {

constexpr const char kVirtualRoot[] = "C:\\GAME";
constexpr const char kVirtualRootName[] = "game";

struct Listing {
  struct timespec mtime {};
  // (cp932 spelling, host name), sorted by host name.
  std::vector<std::pair<std::string, std::string>> names;
  // Folded spelling to the entries that have it, in the order of names.
  std::unordered_map<std::string, std::vector<uint32_t>> byFolded;
};

std::mutex g_mutex;  // sound feeders may open files while the main thread does
std::string g_hostRoot;  // empty: not chosen yet
std::map<std::string, Listing> g_listings;

std::string RootLocked() {
  if (g_hostRoot.empty()) {
    char* cwd = getcwd(nullptr, 0);
    std::string dir(cwd != nullptr ? cwd : ".");
    free(cwd);
    g_hostRoot.swap(dir);
  }
  return g_hostRoot;
}

std::string Folded(std::string s) {
  LowerAsciiCp932(s);
  return s;
}

// The cp932 spelling of a host name: converted when it is UTF-8 that cp932
// can hold, else its raw bytes (files unpacked from a cp932 archive).
std::string HostNameToCp932(const std::string& host) {
  bool ascii = std::all_of(host.begin(), host.end(),
                           [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  if (ascii) return host;
  std::string out;
  if (TryUtf8ToCp932(host, out)) return out;
  return host;
}

std::string Cp932ToHostName(const std::string& cp932) {
  bool ascii = std::all_of(cp932.begin(), cp932.end(),
                           [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  if (ascii) return cp932;
  return Cp932ToUtf8(cp932);
}

const Listing* ListLocked(const std::string& dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    g_listings.erase(dir);
    return nullptr;
  }
  auto it = g_listings.find(dir);
  if (it != g_listings.end() && it->second.mtime.tv_sec == st.st_mtim.tv_sec &&
      it->second.mtime.tv_nsec == st.st_mtim.tv_nsec) {
    return &it->second;
  }
  Listing listing;
  listing.mtime = st.st_mtim;
  if (DIR* d = opendir(dir.c_str())) {
    while (dirent* e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "." || name == "..") continue;
      listing.names.emplace_back(HostNameToCp932(name), name);
    }
    closedir(d);
  }
  std::sort(listing.names.begin(), listing.names.end(),
            [](const auto& a, const auto& b) { return a.second < b.second; });
  for (uint32_t i = 0; i < listing.names.size(); ++i) {
    listing.byFolded[Folded(listing.names[i].first)].push_back(i);
  }
  return &(g_listings[dir] = std::move(listing));
}

std::string JoinHost(const std::string& dir, const std::string& name) {
  if (!dir.empty() && dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

// The host spelling of a cp932 component; false when it would hold a "/"
// (a lead byte before "/" in text that is no valid cp932), which would
// reach into another folder.
bool HostSpelling(const std::string& cp932, std::string* host) {
  *host = Cp932ToHostName(cp932);
  return host->find('/') == std::string::npos;
}

// The host name in dir of the entry spelled like `want` (cp932), or "".
std::string FindInDirLocked(const std::string& dir, const std::string& want) {
  // The exact spelling wins, and needs no listing.
  std::string exact;
  if (!HostSpelling(want, &exact)) return "";
  struct stat st;
  if (lstat(JoinHost(dir, exact).c_str(), &st) == 0) return exact;
  const Listing* listing = ListLocked(dir);
  if (listing == nullptr) return "";
  auto it = listing->byFolded.find(Folded(want));
  if (it == listing->byFolded.end()) return "";
  for (uint32_t i : it->second) {
    if (listing->names[i].first == want) return listing->names[i].second;
  }
  return listing->names[it->second.front()].second;
}

// Splits a virtual path into its components below the drive, resolving "."
// and "..". False when it has no "c:" drive or is a network path.
bool SplitVirtual(const std::string& path, std::vector<std::string>* parts) {
  if (path.size() < 2 || path[1] != ':' || (path[0] != 'c' && path[0] != 'C')) return false;
  // A zero byte would cut the host name short at the system call.
  if (path.find('\0') != std::string::npos) return false;
  parts->clear();
  std::string cur;
  auto flush = [&]() {
    if (cur.empty() || cur == ".") {
    } else if (cur == "..") {
      if (!parts->empty()) parts->pop_back();
    } else {
      parts->push_back(cur);
    }
    cur.clear();
  };
  for (size_t i = 2; i < path.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(path[i]);
    if (IsCp932LeadByte(c) && i + 1 < path.size()) {
      cur += path[i];
      cur += path[++i];
    } else if (c == '\\' || c == '/') {
      flush();
    } else {
      cur += path[i];
    }
  }
  flush();
  return true;
}

bool IsRootName(const std::string& part) { return Folded(part) == kVirtualRootName; }
bool IsRootArchiveName(const std::string& part) {
  return Folded(part) == std::string(kVirtualRootName) + ".dat";
}

// Resolves the components of a virtual path to a host path. With
// `lastMayBeNew` the last component need not exist and is spelled as given.
// An empty component list (the drive root) resolves to nothing.
bool ResolveLocked(const std::string& virtPath, bool lastMayBeNew, std::string* hostPath) {
  std::vector<std::string> parts;
  if (!SplitVirtual(virtPath, &parts) || parts.empty()) return false;
  std::string root = RootLocked();
  if (IsRootArchiveName(parts[0])) {
    if (parts.size() != 1) return false;
    std::string parent = root;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    size_t slash = parent.rfind('/');
    if (slash == std::string::npos) return false;
    std::string base = parent.substr(slash + 1);
    parent = slash == 0 ? "/" : parent.substr(0, slash);
    if (base.empty()) return false;
    std::string want = HostNameToCp932(base) + ".dat";
    std::string found = FindInDirLocked(parent, want);
    if (found.empty()) {
      if (!lastMayBeNew) return false;
      found = base + ".dat";
    }
    *hostPath = JoinHost(parent, found);
    return true;
  }
  if (!IsRootName(parts[0])) return false;
  std::string host = root;
  for (size_t i = 1; i < parts.size(); ++i) {
    std::string found = FindInDirLocked(host, parts[i]);
    if (found.empty()) {
      if (!(lastMayBeNew && i + 1 == parts.size()) || !HostSpelling(parts[i], &found)) return false;
    }
    host = JoinHost(host, found);
  }
  *hostPath = host;
  return true;
}

std::string ParentOf(const std::string& host) {
  size_t slash = host.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : host.substr(0, slash);
}

// A directory the program just changed: its modification time may not have
// moved within the clock's grain, so its listing is dropped outright.
void ForgetListingOf(const std::string& dir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_listings.erase(dir);
}

}  // namespace

void LowerAsciiCp932(std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    uint8_t c = static_cast<uint8_t>(text[i]);
    if (IsCp932LeadByte(c)) {
      ++i;
    } else if (c >= 'A' && c <= 'Z') {
      text[i] = static_cast<char>(c + ('a' - 'A'));
    }
  }
}

std::string GetCurrentDir() { return kVirtualRoot; }

void SetHostRoot(const std::string& hostDir) {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_hostRoot = hostDir;
  g_listings.clear();
}

std::string GetHostRoot() {
  std::lock_guard<std::mutex> lock(g_mutex);
  return RootLocked();
}

bool ResolveExistingPath(const std::string& virtPath, std::string* hostPath) {
  std::lock_guard<std::mutex> lock(g_mutex);
  std::vector<std::string> parts;
  // The drive root and the virtual root itself are directories too.
  if (SplitVirtual(virtPath, &parts) && parts.size() == 1 && IsRootName(parts[0])) {
    *hostPath = RootLocked();
    return true;
  }
  return ResolveLocked(virtPath, false, hostPath);
}

bool ResolveCreatePath(const std::string& virtPath, std::string* hostPath) {
  std::lock_guard<std::mutex> lock(g_mutex);
  return ResolveLocked(virtPath, true, hostPath);
}

int ProbePath(const std::string& virtPath) {
  std::vector<std::string> parts;
  if (SplitVirtual(virtPath, &parts) && parts.empty()) return kPathDirectory;  // the drive
  std::string host;
  if (!ResolveExistingPath(virtPath, &host)) return kPathMissing;
  struct stat st;
  if (stat(host.c_str(), &st) != 0) return kPathMissing;
  return S_ISDIR(st.st_mode) ? kPathDirectory : kPathFile;
}

int OpenForRead(const std::string& virtPath) {
  std::string host;
  if (!ResolveExistingPath(virtPath, &host)) return -1;
  int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return -1;
  }
  return fd;
}

bool ReadFilePrefix(const std::string& virtPath, void* dst, size_t maxBytes, size_t* got) {
  *got = 0;
  int fd = OpenForRead(virtPath);
  if (fd < 0) return false;
  bool ok = true;
  while (*got < maxBytes) {
    ssize_t r = read(fd, static_cast<char*>(dst) + *got, maxBytes - *got);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      ok = false;
      break;
    }
    if (r == 0) break;
    *got += static_cast<size_t>(r);
  }
  close(fd);
  return ok;
}

bool CreateDir(const std::string& virtPath) {
  std::string host;
  if (!ResolveCreatePath(virtPath, &host)) return false;
  bool made = mkdir(host.c_str(), 0777) == 0;
  if (!made && errno != EEXIST) return false;
  if (made) ForgetListingOf(ParentOf(host));
  struct stat st;
  return stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteFileAtomic(const std::string& virtPath, const void* data, size_t size) {
  std::string host;
  if (!ResolveCreatePath(virtPath, &host)) return false;
  std::string dir = ParentOf(host);
  std::string name = host.substr(host.rfind('/') + 1);
  std::string temp = JoinHost(dir, "." + name + ".XXXXXX");
  std::vector<char> tempBuf(temp.begin(), temp.end());
  tempBuf.push_back('\0');
  int fd = mkstemp(tempBuf.data());
  if (fd < 0) return false;
  bool ok = true;
  size_t done = 0;
  while (ok && done < size) {
    ssize_t w = write(fd, static_cast<const char*>(data) + done, size - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) ok = false;
    else done += static_cast<size_t>(w);
  }
  if (ok && fsync(fd) != 0) ok = false;
  // A file the program writes is readable like one it would have made.
  if (ok && fchmod(fd, 0644) != 0) ok = false;
  if (close(fd) != 0) ok = false;
  if (ok && rename(tempBuf.data(), host.c_str()) != 0) ok = false;
  if (!ok) {
    unlink(tempBuf.data());
    return false;
  }
  ForgetListingOf(dir);
  if (int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    fsync(dfd);
    close(dfd);
  }
  return true;
}

int RemoveWriteLeftovers(const std::string& virtDir) {
  std::string dir;
  if (!ResolveExistingPath(virtDir, &dir)) return 0;
  DIR* d = opendir(dir.c_str());
  if (d == nullptr) return 0;
  std::vector<std::string> leftovers;
  while (dirent* e = readdir(d)) {
    // ".<name>.XXXXXX" as WriteFileAtomic names its temporary files.
    const std::string name = e->d_name;
    if (name.size() < 9 || name[0] != '.' || name[name.size() - 7] != '.') continue;
    bool suffix = true;
    for (size_t i = name.size() - 6; i < name.size(); ++i)
      suffix = suffix && std::isalnum(static_cast<unsigned char>(name[i]));
    if (suffix) leftovers.push_back(name);
  }
  closedir(d);
  int removed = 0;
  for (const std::string& name : leftovers) {
    struct stat st;
    const std::string path = JoinHost(dir, name);
    if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0) ++removed;
  }
  if (removed > 0) ForgetListingOf(dir);
  return removed;
}

void ForgetDirectoryListings() {
  std::lock_guard<std::mutex> lock(g_mutex);
  g_listings.clear();
}

}  // namespace plat
