// Surfaces: pixel store allocation, pixel access, fills, BMP reading and the
// conversion of a packed DIB into 32-bit pixels.
#include "gfx/dib.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <new>

#include "assets/packfile.h"
#include "assets/paths.h"
#include "platform/cpu.h"

CDib* cdib[CDIB_COUNT] = {};
int g_cpuLevel = 0;

// Worked out on the first call and cached, 0 meaning not yet known. CPUID leaf 1 reports MMX in
// bit 23 of EDX and CMOV in bit 15; the CDib constructor picks its core by the result.
int GetCpuLevel() {
  if (g_cpuLevel != 0) return g_cpuLevel;
  if (!plat::HasCpuId()) {
    // Not an x86: the packed code's results are what every player saw.
    g_cpuLevel = 4;
    return g_cpuLevel;
  }
  const uint32_t edx = plat::CpuId(1).edx;
  const bool mmx = (edx >> 23) & 1, cmov = (edx >> 15) & 1;
  g_cpuLevel = !mmx ? 2 : (!cmov ? 3 : 4);
  return g_cpuLevel;
}

namespace {

// Bytes are joined one by one, so p needs no alignment. The top byte is widened to unsigned first
// because shifting it by 24 as an int could run into the sign bit.
uint32_t Le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t{p[3]} << 24; }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
void Put32(uint8_t* p, uint32_t v) {
  p[0] = v & 0xFF;
  p[1] = (v >> 8) & 0xFF;
  p[2] = (v >> 16) & 0xFF;
  p[3] = v >> 24;
}

bool SupportedDepth(int bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Must pass before any stride or block size is computed from a file's dimensions; the product is
// taken in 64 bits so that it cannot wrap.
bool SaneSize(int64_t w, int64_t h) {
  return w >= 1 && h >= 1 && w <= kDibMaxSide && h <= kDibMaxSide && w * h <= kDibMaxPixels;
}

// Bytes of the colour table (or masks) of a packed DIB before its rows.
int64_t TableBytes(int bits, uint32_t compression) {
  // Four bytes for each possible index: 8 bytes at depth 1, 64 at 4 and 1024 at 8. Deeper pictures
  // have only the three 4-byte masks that compression 3 (bit fields) brings.
  if (bits < 16) return (int64_t{1} << std::max(bits, 0)) * 4;
  return compression == 3 ? 12 : 0;
}

// BMP rows are padded to a multiple of four bytes: 5 pixels at 24 bits fill 15 bytes and take 16.
int64_t RowStride(int bits, int64_t w) { return ((bits * w + 31) / 32) * 4; }

}  // namespace

