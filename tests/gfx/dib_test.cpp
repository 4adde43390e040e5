// Surfaces: allocation, pixel access, fills, BMP decoding and refusals.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "assets/pack_decode.h"
#include "gfx/dib.h"
#include "gfx_fixtures.h"
#include "packdat/encode.h"
#include "platform/hostfs.h"

using namespace gfxtest;

namespace {

// A surface without pixels answers each call with its own kind of failure: null for a pointer, 1
// for Fill, false for FillRect and 0 for a pixel. None of them may touch memory.
TEST(Dib, NewSurfaceHasNoPixelsAndRefusesEverything) {
  CDib d;
  EXPECT_EQ(d.GetLoadState(), 1);
  EXPECT_EQ(d.interlacePhase, 0);
  EXPECT_EQ(d.GetWidth(), 0);
  EXPECT_EQ(d.GetHeight(), 0);
  EXPECT_EQ(d.GetPixelPtr(0, 0), nullptr);
  EXPECT_EQ(d.Fill(0, nullptr), 1);
  EXPECT_FALSE(d.FillRect(0, 0, 1, 1, 0));
  EXPECT_EQ(d.GetPixel(0, 0), 0u);
  d.SetPixel(0, 0, 5);  // nothing to write into
}

// The depth asked for is 24, yet the pitch is 800 * 4 = 3200, as surfaces hold 32 bits a pixel.
// Create also replaces a colour key set before it.
TEST(Dib, CreateIgnoresDepthAndSetsGreenKey) {
  CDib d;
  d.SetColorKey(0x123456);
  EXPECT_TRUE(d.Create(nullptr, 800, 600, 24));
  EXPECT_EQ(d.GetWidth(), 800);
  EXPECT_EQ(d.GetHeight(), 600);
  EXPECT_EQ(d.GetPitch(), 3200);
  EXPECT_EQ(d.GetColorKey(), 0x00FF00u);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(d.GetBits()) % 8, 0u);
  // Rows run from the top down: pixel 1, 2 lies two pitches and four bytes into the store.
  EXPECT_EQ(d.GetPixelPtr(1, 2), d.GetBits() + 2 * 3200 + 4);
  EXPECT_EQ(d.GetPixelPtr(800, 0), nullptr);
  EXPECT_EQ(d.GetPixelPtr(0, -1), nullptr);
  // Sizes are taken as unsigned 16-bit.
  d.Create(nullptr, 65536 + 3, 2, 32);
  EXPECT_EQ(d.GetWidth(), 3);
}

TEST(Dib, BackBufferIsZeroedPlainMemory) {
  CDib d;
  // The flag has to be set before Create, which allocates the pixels.
  d.AddFlags(DIB_FLAG_SECTION);
  d.Create(nullptr, 64, 32, 32);
  EXPECT_TRUE(d.TestFlags(DIB_FLAG_SECTION));
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(d.GetPixel(x, y), 0u);
  d.Destroy();
  EXPECT_EQ(d.GetWidth(), 0);
  EXPECT_TRUE(d.TestFlags(DIB_FLAG_SECTION));  // flags outlive the pixels
}

TEST(Dib, PixelAccessAndColourKeys) {
  auto d = MakeDib(4, 3, 0x11223344);
  d->SetPixel(2, 1, 0xAABBCCDD);
  EXPECT_EQ(d->GetPixel(2, 1), 0xAABBCCDDu);
  d->SetPixel(4, 0, 1);  // outside: nothing
  EXPECT_EQ(d->GetPixel(4, 0), 0u);
  // Returns 0 on success and 1 for a pixel outside. A refusal leaves the key as it was, and the
  // alpha byte 0xAA never becomes part of it.
  EXPECT_EQ(d->SetColorKeyFromPixel(2, 1), 0);
  EXPECT_EQ(d->GetColorKey(), 0xBBCCDDu);
  EXPECT_EQ(d->SetColorKeyFromPixel(-1, 0), 1);
  EXPECT_EQ(d->GetColorKey(), 0xBBCCDDu);
  d->SetColorKeyRgb(1, 2, 3);
  EXPECT_EQ(d->GetColorKey(), 0x010203u);
  d->SetColorKey(0xFF00FF00);
  EXPECT_EQ(d->GetColorKey(), 0x00FF00u);
}

