/*
 * Draws the sheets of the save and load screens at fixed pixel positions, with colours and wording
 * taken from the options. Small helpers draw a tab, a back button and a yes/no button from a
 * cell's top left corner, so the plain versions and the lit ones keep the same inner offsets and
 * line up when one replaces the other. Later calls paint over earlier ones, so backgrounds come
 * before frames and text. The remaining makers lay out grids of numbers, glyphs, event pictures
 * and labels by index.
 */
#include "demo/saveload_art.h"

#include <string>
#include <vector>

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {
namespace {

// Page tabs and back as the screens place them.
constexpr int kTabX[6] = {638, 662, 685, 708, 732, 754};

// The page is zero-based and shown one higher. The text centre x + 17 is the middle of the
// 20-pixel box that starts at x + 7.
void Tab(CDib* d, int x, int y, int page, uint32_t body, uint32_t text, int alpha) {
  FillRoundRect(d, x + 7, y + 7, 20, 20, 5, body, alpha);
  DrawTextCentred(d, x + 17, y + 10, std::to_string(page + 1), text, 14);
}

void BackButton(CDib* d, int x, int y, uint32_t body, uint32_t text, int alpha) {
  FillRoundRect(d, x + 8, y + 7, 47, 15, 5, body, alpha);
  DrawTextCentred(d, x + 31, y + 8, "BACK", text, 12);
}

// Centres the label in the 91 by 32 body: 8 + 91 / 2 = 53 across, and 6 + (32 - 20) / 2 = 12 down
// for the 20-pixel text.
void Button(CDib* d, int x, int y, const std::string& label, uint32_t body, uint32_t text) {
  FillRoundRect(d, x + 8, y + 6, 91, 32, 8, body, 255);
  DrawTextCentred(d, x + 53, y + 12, label, text, 20);
}

}  // namespace

Picture SlotBase(const Options& o) {
  Picture p = Clear(800, 600);
  CDib* d = p.dib.get();
  const uint32_t veil = Colour(o, "colour", 0x101830);
  const uint32_t accent = Colour(o, "accent", 0xE0D8FF);
  // The veil covers the whole surface first; the header gradient ends in the same colour at row
  // 78, so the two blend.
  SetRect(d, 0, 0, 800, 600, veil, static_cast<int>(o.Int("alpha", 190)));
  FillGradient(d, 0, 0, 800, 78, Mix(veil, 0x000000, 0.5), veil, 230);
  Line(d, 16, 76, 784, 76, 1.5, accent, 200);
  DrawText(d, 24, 22, o.Str("title", "SAVE"), accent, 32, true);
  if (o.Has("sub")) DrawText(d, 190, 38, o.Str("sub"), 0xFFFFFF, 16, true);
  for (int i = 0; i < 6; ++i) Tab(d, kTabX[i], 18, i, Mix(veil, accent, 0.25), 0xC0C0D0, 220);
  BackButton(d, 724, 55, Mix(veil, accent, 0.25), 0xC0C0D0, 220);
  return p;
}

Picture SlotParts(const Options& o) {
  Picture p = Clear(376, 498);
  CDib* d = p.dib.get();
  const uint32_t plain = Colour(o, "plain", 0xE8E4F0);
  const uint32_t lit = Colour(o, "lit", 0xFFF4D0);
  const uint32_t rim = Colour(o, "rim", 0x6050C0);
  // Slot frames: a light card the captions are written on.
  FillRoundRect(d, 1, 1, 374, 91, 8, lit, 235);
  Frame(d, 2, 2, 372, 89, 3, rim, 255);
  FillRoundRect(d, 1, 94, 374, 91, 8, plain, 240);
  Frame(d, 2, 95, 372, 89, 1, Mix(rim, plain, 0.5), 220);
  // Lit tabs and back.
  for (int i = 0; i < 6; ++i) Tab(d, 34 * i, 186, i, rim, 0xFFFFFF, 255);
  BackButton(d, 204, 186, rim, 0xFFFFFF, 255);
  // The question panel with its two plain buttons where the lit ones land.
  FillRoundRect(d, 0, 220, 370, 190, 16, Colour(o, "panel", 0x182040), 240);
  Frame(d, 6, 226, 358, 178, 2, Mix(rim, 0xFFFFFF, 0.4), 255);
  DrawTextCentred(d, 185, 262, o.Str("question", "Save here?"), 0xFFFFFF, 22, true);
  // The panel's top is at 220, so these stand at (80, 106) and (210, 106) within it.
  Button(d, 80, 326, o.Str("yes", "YES"), Mix(rim, 0x000000, 0.4), 0xD0D0E0);
  Button(d, 210, 326, o.Str("no", "NO"), Mix(rim, 0x000000, 0.4), 0xD0D0E0);
  Button(d, 0, 410, o.Str("yes", "YES"), rim, 0xFFF4C0);
  Button(d, 106, 410, o.Str("no", "NO"), rim, 0xFFF4C0);
  // The glow cells are 44 high, from 454 to the sheet's end at 498; the 4-pixel offset centres a
  // 36-pixel bar in them.
  FillSoftBar(d, 0, 454 + 4, 106, 36, 0xFFE8A0, 255);
  FillSoftBar(d, 106, 454 + 4, 106, 36, 0xFFE8A0, 255);
  return p;
}

Picture SlotNumbers(const Options& o) {
  Picture p = Clear(1080, 74);
  CDib* d = p.dib.get();
  const uint32_t c = Colour(o, "colour", 0x403870);
  // Both digits on one line (half-width at 16 they fill the 18-pixel cell)
  // and a rule under them.
  for (int n = 0; n < 60; ++n) {
    // Slot n shows n + 1 with a leading zero: n = 8 gives "09" and n = 59 gives "60". The trailing
    // 0 ends the string.
    const char digits[3] = {static_cast<char>('0' + (n + 1) / 10), static_cast<char>('0' + (n + 1) % 10), 0};
    DrawTextCentred(d, 18 * n + 9, 4, digits, c, 16);
    FillRect(d, 18 * n + 3, 23, 12, 1, c, 200);
  }
  return p;
}

Picture SlotDigits(const Options& o) {
  Picture p = Clear(132, 15);
  CDib* d = p.dib.get();
  const uint32_t c = Colour(o, "colour", 0x202040);
  const char* glyphs[12] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "/", ":"};
  for (int i = 0; i < 12; ++i) DrawTextCentred(d, 11 * i + 6, 0, glyphs[i], c, 15);
  return p;
}

