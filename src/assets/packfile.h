// "PACKDAT." archives and the archive-aware file reader.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "assets/pack_decode.h"

// One archive entry as stored (48 bytes, little-endian).
struct SPackEntry {
  char name[32];          // cp932, zero-terminated unless it fills all 32 bytes
  uint32_t offset;        // of the stored bytes from the start of the archive
  uint32_t flags;         // PACK_* stages, low 24 bits
  uint32_t decodedSize;
  uint32_t storedSize;
};
static_assert(sizeof(SPackEntry) == 48);

// An open member: the host file and the window of it the member occupies.
// Reads and seeks stay inside [0, size) of the member, so a streaming reader
// never strays into the next member. A plain file is a member at base 0.
struct SPackHandle {
  int fd = -1;
  uint32_t base = 0;  // offset of the member's first stored byte in the host file
  uint32_t size = 0;  // stored size
  uint32_t pos = 0;   // read position inside the member
};

// Finds a name as a plain file or as a member of the archive of its folder or
// of a folder further up. Null when the name is empty or nothing is found.
// The caller clears *entry first; on success it holds the member's offset,
// flags and sizes (a plain file: offset 0, flags untouched, both sizes the
// file size).
SPackHandle* OpenPackedFile(const std::string& name, SPackEntry* entry);
// Reads up to len bytes at the handle's position; *got the count (0 at the
// end). False on an I/O error.
bool ReadPackedFile(SPackHandle* handle, void* dst, uint32_t len, uint32_t* got);
// origin 0 from the start, 1 from the position, 2 from the end; the new
// position, or -1 (position unchanged) when it would leave [0, size].
int64_t SeekPackedFile(SPackHandle* handle, int64_t offset, int origin);
uint32_t TellPackedFile(const SPackHandle* handle);
// False when closing the descriptor failed. Frees the handle either way.
bool ClosePackedFile(SPackHandle* handle);

// Calls visit with each whole entry of the archive open as fd and its name
// lower-cased, in file order, until visit returns true. False when the file
// is no archive or no visit returned true.
bool ScanPackArchive(int fd, const std::function<bool(const SPackEntry&, const std::string&)>& visit);
// Undoes the coding stages flagged (PACK_*) in place; a PACK_DECODE_*
// result, and on a failure the stage that failed.
int DecodePackStages(uint32_t stages, std::vector<uint8_t>& data, uint32_t* failedStage = nullptr);
// Reads the member an entry describes (offset from the start of the file
// open as fd) and undoes its stages: data the decoded bytes and one zero
// byte, *size their count. A PACKFILE_* result; what names it in messages.
int LoadPackMember(int fd, const SPackEntry& entry, const std::string& what, std::vector<uint8_t>& data,
                   uint32_t* size);

// Results of CPackFile::Open.
enum {
  PACKFILE_OK = 0,
  PACKFILE_NO_PATH = -1,
  PACKFILE_NOT_FOUND = 1,
  PACKFILE_NO_SIZE = 2,
  PACKFILE_NO_MEMORY = 3,   // also: a size beyond kPackMaxSize
  PACKFILE_READ_ERROR = 4,  // also: a truncated member or a damaged stream
  PACKFILE_CLOSE_ERROR = 5,
};

// A whole file loaded into memory.
class CDataFile {
 public:
  virtual int Open(const std::string& path) = 0;
  virtual std::string GetPath() = 0;
  virtual std::string GetFileName() = 0;
  virtual std::string GetExtension() = 0;
  virtual const char* GetData() = 0;
  virtual uint32_t GetSize() = 0;
  virtual int Close() = 0;
  virtual int Read(void* dst, uint32_t len, uint32_t* got) = 0;
  virtual uint32_t Seek(int offset, int origin) = 0;
  virtual ~CDataFile() = default;
};

class CPackFile : public CDataFile {
 public:
  CPackFile() = default;
  ~CPackFile() override;
  CPackFile(const CPackFile&) = delete;
  CPackFile& operator=(const CPackFile&) = delete;

  // Loads and decodes the whole member; PACKFILE_* result.
  int Open(const std::string& path) override;
  std::string GetPath() override;
  std::string GetFileName() override;
  std::string GetExtension() override;
  // The loaded bytes, always followed by one zero byte.
  const char* GetData() override;
  uint32_t GetSize() override;
  int Close() override;
  // 0 when dst is null; otherwise copies what is left up to len and returns 1.
  int Read(void* dst, uint32_t len, uint32_t* got) override;
  // origin 0/1/2 as in SeekPackedFile, clamped to [0, size]; the new position.
  uint32_t Seek(int offset, int origin) override;

 private:
  std::vector<uint8_t> data_;  // size_ bytes and the zero byte
  uint32_t size_ = 0;
  uint32_t pos_ = 0;
  std::string path_;
};