TEST(Dib, FillUsesFillColourAndClipsToSurface) {
  auto d = MakeDib(5, 4, 7);
  EXPECT_EQ(d->Fill(0xFFFFFFFF, nullptr), 0);  // -1: the fill colour, 0 by default
  EXPECT_EQ(d->GetPixel(4, 3), 0u);
  d->SetFillColor(0x00ABCDEF);
  d->Fill(0xFFFFFFFF, nullptr);
  EXPECT_EQ(d->GetPixel(0, 0), 0x00ABCDEFu);
  // A rectangle reaching outside fills only what lies inside.
  EXPECT_TRUE(d->FillRect(-3, 2, 5, 100, 0x42));
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x) EXPECT_EQ(d->GetPixel(x, y), (y >= 2 && x < 2) ? 0x42u : 0x00ABCDEFu) << x << "," << y;
  // Nothing lies inside, but that still counts as success; false is for a surface without pixels.
  EXPECT_TRUE(d->FillRect(100, 100, 5, 5, 1));
  // If a negative width were turned round, it would cover columns 1 and 2, so the pixel checked at
  // column 2 would change.
  EXPECT_TRUE(d->FillRect(3, 0, -2, 4, 1));  // inverted: nothing
  EXPECT_EQ(d->GetPixel(2, 0), 0x00ABCDEFu);
}

// ---- BMP decoding ----

struct DecodeCase {
  // One file to build and the pixels it must decode to. Rows in a BMP run from the bottom up, so
  // the expectations turn y into the file's row r as height - 1 - y.
  const char* name;
  BmpSpec spec;
  // expected surface pixel (x, y) with y top-down
  std::function<uint32_t(int x, int y)> expect;
};

// The leftmost pixel is the highest bit of its byte. In row 0 pixels 0, 3 and 6 are set, giving
// 0x92 for the first byte, and each further row shifts the pattern by one.
std::vector<uint8_t> Bits1Row(int w, int r) {
  std::vector<uint8_t> b((w + 7) / 8, 0);
  for (int x = 0; x < w; ++x)
    if ((x + r) % 3 == 0) b[x / 8] |= 0x80 >> (x % 8);
  return b;
}

