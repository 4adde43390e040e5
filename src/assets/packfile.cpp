/*
 * Finds a file on the host or inside an archive, reads its bytes and decodes them into memory.
 * CPackFile::Open runs the whole path: OpenPackedFile normalises the name and locates the data,
 * LoadPackMember reads the stored bytes, and DecodePackStages undoes their coding. MakeHandle
 * gives the descriptor to the handle, and ClosePackedFile ends both. Reads use pread with an
 * explicit offset, so the position that counts is the one in the handle. Once Open has succeeded
 * the descriptor is closed, and Read and Seek work on the buffer alone.
 */
#include "assets/packfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>

#include "assets/paths.h"
#include "platform/hostfs.h"

namespace {

constexpr char kMagic[8] = {'P', 'A', 'C', 'K', 'D', 'A', 'T', '.'};
// Entries read per system call while scanning an archive.
constexpr int kEntriesPerRead = 256;

uint32_t Le32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

// Reads exactly len bytes at off; false on an error or the end of the file.
bool PreadAll(int fd, void* dst, size_t len, off_t off) {
  size_t done = 0;
  while (done < len) {
    ssize_t r = pread(fd, static_cast<char*>(dst) + done, len - done, off + static_cast<off_t>(done));
    // A signal that arrives before any byte is transferred is no error, so the call is repeated.
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    done += static_cast<size_t>(r);
  }
  return true;
}

// Takes ownership of fd: when the allocation fails the descriptor is closed here, so callers must
// not close it after a null result.
SPackHandle* MakeHandle(int fd, uint32_t base, uint32_t size) {
  SPackHandle* h = new (std::nothrow) SPackHandle;
  if (h == nullptr) {
    close(fd);
    return nullptr;
  }
  h->fd = fd;
  h->base = base;
  h->size = size;
  h->pos = 0;
  return h;
}

// Looks for member (lower-case) in one archive; the handle, or null.
SPackHandle* OpenMember(const std::string& archive, const std::string& member, SPackEntry* entry) {
  int fd = plat::OpenForRead(archive);
  if (fd < 0) return nullptr;
  // Both names are already lower-cased, member by NormalizePath and name by the scan, so an exact
  // comparison is enough. Of two entries with the same name the first in the file wins, because
  // returning true ends the scan.
  bool found = ScanPackArchive(fd, [&](const SPackEntry& e, const std::string& name) {
    if (name != member) return false;
    entry->offset = e.offset;
    entry->flags = e.flags;
    entry->decodedSize = e.decodedSize;
    entry->storedSize = e.storedSize;
    return true;
  });
  if (!found) {
    close(fd);
    return nullptr;
  }
  return MakeHandle(fd, entry->offset, entry->storedSize);
}

}  // namespace

bool ScanPackArchive(int fd, const std::function<bool(const SPackEntry&, const std::string&)>& visit) {
  uint8_t header[16];
  if (!PreadAll(fd, header, sizeof header, 0) || std::memcmp(header, kMagic, 8) != 0) return false;
  int32_t count = static_cast<int32_t>(Le32(header + 12));
  if (count <= 0) return false;
  // The buffer holds one batch, 256 * 48 = 12288 bytes, however large the announced count is.
  std::vector<uint8_t> block(static_cast<size_t>(kEntriesPerRead) * 48);
  for (int32_t first = 0; first < count; first += kEntriesPerRead) {
    int32_t batch = std::min(count - first, kEntriesPerRead);
    // The table follows the 16-byte header: the second batch has first = 256 and is read at 16 +
    // 256 * 48 = 12304.
    off_t at = 16 + static_cast<off_t>(first) * 48;
    // A short read ends the scan, but the whole entries before it count.
    ssize_t got = pread(fd, block.data(), static_cast<size_t>(batch) * 48, at);
    if (got < 0) break;
    int32_t whole = static_cast<int32_t>(got / 48);
    for (int32_t i = 0; i < whole; ++i) {
      const uint8_t* e = block.data() + static_cast<size_t>(i) * 48;
      // A name that fills all 32 bytes has no terminator.
      size_t len = strnlen(reinterpret_cast<const char*>(e), 32);
      std::string name(reinterpret_cast<const char*>(e), len);
      plat::LowerAsciiCp932(name);
      SPackEntry entry{};
      std::memcpy(entry.name, e, 32);
      entry.offset = Le32(e + 32);
      entry.flags = Le32(e + 36);
      entry.decodedSize = Le32(e + 40);
      entry.storedSize = Le32(e + 44);
      if (visit(entry, name)) return true;
    }
    if (whole < batch) break;
  }
  return false;
}

