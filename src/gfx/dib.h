// Drawing surfaces: 32-bit pixel stores (bytes blue, green, red, alpha; rows
// top-down, pitch = width * 4), BMP loading, and the shared slot array.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/types.h"

// The program draws through CDib, which owns one CDibCore and forwards nearly all its calls to it;
// the core holds the memory, row table, colour key and clip fields. The object called is the
// destination of a raster call and the source is passed as another CDib. The five basic raster
// operations are pure virtual and come in two variants chosen at construction, while quad mapping,
// rotation and displacement are declared once in the base. Pixels must exist, through Create,
// Resize or a load, before there is anything to draw on. CDisplaceMap carries the per-pixel
// offsets handed to BltDisplace, and cdib shares surfaces by slot number.
class CDib;
class CDisplaceMap;

// The one defined flag bit: the surface is the window's back buffer.
constexpr uint32_t DIB_FLAG_SECTION = 0x80000000u;

// Slot numbers of cdib with fixed uses.
constexpr int CDIB_SCREEN = 0;
constexpr int CDIB_STAGE = 1;
constexpr int CDIB_TRANSITION_WORK = 31;
constexpr int CDIB_ICON_WORK = 60;
constexpr int CDIB_BACK_BUFFER = 64;
constexpr int CDIB_BACKUP = 65;
constexpr int CDIB_STAGE_COPY = 66;
// One more than the highest slot, 66; a new slot above it needs this raised too, because it sizes
// the cdib array.
constexpr int CDIB_COUNT = 67;

// Bounds on a picture read from a file.
constexpr int kDibMaxSide = 16384;
// Equals 16384 * 16384, so at four bytes a pixel the largest picture takes 1 GiB. Both loading
// steps apply these bounds; Create and Resize do not.
constexpr int64_t kDibMaxPixels = int64_t{1} << 28;

// A packed DIB: the 40-byte information header, the colour table (or the
// three masks) and the bottom-up rows, as ReadBmp builds it.
using DibBlock = std::vector<uint8_t>;

// Builds a packed DIB from the bytes of a BMP file. Null for anything that is
// not a loadable BMP (not "BM", short, top-down, bad size). When depth is not
// null it receives the file's bit depth as soon as the header is read.
std::unique_ptr<DibBlock> BuildPackedDib(const uint8_t* file, size_t size, int* depth);

// Processor level: 1 no CPUID, 2 no MMX, 3 MMX without CMOV, 4 both.
extern int g_cpuLevel;
// Use this rather than reading g_cpuLevel, which stays 0 until the first call.
int GetCpuLevel();

// Owns its memory through raw pointers, so copying is deleted: two copies would free the same
// store. The destructor is virtual because CDib deletes the core through this base type.
class CDibCore {
 public:
  CDibCore();
  virtual ~CDibCore();
  CDibCore(const CDibCore&) = delete;
  CDibCore& operator=(const CDibCore&) = delete;

  // Takes the block over and frees it on return, whatever the result. The block needs the layout
  // BuildPackedDib produces, and the surface is resized to the picture.
  virtual int LoadFromDib(std::unique_ptr<DibBlock> block, int ignored);

  // Raster operations; each returns 0 whether or not it drew.
  virtual int BltKey(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip) = 0;
  virtual int Blt(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip) = 0;
  virtual int BltAlpha(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip) = 0;
  // The destination factor comes before the source factor. Both are uint32_t, so swapping them
  // compiles without a word; the same order holds in the mapping and rotation calls.
  virtual int BltBlend(CDib* src, int x, int y, uint32_t dstFactor, uint32_t srcFactor, const RECT* srcRect,
                       const SIZE* dstSize, RECT* clip) = 0;
  virtual int BltAlphaBlend(CDib* src, int x, int y, uint32_t dstFactor, uint32_t srcFactor, const RECT* srcRect,
                            const SIZE* dstSize, RECT* clip) = 0;