std::vector<DecodeCase> DecodeCases() {
  std::vector<DecodeCase> cases;
  // Width 10 needs 2 bytes padded to 4, and width 33 needs 5 padded to 8, so both test that the
  // decoder skips padding.
  for (int w : {10, 33}) {
    BmpSpec s;
    s.bits = 1;
    s.width = w;
    s.height = 3;
    s.palette = {0x00102030, 0x00A0B0C0};
    s.row = [w](int r) { return Bits1Row(w, r); };
    cases.push_back({w == 10 ? "1bit_w10" : "1bit_w33", s, [](int x, int y) {
                       const int r = 2 - y;
                       return (x + r) % 3 == 0 ? 0x00A0B0C0u : 0x00102030u;
                     }});
  }
  {
    BmpSpec s;
    s.bits = 4;
    s.width = 5;
    s.height = 2;
    for (int i = 0; i < 16; ++i) s.palette.push_back(uint32_t(i * 0x111111));
    s.row = [](int r) {
      std::vector<uint8_t> b;
      // The left pixel is in the high nibble. With width 5 the last byte holds one real pixel and
      // one that must be dropped.
      for (int x = 0; x < 5; x += 2) b.push_back(uint8_t(((x + r) & 15) << 4 | ((x + 1 + r) & 15)));
      b.push_back(0xFF);  // padding nibbles beyond the width
      return b;
    };
    cases.push_back({"4bit_odd", s, [](int x, int y) { return uint32_t(((x + 1 - y) & 15) * 0x111111); }});
  }
  {
    BmpSpec s;
    s.bits = 8;
    s.width = 3;
    s.height = 2;
    // Only 16 of the 256 possible entries are in the file. Index 15 is the last one stored, and
    // 200 points past the table.
    s.colorsUsed = 16;
    for (int i = 0; i < 16; ++i) s.palette.push_back(0x00010101u * uint32_t(i + 1));
    s.row = [](int r) { return std::vector<uint8_t>{uint8_t(r), 15, 200}; };
    cases.push_back({"8bit_short_palette", s, [](int x, int y) {
                       if (x == 2) return 0u;  // index 200: not stored, black
                       if (x == 1) return 0x00101010u;
                       return 0x00010101u * uint32_t(1 - y + 1);
                     }});
  }
  {
    BmpSpec s;
    s.bits = 16;
    s.width = 3;
    s.height = 1;
    s.row = [](int) {
      std::vector<uint8_t> b;
      // Full white, the unused top bit alone, and red with blue. Each five-bit channel is shifted
      // up by three, so 31 becomes 0xF8 and not 0xFF, and 0x8000 decodes to black.
      for (uint16_t v : {uint16_t(0x7FFF), uint16_t(0x8000), uint16_t(0x7C1F)}) {
        b.push_back(uint8_t(v));
        b.push_back(uint8_t(v >> 8));
      }
      return b;
    };
    cases.push_back({"16bit_555", s, [](int x, int) {
                       static const uint32_t v[] = {0x00F8F8F8u, 0u, 0x00F800F8u};
                       return v[x];
                     }});
    // The same pixels with a mask table in the file must give the same colours: the decoder reads
    // 5-5-5 whatever the masks say.
    BmpSpec m = s;
    m.compression = 3;
    m.masks = true;
    cases.push_back({"16bit_bitfields_masks_ignored", m, [](int x, int) {
                       static const uint32_t v[] = {0x00F8F8F8u, 0u, 0x00F800F8u};
                       return v[x];
                     }});
  }
  {
    BmpSpec s;
    s.bits = 24;
    s.width = 3;  // stride 12
    s.height = 2;
    s.row = [](int r) {
      std::vector<uint8_t> b;
      for (int x = 0; x < 3; ++x) {
        b.push_back(uint8_t(x));
        b.push_back(uint8_t(10 + r));
        // Bytes are stored blue, green, red. Green carries the file row, so a picture decoded
        // upside down would be noticed.
        b.push_back(200);
      }
      // Three pixels take 9 bytes and a row is padded to a multiple of 4, so 3 filler bytes
      // follow. Their value 0xEE would stand out if read as a pixel.
      b.resize(b.size() + 3, 0xEE);  // padding
      return b;
    };
    cases.push_back({"24bit_w3", s, [](int x, int y) { return Px(uint8_t(x), uint8_t(10 + 1 - y), 200, 0); }});
  }
  {
    BmpSpec s;
    s.bits = 32;
    s.width = 2;
    s.height = 2;
    // The fourth byte is kept as alpha, including 0: the left pixel has 0 in the bottom row and
    // 100 in the top one.
    s.row = [](int r) { return std::vector<uint8_t>{1, 2, 3, uint8_t(r * 100), 4, 5, 6, 255}; };
    cases.push_back({"32bit_alpha", s, [](int x, int y) {
                       return x == 0 ? Px(1, 2, 3, uint8_t((1 - y) * 100)) : Px(4, 5, 6, 255);
                     }});
  }
  {
    // A larger header puts the palette after it, not at 54.
    BmpSpec s;
    s.bits = 8;
    s.width = 2;
    s.height = 1;
    // With the 14-byte file header this puts the palette at 138.
    s.headerSize = 124;
    s.colorsUsed = 2;
    s.palette = {0x00112233, 0x00445566};
    s.row = [](int) { return std::vector<uint8_t>{1, 0}; };
    cases.push_back({"8bit_v5_header", s, [](int x, int) { return x == 0 ? 0x00445566u : 0x00112233u; }});
  }
  return cases;
}

