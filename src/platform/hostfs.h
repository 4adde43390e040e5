// Host files seen through the program's Windows-form paths.
//
// The program believes it runs in a fixed virtual directory, C:\GAME. Paths
// below it map to the host directory chosen as the root (by default the
// process's working directory, captured on first use); the virtual file
// C:\GAME.DAT maps to "<parent of root>/<name of root>.dat". Every component
// is found case-insensitively (ASCII letters only, cp932-aware; host names in
// UTF-8 are compared after conversion to cp932), the exact spelling winning
// when several match. "." and ".." are resolved on the virtual path.
//
// Virtual paths use "\" or "/" as separators, any case, and must carry the
// drive ("c:\game\save\Config.dat"); anything outside C:\GAME and C:\GAME.DAT
// does not exist.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// The virtual working directory, without a trailing separator: "C:\GAME".
// Stands in for GetCurrentDirectoryA.
std::string GetCurrentDir();

// Chooses the host directory the virtual root stands for (tests point it at
// a temporary game directory). An empty string goes back to the process's
// working directory. Forgets every cached listing.
void SetHostRoot(const std::string& hostDir);
std::string GetHostRoot();

// The host path of an existing file or directory; false when it is missing.
bool ResolveExistingPath(const std::string& virtPath, std::string* hostPath);
// The host path to create a file or directory at: the parent must exist
// (found case-insensitively); the last component keeps an existing entry
// that matches it, otherwise it is spelled exactly as given.
bool ResolveCreatePath(const std::string& virtPath, std::string* hostPath);

enum PathKind { kPathMissing = 0, kPathFile = 1, kPathDirectory = 2 };
// What lies at a virtual path (the FindFirstFile probe).
int ProbePath(const std::string& virtPath);

// A read-only host descriptor for the file, or -1. The caller closes it.
int OpenForRead(const std::string& virtPath);
// Reads at most maxBytes from the start of the file. False when it does not
// open or a read fails; *got receives the count read.
bool ReadFilePrefix(const std::string& virtPath, void* dst, size_t maxBytes, size_t* got);

// Creates one directory (its parent must exist). True when it exists after.
bool CreateDir(const std::string& virtPath);
// Replaces the whole file: writes a temporary file beside it, flushes it and
// renames it into place, so the old content or the new one survives a crash,
// never a part. False (old file untouched) on any failure.
bool WriteFileAtomic(const std::string& virtPath, const void* data, size_t size);
// Removes the temporary files a write killed midway left in the directory;
// the count removed.
int RemoveWriteLeftovers(const std::string& virtDir);

// Drops the cached directory listings (they also refresh on their own when
// a directory's modification time changes).
void ForgetDirectoryListings();

// ASCII A-Z to a-z in place, stepping over the second byte of each cp932
// double-byte character (a lead byte is 0x80-0xA0 or 0xE0-0xFF).
void LowerAsciiCp932(std::string& text);
inline bool IsCp932LeadByte(uint8_t c) { return (c >= 0x80 && c <= 0xA0) || c >= 0xE0; }

}  // namespace plat