  // Quad mapping and rotation, shared by both variants. 0 drawn or nothing to
  // draw, 1 the destination quad cannot be filled.
  virtual int MapQuadKey(CDib* src, const POINT srcQuad[4], const POINT dstQuad[4], RECT* clip, int edgeMode);
  virtual int MapRectToQuadKey(CDib* src, const RECT* srcRect, const POINT dstQuad[4], RECT* clip);
  virtual int MapQuadToRectKey(CDib* src, const POINT srcQuad[4], const RECT* dstRect, RECT* clip);
  virtual int MapQuad(CDib* src, const POINT srcQuad[4], const POINT dstQuad[4], RECT* clip, int edgeMode);
  virtual int MapRectToQuad(CDib* src, const RECT* srcRect, const POINT dstQuad[4], RECT* clip);
  virtual int MapQuadToRect(CDib* src, const POINT srcQuad[4], const RECT* dstRect, RECT* clip);
  virtual int MapQuadKeyBlend(CDib* src, const POINT srcQuad[4], const POINT dstQuad[4], uint32_t dstFactor,
                              uint32_t srcFactor, RECT* clip, int edgeMode);
  virtual int MapRectToQuadKeyBlend(CDib* src, const RECT* srcRect, const POINT dstQuad[4], uint32_t dstFactor,
                                    uint32_t srcFactor, RECT* clip);
  virtual int MapQuadToRectKeyBlend(CDib* src, const POINT srcQuad[4], const RECT* dstRect, uint32_t dstFactor,
                                    uint32_t srcFactor, RECT* clip);
  virtual int MapQuadBlend(CDib* src, const POINT srcQuad[4], const POINT dstQuad[4], uint32_t dstFactor,
                           uint32_t srcFactor, RECT* clip, int edgeMode);
  virtual int MapRectToQuadBlend(CDib* src, const RECT* srcRect, const POINT dstQuad[4], uint32_t dstFactor,
                                 uint32_t srcFactor, RECT* clip);
  virtual int MapQuadToRectBlend(CDib* src, const POINT srcQuad[4], const RECT* dstRect, uint32_t dstFactor,
                                 uint32_t srcFactor, RECT* clip);
  virtual int RotateZoomKey(CDib* src, const RECT* srcRect, int x, int y, int angle, int zoom, int pivot, RECT* clip);
  virtual int RotateZoom(CDib* src, const RECT* srcRect, int x, int y, int angle, int zoom, int pivot, RECT* clip);
  // In the blending rotations the two factors sit between angle and zoom, so the arguments do not
  // line up with RotateZoomKey and RotateZoom.
  virtual int RotateZoomKeyBlend(CDib* src, const RECT* srcRect, int x, int y, int angle, uint32_t dstFactor,
                                 uint32_t srcFactor, int zoom, int pivot, RECT* clip);
  virtual int RotateZoomBlend(CDib* src, const RECT* srcRect, int x, int y, int angle, uint32_t dstFactor,
                              uint32_t srcFactor, int zoom, int pivot, RECT* clip);
  virtual int BltNop(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip);
  virtual int BltDisplace(CDib* src, CDisplaceMap* map, int x, int y, const RECT* srcRect, RECT* clip);

  // 0 draw, 1 nothing visible, 2 source rectangle not inside the source.
  int ClipSetup(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip);