TEST(DibBmp, DecodeTable) {
  for (const DecodeCase& c : DecodeCases()) {
    SCOPED_TRACE(c.name);
    CDib d;
    ASSERT_EQ(LoadBytes(d, BuildBmp(c.spec)), 0);
    // The depth reported is the file's, although the surface itself is 32 bits a pixel whatever
    // was loaded.
    EXPECT_EQ(d.GetSourceBitDepth(), c.spec.bits);
    ASSERT_EQ(d.GetWidth(), c.spec.width);
    ASSERT_EQ(d.GetHeight(), c.spec.height);
    for (int y = 0; y < c.spec.height; ++y)
      for (int x = 0; x < c.spec.width; ++x) EXPECT_EQ(d.GetPixel(x, y), c.expect(x, y)) << x << "," << y;
  }
}

TEST(DibBmp, RowStridesOfPackedBlock) {
  // The packed block holds 40 + table + rows; rows use the file's strides.
  for (auto [bits, w, stride] : std::vector<std::tuple<int, int, int>>{
           {1, 10, 4}, {1, 33, 8}, {4, 9, 8}, {8, 5, 8}, {16, 3, 8}, {24, 3, 12}, {32, 3, 12}}) {
    BmpSpec s;
    s.bits = bits;
    s.width = w;
    s.height = 2;
    if (bits <= 8) s.palette.assign(size_t(1) << bits, 0);
    auto file = BuildBmp(s);
    auto block = BuildPackedDib(file.data(), file.size(), nullptr);
    ASSERT_TRUE(block);
    const size_t table = bits <= 8 ? (size_t(1) << bits) * 4 : 0;
    // For 8 bits and width 5 this is 40 + 1024 + 16 + 4 = 1084. The block must have exactly this
    // size, including four bytes beyond the rows.
    EXPECT_EQ(block->size(), 40 + table + size_t(stride) * 2 + 4) << bits << "/" << w;
  }
}

TEST(DibBmp, Refusals) {
  BmpSpec good;
  good.bits = 24;
  good.width = 2;
  good.height = 2;
  const std::vector<uint8_t> ok = BuildBmp(good);

  struct Bad {
    const char* name;
    // Changes one thing in a copy of the valid file, so a refusal can only come from that change.
    std::function<void(std::vector<uint8_t>&)> spoil;
  };
  // Writes a little-endian value. In the BMP layout offset 14 holds the header size, 18 the width
  // and 22 the height.
  auto set32 = [](std::vector<uint8_t>& f, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) f[at + i] = uint8_t(v >> (8 * i));
  };
  const std::vector<Bad> bad = {
      {"not BM", [](std::vector<uint8_t>& f) { f[0] = 'X'; }},
      {"negative height", [&](std::vector<uint8_t>& f) { set32(f, 22, uint32_t(-2)); }},
      {"zero width", [&](std::vector<uint8_t>& f) { set32(f, 18, 0); }},
      {"negative width", [&](std::vector<uint8_t>& f) { set32(f, 18, uint32_t(-5)); }},
      {"side over 16384", [&](std::vector<uint8_t>& f) { set32(f, 18, 16385); }},
      {"over 2^28 pixels", [&](std::vector<uint8_t>& f) {
         set32(f, 18, 16384);
         // The height becomes 32768, and 16384 * 32768 is 2^29.
         set32(f, 22, 16385 + 16383);
       }},
      {"area overflow in 32 bits", [&](std::vector<uint8_t>& f) {
         // 65537 * 65536 is 65536 when cut to 32 bits, a harmless-looking area, so the test must
         // not depend on such a product.
         set32(f, 18, 0x10001);
         set32(f, 22, 0x10000);
       }},
      {"shorter than headers", [](std::vector<uint8_t>& f) { f.resize(40); }},
      {"header size beyond file", [&](std::vector<uint8_t>& f) { set32(f, 14, 100000); }},
      {"header size below 40", [&](std::vector<uint8_t>& f) { set32(f, 14, 12); }},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.name);
    std::vector<uint8_t> f = ok;
    b.spoil(f);
    // The old surface is 3x3 and the file 2x2, so any resizing before the refusal would show.
    auto d = MakeDib(3, 3, 0x777);
    EXPECT_EQ(LoadBytes(*d, f), 1);
    // A failure before the conversion keeps the old pixels.
    EXPECT_EQ(d->GetWidth(), 3);
    EXPECT_EQ(d->GetPixel(2, 2), 0x777u);
  }
}

