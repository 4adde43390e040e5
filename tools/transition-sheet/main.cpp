// Renders every transition effect between two generated pictures into one
// contact-sheet BMP: a row an effect, its frames at progress 0, 32, ..., 256.
// Each effect runs frame after frame from 0 on, as a timed transition does,
// so that the effects that build on the previous frame look as they would.
//
//   transition-sheet [out.bmp]
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/transition.h"

namespace {

// Paints two pictures in code and runs each effect number below TRANSITION_COUNT between them in
// one shared work picture, dst. A run first installs its own mask in the global g_dibMask and
// copies the old picture back into dst, then steps the progress and shrinks every eighth frame
// into the sheet. The sheet is held in memory until all rows are drawn and is then written as a
// 24-bit BMP, and a failed write gives exit code 1.
constexpr int kW = 800, kH = 600;
constexpr int kThumbW = 100, kThumbH = 75;  // one eighth
constexpr int kColumns = 9;                 // progress 0, 32, ..., 256
constexpr int kGap = 2;
constexpr int kLabelW = 40;
constexpr int kRowH = kThumbH + 4;
constexpr int kHeaderH = 24;
// The effects fill two blocks side by side, so this relies on an even count: with an odd one, e /
// kRowsPerHalf reaches 2 for the last effect, which lies beyond kSheetW.
constexpr int kRowsPerHalf = TRANSITION_COUNT / 2;
constexpr int kHalfW = kLabelW + kColumns * (kThumbW + kGap);
constexpr int kSheetW = 2 * kHalfW + 12;
constexpr int kSheetH = kHeaderH + kRowsPerHalf * kRowH;

uint32_t Rgb(int r, int g, int b) {
  // Clamping comes before packing so that a channel outside 0..255 cannot spill into its
  // neighbour's bits.
  auto c = [](int v) { return static_cast<uint32_t>(std::clamp(v, 0, 255)); };
  return c(r) << 16 | c(g) << 8 | c(b);
}

std::unique_ptr<CDib> MakePicture(bool isNew) {
  auto d = std::make_unique<CDib>();
  d->Create(nullptr, kW, kH, 32);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      uint32_t c;
      if (!isNew) {
        // Warm: a gradient with a dark disc and a grid.
        const double dist = std::hypot(x - 300.0, y - 260.0);
        c = Rgb(230 - y / 6, 120 + x / 8, 40);
        if (dist < 170) c = Rgb(70, 30 + static_cast<int>(dist / 3), 20);
        // Painted last, so the 4-pixel grid lines also cross the disc.
        if (x % 100 < 4 || y % 100 < 4) c = Rgb(250, 240, 200);
      } else {
        // Cool: diagonal stripes, a white box and a green floor.
        c = ((x + y) / 40) % 2 ? Rgb(30, 60, 160) : Rgb(50, 110, 210);
        if (x > 480 && x < 720 && y > 120 && y < 300) c = Rgb(245, 245, 245);
        if (y > 440) c = Rgb(40, 150 + (x % 64), 70);
      }
      d->SetPixel(x, y, c);
    }
  return d;
}

// A different rule picture for each mask effect, so that their rows differ
// the way the game's mask files would.
std::unique_ptr<CDib> MakeMask(int effect) {
  // Effects 40..59 get index 1..20, and 69 and 70 get 21 and 22; the others share index 0, a plain
  // left-to-right ramp.
  int index = 0;
  if (effect >= 40 && effect <= 59) index = effect - 39;
  if (effect == 69 || effect == 70) index = effect - 48;
  auto d = std::make_unique<CDib>();
  d->Create(nullptr, kW, kH, 32);
  // Index splits into shape, direction and repeat count, so no two indices up to 22 give the same
  // mask. Effect 50 has index 11: shape 3, flipped, one cycle. Effect 69 has index 21: shape 5,
  // not flipped, three cycles.
  const int kind = index % 8;
  const bool flip = (index / 8) % 2 == 1;
  const int freq = index >= 16 ? 3 : 1;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      double v = 0;  // 0..1
      const double fx = x / double(kW), fy = y / double(kH);
      switch (kind) {
        case 0: v = fx; break;
        case 1: v = fy; break;
        case 2: v = (fx + fy) / 2; break;
        case 3: v = std::min(1.0, std::hypot(x - 400.0, y - 300.0) / 500.0); break;
        // A scrambled value for each 50-pixel cell: the cell at column 2, row 1 gives (74 + 91) %
        // 97 = 68, so v is about 0.71.
        case 4: v = ((x / 50 * 37 + y / 50 * 91) % 97) / 96.0; break;
        case 5: v = (std::atan2(y - 300.0, x - 400.0) + std::numbers::pi) / (2 * std::numbers::pi); break;
        case 6: v = std::fmod(fy * 8, 1.0); break;
        case 7: v = std::min(1.0, (std::abs(x - 400.0) + std::abs(y - 300.0)) / 700.0); break;
      }
      // At freq 3 the ramp repeats, so 0.4 becomes 1.2 and wraps to 0.2. At freq 1 only a v of
      // exactly 1 changes, to 0.
      v = std::fmod(v * freq, 1.0);
      if (flip) v = 1 - v;
      // The level goes into the lowest byte only; the other channels stay zero.
      d->SetPixel(x, y, static_cast<uint32_t>(v * 255));
    }
  return d;
}