// Repacks a BMP file into the one layout LoadFromDib reads: a 40-byte header, a full-sized table,
// then the rows with no gap before them. Returns null when the file is refused; depth, if given,
// is set once the signature matches, even if a later test fails.
std::unique_ptr<DibBlock> BuildPackedDib(const uint8_t* file, size_t size, int* depth) {
  // 54 is the 14-byte file header plus the 40-byte picture header, so the fixed-offset reads below
  // stay inside the file.
  if (!file || size < 54) return nullptr;
  if (file[0] != 'B' || file[1] != 'M') return nullptr;
  const uint32_t rowsOffset = Le32(file + 10);
  const uint32_t headerSize = Le32(file + 14);
  const int32_t width = static_cast<int32_t>(Le32(file + 18));
  const int32_t height = static_cast<int32_t>(Le32(file + 22));
  const int bits = Le16(file + 28);
  const uint32_t compression = Le32(file + 30);
  const uint32_t colorsUsed = Le32(file + 46);
  if (depth) *depth = bits;
  if (headerSize < 40 || 14 + uint64_t{headerSize} > size) {
    std::fprintf(stderr, "bmp: header of %u bytes does not fit a file of %zu\n", headerSize, size);
    return nullptr;
  }
  if (height <= 0) return nullptr;  // top-down rows are not read
  if (!SaneSize(width, height)) {
    std::fprintf(stderr, "bmp: refused a picture of %d x %d\n", width, height);
    return nullptr;
  }

  if (!SupportedDepth(bits)) {
    std::fprintf(stderr, "bmp: refused a depth of %d bits\n", bits);
    return nullptr;
  }
  const int64_t table = TableBytes(bits, compression);
  const int64_t stride = RowStride(bits, width);
  const int64_t image = stride * height;
  // Never more picture than the file can fill: a file may end inside its
  // top row (writers that drop the last padding), not before.
  const int64_t present = rowsOffset < size ? static_cast<int64_t>(size - rowsOffset) : 0;
  // With a stride of 16 and 10 rows the picture needs 160 bytes: a file holding 144 of them
  // passes, one holding 143 does not.
  if (image - present > stride) {
    std::fprintf(stderr, "bmp: %d x %d rows need %lld bytes, the file holds %lld\n", width, height,
                 static_cast<long long>(image), static_cast<long long>(present));
    return nullptr;
  }
  auto block = std::make_unique<DibBlock>();
  try {
    // Zero-filled, so table entries and row bytes the file does not hold read as 0.
    block->assign(static_cast<size_t>(40 + table + image + 4), 0);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  uint8_t* out = block->data();
  std::memcpy(out, file + 14, 40);
  // Only the first 40 bytes of a longer header were copied, so its size field must say 40. The two
  // colour counts are cleared because the block always carries the full table.
  Put32(out + 0, 40);
  Put32(out + 32, 0);
  Put32(out + 36, 0);

  int64_t stored = colorsUsed ? int64_t{colorsUsed} * 4 : table;
  if (compression == 3) stored += 12;
  // Keeps a large colour count in the file from writing past the space reserved for the table. An
  // 8-bit picture with 16 colours copies 64 of the 1024 bytes.
  stored = std::min(stored, table);
  const uint64_t tableAt = 14 + uint64_t{headerSize};
  if (tableAt < size) {
    const uint64_t n = std::min<uint64_t>(stored, size - tableAt);
    std::memcpy(out + 40, file + tableAt, n);
  }
  if (rowsOffset < size) {
    const uint64_t n = std::min<uint64_t>(image, size - rowsOffset);
    std::memcpy(out + 40 + table, file + rowsOffset, n);
  }
  return block;
}

// ---- CDibCore ----

CDibCore::CDibCore() = default;

CDibCore::~CDibCore() { Destroy(); }

int CDibCore::Create(int w, int h) { return Allocate(w, h); }

// Returns 1 on every path, so the result does not tell whether it worked: bits is null afterwards
// if there is no surface. The old pixels are dropped first, whatever happens next.
int CDibCore::Allocate(int w, int h) {
  Destroy();
  if (w <= 0 || h <= 0) return 1;
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  if (flags & DIB_FLAG_SECTION) {
    // The back buffer: zeroed memory the window's paint reads directly.
    void* mem = std::calloc(bytes, 1);
    if (!mem) return 1;
    section = mem;
    bits = static_cast<uint8_t*>(mem);
  } else {
    block = new (std::nothrow) uint8_t[bytes + 7];
    if (!block) return 1;
    // Rounds up to a multiple of 8, for which the 7 spare bytes leave room: an address ending in 5
    // moves on by 3. block keeps the address to delete.
    bits = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(block) + 7) & ~uintptr_t{7});
  }
  rows = new (std::nothrow) uint8_t*[static_cast<size_t>(h)];
  if (!rows) {
    // Gives the pixels back too, so bits is never left set without its row table.
    Destroy();
    return 1;
  }
  rect = RECT{0, 0, w, h};
  pitch = w * 4;
  for (int y = 0; y < h; ++y) rows[y] = bits + static_cast<size_t>(y) * static_cast<size_t>(pitch);
  return 1;
}

int CDibCore::Resize(int w, int h) {
  // An unchanged size keeps the surface and its old pixels; any other size discards them.
  if (bits && rect.right == w && rect.bottom == h) return 0;
  return Create(w, h);
}

// section came from calloc and block from new[], so each is released its own way; bits only points
// into one of them. Everything is reset, so a second call does no harm. flags is left alone, so a
// later Allocate uses the same kind of memory.
int CDibCore::Destroy() {
  if (section) std::free(section);
  section = nullptr;
  memDC = nullptr;
  delete[] block;
  block = nullptr;
  delete[] rows;
  rows = nullptr;
  bits = nullptr;
  rect = RECT{};
  pitch = 0;
  return 0;
}