TEST(DibBmp, TruncatedRowsReadAsZero) {
  BmpSpec s;
  s.bits = 24;
  s.width = 2;
  s.height = 2;
  s.row = [](int) { return std::vector<uint8_t>{9, 9, 9, 9, 9, 9}; };
  auto f = BuildBmp(s);
  // The bottom row comes first in the file, so cutting the end takes bytes from the top row while
  // the bottom row still decodes.
  f.resize(f.size() - 8);  // top row partly missing
  CDib d;
  ASSERT_EQ(LoadBytes(d, f), 0);
  EXPECT_EQ(d.GetPixel(0, 1), 0x090909u);
  EXPECT_EQ(d.GetPixel(1, 0), 0u);
}

TEST(DibBmp, UnsupportedDepthIsRefusedBeforeTheSurfaceIsSized) {
  BmpSpec s;
  s.bits = 2;
  s.width = 7;
  s.height = 5;
  auto d = MakeDib(3, 3, 0x777);
  EXPECT_EQ(LoadBytes(*d, BuildBmp(s)), 1);
  // The depth is recorded even though the load was refused, while size and pixels stay those of
  // the old surface.
  EXPECT_EQ(d->GetSourceBitDepth(), 2);
  EXPECT_EQ(d->GetWidth(), 3);
  EXPECT_EQ(d->GetPixel(2, 2), 0x777u);
  // Neither a huge depth nor a huge picture at a depth it cannot read sizes
  // anything.
  BmpSpec big = s;
  big.bits = 0xFFFF;
  EXPECT_EQ(LoadBytes(*d, BuildBmp(big)), 1);
  std::vector<uint8_t> huge = BuildBmp(s);
  // Sets width and height to 16384 each, the largest allowed, so it is the depth that has to cause
  // the refusal.
  for (int i = 0; i < 4; ++i) huge[18 + i] = huge[22 + i] = uint8_t(16384 >> (8 * i));
  EXPECT_EQ(BuildPackedDib(huge.data(), huge.size(), nullptr), nullptr);
  EXPECT_EQ(LoadBytes(*d, huge), 1);
  EXPECT_EQ(d->GetWidth(), 3);
}

TEST(DibBmp, RowsTheFileDoesNotHoldAreRefused) {
  // 54 bytes that claim 16384 x 16384 at 24 bits: nothing is allocated.
  BmpSpec s;
  s.bits = 24;
  s.width = 2;
  s.height = 2;
  std::vector<uint8_t> f = BuildBmp(s);
  f.resize(54);
  // Both sides are within the limits and the area is exactly 2^28, so only comparing the claimed
  // rows with the file's length can refuse this, before some 800 MB are allocated.
  for (int i = 0; i < 4; ++i) f[18 + i] = f[22 + i] = uint8_t(16384 >> (8 * i));
  auto d = MakeDib(3, 3, 0x777);
  EXPECT_EQ(BuildPackedDib(f.data(), f.size(), nullptr), nullptr);
  EXPECT_EQ(LoadBytes(*d, f), 1);
  EXPECT_EQ(d->GetWidth(), 3);
  // More than the top row missing is refused too.
  std::vector<uint8_t> shortRows = BuildBmp(s);
  // One byte more than the cut that TruncatedRowsReadAsZero accepts, which marks the border
  // between filling with zeros and refusing.
  shortRows.resize(shortRows.size() - 9);
  EXPECT_EQ(LoadBytes(*d, shortRows), 1);
  EXPECT_EQ(d->GetPixel(2, 2), 0x777u);
}