// Each stage writes into a fresh buffer that is swapped in only on success, so after a failure
// data still holds the input of the failed stage and partial output is dropped. *failedStage is
// written only on a failure.
int DecodePackStages(uint32_t stages, std::vector<uint8_t>& data, uint32_t* failedStage) {
  stages &= PACK_STAGE_MASK;
  if (stages & PACK_SCRAMBLED) Unscramble(data.data(), data.size());
  struct Stage {
    uint32_t flag;
    int (*decode)(const uint8_t*, size_t, std::vector<uint8_t>&);
  };
  // The table gives the order of undoing, which is not the numeric order of the flags: with 0x300
  // set, DecodeLzss runs first and its output feeds DecodeBwt.
  static const Stage kStages[] = {
      {PACK_RANK, DecodeRank}, {PACK_RANGE, DecodeRange},
      {PACK_LZSS, DecodeLzss}, {PACK_BWT, DecodeBwt},
  };
  for (const Stage& stage : kStages) {
    if ((stages & stage.flag) == 0) continue;
    std::vector<uint8_t> next;
    int r;
    try {
      r = stage.decode(data.data(), data.size(), next);
    } catch (const std::bad_alloc&) {
      r = PACK_DECODE_TOO_BIG;
    }
    if (r != PACK_DECODE_OK) {
      if (failedStage != nullptr) *failedStage = stage.flag;
      return r;
    }
    data.swap(next);
  }
  return PACK_DECODE_OK;
}

