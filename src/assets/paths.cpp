/*
 * Builds and takes apart cp932 paths and keeps the base folder and the asset folders in globals.
 * Both are filled from the current directory on first use if nothing has set them. The scans run
 * forward from the start of a string and step over double-byte characters, because a trail byte
 * can equal a backslash. NormalizePath joins relative names to the base folder and gives the
 * lower-case form that the archive lookup compares.
 */
#include "assets/paths.h"

#include <cstdint>
#include <cstdio>

#include "platform/hostfs.h"

std::string g_assetPaths[8];
CPathTable* g_pathTable = nullptr;
std::string g_baseDir;

namespace {

// Indexed by the bit number of the kind: kind 4 is 1 << 2 and gives "chara\\". KindIndex returns
// at most 6, so the null is never appended.
const char* const kSubFolders[8] = {
    "script\\", "bmp\\", "chara\\", "voice\\", "bgm\\", "se\\", "system\\", nullptr,
};

bool IsLead(char c) { return plat::IsCp932LeadByte(static_cast<uint8_t>(c)); }
bool IsSep(char c) { return c == '\\' || c == '/'; }

// The table index of a kind, or -1 when it is not one of the seven.
int KindIndex(int kind) {
  for (int i = 0; i < 7; ++i) {
    if (kind == (1 << i)) return i;
  }
  return -1;
}

bool EndsInSeparator(const std::string& s) {
  // A trail byte equal to "\" does not count: find the last character start.
  size_t i = 0, last = std::string::npos;
  while (i < s.size()) {
    last = i;
    i += (IsLead(s[i]) && i + 1 < s.size()) ? 2 : 1;
  }
  // For the bytes 0x83 0x5C the last character starts at 0, so last + 1 is 1, not 2, and the 0x5C
  // is not taken for a separator.
  return last != std::string::npos && last + 1 == s.size() && IsSep(s[last]);
}

// Where the file-name part begins: after the last separator.
size_t FileNameStart(const std::string& path) {
  size_t start = 0;
  for (size_t i = 0; i < path.size(); ++i) {
    if (IsLead(path[i])) {
      ++i;
    } else if (IsSep(path[i])) {
      start = i + 1;
    }
  }
  return start;
}

// The position of the last "." in a file name, or npos.
size_t LastDot(const std::string& name) {
  size_t dot = std::string::npos;
  for (size_t i = 0; i < name.size(); ++i) {
    if (IsLead(name[i])) ++i;
    else if (name[i] == '.') dot = i;
  }
  return dot;
}

}  // namespace

void CPathTable::InitPaths() {
  std::string cwd = GetCurrentDirectoryPath();
  for (int i = 0; i < 7; ++i) SetPath(1 << i, cwd.c_str());
}

// Kind 2 with base "c:\game" stores "c:\game\bmp\"; an unknown kind or a null base changes
// nothing.
void CPathTable::SetPath(int kind, const char* base) {
  int index = KindIndex(kind);
  if (index < 0 || base == nullptr) return;
  std::string entry = base;
  if (!EndsInSeparator(entry)) entry += '\\';
  entry += kSubFolders[index];
  g_assetPaths[index] = entry;
}

std::string CPathTable::GetPath(int kind) {
  int index = KindIndex(kind);
  if (index < 0) {
    std::fprintf(stderr, "GetPath: no asset kind %d\n", kind);
    return "";
  }
  if (g_assetPaths[index].empty()) SetPath(kind, GetCurrentDirectoryPath().c_str());
  return g_assetPaths[index];
}

std::string GetBaseDir() {
  if (g_baseDir.empty()) SetBaseDir(GetCurrentDirectoryPath());
  return g_baseDir;
}

void SetBaseDir(const std::string& dir) {
  g_baseDir = dir;
  // The closing separator lets NormalizePath append a name directly.
  if (!g_baseDir.empty() && !EndsInSeparator(g_baseDir)) g_baseDir += '\\';
}

void ResetBaseDirToCwd() { SetBaseDir(GetCurrentDirectoryPath()); }

