#include "demo/sysmenu_art.h"

#include <string>
#include <vector>

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"
#include "platform/cp932.h"

namespace demo {
namespace {

// Text whose right edge stands at x.
void DrawTextRight(CDib* d, int x, int y, const std::string& utf8, uint32_t rgb, int size, bool shadow) {
  DrawText(d, x - TextWidth(plat::Utf8ToCp932(utf8), size), y, utf8, rgb, size, shadow);
}

// Hover captions: sheet cell and screen place, as the menu draws them.
struct SCaption {
  int sx, sy, w, h, x, y;
};
constexpr SCaption kCaptions[6] = {{242, 0, 98, 46, 700, 194},   {242, 46, 120, 52, 674, 230},
                                   {242, 98, 80, 50, 714, 270},  {242, 148, 80, 48, 714, 312},
                                   {242, 196, 70, 48, 724, 350}, {242, 244, 84, 50, 710, 390}};
// Screen right edge of the labels (their hit rectangles end there) and the
// label text's top, row by row.
constexpr int kLabelRight = 777;
constexpr int kLabelTextTop = 206;
constexpr int kLabelSize = 18;

// The base's veil: light up to kVeilFrom, the option's alpha at kVeilDeep,
// opaque from kOpaqueFrom (left of the window's hide, backlog and replay
// buttons at x 687).
constexpr int kVeilFrom = 400, kVeilDeep = 560, kOpaqueFrom = 660;

const char* const kLabels[6] = {"CONFIG", "BACKLOG", "LOAD", "SAVE", "EXIT", "BACK"};

// A rounded box with a rim, the body of every panel and button.
void Box(CDib* d, int x, int y, int w, int h, int radius, uint32_t body, int alpha, uint32_t rim) {
  FillRoundRect(d, x, y, w, h, radius, body, alpha);
  Frame(d, x + radius / 2, y + 1, w - radius, 1, 1, rim, 200);
  Frame(d, x + radius / 2, y + h - 2, w - radius, 1, 1, rim, 120);
}

}  // namespace

Picture SysMenuBase(const Options& o) {
  Picture p = Clear(800, 600);
  CDib* d = p.dib.get();
  const uint32_t c = Colour(o, "colour", 0x0A1030);
  const int alpha = static_cast<int>(o.Int("alpha", 170));
  // A light veil over the game, deepening toward the entries on the right
  // and opaque behind them, where the message window's buttons would
  // otherwise show through the labels and captions.
  SetRect(d, 0, 0, 800, 600, c, alpha / 3);
  for (int x = kVeilFrom; x < 800; ++x) {
    int a = 255;
    if (x < kVeilDeep)
      a = alpha / 3 + (alpha - alpha / 3) * (x - kVeilFrom) / (kVeilDeep - kVeilFrom);
    else if (x < kOpaqueFrom)
      a = alpha + (255 - alpha) * (x - kVeilDeep) / (kOpaqueFrom - kVeilDeep);
    SetRect(d, x, 0, 1, 600, c, a);
  }
  return p;
}

Picture SysMenuStrip(const Options& o) {
  Picture p = Clear(140, 600);
  CDib* d = p.dib.get();
  const uint32_t band = Colour(o, "colour", 0x182048);
  const uint32_t accent = Colour(o, "accent", 0xE8E0FF);
  // Opaque: the day and area plates of the game would show through its top.
  FillGradient(d, 0, 0, 134, 600, band, Mix(band, 0x000000, 0.4), 255);
  Line(d, 128, 20, 128, 580, 1.5, accent, 200);
  DrawTextVertical(d, 52, 60, o.Str("text", "システムメニュー"), accent, 28);
  return p;
}

Picture SysMenuSheet(const Options& o) {
  Picture p = Clear(390, 297);
  CDib* d = p.dib.get();
  const uint32_t ink = Colour(o, "ink", 0xD8D4F0);
  const uint32_t lit = Colour(o, "lit", 0xFFF0B0);
  const uint32_t bar = Colour(o, "bar", 0x6070E0);
  const std::vector<std::string> labels = o.List("labels");
  const std::vector<std::string> subs = o.List("subs");
  for (int i = 0; i < 6; ++i) {
    // Highlight bar of entry i + 1: a sweep that brightens to the right.
    for (int x = 0; x < 155; ++x) SetRect(d, x, 40 * i + 20, 1, 16, Mix(bar, 0xFFFFFF, x / 310.0), x * 200 / 155);
    // Label, right-aligned in its 87-pixel cell as it stands on screen.
    const std::string label = Item(labels, i, kLabels[i]);
    DrawTextRight(d, 155 + 85, 40 * i + 16, label, ink, kLabelSize, true);
    // Hover caption: the label lit, with its Japanese name under it.
    const SCaption& c = kCaptions[i];
    FillSoftBar(d, c.sx, c.sy + 4, c.w, c.h - 8, bar, 90);
    const int right = c.sx + kLabelRight - c.x;
    const int top = c.sy + kLabelTextTop + 40 * i - c.y;
    DrawTextRight(d, right, top, label, lit, kLabelSize, true);
    const std::string sub = Item(subs, i, "");
    if (!sub.empty()) DrawTextRight(d, right, top + 20, sub, 0xFFFFFF, 12, true);
  }
  // The rule line under each entry, fading out to the left.
  for (int x = 0; x < 390; ++x) SetRect(d, x, 294, 1, 3, ink, x * 220 / 390);
  return p;
}

Picture ExitPanelSheet(const Options& o) {
  Picture p = Clear(784, 380);
  CDib* d = p.dib.get();
  const uint32_t body = Colour(o, "body", 0x141838);
  const uint32_t rim = Colour(o, "rim", 0xD8D0FF);
  const uint32_t ink = Colour(o, "ink", 0xD8D4F0);
  const uint32_t lit = Colour(o, "lit", 0x405090);
  const uint32_t glow = Colour(o, "glow", 0xFFE8A0);
  const std::string back = o.Str("back", "タイトルへ戻る");
  const std::string quit = o.Str("quit", "ゲームを終了する");
  const std::string cancel = o.Str("cancel", "キャンセル");
  const std::string ask[2] = {o.Str("ask_back", "タイトルに戻りますか？"), o.Str("ask_quit", "ゲームを終了しますか？")};

  // Choice items inside the choice panel (panel-local), and their labels.
  struct SItem {
    int x, y, w, h;
    std::string text;
    int size;
  };
  const SItem choices[3] = {
      {76, 23, 234, 46, back, 20}, {76, 88, 234, 46, quit, 20}, {284, 144, 76, 34, "戻る", 16}};
  const SItem buttons[2] = {{82, 106, 104, 44, "OK", 20}, {212, 106, 104, 44, cancel, 16}};
  auto label = [&](int x, int y, const SItem& it, uint32_t rgb) {
    DrawTextCentred(d, x + it.w / 2, y + (it.h - it.size) / 2, it.text, rgb, it.size, true);
  };

  // The choice panel at (370, 0).
  Box(d, 370 + 2, 2, 366, 186, 16, body, 235, rim);
  for (const SItem& it : choices) {
    Box(d, 370 + it.x, it.y, it.w, it.h, 10, Mix(body, 0xFFFFFF, 0.08), 255, rim);
    label(370 + it.x, it.y, it, ink);
  }
  // The confirm panels at (0, 0) and (0, 190), with the same buttons.
  for (int k = 0; k < 2; ++k) {
    const int top = 190 * k;
    Box(d, 2, top + 2, 366, 186, 16, body, 235, rim);
    DrawTextCentred(d, 185, top + 44, ask[k], 0xFFFFFF, 20, true);
    for (const SItem& b : buttons) {
      Box(d, b.x, top + b.y, b.w, b.h, 10, Mix(body, 0xFFFFFF, 0.08), 255, rim);
      label(b.x, top + b.y, b, ink);
    }
  }
  // Hover and glow cells of the choices: 1 and 2 at x 370, 3 at x 708.
  const int hoverAt[3][2] = {{370, 190}, {370, 236}, {708, 190}};
  const int glowAt[3][2] = {{370, 282}, {370, 328}, {708, 224}};
  for (int i = 0; i < 3; ++i) {
    const SItem& it = choices[i];
    Box(d, hoverAt[i][0], hoverAt[i][1], it.w, it.h, 10, lit, 255, rim);
    label(hoverAt[i][0], hoverAt[i][1], it, 0xFFF4C0);
    FillSoftBar(d, glowAt[i][0], glowAt[i][1], it.w, it.h, glow, 255);
  }
  // Hover and glow cells of OK and cancel, stacked at x 604.
  for (int i = 0; i < 2; ++i) {
    const SItem& b = buttons[i];
    Box(d, 604, 190 + 44 * i, b.w, b.h, 10, lit, 255, rim);
    label(604, 190 + 44 * i, b, 0xFFF4C0);
    FillSoftBar(d, 604, 278 + 44 * i, b.w, b.h, glow, 255);
  }
  return p;
}

}  // namespace demo