TEST(DibBmp, SameSizeReloadKeepsStoreOtherSizeResizes) {
  BmpSpec s;
  s.bits = 32;
  s.width = 4;
  s.height = 4;
  CDib d;
  ASSERT_EQ(LoadBytes(d, BuildBmp(s)), 0);
  uint8_t* bits = d.GetBits();
  ASSERT_EQ(LoadBytes(d, BuildBmp(s)), 0);
  // Code holding a pointer to the pixels may go on using it after a reload of the same size. After
  // a change of size the pointer has to be fetched again.
  EXPECT_EQ(d.GetBits(), bits);
  s.width = 6;
  ASSERT_EQ(LoadBytes(d, BuildBmp(s)), 0);
  EXPECT_EQ(d.GetWidth(), 6);
}

// ---- loading files: loose, and written by an outside encoder ----

class DibFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X characters, so this must be an array of its own
    // and not a pointer to a literal.
    char tmpl[] = "/tmp/gfx_dib_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    std::filesystem::create_directories(root_ / "bmp");
    // From here on game paths resolve inside the temporary folder. The root is global, so TearDown
    // resets it before the folder is removed, or later tests would look in a folder that is gone.
    plat::SetHostRoot(root_.string());
  }
  void TearDown() override {
    plat::SetHostRoot("");
    std::filesystem::remove_all(root_);
  }
  void Write(const std::string& name, const std::vector<uint8_t>& bytes) {
    // The stream is a temporary and closes at the end of the statement, so the bytes are on disk
    // before a test loads the file.
    std::ofstream(root_ / "bmp" / name, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                                  std::streamsize(bytes.size()));
  }
  std::filesystem::path root_;
};

TEST_F(DibFiles, LoadFileByRelativeAndDrivePath) {
  BmpSpec s;
  s.bits = 24;
  s.width = 3;
  s.height = 1;
  s.row = [](int) { return std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8, 9}; };
  Write("Pic.bmp", BuildBmp(s));
  CDib d;
  // The file on disk is Pic.bmp; backslashes and letter case must not matter. The drive path below
  // has to find the same file under the root.
  EXPECT_TRUE(d.LoadFile(nullptr, "bmp\\pic.bmp"));
  EXPECT_EQ(d.GetLoadState(), 3);
  EXPECT_EQ(d.GetPixel(2, 0), 0x090807u);
  CDib e;
  EXPECT_TRUE(e.LoadFile(nullptr, "c:\\game\\BMP\\pic.bmp"));
  EXPECT_EQ(e.GetPixel(0, 0), 0x030201u);
  EXPECT_FALSE(e.LoadFile(nullptr, "bmp\\missing.bmp"));
  // State 3 follows a successful load and 4 a failed one.
  EXPECT_EQ(e.GetLoadState(), 4);
  EXPECT_EQ(e.GetPixel(0, 0), 0x030201u);  // old pixels kept
}

TEST_F(DibFiles, LoadFromFolderArchive) {
  BmpSpec s;
  s.bits = 32;
  s.width = 2;
  s.height = 1;
  s.row = [](int) { return std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}; };
  // With the folder gone, bmp.dat beside it is the only place the picture can come from. The path
  // asked for stays the same, folder name included.
  std::filesystem::remove_all(root_ / "bmp");
  std::string error;
  ASSERT_TRUE(packdat::WriteArchive((root_ / "bmp.dat").string(), {{"arch.bmp", BuildBmp(s), PACK_LZSS}}, &error))
      << error;
  CDib d;
  ASSERT_TRUE(d.LoadFile(nullptr, "bmp\\arch.bmp"));
  EXPECT_EQ(d.GetPixel(1, 0), 0x08070605u);
  EXPECT_EQ(d.GetSourceBitDepth(), 32);
}

