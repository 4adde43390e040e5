// Asset folders, the base directory of the archive-aware file access, and the
// cp932-aware path string functions. Paths are Windows-form ("C:\GAME\bmp\").
#pragma once
#include <string>

enum {
  PATH_SCRIPT = 1,
  PATH_BMP = 2,
  PATH_CHARA = 4,
  PATH_VOICE = 8,
  PATH_BGM = 16,
  PATH_SE = 32,
  PATH_SYSTEM = 64,
};

// Entry i is the folder of kind 2^i, ending in "\"; entry 7 is unused.
extern std::string g_assetPaths[8];

class CPathTable {
 public:
  CPathTable() = default;
  // Builds every entry from the current directory.
  void InitPaths();
  // entry = base + "\" (unless base ends in a separator) + sub-folder name.
  static void SetPath(int kind, const char* base);
  // The folder of a kind; built on first use. "" for a kind not in the table.
  static std::string GetPath(int kind);
};

// Made when the main window is created, deleted when it is destroyed.
extern CPathTable* g_pathTable;

// Always ends in "\" or "/" once set; empty at start.
extern std::string g_baseDir;
std::string GetBaseDir();
void SetBaseDir(const std::string& dir);
void ResetBaseDirToCwd();

// The program's current directory ("C:\GAME"), without a trailing "\".
std::string GetCurrentDirectoryPath();

// Cuts to the parent folder, keeping the trailing separator: 0 changed,
// 1 nothing to cut.
int StripPathComponent(std::string& path);
// Absolute, lower-case, "\"-separated form of a name (relative names are
// joined to the base directory).
std::string NormalizePath(const std::string& in);
std::string GetPathFileName(const std::string& path);
std::string GetPathExtension(const std::string& path);
std::string GetPathTitle(const std::string& path);
// In-place ASCII lower-casing that leaves double-byte characters alone.
void LowerCasePath(std::string& path);
// True when a plain file of that name exists (archives are not looked into).
bool FileExists(const std::string& path);