  // Releases the old store even when the size is the same; only Resize can keep the pixels.
  int Create(int w, int h);
  int Allocate(int w, int h);
  // Returns 0 when the size already matches and the pixels are kept, 1 when it went through
  // Create, which also covers a failed allocation.
  int Resize(int w, int h);
  // Leaves flags, colour key and fill colour alone, so a later Create makes the same kind of
  // store. Calling it twice does no harm, since the pointers are nulled.
  int Destroy();
  void GetSize(int* w, int* h) const;
  // Null while the surface has no pixels. The pointer goes stale on Create, on Destroy and on a
  // Resize that changes the size.
  uint8_t* GetBits() const { return bits; }
  RECT GetRect() const { return rect; }
  RECT* ClipRect(RECT* out, const RECT* in) const;
  // Does not rebuild an existing store. DIB_FLAG_SECTION has to be set before the allocation,
  // which is when it selects the kind of memory.
  void AddFlags(uint32_t f) { flags |= f; }
  void RemoveFlags(uint32_t f) { flags &= ~f; }
  uint32_t GetFlags() const { return flags; }
  // True when at least one of the given bits is set, not only when all are; a mask of 0 gives
  // false.
  bool TestFlags(uint32_t f) const { return (flags & f) != 0; }
  HDC GetDC() const { return memDC; }
  // Null unless the store was allocated with DIB_FLAG_SECTION; then it is the same address as
  // bits.
  HBITMAP GetBitmap() const { return section; }
  int SetColorKey(uint32_t rgb);
  // The components are not masked, so each must be 0 to 255 or it spills into its neighbour.
  void SetColorKeyRgb(int r, int g, int b);
  // Returns 1 and keeps the old key when the point lies outside the surface.
  int SetColorKeyFromPixel(int x, int y);
  uint32_t GetColorKey() const { return colorKey; }
  void SetPixel(int x, int y, uint32_t value);
  // Gives 0 outside the surface, which cannot be told from a black pixel with alpha 0.
  uint32_t GetPixel(int x, int y) const;
  uint8_t* GetPixelPtr(int x, int y) const;
  // The rectangle is cut to the surface.
  int Fill(uint32_t colour, const RECT* r);
  void SetFillColor(uint32_t c) { fillColor = c; }
  uint32_t GetFillColor() const { return fillColor; }

  // The rectangle starts at 0, 0, so its right edge is the width; an empty surface gives 0.
  int Width() const { return rect.right; }
  int Height() const { return rect.bottom; }

  // The allocation as new[] returned it, kept for delete[]; null when section holds the pixels.
  uint8_t* block = nullptr;
  // First pixel of the top row, pointing into block or section. It is not freed itself.
  uint8_t* bits = nullptr;
  RECT rect{};
  int32_t pitch = 0;
  // One pointer per row into bits, so it has to be rebuilt whenever bits changes.
  uint8_t** rows = nullptr;
  // Red in bits 16 to 23, green in 8 to 15, blue in 0 to 7, the same order as a pixel read as a
  // 32-bit value. The top byte is 0 when set through SetColorKey.
  uint32_t colorKey = 0x00FF00;
  uint32_t fillColor = 0;
  uint32_t flags = 0;
  HDC memDC = nullptr;
  // Comes from calloc and goes back through free, unlike block. At most one of the two is set.
  HBITMAP section = nullptr;
  // Neither Allocate nor Destroy resets the fields from here down, so they may hold values from
  // before a size change.
  RECT clipSrc{};
  RECT clipDst{};
  int32_t oneToOne = 0;
  int32_t errX = 0, remX = 0, dstW = 0, stepX = 0;
  int32_t errY = 0, remY = 0, dstH = 0, stepY = 0;
};

// Integer raster code (processors without MMX).
class CDibCorePlain : public CDibCore {
 public:
  // Built only for processor levels below 3. It overrides exactly the five pure operations, so a
  // new pure one in CDibCore needs a body here and in CDibCoreMmx.
  int BltKey(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip) override;
  int Blt(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip) override;
  int BltAlpha(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip) override;
  int BltBlend(CDib* src, int x, int y, uint32_t dstFactor, uint32_t srcFactor, const RECT* srcRect,
               const SIZE* dstSize, RECT* clip) override;
  int BltAlphaBlend(CDib* src, int x, int y, uint32_t dstFactor, uint32_t srcFactor, const RECT* srcRect,
                    const SIZE* dstSize, RECT* clip) override;
};