// ImageMagick writes each depth the way the rest of the world does.
TEST_F(DibFiles, ReadsFilesWrittenByImageMagick) {
  // A 7x3 picture: column x has red 36x, green 40y(+), blue 255 - 36x.
  const std::string ppm = (root_ / "src.ppm").string();
  {
    // The inner block closes the file before the converter reads it. The largest red is 36 * 6 =
    // 216 and the largest green 200, so each value fits a byte.
    std::ofstream o(ppm, std::ios::binary);
    o << "P6\n7 3\n255\n";
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) o << char(36 * x) << char(100 * y) << char(255 - 36 * x);
  }
  struct Variant {
    const char* args;
    int depth;
    bool exact;  // colours survive unchanged
  };
  const Variant variants[] = {
      {"-type TrueColor BMP3:", 24, true},
      {"-type TrueColorAlpha -define bmp:format=bmp4 BMP:", 32, true},
      {"-type Palette -compress None BMP3:", 8, true},
      {"-colors 16 -type Palette -compress None BMP3:", 4, false},
      {"-monochrome -type Bilevel BMP3:", 1, false},
      {"-define bmp:subtype=RGB555 BMP:", 16, false},
  };
  for (const Variant& v : variants) {
    SCOPED_TRACE(v.args);
    const std::string out = (root_ / "bmp" / "im.bmp").string();
    std::string args = v.args;
    // The last word of the arguments is the format prefix, which must be joined to the output
    // path; the words before it stay as options.
    const std::string prefix = args.substr(args.rfind(' ') + 1);
    const std::string opts = args.substr(0, args.rfind(' '));
    const std::string cmd = "convert '" + ppm + "' " + opts + " '" + prefix + out + "' 2>/dev/null";
    // Needs the convert command on the machine. Its messages are discarded, so a failure shows
    // only as a nonzero status with the command printed.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    CDib d;
    ASSERT_TRUE(d.LoadFile(nullptr, "bmp\\im.bmp"));
    EXPECT_EQ(d.GetSourceBitDepth(), v.depth);
    ASSERT_EQ(d.GetWidth(), 7);
    ASSERT_EQ(d.GetHeight(), 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 7; ++x) {
        const uint32_t p = d.GetPixel(x, y);
        const int r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255, a = p >> 24;
        // Only the 32-bit file brings alpha with it; the other depths leave that byte 0.
        if (v.depth == 32)
          EXPECT_EQ(a, 255);
        else
          EXPECT_EQ(a, 0);
        if (v.exact) {
          EXPECT_EQ(r, 36 * x);
          EXPECT_EQ(g, 100 * y);
          EXPECT_EQ(b, 255 - 36 * x);
        } else if (v.depth == 16) {
          // five bits a channel, no low bits
          EXPECT_EQ(p & 0x070707, 0u);
          EXPECT_NEAR(r, 36 * x, 24);  // the encoder dithers
          EXPECT_NEAR(g, 100 * y, 24);
          EXPECT_NEAR(b, 255 - 36 * x, 24);
        } else if (v.depth == 1) {
          // Which pixels turn white depends on the encoder's dithering, so only the two palette
          // colours are checked. The 4-bit file likewise has only its size, depth and alpha
          // checked.
          EXPECT_TRUE(p == 0 || p == 0xFFFFFF) << std::hex << p;
        }
      }
  }
}

// A surface picks its pixel code when it is constructed, by the global level, so the level is
// lowered before the second surface is made.
TEST(CpuLevel, CurrentProcessorsGetPackedVariant) {
  const int level = GetCpuLevel();
  EXPECT_GE(level, 3);
  EXPECT_EQ(GetCpuLevel(), level);
  CDib d;
  EXPECT_NE(dynamic_cast<CDibCoreMmx*>(d.core), nullptr);
  const int saved = g_cpuLevel;
  g_cpuLevel = 2;
  CDib p;
  EXPECT_NE(dynamic_cast<CDibCorePlain*>(p.core), nullptr);
  // Put back because other tests in the same process share it. The checks above do not leave the
  // test when they fail, so this line is still reached.
  g_cpuLevel = saved;
}

}  // namespace