int LoadPackMember(int fd, const SPackEntry& entry, const std::string& what, std::vector<uint8_t>& data,
                   uint32_t* size) {
  data.clear();
  *size = 0;
  if (entry.decodedSize > kPackMaxSize || entry.storedSize > kPackMaxSize) {
    std::fprintf(stderr, "CPackFile: %s: size %u/%u beyond the limit\n", what.c_str(), entry.decodedSize,
                 entry.storedSize);
    return PACKFILE_NO_MEMORY;
  }
  // A member that does not fit in its file fails before anything is
  // allocated for it.
  struct stat st;
  // The sum is made in 64 bits. Offset 0xFFFFFFF0 plus 0x20 stored bytes gives 0x100000010; in 32
  // bits it would wrap to 0x10 and pass the test.
  if (fstat(fd, &st) != 0 || uint64_t{entry.offset} + entry.storedSize > static_cast<uint64_t>(st.st_size)) {
    std::fprintf(stderr, "CPackFile: %s: %u bytes at %u run past the file\n", what.c_str(), entry.storedSize,
                 entry.offset);
    return PACKFILE_READ_ERROR;
  }
  std::vector<uint8_t> raw;
  try {
    // The spare byte keeps raw.data() non-null for an empty member, since ReadPackedFile refuses a
    // null destination.
    raw.resize(entry.storedSize + size_t{1});
  } catch (const std::bad_alloc&) {
    return PACKFILE_NO_MEMORY;
  }
  // This handle only borrows fd and lives on the stack, so it must not go to ClosePackedFile,
  // which closes the descriptor and deletes the handle.
  SPackHandle h;
  h.fd = fd;
  h.base = entry.offset;
  h.size = entry.storedSize;
  uint32_t got = 0;
  // ReadPackedFile also returns true when the file ends early, so the count has to be compared as
  // well.
  if (!ReadPackedFile(&h, raw.data(), entry.storedSize, &got) || got != entry.storedSize) {
    std::fprintf(stderr, "CPackFile: %s: read %u of %u bytes\n", what.c_str(), got, entry.storedSize);
    return PACKFILE_READ_ERROR;
  }
  uint32_t stages = entry.flags & PACK_STAGE_MASK;
  if (stages == 0) {
    // The decoded size wins; bytes past the stored ones read as zero.
    try {
      raw.resize(entry.decodedSize + size_t{1}, 0);
    } catch (const std::bad_alloc&) {
      return PACKFILE_NO_MEMORY;
    }
    // Needed when the decoded size is the smaller one: with 10 stored and 6 decoded bytes raw
    // shrinks to 7, and raw[6] still holds a stored byte.
    raw[entry.decodedSize] = 0;
    *size = entry.decodedSize;
    data = std::move(raw);
    return PACKFILE_OK;
  }
  // Drops the spare byte, because the stages take the whole vector as their input.
  raw.resize(entry.storedSize);
  uint32_t failed = 0;
  int r = DecodePackStages(stages, raw, &failed);
  if (r != PACK_DECODE_OK) {
    std::fprintf(stderr, "CPackFile: %s: stage %#x %s\n", what.c_str(), failed,
                 r == PACK_DECODE_TOO_BIG ? "too large" : "damaged");
    return r == PACK_DECODE_TOO_BIG ? PACKFILE_NO_MEMORY : PACKFILE_READ_ERROR;
  }
  const uint32_t decoded = static_cast<uint32_t>(raw.size());
  try {
    raw.push_back(0);
  } catch (const std::bad_alloc&) {
    return PACKFILE_NO_MEMORY;
  }
  *size = decoded;
  data = std::move(raw);
  return PACKFILE_OK;
}

// A plain file wins over an archive member, and a nearer archive over one further up. For
// c:\game\bmp\a.bmp the order is the file itself, a.bmp in c:\game\bmp.dat, then bmp\a.bmp in
// c:\game.dat; the search ends at c:\. The caller owns the handle and releases it with
// ClosePackedFile.
SPackHandle* OpenPackedFile(const std::string& name, SPackEntry* entry) {
  if (name.empty() || entry == nullptr) return nullptr;
  std::string full = NormalizePath(name);
  if (int fd = plat::OpenForRead(full); fd >= 0) {
    struct stat st;
    if (fstat(fd, &st) != 0) {
      close(fd);
      return nullptr;
    }
    // Like a 32-bit file size query: too large reads as 0xFFFFFFFF.
    uint32_t size = st.st_size >= 0xFFFFFFFF ? 0xFFFFFFFFu : static_cast<uint32_t>(st.st_size);
    entry->offset = 0;
    entry->decodedSize = size;
    entry->storedSize = size;
    return MakeHandle(fd, 0, size);
  }
  std::string folder = full;
  for (;;) {
    if (StripPathComponent(folder) != 0) return nullptr;
    std::string probe = folder;
    if (StripPathComponent(probe) != 0) return nullptr;  // the drive root is no archive
    std::string member = full.substr(folder.size());
    folder.back() = '.';
    folder += "dat";
    if (SPackHandle* h = OpenMember(folder, member, entry)) return h;
  }
}

bool ReadPackedFile(SPackHandle* handle, void* dst, uint32_t len, uint32_t* got) {
  if (got != nullptr) *got = 0;
  if (handle == nullptr || dst == nullptr) return false;
  // The inner min keeps the subtraction from wrapping if pos lies past size. With size 100, pos 90
  // and len 64 the result is 10.
  uint32_t want = std::min(len, handle->size - std::min(handle->pos, handle->size));
  uint32_t done = 0;
  while (done < want) {
    ssize_t r = pread(handle->fd, static_cast<char*>(dst) + done, want - done,
                      static_cast<off_t>(handle->base) + handle->pos + done);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      // Bytes copied before the error still count: the position moves past them and *got reports
      // them.
      handle->pos += done;
      if (got != nullptr) *got = done;
      return false;
    }
    if (r == 0) break;  // the host file ends inside the member
    done += static_cast<uint32_t>(r);
  }
  handle->pos += done;
  if (got != nullptr) *got = done;
  return true;
}