void CDibCore::GetSize(int* w, int* h) const {
  if (w) *w = rect.right;
  if (h) *h = rect.bottom;
}

RECT* CDibCore::ClipRect(RECT* out, const RECT* in) const {
  // Taken as a copy, so out may be the same rectangle as in. If the two do not overlap, the result
  // has left >= right or top >= bottom, which the caller has to test as Fill does.
  const RECT r = in ? *in : rect;
  out->left = std::max(r.left, rect.left);
  out->top = std::max(r.top, rect.top);
  out->right = std::min(r.right, rect.right);
  out->bottom = std::min(r.bottom, rect.bottom);
  return out;
}

int CDibCore::SetColorKey(uint32_t rgb) {
  colorKey = rgb & 0xFFFFFF;
  return 0;
}

void CDibCore::SetColorKeyRgb(int r, int g, int b) {
  colorKey = static_cast<uint32_t>(r << 16 | g << 8 | b);
}

int CDibCore::SetColorKeyFromPixel(int x, int y) {
  const uint8_t* p = GetPixelPtr(x, y);
  if (!p) return 1;
  uint32_t v;
  std::memcpy(&v, p, 4);
  colorKey = v & 0xFFFFFF;
  return 0;
}

// The bounds test the other pixel accessors rely on: null outside the surface or when there are no
// pixels.
uint8_t* CDibCore::GetPixelPtr(int x, int y) const {
  if (!bits || x < 0 || y < 0 || x >= rect.right || y >= rect.bottom) return nullptr;
  return rows[y] + static_cast<size_t>(x) * 4;
}

void CDibCore::SetPixel(int x, int y, uint32_t value) {
  if (uint8_t* p = GetPixelPtr(x, y)) std::memcpy(p, &value, 4);
}

