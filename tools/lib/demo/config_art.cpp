#include "demo/config_art.h"

#include <algorithm>
#include <string>
#include <vector>

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {
namespace {

// Splits a '|' list; missing items give the fallback.
std::string Item(const std::string& list, int i, const char* fallback) {
  std::vector<std::string> items;
  size_t start = 0;
  // The <= lets a list that ends in a bar yield a last empty item, and an empty list one empty
  // item. "a||c" gives "a", "" and "c", so item 1 is replaced by its fallback just like an item
  // past the end.
  while (start <= list.size()) {
    const size_t bar = list.find('|', start);
    items.push_back(list.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return i < int(items.size()) && !items[size_t(i)].empty() ? items[size_t(i)] : std::string(fallback);
}

// Text sizes: headings, the label of a row, the label of a box.
constexpr int kHeading = 18;
constexpr int kRowText = 13;
constexpr int kBoxText = 14;
// A box's label starts this far right of the box's left edge, clear of the
// chosen-box marker, which reaches 20 pixels right of it.
constexpr int kBoxLabelGap = 24;

// An option box at its control rectangle's top-left: a small frame the
// marker and the hover mark fall on.
void BoxFrame(CDib* d, int left, int top, uint32_t ink) { Frame(d, left, top, 10, 10, 1, ink, 230); }

// One choice of a setting: the box, its label to the right, centred on it.
void Choice(CDib* d, int left, int top, const std::string& label, uint32_t ink) {
  BoxFrame(d, left, top, ink);
  DrawText(d, left + kBoxLabelGap, top + 5 - kBoxText / 2, label, ink, kBoxText);
}

// The name of a row, centred on the row's line.
void RowLabel(CDib* d, int x, int centreY, const std::string& label, uint32_t ink) {
  DrawText(d, x, centreY - kRowText / 2, label, ink, kRowText);
}

// A slider's groove under the bar, inside the slider's rectangle (rows
// above and below belong to the neighbouring controls).
void Groove(CDib* d, int left, int top, uint32_t ink) {
  FillRect(d, left, top, 147, 11, 0x000000, 150);
  Frame(d, left, top, 147, 11, 1, ink, 120);
}

// A button's plain face, drawn into the page picture.
void ButtonFace(CDib* d, int x, int y, int w, int h, uint32_t body, uint32_t ink, const std::string& text) {
  FillRoundRect(d, x, y, w, h, 8, body, 230);
  Frame(d, x + 4, y + 1, w - 8, 1, 1, ink, 160);
  DrawTextCentred(d, x + w / 2, y + (h - 16) / 2, text, ink, 16);
}

// A glow cell of cw x ch at (cx, cy) for the additive press glow, lit
// round the face that stands at (fx, fy) fw x fh inside the cell when the
// cell is drawn at its place.
void Glow(CDib* d, int cx, int cy, int cw, int ch, int fx, int fy, int fw, int fh, uint32_t rgb) {
  const int left = std::max(0, fx - 4), top = std::max(0, fy - 4);
  const int right = std::min(cw, fx + fw + 4), bottom = std::min(ch, fy + fh + 4);
  FillRoundRect(d, cx + left, cy + top, right - left, bottom - top, (bottom - top) / 2, rgb, 90);
  FillRoundRect(d, cx + fx, cy + fy, fw, fh, 8, rgb, 200);
}

}  // namespace

Picture ConfigBase(const Options& o) {
  Picture p = Clear(800, 600);
  CDib* d = p.dib.get();
  const uint32_t panel = Colour(o, "colour", 0x101830);
  const uint32_t ink = Colour(o, "ink", 0xE0E0F0);
  const uint32_t body = Colour(o, "button", 0x283060);
  SetRect(d, 0, 0, 800, 600, panel, int(o.Int("alpha", 225)));
  // The heading's band is opaque: the game's day and area plates stand there.
  SetRect(d, 0, 0, 800, 70, panel, 255);
  FillRect(d, 0, 70, 800, 2, ink, 120);

  // Left column: volumes, then the text settings. Rows stand on their
  // controls' lines (sliders 11 high, boxes 10).
  const std::string labels = o.Str("labels", "");
  DrawText(d, 40, 140, Item(labels, 0, "音量"), ink, kHeading);
  RowLabel(d, 40, 176, Item(labels, 1, "効果音"), ink);
  RowLabel(d, 40, 209, Item(labels, 2, "BGM"), ink);
  DrawText(d, 40, 262, Item(labels, 3, "テキスト"), ink, kHeading);
  RowLabel(d, 40, 300, Item(labels, 4, "文字速度"), ink);
  RowLabel(d, 40, 333, Item(labels, 5, "オート速度"), ink);
  for (int top : {171, 204, 295, 328}) Groove(d, 131, top, ink);
  Groove(d, 434, 328, ink);
  RowLabel(d, 340, 333, Item(labels, 6, "窓の透明度"), ink);

  RowLabel(d, 40, 349, Item(labels, 7, "スキップ"), ink);
  Choice(d, 169, 344, Item(labels, 8, "既読のみ"), ink);
  Choice(d, 281, 344, Item(labels, 9, "すべて"), ink);

  RowLabel(d, 40, 410, Item(labels, 10, "カーソル移動"), ink);
  Choice(d, 153, 405, Item(labels, 11, "しない"), ink);
  Choice(d, 265, 405, Item(labels, 12, "する"), ink);

  RowLabel(d, 40, 452, Item(labels, 13, "右クリック"), ink);
  Choice(d, 175, 447, Item(labels, 14, "メニュー"), ink);
  Choice(d, 319, 447, Item(labels, 15, "窓を消す"), ink);
  Choice(d, 175, 466, Item(labels, 16, "（予備）"), Mix(ink, panel, 0.5));

  // Right column: effects, transitions, display, voices.
  DrawText(d, 420, 140, Item(labels, 17, "演出"), ink, kHeading);
  RowLabel(d, 420, 180, Item(labels, 18, "画面効果"), ink);
  RowLabel(d, 420, 215, Item(labels, 19, "画面転換"), ink);
  for (int top : {175, 210}) {
    Choice(d, 527, top, Item(labels, 20, "あり"), ink);
    Choice(d, 608, top, Item(labels, 21, "なし"), ink);
  }
  DrawText(d, 420, 252, Item(labels, 22, "画面"), ink, kHeading);
  Choice(d, 477, 281, Item(labels, 23, "ウィンドウ"), ink);
  Choice(d, 612, 281, Item(labels, 24, "全画面"), ink);

  // Voices: the two groups side by side, each named above its pair of
  // boxes, then the stop-on-advance row under the second group.
  DrawText(d, 340, 378, Item(labels, 25, "音声"), ink, kHeading);
  RowLabel(d, 417, 410, Item(labels, 26, "主役"), ink);
  Choice(d, 417, 420, Item(labels, 27, "あり"), ink);
  Choice(d, 488, 420, Item(labels, 28, "なし"), ink);
  RowLabel(d, 556, 410, Item(labels, 29, "脇役"), ink);
  Choice(d, 556, 420, Item(labels, 27, "あり"), ink);
  Choice(d, 627, 420, Item(labels, 28, "なし"), ink);
  RowLabel(d, 466, 443, Item(labels, 30, "送りで止める"), ink);
  Choice(d, 556, 438, Item(labels, 31, "しない"), ink);
  Choice(d, 627, 438, Item(labels, 32, "する"), ink);

  // Faces where the screen lights them: the defaults face stays inside the
  // glow cell drawn at (666,116) 124x32, within its hit rectangle.
  ButtonFace(d, 442, 458, 130, 18, body, ink, o.Str("voices", "VOICE"));
  ButtonFace(d, 673, 123, 110, 23, body, ink, o.Str("defaults", "DEFAULT"));
  ButtonFace(d, 690, 414, 76, 25, body, ink, o.Str("ok", "OK"));
  ButtonFace(d, 690, 448, 76, 25, body, ink, o.Str("cancel", "CANCEL"));
  return p;
}

Picture ConfigSheet(const Options& o) {
  Picture p = Clear(366, 137);
  CDib* d = p.dib.get();
  const uint32_t ink = Colour(o, "ink", 0xE0E0F0);
  const uint32_t lit = Colour(o, "lit", 0xFFE8A0);
  const uint32_t bar = Colour(o, "bar", 0x6070E0);
  const uint32_t body = Colour(o, "button", 0x405090);
  DrawText(d, 4, 8, o.Str("title", "CONFIG"), ink, 32, true);
  DrawText(d, 182, 0, o.Str("sub", "設定"), ink, 14);
  // Each glow round the face it lights, as the cell lands on the page.
  Glow(d, 180, 16, 124, 32, 7, 7, 110, 23, lit);
  ButtonFace(d, 6, 56, 76, 25, body, lit, o.Str("ok", "OK"));
  Glow(d, 88, 50, 88, 38, 6, 6, 76, 25, lit);
  ButtonFace(d, 6, 94, 76, 25, body, lit, o.Str("cancel", "CANCEL"));
  Glow(d, 88, 88, 88, 38, 6, 6, 76, 25, lit);
  ButtonFace(d, 186, 57, 130, 18, body, lit, o.Str("voices", "VOICE"));
  Glow(d, 180, 82, 142, 32, 6, 7, 130, 18, lit);
  FillGradient(d, 0, 126, 147, 11, bar, Mix(bar, 0xFFFFFF, 0.4), 255, true);
  FillGradient(d, 147, 126, 147, 11, lit, Mix(lit, 0xFFFFFF, 0.5), 255, true);
  // The chosen-box marker lands 2 pixels up and left of the box: a square
  // filling the box's middle and a tick rising out of it to the right.
  FillRect(d, 180 + 4, 114 + 4, 6, 6, lit, 255);
  Line(d, 180 + 5, 114 + 5, 180 + 8, 114 + 8.5, 1.6, lit, 255);
  Line(d, 180 + 8, 114 + 8.5, 180 + 19, 114 + 0.8, 1.6, lit, 255);
  // The hover mark lands on the box itself: its middle, in the ink.
  FillRect(d, 304 + 2, 16 + 2, 6, 6, ink, 200);
  return p;
}

Picture VoiceBase(const Options& o) {
  Picture p = Clear(800, 600);
  CDib* d = p.dib.get();
  const uint32_t panel = Colour(o, "colour", 0x0C1428);
  const uint32_t ink = Colour(o, "ink", 0xE0E0F0);
  const uint32_t body = Colour(o, "button", 0x283060);
  // Opaque: the voice page stands in for the main page, which it covers.
  SetRect(d, 0, 0, 800, 600, panel, 255);
  DrawText(d, 26, 16, o.Str("title", "VOICE"), ink, 28, true);
  ButtonFace(d, 476, 17, 76, 25, body, ink, o.Str("ok", "OK"));
  ButtonFace(d, 564, 17, 76, 25, body, ink, o.Str("cancel", "CANCEL"));
  // Inside the glow cell drawn at (666,8) 122x32.
  ButtonFace(d, 672, 15, 110, 23, body, ink, o.Str("defaults", "DEFAULT"));
  // The names of the rows the page shows.
  const std::string names = o.Str("names", "");
  const int rows[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 15, 24, 27};
  int k = 0;
  for (int r : rows) {
    const int x0 = 398 * (r % 2), y0 = 38 * (r / 2);
    DrawText(d, x0 + 40, y0 + 68, Item(names, k++, "?"), ink, 16);
    Groove(d, x0 + 237, y0 + 81, ink);
  }
  // The glyphs leave their own alpha at their edges: opaque again.
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) d->GetPixelPtr(x, y)[3] = 255;
  return p;
}

Picture VoiceSheet(const Options& o) {
  Picture p = Clear(331, 132);
  CDib* d = p.dib.get();
  const uint32_t ink = Colour(o, "ink", 0xE0E0F0);
  const uint32_t lit = Colour(o, "lit", 0xFFE8A0);
  const uint32_t bar = Colour(o, "bar", 0x6070E0);
  const uint32_t body = Colour(o, "button", 0x405090);
  FillGradient(d, 0, 58, 147, 11, bar, Mix(bar, 0xFFFFFF, 0.4), 255, true);
  FillGradient(d, 0, 69, 147, 11, lit, Mix(lit, 0xFFFFFF, 0.5), 255, true);
  ButtonFace(d, 0, 112, 90, 20, body, ink, o.Str("sample", "SAMPLE"));
  ButtonFace(d, 0, 38, 90, 20, Mix(body, lit, 0.3), lit, o.Str("sample", "SAMPLE"));
  ButtonFace(d, 155, 45, 76, 25, Mix(body, lit, 0.3), lit, o.Str("ok", "OK"));
  Glow(d, 239, 38, 92, 40, 8, 7, 76, 25, lit);
  ButtonFace(d, 155, 85, 76, 25, Mix(body, lit, 0.3), lit, o.Str("cancel", "CANCEL"));
  Glow(d, 239, 78, 92, 40, 8, 7, 76, 25, lit);
  Glow(d, 0, 80, 122, 32, 6, 7, 110, 23, lit);
  return p;
}

}  // namespace demo
