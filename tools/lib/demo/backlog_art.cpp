#include "demo/backlog_art.h"

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {
namespace {

// A chevron pointing up (dir -1) or down (dir 1) centred on (cx, cy); two
// of them one above the other for the four-entry steps.
void Arrow(CDib* d, int cx, int cy, int dir, bool twice, uint32_t c, int alpha) {
  const int count = twice ? 2 : 1;
  for (int k = 0; k < count; ++k) {
    const double y = cy + (twice ? (k == 0 ? -5 : 5) : 0);
    Line(d, cx - 9, y - 4 * dir, cx, y + 4 * dir, 2.5, c, alpha);
    Line(d, cx, y + 4 * dir, cx + 9, y - 4 * dir, 2.5, c, alpha);
  }
}

// Centres of the five buttons, in the order of their cells: four back, one
// back, one forward, four forward.
struct SArrowPlace {
  int cx, cy, dir;
  bool twice;
};
// The speaker-name plate of a row, relative to the row's top.
constexpr int kNamePlateX = 4, kNamePlateTop = 6, kNamePlateW = 136, kNamePlateH = 32;
constexpr int kNameTailW = 320;

constexpr SArrowPlace kArrows[4] = {{772, 400, -1, true}, {772, 451, -1, false}, {772, 494, 1, false}, {772, 546, 1, true}};

}  // namespace

Picture BacklogBase(const Options& o) {
  Picture p = Clear(800, 600);
  CDib* d = p.dib.get();
  const uint32_t veil = Colour(o, "colour", 0x000818);
  const int alpha = static_cast<int>(o.Int("alpha", 170));
  const uint32_t accent = Colour(o, "accent", 0xE0D8B0);
  SetRect(d, 0, 0, 800, 600, veil, alpha);
  // Each row's speaker name stands on a plate of its own, so that nothing
  // of the game screen (the day and area plates, a place's name in the
  // picture) shows through under it. Names are centred on x 68 from y 10.
  // The plate runs on as a band that fades into the veil, so a row without
  // a speaker (narration) reads as the row's heading, not a missing name.
  const uint32_t plate = Mix(veil, 0x000000, 0.3);
  for (int k = 0; k < 4; ++k) {
    const int top = 150 * k + kNamePlateTop;
    SetRect(d, kNamePlateX, top, kNamePlateW, kNamePlateH, plate, 255);
    FillRect(d, kNamePlateX + 6, top + kNamePlateH - 2, kNamePlateW - 6, 1, accent, 150);
    for (int x = kNamePlateX + kNamePlateW; x < kNamePlateX + kNamePlateW + kNameTailW; ++x) {
      const double t = double(x - kNamePlateX - kNamePlateW + 1) / kNameTailW;
      SetRect(d, x, top, 1, kNamePlateH, Mix(plate, veil, t), alpha + int((255 - alpha) * (1 - t)));
      FillRect(d, x, top + kNamePlateH - 2, 1, 1, accent, int(150 * (1 - t)));
    }
  }
  // Thin rules between the rows and a darker strip for the buttons.
  for (int k = 1; k < 4; ++k) FillSoftBar(d, 20, 150 * k - 2, 680, 4, accent, 90);
  SetRect(d, 738, 0, 62, 600, Mix(veil, 0x000000, 0.4), alpha + (255 - alpha) / 2);
  Line(d, 738, 20, 738, 580, 1, accent, 120);
  DrawTextCentred(d, 769, 40, o.Str("title", "LOG"), accent, 14, true);
  for (const SArrowPlace& a : kArrows) {
    FillRoundRect(d, a.cx - 14, a.cy - (a.twice ? 18 : 13), 28, a.twice ? 36 : 26, 6, Mix(veil, accent, 0.15), 200);
    Arrow(d, a.cx, a.cy, a.dir, a.twice, accent, 220);
  }
  DrawTextCentred(d, 769, 579, o.Str("close", "CLOSE"), accent, 12, true);
  return p;
}

Picture BacklogParts(const Options& o) {
  Picture p = Clear(120, 280);
  CDib* d = p.dib.get();
  const uint32_t lit = Colour(o, "lit", 0xFFE8A0);
  // Cell tops and heights, in the order of kArrows.
  static const int kCells[4][2] = {{0, 60}, {60, 50}, {110, 54}, {164, 60}};
  for (int k = 0; k < 4; ++k) {
    const int top = kCells[k][0], h = kCells[k][1];
    const SArrowPlace& a = kArrows[k];
    FillSoftBar(d, 4, top + 4, 44, h - 8, lit, 110);
    // The arrow at the place it has on the base, relative to its cell.
    Arrow(d, 26, top + h / 2, a.dir, a.twice, 0xFFFFFF, 255);
  }
  FillSoftBar(d, 52, 26, 58, 26, lit, 120);
  DrawTextCentred(d, 81, 33, o.Str("close", "CLOSE"), 0xFFFFFF, 12, true);
  return p;
}

Picture BacklogRow(const Options& o) {
  Picture p = Clear(718, 146);
  CDib* d = p.dib.get();
  const uint32_t c = Colour(o, "colour", 0x6080C0);
  const int alpha = static_cast<int>(o.Int("alpha", 70));
  FillRoundRect(d, 0, 0, 718, 146, 10, c, alpha);
  Frame(d, 2, 2, 714, 142, 1, Mix(c, 0xFFFFFF, 0.5), alpha * 2 > 255 ? 255 : alpha * 2);
  // A small speaker mark at the left, where the voice replays.
  FillCircle(d, 146, 22, 9, 0xFFFFFF, 160);
  return p;
}

}  // namespace demo