uint32_t CDibCore::GetPixel(int x, int y) const {
  const uint8_t* p = GetPixelPtr(x, y);
  // The same value as a black pixel with alpha 0, so the result alone does not show that (x, y)
  // was outside.
  if (!p) return 0;
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

int CDibCore::Fill(uint32_t colour, const RECT* r) {
  if (!bits) return 1;
  // All bits set stands for the surface's fillColor, not for white; 0x00FFFFFF fills with white at
  // alpha 0.
  if (colour == 0xFFFFFFFFu) colour = fillColor;
  RECT c;
  ClipRect(&c, r);
  if (c.left >= c.right || c.top >= c.bottom) return 0;
  const int n = c.right - c.left;
  for (int y = c.top; y < c.bottom; ++y) {
    uint32_t* row = reinterpret_cast<uint32_t*>(rows[y]) + c.left;
    std::fill(row, row + n, colour);
  }
  return 0;
}

// Takes the block over and frees it on return. Gives 0 when loaded, 2 for an unsupported depth and
// 1 for other failures.
int CDibCore::LoadFromDib(std::unique_ptr<DibBlock> dibBlock, int) {
  if (!dibBlock || dibBlock->size() < 40) return 1;
  const uint8_t* hdr = dibBlock->data();
  const int32_t w = static_cast<int32_t>(Le32(hdr + 4));
  const int32_t h = static_cast<int32_t>(Le32(hdr + 8));
  const int depth = Le16(hdr + 14);
  const uint32_t compression = Le32(hdr + 16);
  if (!SaneSize(w, h)) {
    std::fprintf(stderr, "dib: refused a picture of %d x %d\n", w, h);
    return 1;
  }
  const int64_t rowsAt = 40 + (depth <= 8 ? TableBytes(depth, compression) : (compression == 3 ? 12 : 0));
  const int64_t stride = depth == 32 ? int64_t{w} * 4 : RowStride(depth, w);
  // Checked before any row is read, since the loops below trust the header's size and depth.
  if (SupportedDepth(depth) && static_cast<int64_t>(dibBlock->size()) < rowsAt + stride * h) {
    std::fprintf(stderr, "dib: picture block shorter than its rows\n");
    return 1;
  }
  // The depth before the size: a refused picture leaves the surface alone.
  if (!SupportedDepth(depth)) return 2;
  Resize(w, h);
  // Resize does not report a failed allocation, so the pixels themselves are tested.
  if (!bits) return 1;
  const uint8_t* table = hdr + 40;
  auto tableColour = [table](unsigned i) {
    const uint8_t* e = table + i * 4;
    return uint32_t{e[0]} | uint32_t{e[1]} << 8 | uint32_t{e[2]} << 16;
  };
  for (int y = 0; y < h; ++y) {
    // The block stores its bottom row first: with 10 rows, y 0 reads stored row 9.
    const uint8_t* s = hdr + rowsAt + stride * (h - 1 - y);
    uint32_t* d = reinterpret_cast<uint32_t*>(rows[y]);
    switch (depth) {
      case 1:
        // The leftmost pixel is the highest bit: x 10 is in byte 1, shifted down by 5.
        for (int x = 0; x < w; ++x) d[x] = tableColour((s[x >> 3] >> (7 - (x & 7))) & 1);
        break;
      case 4:
        // Two pixels a byte, the even x in the high half.
        for (int x = 0; x < w; ++x) d[x] = tableColour((x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4));
        break;
      case 8:
        for (int x = 0; x < w; ++x) d[x] = tableColour(s[x]);
        break;
      case 16:
        for (int x = 0; x < w; ++x) {
          const uint32_t v = Le16(s + x * 2);
          // Five bits a channel, blue lowest, each moved to the top of its byte. The low three
          // bits stay 0, so a full 31 becomes 248.
          d[x] = ((v & 0x1F) << 3) | (((v >> 5) & 0x1F) << 11) | (((v >> 10) & 0x1F) << 19);
        }
        break;
      case 24:
        for (int x = 0; x < w; ++x)
          d[x] = uint32_t{s[x * 3]} | uint32_t{s[x * 3 + 1]} << 8 | uint32_t{s[x * 3 + 2]} << 16;
        break;
      case 32:
        // The fourth byte is kept as stored, whereas the other depths leave alpha 0.
        std::memcpy(d, s, static_cast<size_t>(w) * 4);
        break;
    }
  }
  return 0;
}

// ---- CDib ----

CDib::CDib() {
  if (GetCpuLevel() >= 3)
    core = new CDibCoreMmx;
  else
    core = new CDibCorePlain;
}

CDib::~CDib() { delete core; }

bool CDib::Create(HWND, int width, int height, int) {
  // Sizes are cut to 16 bits, so 65536 becomes 0 and leaves the surface without pixels; the result
  // is true all the same.
  core->Create(static_cast<uint16_t>(width), static_cast<uint16_t>(height));
  core->SetColorKey(0x00FF00);
  return true;
}

bool CDib::LoadFile(HWND, const char* name) { return name && Load(name, 0) == 0; }

int CDib::Load(const std::string& name, int) {
  std::unique_ptr<DibBlock> b = ReadBmp(name);
  if (b && LoadFromDib(std::move(b), 0) == 0) {
    loadState = 3;
    return 0;
  }
  loadState = 4;
  return 1;
}

std::unique_ptr<DibBlock> CDib::ReadBmp(const std::string& name) {
  std::string path;
  // A name with a drive letter is used as it stands; others are taken from the current directory.
  if (name.size() >= 2 && name[1] == ':')
    path = name;
  else
    path = GetCurrentDirectoryPath() + "\\" + name;
  CPackFile file;
  if (file.Open(path) != PACKFILE_OK) return nullptr;
  // Starts from the old value, so a file rejected before its depth is read leaves sourceBitDepth
  // unchanged.
  int depth = sourceBitDepth;
  std::unique_ptr<DibBlock> b =
      BuildPackedDib(reinterpret_cast<const uint8_t*>(file.GetData()), file.GetSize(), &depth);
  sourceBitDepth = depth;
  // The block holds its own copy of the data, so the file can be closed before it is used.
  file.Close();
  return b;
}

int CDib::LoadFromDib(std::unique_ptr<DibBlock> b, int ignored) { return core->LoadFromDib(std::move(b), ignored); }

bool CDib::FillRect(int x, int y, int w, int h, uint32_t colour) {
  auto clamp = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  const RECT r{x, y, clamp(int64_t{x} + w), clamp(int64_t{y} + h)};
  return core->Fill(colour, &r) == 0;
}