// 3 x 5 digits, one row of bits a byte (bit 2 is the left column).
const uint8_t kDigits[10][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},
};

// Expects a value of zero or more, since a minus sign would index outside kDigits.
void DrawNumber(CDib* sheet, int x, int y, int value, int scale, uint32_t colour) {
  const std::string text = std::to_string(value);
  for (char ch : text) {
    const uint8_t* g = kDigits[ch - '0'];
    for (int row = 0; row < 5; ++row)
      for (int col = 0; col < 3; ++col)
        if (g[row] & (4 >> col)) sheet->FillRect(x + col * scale, y + row * scale, scale, scale, colour);
    // Three columns and a blank one.
    x += 4 * scale;
  }
}

bool WriteBmp(const CDib* d, const char* path) {
  const int w = d->GetWidth(), h = d->GetHeight();
  // Rows are padded to a multiple of 4 bytes: a width of 5 needs 15 and takes 16.
  const int stride = (w * 3 + 3) & ~3;
  const uint32_t dataSize = static_cast<uint32_t>(stride) * h;
  std::vector<uint8_t> file(54 + dataSize, 0);
  auto put32 = [&](int at, uint32_t v) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  file[0] = 'B';
  file[1] = 'M';
  put32(2, static_cast<uint32_t>(file.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  file[26] = 1;
  file[28] = 24;
  put32(34, dataSize);
  for (int y = 0; y < h; ++y) {
    // Rows are stored bottom up, so y = 0 lands last in the file.
    uint8_t* out = &file[54 + static_cast<size_t>(h - 1 - y) * stride];
    for (int x = 0; x < w; ++x) {
      const uint32_t p = d->GetPixel(x, y);
      out[3 * x] = static_cast<uint8_t>(p);
      out[3 * x + 1] = static_cast<uint8_t>(p >> 8);
      out[3 * x + 2] = static_cast<uint8_t>(p >> 16);
    }
  }
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  // fclose comes first in the test so that the file is closed even after a short write, and a
  // failed final flush counts as failure.
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char* out = argc > 1 ? argv[1] : "transition-sheet.bmp";
  auto oldPic = MakePicture(false);
  auto newPic = MakePicture(true);
  CDib dst, sheet;
  dst.Create(nullptr, kW, kH, 32);
  sheet.Create(nullptr, kSheetW, kSheetH, 32);
  sheet.Fill(0x00202020, nullptr);

  for (int half = 0; half < 2; ++half)
    for (int c = 0; c < kColumns; ++c)
      DrawNumber(&sheet, half * (kHalfW + 12) + kLabelW + c * (kThumbW + kGap) + 4, 6, c * 32, 2, 0x00C0C0C0);

  for (int e = 0; e < TRANSITION_COUNT; ++e) {
    auto mask = MakeMask(e);
    // The global only borrows the mask, which is freed at the end of this pass, hence the reset to
    // null below.
    g_dibMask = mask.get();
    // newPic is shared by all the runs, so its phase is set back for each effect to start alike.
    newPic->interlacePhase = 0;
    dst.SetFillColor(0);
    BltRect(&dst, 0, 0, oldPic.get(), 0, 0, kW, kH);
    const int left = (e / kRowsPerHalf) * (kHalfW + 12);
    const int top = kHeaderH + (e % kRowsPerHalf) * kRowH;
    DrawNumber(&sheet, left + 4, top + kThumbH / 2 - 10, e, 4, 0x00FFFFFF);
    // All 65 steps are drawn into the same dst, though just 9 are kept, because some effects build
    // on the frame before.
    for (int p = 0; p <= 256; p += 4) {
      DrawTransition(e, &dst, newPic.get(), oldPic.get(), 0, 0, 0, 0, kW, kH, p, 0);
      if (p % 32 == 0) {
        const int col = p / 32;
        BltStretch(&sheet, left + kLabelW + col * (kThumbW + kGap), top, kThumbW, kThumbH, &dst, 0, 0, kW, kH);
      }
    }
    g_dibMask = nullptr;
  }
  if (!WriteBmp(&sheet, out)) {
    std::fprintf(stderr, "cannot write %s\n", out);
    return 1;
  }
  std::printf("%s: %d effects, %d x %d\n", out, TRANSITION_COUNT, kSheetW, kSheetH);
  return 0;
}
