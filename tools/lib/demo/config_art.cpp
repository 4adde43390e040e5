#include "demo/config_art.h"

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
  while (start <= list.size()) {
    const size_t bar = list.find('|', start);
    items.push_back(list.substr(start, bar == std::string::npos ? std::string::npos : bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  return i < int(items.size()) && !items[size_t(i)].empty() ? items[size_t(i)] : std::string(fallback);
}

// An option box: a small frame the marker and the hover mark fall on.
void BoxFrame(CDib* d, int left, int top, uint32_t ink) { Frame(d, left, top, 10, 10, 1, ink, 230); }

// One choice of a setting: its label with the option box to the left of it.
void Choice(CDib* d, int x, int y, const std::string& label, uint32_t ink) {
  DrawText(d, x, y, label, ink, 14);
  BoxFrame(d, x - 16, y + 2, ink);
}

// A slider's groove under the bar.
void Groove(CDib* d, int left, int top, uint32_t ink) {
  FillRect(d, left, top, 147, 11, 0x000000, 150);
  Frame(d, left - 1, top - 1, 149, 13, 1, ink, 120);
}

// A button's plain face, drawn into the page picture.
void ButtonFace(CDib* d, int x, int y, int w, int h, uint32_t body, uint32_t ink, const std::string& text) {
  FillRoundRect(d, x, y, w, h, 8, body, 230);
  Frame(d, x + 4, y + 1, w - 8, 1, 1, ink, 160);
  DrawTextCentred(d, x + w / 2, y + (h - 16) / 2, text, ink, 16);
}

// A glow cell: a soft lit ellipse for the additive press glow.
void Glow(CDib* d, int x, int y, int w, int h, uint32_t rgb) {
  FillRoundRect(d, x, y, w, h, h / 2, rgb, 90);
  FillRoundRect(d, x + 4, y + 4, w - 8, h - 8, (h - 8) / 2, rgb, 200);
}

}  // namespace

Picture ConfigBase(const Options& o) {
  Picture p = Clear(800, 600);
  CDib* d = p.dib.get();
  const uint32_t panel = Colour(o, "colour", 0x101830);
  const uint32_t ink = Colour(o, "ink", 0xE0E0F0);
  const uint32_t body = Colour(o, "button", 0x283060);
  SetRect(d, 0, 0, 800, 600, panel, int(o.Int("alpha", 225)));
  FillRect(d, 0, 70, 800, 2, ink, 120);

  // Left column: volumes, then the text settings.
  const std::string labels = o.Str("labels", "");
  DrawText(d, 40, 140, Item(labels, 0, "音量"), ink, 18);
  DrawText(d, 40, 169, Item(labels, 1, "効果音"), ink, 14);
  DrawText(d, 40, 202, Item(labels, 2, "BGM"), ink, 14);
  DrawText(d, 40, 262, Item(labels, 3, "テキスト"), ink, 18);
  DrawText(d, 40, 293, Item(labels, 4, "文字速度"), ink, 14);
  DrawText(d, 40, 326, Item(labels, 5, "オート速度"), ink, 14);
  for (int top : {171, 204, 295, 328}) Groove(d, 131, top, ink);
  Groove(d, 434, 328, ink);
  DrawText(d, 340, 326, Item(labels, 6, "窓の濃さ"), ink, 14);

  DrawText(d, 40, 342, Item(labels, 7, "スキップ"), ink, 14);
  Choice(d, 185, 342, Item(labels, 8, "既読のみ"), ink);
  Choice(d, 297, 342, Item(labels, 9, "すべて"), ink);

  DrawText(d, 40, 380, Item(labels, 10, "カーソル移動"), ink, 14);
  Choice(d, 169, 403, Item(labels, 11, "しない"), ink);
  Choice(d, 281, 403, Item(labels, 12, "する"), ink);

  DrawText(d, 40, 428, Item(labels, 13, "右クリック"), ink, 14);
  Choice(d, 191, 445, Item(labels, 14, "メニュー"), ink);
  Choice(d, 335, 445, Item(labels, 15, "窓を消す"), ink);
  Choice(d, 191, 464, Item(labels, 16, "（予備）"), Mix(ink, panel, 0.5));

  // Right column: effects, transitions, display, voices.
  DrawText(d, 420, 140, Item(labels, 17, "演出"), ink, 18);
  DrawText(d, 420, 173, Item(labels, 18, "画面効果"), ink, 14);
  DrawText(d, 420, 208, Item(labels, 19, "画面転換"), ink, 14);
  for (int top : {173, 208}) {
    Choice(d, 543, top, Item(labels, 20, "あり"), ink);
    Choice(d, 624, top, Item(labels, 21, "なし"), ink);
  }
  DrawText(d, 420, 252, Item(labels, 22, "画面"), ink, 18);
  Choice(d, 493, 279, Item(labels, 23, "ウィンドウ"), ink);
  Choice(d, 628, 279, Item(labels, 24, "全画面"), ink);

  DrawText(d, 340, 395, Item(labels, 25, "音声"), ink, 18);
  DrawText(d, 340, 418, Item(labels, 26, "主役"), ink, 14);
  Choice(d, 433, 418, Item(labels, 27, "あり"), ink);
  Choice(d, 504, 418, Item(labels, 28, "なし"), ink);
  DrawText(d, 520, 400, Item(labels, 29, "脇役"), ink, 14);
  Choice(d, 572, 418, Item(labels, 27, "あり"), ink);
  Choice(d, 643, 418, Item(labels, 28, "なし"), ink);
  DrawText(d, 440, 436, Item(labels, 30, "送りで止める"), ink, 14);
  Choice(d, 572, 436, Item(labels, 31, "しない"), ink);
  Choice(d, 643, 436, Item(labels, 32, "する"), ink);

  ButtonFace(d, 442, 458, 130, 18, body, ink, o.Str("voices", "VOICE"));
  ButtonFace(d, 673, 123, 110, 38, body, ink, o.Str("defaults", "DEFAULT"));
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
  Glow(d, 180, 16, 124, 32, lit);
  ButtonFace(d, 6, 56, 76, 25, body, lit, o.Str("ok", "OK"));
  Glow(d, 88, 50, 88, 38, lit);
  ButtonFace(d, 6, 94, 76, 25, body, lit, o.Str("cancel", "CANCEL"));
  Glow(d, 88, 88, 88, 38, lit);
  ButtonFace(d, 186, 57, 130, 18, body, lit, o.Str("voices", "VOICE"));
  Glow(d, 180, 82, 142, 32, lit);
  FillGradient(d, 0, 126, 147, 11, bar, Mix(bar, 0xFFFFFF, 0.4), 255, true);
  FillGradient(d, 147, 126, 147, 11, lit, Mix(lit, 0xFFFFFF, 0.5), 255, true);
  FillRoundRect(d, 180, 114, 22, 10, 4, lit, 255);
  FillRect(d, 306, 18, 6, 6, ink, 200);
  return p;
}

Picture VoiceBase(const Options& o) {
  Picture p = Clear(800, 600);
  CDib* d = p.dib.get();
  const uint32_t panel = Colour(o, "colour", 0x0C1428);
  const uint32_t ink = Colour(o, "ink", 0xE0E0F0);
  const uint32_t body = Colour(o, "button", 0x283060);
  SetRect(d, 0, 0, 800, 600, panel, int(o.Int("alpha", 250)));
  DrawText(d, 26, 16, o.Str("title", "VOICE"), ink, 28, true);
  ButtonFace(d, 476, 17, 76, 25, body, ink, o.Str("ok", "OK"));
  ButtonFace(d, 564, 17, 76, 25, body, ink, o.Str("cancel", "CANCEL"));
  ButtonFace(d, 672, 15, 110, 34, body, ink, o.Str("defaults", "DEFAULT"));
  // The names of the rows the page shows.
  const std::string names = o.Str("names", "");
  const int rows[] = {0, 1, 2, 3, 4, 5, 6, 7, 12, 15, 24, 27};
  int k = 0;
  for (int r : rows) {
    const int x0 = 398 * (r % 2), y0 = 38 * (r / 2);
    DrawText(d, x0 + 40, y0 + 68, Item(names, k++, "?"), ink, 16);
    Groove(d, x0 + 237, y0 + 81, ink);
  }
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
  Glow(d, 239, 38, 92, 40, lit);
  ButtonFace(d, 155, 85, 76, 25, Mix(body, lit, 0.3), lit, o.Str("cancel", "CANCEL"));
  Glow(d, 239, 78, 92, 40, lit);
  Glow(d, 0, 80, 122, 32, lit);
  return p;
}

}  // namespace demo