// Packed-arithmetic raster code; what every current processor gets.
class CDibCoreMmx : public CDibCore {
 public:
  // Built for levels 3 and 4. GetCpuLevel also reports 4 where there is no CPUID, so this class
  // can run on a machine without MMX instructions.
  int BltKey(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip) override;
  int Blt(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip) override;
  int BltAlpha(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip) override;
  int BltBlend(CDib* src, int x, int y, uint32_t dstFactor, uint32_t srcFactor, const RECT* srcRect,
               const SIZE* dstSize, RECT* clip) override;
  int BltAlphaBlend(CDib* src, int x, int y, uint32_t dstFactor, uint32_t srcFactor, const RECT* srcRect,
                    const SIZE* dstSize, RECT* clip) override;
};

// The core is made in the constructor and lives as long as the object, so the forwarders use it
// without a test. Copying is deleted because the destructor deletes that core.
class CDib {
 public:
  CDib();
  virtual ~CDib();
  CDib(const CDib&) = delete;
  CDib& operator=(const CDib&) = delete;

  // Every surface is 32-bit; the window and the depth are ignored.
  bool Create(HWND hwnd, int width, int height, int bitsPerPixel);
  // True on success, whereas Load returns 0 for it. A null name gives false, and the call goes
  // through the virtual Load, so an override takes effect here too.
  bool LoadFile(HWND hwnd, const char* name);
  virtual int Load(const std::string& name, int ignored);
  // A derived class can supply pictures from elsewhere by overriding this; Load hands the returned
  // block straight to LoadFromDib. Null makes Load fail, and the pixels already held stay.
  virtual std::unique_ptr<DibBlock> ReadBmp(const std::string& name);
  // Does not touch loadState; of the two, only Load records how it went.
  virtual int LoadFromDib(std::unique_ptr<DibBlock> block, int ignored);
  int GetLoadState() const { return loadState; }
  void SetLoadState(int s) { loadState = s; }

  int GetWidth() const { return core->Width(); }
  int GetHeight() const { return core->Height(); }
  int GetPitch() const { return core->pitch; }
  uint8_t* GetPixelPtr(int x, int y) const { return core->GetPixelPtr(x, y); }
  int GetSourceBitDepth() const { return sourceBitDepth; }
  // Takes a width and height where Fill takes edges: (10, 20, 30, 40) fills the rectangle 10, 20,
  // 40, 60. True also when nothing overlaps the surface, false only when there are no pixels.
  bool FillRect(int x, int y, int w, int h, uint32_t colour);
  HDC GetDC() const { return core->GetDC(); }

  // Both surfaces are drawn at (sx, sy, w, h).
  bool Crossfade(CDib* base, int x, int y, CDib* over, int sx, int sy, int w, int h, int level, int ignored);
  bool BltTo(CDib* dst, int x, int y, int sx, int sy, int w, int h);

  // Forwarded to the pixel store.
  int Create(int w, int h) { return core->Create(w, h); }
  // Unlike the four-argument Create, this neither cuts the size to 16 bits nor resets the colour
  // key.
  int Resize(int w, int h) { return core->Resize(w, h); }
  // Frees the pixels but keeps the core, so the surface can be created again.
  int Destroy() { return core->Destroy(); }
  void GetSize(int* w, int* h) const { core->GetSize(w, h); }
  uint8_t* GetBits() const { return core->GetBits(); }
  RECT GetRect() const { return core->GetRect(); }
  RECT* ClipRect(RECT* out, const RECT* in) const { return core->ClipRect(out, in); }
  void AddFlags(uint32_t f) { core->AddFlags(f); }
  void RemoveFlags(uint32_t f) { core->RemoveFlags(f); }
  uint32_t GetFlags() const { return core->GetFlags(); }
  bool TestFlags(uint32_t f) const { return core->TestFlags(f); }
  HBITMAP GetBitmap() const { return core->GetBitmap(); }
  int SetColorKey(uint32_t rgb) { return core->SetColorKey(rgb); }
  int SetColorKeyFromPixel(int x, int y) { return core->SetColorKeyFromPixel(x, y); }
  void SetColorKeyRgb(int r, int g, int b) { core->SetColorKeyRgb(r, g, b); }
  uint32_t GetColorKey() const { return core->GetColorKey(); }
  void SetPixel(int x, int y, uint32_t v) { core->SetPixel(x, y, v); }
  uint32_t GetPixel(int x, int y) const { return core->GetPixel(x, y); }
  // Returns 0 on success, the reverse of FillRect. A null rectangle fills the whole surface.
  int Fill(uint32_t colour, const RECT* r) { return core->Fill(colour, r); }
  void SetFillColor(uint32_t c) { core->SetFillColor(c); }
  uint32_t GetFillColor() const { return core->GetFillColor(); }