std::string GetCurrentDirectoryPath() { return plat::GetCurrentDir(); }

// Cuts the last component and keeps the separator before it: "c:\a\b.txt" becomes "c:\a\", then
// "c:\". Returns 0 when the path changed and 1, with the path untouched, when nothing can be cut,
// which ends the search in OpenPackedFile.
int StripPathComponent(std::string& path) {
  if (path.empty()) return 1;
  size_t start = 0;
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // A network path: the server name is never cut.
    size_t i = 2;
    bool found = false;
    for (; i < path.size(); ++i) {
      if (IsLead(path[i])) {
        ++i;
      } else if (IsSep(path[i])) {
        found = true;
        break;
      }
    }
    if (!found) return 1;
    start = i + 1;
  }
  size_t last = std::string::npos, prev = std::string::npos;
  bool endsInSep = start > 0;  // "\\server\" ends in the separator before the scan
  for (size_t i = start; i < path.size(); ++i) {
    if (IsLead(path[i])) {
      // An unfinished double-byte character counts like a trailing separator.
      endsInSep = i + 1 >= path.size();
      ++i;
      continue;
    }
    endsInSep = IsSep(path[i]);
    if (endsInSep) {
      prev = last;
      last = i;
    }
  }
  if (endsInSep) {
    // No earlier separator means this is a root such as "c:\" or "\\server\share\".
    if (prev == std::string::npos) return 1;
    path.resize(prev + 1);
    return 0;
  }
  // A name without a separator gains one instead of losing anything: "c:" becomes "c:\".
  if (last == std::string::npos) {
    path += '\\';
    return 0;
  }
  path.resize(last + 1);
  return 0;
}

std::string NormalizePath(const std::string& in) {
  std::string out;
  bool absolute = (in.size() >= 2 && in[0] == '\\' && in[1] == '\\');
  for (size_t i = 0; !absolute && i < in.size(); ++i) {
    if (IsLead(in[i])) ++i;
    else if (in[i] == ':') absolute = true;
  }
  if (absolute) {
    out = in;
  } else {
    std::string base = GetBaseDir();
    size_t i = 0;
    for (;;) {
      // Only leading dot parts are resolved. With base "c:\game\", "../Bmp/A.bmp" cuts the base to
      // "c:\" and ends as "c:\bmp\a.bmp". At a root the cut fails and the base stays as it is.
      if (in.compare(i, 3, "..\\") == 0 || in.compare(i, 3, "../") == 0) {
        i += 3;
        StripPathComponent(base);
      } else if (in.compare(i, 2, ".\\") == 0 || in.compare(i, 2, "./") == 0) {
        // A leading separator is skipped too, so "\bmp\a.bmp" is still relative to the base
        // folder.
        i += 2;
      } else if (i < in.size() && IsSep(in[i])) {
        i += 1;
      } else {
        break;
      }
    }
    out = base + in.substr(i);
  }
  for (size_t i = 0; i < out.size(); ++i) {
    if (IsLead(out[i])) ++i;
    else if (out[i] == '/') out[i] = '\\';
  }
  LowerCasePath(out);
  return out;
}

std::string GetPathFileName(const std::string& path) { return path.substr(FileNameStart(path)); }

// The dot is sought in the file name alone, so "c:\v1.2\readme" has no extension; "a.tar.gz" gives
// "gz".
std::string GetPathExtension(const std::string& path) {
  std::string name = GetPathFileName(path);
  size_t dot = LastDot(name);
  return dot == std::string::npos ? "" : name.substr(dot + 1);
}

std::string GetPathTitle(const std::string& path) {
  std::string name = GetPathFileName(path);
  size_t dot = LastDot(name);
  return dot == std::string::npos ? name : name.substr(0, dot);
}

void LowerCasePath(std::string& path) { plat::LowerAsciiCp932(path); }

// Looks only for a file on the host; archives are not searched.
bool FileExists(const std::string& path) {
  return plat::ProbePath(NormalizePath(path)) == plat::kPathFile;
}
