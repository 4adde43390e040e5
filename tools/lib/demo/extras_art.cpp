/*
 * Paints full 800x600 pages and the sheets of pieces that go over them. The two page painters
 * start from Page, which fills the background and ends with the shared bottom bar, then add their
 * own rows or cells. The sheets hold the same buttons in other colours, packed at fixed positions.
 * Sizes and offsets are written as plain numbers, so a button or row resized on a page has to be
 * changed in its sheet as well.
 */
#include "demo/extras_art.h"

#include <string>
#include <vector>

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {
namespace {

// A labelled button box.
void Button(CDib* d, int x, int y, int w, int h, const std::string& label, uint32_t body, uint32_t ink, int alpha) {
  // The label is drawn at size 16, so (h - 16) / 2 centres it: 3 rows down in a 22-high button, 11
  // in a 39-high one.
  FillRoundRect(d, x, y, w, h, 6, body, alpha);
  Frame(d, x + 2, y + 1, w - 4, h - 2, 1, ink, 160);
  DrawTextCentred(d, x + w / 2, y + (h - 16) / 2, label, ink, 16);
}

// The body colour tells the state: plain at rest, lit for hover, own for the button of the room
// being shown.
constexpr uint32_t kPlainBody = 0x202848;
constexpr uint32_t kPlainInk = 0xC8C8E0;
constexpr uint32_t kLitBody = 0x5868C8;
constexpr uint32_t kLitInk = 0xFFF4C0;
constexpr uint32_t kOwnBody = 0x806030;

// The bottom bar every extras page shows: gallery, scene replay, music room
// and back, in their plain look.
void BottomBar(CDib* d) {
  // A translucent band over the page's last 74 rows (526 + 74 = 600), so it must be drawn after
  // the background.
  FillRect(d, 0, 526, 800, 74, 0x000000, 110);
  Button(d, 17, 535, 98, 22, "CG", kPlainBody, kPlainInk, 255);
  Button(d, 133, 535, 126, 22, "SCENE", kPlainBody, kPlainInk, 255);
  Button(d, 274, 535, 122, 22, "MUSIC", kPlainBody, kPlainInk, 255);
  Button(d, 726, 564, 62, 29, "BACK", kPlainBody, kPlainInk, 255);
}

// Paints the whole surface, so it has to run before anything else is drawn on the page. The title
// argument is only the default; a "title" option replaces it.
void Page(CDib* d, const Options& o, const char* title) {
  FillGradient(d, 0, 0, 800, 600, Colour(o, "top", 0x0C1028), Colour(o, "bottom", 0x302850));
  Sparkles(d, 0, 0, 800, 500, 50, 0xE0E0FF, 120, uint32_t(o.Int("seed", 17)));
  DrawText(d, 24, 20, o.Str("title", title), Colour(o, "accent", 0xE8E0FF), 28, true);
  Line(d, 24, 58, 776, 58, 1.5, Colour(o, "accent", 0xE8E0FF), 160);
  BottomBar(d);
}

const char* const kPlayerLabels[3] = {"<<", "STOP", ">>"};

}  // namespace

Picture ExtrasMusicBase(const Options& o) {
  Picture p = Opaque(800, 600);
  CDib* d = p.dib.get();
  Page(d, o, "MUSIC");
  std::vector<std::string> titles = o.List("titles");
  for (int k = 0; k < 5; ++k) {
    // The rows start at 77, 153, 229, 305 and 381; the last ends at 449, clear of the player
    // buttons at 469.
    const int y = 77 + 76 * k;
    FillRoundRect(d, 143, y, 515, 68, 10, 0x101830, 200);
    DrawText(d, 170, y + 22, std::to_string(k + 1) + ". " + Item(titles, k, "Track"), kPlainInk, 22, true);
  }
  // The player buttons as they look while the room plays.
  for (int k = 0; k < 3; ++k) Button(d, 224 + 123 * k, 469, 106, 39, kPlayerLabels[k], kPlainBody, kPlainInk, 255);
  return p;
}

Picture ExtrasMusicSheet(const Options&) {
  // The size follows from the outermost pieces: 624 + 106 = 730 across and 66 + 29 = 95 down. The
  // player buttons keep the 106x39 size and the step of 123 they have on the page.
  Picture p = Clear(730, 95);
  CDib* d = p.dib.get();
  Button(d, 0, 44, 122, 22, "MUSIC", kOwnBody, kLitInk, 255);    // own button
  Button(d, 98, 0, 98, 22, "CG", kLitBody, kLitInk, 255);        // gallery hover
  Button(d, 126, 22, 126, 22, "SCENE", kLitBody, kLitInk, 255);  // scene replay hover
  Button(d, 0, 66, 62, 29, "BACK", kLitBody, kLitInk, 255);      // back hover and glow
  Button(d, 255, 0, 106, 39, "<<", kLitBody, kLitInk, 255);
  Button(d, 378, 0, 106, 39, "STOP", kLitBody, kLitInk, 255);    // play/stop hover while playing
  Button(d, 501, 0, 106, 39, ">>", kLitBody, kLitInk, 255);
  Button(d, 624, 0, 106, 39, "PLAY", kLitBody, kLitInk, 255);    // play/stop hover while stopped
  Button(d, 624, 39, 106, 39, "PLAY", kPlainBody, kPlainInk, 255);  // plain while stopped
  return p;
}

Picture ExtrasMusicRows(const Options& o) {
  Picture p = Clear(515, 372);
  CDib* d = p.dib.get();
  const bool playing = o.Str("variant", "hover") == "playing";
  const uint32_t c = playing ? Colour(o, "colour", 0xFFD870) : Colour(o, "colour", 0x8090FF);
  for (int k = 0; k < 5; ++k) {
    // Same step of 76 as the rows of ExtrasMusicBase but starting at 0; the last row ends at 4 *
    // 76 + 68 = 372, the picture's height.
    const int y = 76 * k;
    FillSoftBar(d, 0, y, 515, 68, c, playing ? 120 : 80);
    Frame(d, 2, y + 2, 511, 64, 2, c, 220);
    if (playing) {
      // A "now playing" triangle at the row's right end.
      for (int j = 0; j < 20; ++j) FillRect(d, 470 + j / 2, y + 24 + j / 2, 1, 20 - j, c, 255);
    }
  }
  return p;
}

Picture ExtrasSceneBase(const Options& o) {
  Picture p = Opaque(800, 600);
  CDib* d = p.dib.get();
  Page(d, o, "SCENE");
  for (int i = 0; i < 11; ++i) {
    // Four cells to a line; the eleventh (i = 10) lands at 414, 382 and the twelfth place stays
    // bare.
    const int x = 54 + 180 * (i % 4), y = 80 + 151 * (i / 4);
    FillRect(d, x, y, 152, 114, 0x080810, 200);
    Frame(d, x, y, 152, 114, 1, 0x505070, 200);
  }
  return p;
}

Picture ExtrasSceneSheet(const Options& o) {
  Picture p = Clear(735, 144);
  CDib* d = p.dib.get();
  // At 160x122 the frame is 4 pixels larger on each side than a 152x114 cell.
  Frame(d, 255, 0, 160, 122, 3, Colour(o, "frame", 0xFFE8A0), 255);
  Button(d, 0, 22, 126, 22, "SCENE", kOwnBody, kLitInk, 255);   // own button
  Button(d, 98, 0, 98, 22, "CG", kLitBody, kLitInk, 255);       // gallery hover
  Button(d, 122, 44, 122, 22, "MUSIC", kLitBody, kLitInk, 255); // music room hover
  Button(d, 0, 66, 62, 29, "BACK", kLitBody, kLitInk, 255);     // back hover and glow
  std::vector<std::string> captions = o.List("captions");
  for (int i = 0; i < 11; ++i) {
    // Captions fill two columns right of the frame: i = 10 goes to x 415, y 120 and ends at 144,
    // the sheet's height.
    const int x = 415 + 160 * (i % 2), y = 24 * (i / 2);
    FillRect(d, x, y, 160, 24, 0x000000, 150);
    DrawTextCentred(d, x + 80, y + 4, Item(captions, i, "Scene " + std::to_string(i + 1)), 0xFFFFFF, 16);
  }
  return p;
}

Picture ExtrasSceneThumbs(const Options& o) {
  Picture p = Opaque(608, 342);
  CDib* d = p.dib.get();
  std::vector<std::string> captions = o.List("captions");
  for (int i = 0; i < 12; ++i) {
    const int x = 152 * (i % 4), y = 114 * (i / 4);
    // Runs from 0 at the first cell to 1 at the twelfth, so the colours drift evenly over the
    // sheet.
    const double t = i / 11.0;
    FillGradient(d, x, y, 152, 114, Mix(0x203060, 0x602030, t), Mix(0xC09060, 0x6080C0, t));
    FillCircle(d, x + 40 + 6 * i, y + 40, 16, 0xFFF0C8, 200);
    DrawTextCentred(d, x + 76, y + 80, std::to_string(i + 1), 0xFFFFFF, 22, true);
  }
  return p;
}

}  // namespace demo