int64_t SeekPackedFile(SPackHandle* handle, int64_t offset, int origin) {
  if (handle == nullptr) return -1;
  int64_t from = origin == 0 ? 0 : origin == 1 ? handle->pos : origin == 2 ? handle->size : -1;
  if (from < 0) return -1;
  int64_t to = from + offset;
  if (to < 0 || to > handle->size) return -1;
  handle->pos = static_cast<uint32_t>(to);
  return to;
}

uint32_t TellPackedFile(const SPackHandle* handle) { return handle != nullptr ? handle->pos : 0; }

bool ClosePackedFile(SPackHandle* handle) {
  if (handle == nullptr) return true;
  bool ok = handle->fd < 0 || close(handle->fd) == 0;
  delete handle;
  return ok;
}

CPackFile::~CPackFile() { Close(); }

int CPackFile::Open(const std::string& path) {
  if (path.empty()) return PACKFILE_NO_PATH;
  Close();
  path_ = path;
  // The zeroed entry matters: OpenPackedFile does not set flags for a plain file, and zero makes
  // LoadPackMember take the bytes undecoded.
  SPackEntry entry{};
  SPackHandle* h = OpenPackedFile(path, &entry);
  if (h == nullptr) return PACKFILE_NOT_FOUND;
  if (entry.decodedSize == 0xFFFFFFFFu) {
    ClosePackedFile(h);
    return PACKFILE_NO_SIZE;
  }
  entry.offset = h->base;
  const int r = LoadPackMember(h->fd, entry, path, data_, &size_);
  if (r != PACKFILE_OK) {
    ClosePackedFile(h);
    Close();
    return r;
  }
  if (!ClosePackedFile(h)) {
    Close();
    return PACKFILE_CLOSE_ERROR;
  }
  pos_ = 0;
  return PACKFILE_OK;
}

std::string CPackFile::GetPath() { return path_; }
std::string CPackFile::GetFileName() { return GetPathFileName(path_); }
std::string CPackFile::GetExtension() { return GetPathExtension(path_); }

// The pointer is valid until the buffer is released by Close, by another Open or by the
// destructor.
const char* CPackFile::GetData() {
  static const char kEmpty[1] = {0};
  return data_.empty() ? kEmpty : reinterpret_cast<const char*>(data_.data());
}

uint32_t CPackFile::GetSize() { return size_; }

int CPackFile::Close() {
  // Swapping with an empty vector frees the memory, which clear() would keep as capacity.
  std::vector<uint8_t>().swap(data_);
  size_ = 0;
  pos_ = 0;
  path_.clear();
  return 0;
}

int CPackFile::Read(void* dst, uint32_t len, uint32_t* got) {
  if (dst == nullptr) return 0;
  // pos_ never exceeds size_, thanks to this minimum and the clamp in Seek, so the subtraction
  // cannot wrap.
  uint32_t n = std::min(len, size_ - pos_);
  if (n > 0) std::memcpy(dst, data_.data() + pos_, n);
  pos_ += n;
  if (got != nullptr) *got = n;
  return 1;
}

// An origin other than 1 or 2 counts from the start. With size 100 and position 90, moving 50 from
// the position gives 140, clamped to 100.
uint32_t CPackFile::Seek(int offset, int origin) {
  int64_t from = origin == 1 ? pos_ : origin == 2 ? size_ : 0;
  int64_t to = std::clamp<int64_t>(from + offset, 0, size_);
  pos_ = static_cast<uint32_t>(to);
  return pos_;
}