Picture SlotEventCells(const Options& o) {
  Picture p = Clear(600, 900);
  CDib* d = p.dib.get();
  const std::vector<std::string> labels = o.List("labels");
  // Six columns by twelve rows fill the 600x900 sheet, so labels past the 72nd are dropped. Label
  // 8 lands at x = 200, y = 75.
  for (size_t k = 0; k < labels.size() && k < 72; ++k) {
    const int x = 100 * static_cast<int>(k % 6), y = 75 * static_cast<int>(k / 6);
    // The tint repeats after seven cells while a row holds six, so the same colour does not stand
    // in one column from row to row.
    const uint32_t top = Mix(0x302050, 0xC08040, static_cast<double>(k % 7) / 6.0);
    FillGradient(d, x, y, 100, 75, top, Mix(top, 0xFFFFFF, 0.4), 255);
    FillCircle(d, x + 70, y + 28, 14, 0xFFF0D0, 200);
    DrawTextCentred(d, x + 50, y + 52, labels[k], 0xFFFFFF, 12, true);
  }
  return p;
}

Picture SlotLabelRows(const Options& o) {
  const std::vector<std::string> labels = o.List("labels");
  // Without labels the sheet is still one clear row high, never zero.
  const int rows = labels.empty() ? 1 : static_cast<int>(labels.size());
  Picture p = Clear(82, 15 * rows);
  CDib* d = p.dib.get();
  const uint32_t c = Colour(o, "colour", 0x403870);
  for (int r = 0; r < static_cast<int>(labels.size()); ++r) DrawText(d, 2, 15 * r, labels[size_t(r)], c, 14);
  return p;
}

}  // namespace demo