  // The core's virtual call decides between the plain and the packed version, so callers need not
  // know the processor. The 0 that comes back does not tell whether anything was drawn.
  int BltKey(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip) {
    return core->BltKey(src, x, y, srcRect, dstSize, clip);
  }
  int Blt(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip) {
    return core->Blt(src, x, y, srcRect, dstSize, clip);
  }
  int BltAlpha(CDib* src, int x, int y, const RECT* srcRect, const SIZE* dstSize, RECT* clip) {
    return core->BltAlpha(src, x, y, srcRect, dstSize, clip);
  }
  int BltBlend(CDib* src, int x, int y, uint32_t dstFactor, uint32_t srcFactor, const RECT* srcRect,
               const SIZE* dstSize, RECT* clip) {
    return core->BltBlend(src, x, y, dstFactor, srcFactor, srcRect, dstSize, clip);
  }
  int BltAlphaBlend(CDib* src, int x, int y, uint32_t dstFactor, uint32_t srcFactor, const RECT* srcRect,
                    const SIZE* dstSize, RECT* clip) {
    return core->BltAlphaBlend(src, x, y, dstFactor, srcFactor, srcRect, dstSize, clip);
  }
  int MapQuadKey(CDib* src, const POINT sq[4], const POINT dq[4], RECT* clip, int edgeMode) {
    return core->MapQuadKey(src, sq, dq, clip, edgeMode);
  }
  int MapRectToQuadKey(CDib* src, const RECT* sr, const POINT dq[4], RECT* clip) {
    return core->MapRectToQuadKey(src, sr, dq, clip);
  }
  int MapQuadToRectKey(CDib* src, const POINT sq[4], const RECT* dr, RECT* clip) {
    return core->MapQuadToRectKey(src, sq, dr, clip);
  }
  int MapQuad(CDib* src, const POINT sq[4], const POINT dq[4], RECT* clip, int edgeMode) {
    return core->MapQuad(src, sq, dq, clip, edgeMode);
  }
  int MapRectToQuad(CDib* src, const RECT* sr, const POINT dq[4], RECT* clip) {
    return core->MapRectToQuad(src, sr, dq, clip);
  }
  int MapQuadToRect(CDib* src, const POINT sq[4], const RECT* dr, RECT* clip) {
    return core->MapQuadToRect(src, sq, dr, clip);
  }
  // df is the destination factor and sf the source factor, passed on in that order.
  int MapQuadKeyBlend(CDib* src, const POINT sq[4], const POINT dq[4], uint32_t df, uint32_t sf, RECT* clip,
                      int edgeMode) {
    return core->MapQuadKeyBlend(src, sq, dq, df, sf, clip, edgeMode);
  }
  int MapRectToQuadKeyBlend(CDib* src, const RECT* sr, const POINT dq[4], uint32_t df, uint32_t sf, RECT* clip) {
    return core->MapRectToQuadKeyBlend(src, sr, dq, df, sf, clip);
  }
  int MapQuadToRectKeyBlend(CDib* src, const POINT sq[4], const RECT* dr, uint32_t df, uint32_t sf, RECT* clip) {
    return core->MapQuadToRectKeyBlend(src, sq, dr, df, sf, clip);
  }
  int MapQuadBlend(CDib* src, const POINT sq[4], const POINT dq[4], uint32_t df, uint32_t sf, RECT* clip,
                   int edgeMode) {
    return core->MapQuadBlend(src, sq, dq, df, sf, clip, edgeMode);
  }
  int MapRectToQuadBlend(CDib* src, const RECT* sr, const POINT dq[4], uint32_t df, uint32_t sf, RECT* clip) {
    return core->MapRectToQuadBlend(src, sr, dq, df, sf, clip);
  }
  int MapQuadToRectBlend(CDib* src, const POINT sq[4], const RECT* dr, uint32_t df, uint32_t sf, RECT* clip) {
    return core->MapQuadToRectBlend(src, sq, dr, df, sf, clip);
  }
  int RotateZoomKey(CDib* src, const RECT* sr, int x, int y, int angle, int zoom, int pivot, RECT* clip) {
    return core->RotateZoomKey(src, sr, x, y, angle, zoom, pivot, clip);
  }
  int RotateZoom(CDib* src, const RECT* sr, int x, int y, int angle, int zoom, int pivot, RECT* clip) {
    return core->RotateZoom(src, sr, x, y, angle, zoom, pivot, clip);
  }
  int RotateZoomKeyBlend(CDib* src, const RECT* sr, int x, int y, int angle, uint32_t df, uint32_t sf, int zoom,
                         int pivot, RECT* clip) {
    return core->RotateZoomKeyBlend(src, sr, x, y, angle, df, sf, zoom, pivot, clip);
  }
  int RotateZoomBlend(CDib* src, const RECT* sr, int x, int y, int angle, uint32_t df, uint32_t sf, int zoom,
                      int pivot, RECT* clip) {
    return core->RotateZoomBlend(src, sr, x, y, angle, df, sf, zoom, pivot, clip);
  }
  int BltNop(CDib* src, int x, int y, const RECT* sr, const SIZE* ds, RECT* clip) {
    return core->BltNop(src, x, y, sr, ds, clip);
  }
  // Takes no destination size, unlike the plain copies.
  int BltDisplace(CDib* src, CDisplaceMap* map, int x, int y, const RECT* sr, RECT* clip) {
    return core->BltDisplace(src, map, x, y, sr, clip);
  }

  int32_t interlacePhase = 0;
  // Depth of the file last read, not of the surface, which is 32-bit throughout; 0 until a header
  // has been read.
  int32_t sourceBitDepth = 0;
  CDibCore* core = nullptr;
  // 1 until a load is tried, 3 after Load succeeded, 4 after it failed. A picture of unsupported
  // depth also ends at 4, although the surface then has its size and is blank.
  int32_t loadState = 1;
};

// Offsets for the displacement copy, one POINT per pixel, row after row.
class CDisplaceMap {
 public:
  void Clear();
  void Resize(int w, int h);
  // Points into the vector, so it goes stale when the vector reallocates. An empty map need not
  // give null; test the width instead.
  POINT* GetOffsets() { return offsets.data(); }
  POINT** GetRows() { return rowTable.data(); }
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  void MakePinch(int w, int h, int strength);
  void MakeTwirl(int w, int h, double strength);
  void MakeSwirl(int w, int h, double strength);

  std::vector<POINT> offsets;
  // The default copy duplicates these pointers as they stand, so the rows of a copied map still
  // address the points of the map it came from.
  std::vector<POINT*> rowTable;
  int32_t width = 0;
  int32_t height = 0;
};

// The source rectangle's corners after turning by angle degrees about the
// pivot (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right, 4 centre)
// with zoom in 16.16. -1 without a source, 1 when nothing is left, else 0.
int BuildRotatedQuad(POINT out[4], CDib* src, const RECT* srcRect, int x, int y, int angle, int zoom, int pivot);

// Slots start out null and indexes run from 0 to 66. The array holds plain pointers, so clearing a
// slot frees nothing.
extern CDib* cdib[CDIB_COUNT];
