/*
 * Turns a maker's name and its key=value options into a picture. MakePicture finds the name in one
 * table and runs the maker, which creates a surface, paints it and returns it. Painting
 * composites, so the order of the calls decides what covers what. Cell positions in the sheets are
 * fixed numbers that whoever reads a sheet must share. Some makers build on others: Portrait
 * shrinks a Sprite, PlacePhotos shrinks a Background, and the title art and its intro pieces come
 * from one ArtPanel.
 */
#include "demo/pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "demo/art.h"
#include "content/content_tables.h"
#include "demo/backlog_art.h"
#include "demo/cards_art.h"
#include "demo/debug_art.h"
#include "demo/ending_art.h"
#include "demo/choice_art.h"
#include "demo/config_art.h"
#include "demo/credits_art.h"
#include "demo/preview_a_art.h"
#include "demo/inference_art.h"
#include "demo/investigate_art.h"
#include "demo/map_art.h"
#include "demo/notebook_art.h"
#include "demo/montage_art.h"
#include "demo/gallery_art.h"
#include "demo/extras_art.h"
#include "demo/paint.h"
#include "demo/saveload_art.h"
#include "demo/story_art.h"
#include "demo/sysmenu_art.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {
namespace {

constexpr double kPi = 3.14159265358979323846;

using Maker = std::function<Picture(const Options&)>;

// Everything scales with r except the line widths: at r 90 the inner ring lies at 64.8 and the
// centre dot has radius 16.2. Eight spokes, 45 degrees apart, bridge the two rings. Where the
// strokes cross, a translucent alpha adds up.
void Emblem(CDib* d, double cx, double cy, double r, uint32_t c, int alpha) {
  Ring(d, cx, cy, r, 3, c, alpha);
  Ring(d, cx, cy, r * 0.72, 1.5, c, alpha * 3 / 4);
  for (int k = 0; k < 8; ++k) {
    double a = k * kPi / 4;
    Line(d, cx + std::cos(a) * r * 0.72, cy + std::sin(a) * r * 0.72, cx + std::cos(a) * r, cy + std::sin(a) * r, 1.5,
         c, alpha);
  }
  FillCircle(d, cx, cy, r * 0.18, c, alpha);
}

// A town's roofs against the sky along the bottom of a picture.
void Skyline(CDib* d, int baseY, uint32_t c, uint32_t seed) {
  // The same seed gives the same town in each run. The arithmetic wraps at 32 bits, and a seed of
  // 0 works too because of the added constant.
  uint32_t s = seed;
  int x = 0;
  while (x < d->GetWidth()) {
    s = s * 1103515245u + 12345u;
    // One number serves a whole house: different bits of it pick the width (30 to 99), the height
    // (40 to 159), the roof and the lit windows. Changing one shift changes the look of existing
    // pictures.
    int w = 30 + int((s >> 16) % 70);
    int h = 40 + int((s >> 8) % 120);
    // The wall runs on to the bottom of the picture, not just to baseY. With baseY 560, h 100 and
    // a picture 600 high it starts at 460 and is 140 high, so no sky shows below the town.
    FillRect(d, x, baseY - h, w, d->GetHeight() - baseY + h, c);
    // About one house in three gets a gable. Each step is two pixels narrower and every second
    // step is one pixel higher, so a house 60 wide gets a roof that climbs 14 pixels above the
    // wall's top row.
    if ((s >> 4) % 3 == 0) {
      for (int k = 0; k < w / 2; ++k) FillRect(d, x + k, baseY - h - k / 2, w - 2 * k, 1, c);
    }
    for (int wy = baseY - h + 10; wy < baseY - 8; wy += 16)
      for (int wx = x + 6; wx < x + w - 8; wx += 14)
        if (((s >> ((wx + wy) % 13)) & 3) == 0) FillRect(d, wx, wy, 6, 8, 0xF0D890, 200);
    // Houses stand side by side without gaps. The last one may reach past the right edge, where
    // its pixels are dropped.
    x += w;
  }
}

Picture Logo(const Options& o) {
  Picture p = Opaque(800, 600);
  CDib* d = p.dib.get();
  uint32_t accent = Colour(o, "accent", 0xF0E0B0);
  FillGradient(d, 0, 0, 800, 600, Colour(o, "top", 0x101828), Colour(o, "bottom", 0x304060));
  Sparkles(d, 0, 0, 800, 600, int(o.Int("stars", 60)), accent, 160, uint32_t(o.Int("seed", 7)));
  // Any emblem value other than "ring" gives the rounded square, which has the same centre, (400,
  // 230).
  if (o.Str("emblem", "ring") == "ring") Emblem(d, 400, 230, 90, accent, 230);
  else FillRoundRect(d, 330, 160, 140, 140, 24, accent, 200);
  DrawTextCentred(d, 400, 360, o.Str("text", "Korvanse"), accent, int(o.Int("size", 40)), true);
  if (o.Has("sub")) DrawTextCentred(d, 400, 420, o.Str("sub"), Mix(accent, 0xFFFFFF, 0.5), 20, true);
  return p;
}

Picture TitleBackground(const Options& o) {
  Picture p = Opaque(800, 600);
  CDib* d = p.dib.get();
  FillGradient(d, 0, 0, 800, 600, Colour(o, "top", 0x0A0E24), Colour(o, "bottom", 0x3A3060));
  Sparkles(d, 0, 0, 800, 420, 140, 0xFFFFF0, 200, 11);
  FillCircle(d, 150, 110, 46, 0xFFF4D8, 240);
  // This disc has the sky's top colour and sits a little up and to the right of the first one,
  // which leaves a crescent. It reads the same option as the gradient, so the two stay matched.
  FillCircle(d, 168, 98, 44, Colour(o, "top", 0x0A0E24), 230);
  Skyline(d, 560, 0x0C0C18, 5);
  // A darker band behind the entries.
  FillGradient(d, 0, 270, 380, 300, 0x000000, 0x000000, 70);
  return p;
}

// Five rows of 44 px: plain, highlighted or glowing entry labels.
Picture TitleLabels(const Options& o) {
  std::string variant = o.Str("variant", "plain");
  // A variant other than "plain" or "lit" is treated as the glowing one, 226 wide. The choice here
  // must agree with the branches in the loop, which place text by these widths.
  int w = variant == "plain" ? 72 : (variant == "lit" ? 124 : 226);
  Picture p = Clear(w, 220);
  CDib* d = p.dib.get();
  std::vector<std::string> labels = o.List("labels");
  std::vector<std::string> subs = o.List("subs");
  for (int i = 0; i < 5; ++i) {
    std::string label = Item(labels, i, "");
    int y = 44 * i;
    if (variant == "plain") {
      DrawText(d, 2, y + 11, label, 0xD8D4F0, 20, true);
    } else if (variant == "lit") {
      // The bar covers 32 of the row's 44 pixels, and the glow below covers 40, so neither runs
      // into the next row's cell.
      FillSoftBar(d, 0, y + 6, w, 32, 0x6050C0, 170);
      DrawText(d, 2, y + 11, label, 0xFFF4C0, 20, true);
      // The second label starts at x 68 in the wider lit cell; a list that is too short just
      // leaves it out.
      if (i < int(subs.size())) DrawText(d, 68, y + 17, subs[size_t(i)], 0xFFFFFF, 11, true);
    } else {
      FillSoftBar(d, 0, y + 2, w, 40, 0xFFE8A0, 255);
      DrawTextCentred(d, w / 2, y + 11, label, 0xFFFFFF, 20);
    }
  }
  return p;
}

// The eight decorations stacked at their sheet rows.
Picture TitleDecorations(const Options& o) {
  // Each row starts where the one above ends: 65 + 30 = 95, then 95 + 45 = 140, and so on to 475 +
  // 80 = 555, the sheet's height. A changed height in kSize therefore shifts all later entries
  // here.
  static const int kY[8] = {0, 65, 95, 140, 215, 285, 405, 475};
  static const int kSize[8][2] = {{420, 65}, {340, 30}, {385, 45}, {250, 75},
                                  {280, 70}, {489, 120}, {290, 70}, {315, 80}};
  Picture p = Clear(489, 555);
  CDib* d = p.dib.get();
  std::vector<std::string> texts = o.List("texts");
  for (int i = 0; i < 8; ++i) {
    int w = kSize[i][0], h = kSize[i][1];
    FillSoftBar(d, 0, kY[i], w, h, 0x8070E0, 70);
    // The pass at the end scales every alpha to 45 percent, so this line's 180 comes out at about
    // 81. Set strengths here with that in mind.
    Line(d, 8, kY[i] + h - 4, w - 8, kY[i] + h - 4, 1.2, 0xE8E0FF, 180);
    std::string t = Item(texts, i, "");
    int size = std::min(22, h - 8);
    DrawTextCentred(d, w / 2, kY[i] + (h - size) / 2 - 2, t, 0xF4F0FF, size, true);
  }
  // Decorations are a faint background: some lie behind the entries.
  for (int y = 0; y < d->GetHeight(); ++y)
    for (int x = 0; x < d->GetWidth(); ++x) d->GetPixelPtr(x, y)[3] = uint8_t(d->GetPixelPtr(x, y)[3] * 45 / 100);
  return p;
}

// The panel of the title art; also what the intro pieces are cut from.
void ArtPanel(CDib* d, int x0, const Options& o) {
  // TitlePieces cuts the column, the bar and the square at fixed places of this panel, so moving
  // one of them here means moving its cut there. The panel's left edge is at x 460 on screen,
  // which is why 586 becomes 126 and 490 becomes 30.
  uint32_t ink = Colour(o, "accent", 0xF0E0B0);
  // On a clear surface the panel stays translucent. Shapes laid over it add to the alpha: the
  // bar's 200 over this 200 gives 243.
  FillGradient(d, x0, 0, 289, 600, 0x1C1840, 0x3C2C70, 200);
  Frame(d, x0 + 126, 0, 37, 600, 2, ink, 160);        // the column (x 586 on screen)
  FillRect(d, x0, 280, 289, 40, 0x50408C, 200);      // the bar (y 280)
  Emblem(d, x0 + 30 + 105, 190 + 105, 90, ink, 220);  // the square (490,190)
  DrawTextVertical(d, x0 + 131, 40, o.Str("vertical", "コルヴァンス"), 0xFFFFFF, 26);
  DrawTextCentred(d, x0 + 144, 470, o.Str("text", "Korvanse"), ink, 36, true);
  DrawTextCentred(d, x0 + 144, 520, o.Str("sub", "体験版"), 0xFFFFFF, 18, true);
}

Picture TitleArt(const Options& o) {
  // The width is twice 289: the art on the left, its shadow on the right. ArtPanel must be
  // finished first, since the shadow is made from its final alpha.
  Picture p = Clear(578, 600);
  CDib* d = p.dib.get();
  ArtPanel(d, 0, o);
  // The shadow: the art's shape in translucent black.
  for (int y = 0; y < 600; ++y) {
    for (int x = 0; x < 289; ++x) {
      uint8_t* a = d->GetPixelPtr(x, y);
      uint8_t* s = d->GetPixelPtr(289 + x, y);
      s[0] = s[1] = s[2] = 0;
      // Halving the alpha keeps the soft edges and the differing strengths of the art: 243 becomes
      // 121, and clear pixels stay clear.
      s[3] = uint8_t(a[3] / 2);
    }
  }
  return p;
}

// The intro's pieces, cut from the same panel so they assemble into it.
Picture TitlePieces(const Options& o) {
  Picture p = Clear(377, 640);
  CDib* d = p.dib.get();
  // The panel is drawn on a scratch surface, freed on return, so that pieces which overlap on
  // screen can each be cut whole from it.
  std::unique_ptr<CDib> art(NewSurface(289, 600, 0, 0));
  ArtPanel(art.get(), 0, o);
  auto copy = [&](int sx, int sy, int w, int h, int dx, int dy) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        uint8_t* s = art->GetPixelPtr(sx + x, sy + y);
        uint8_t* t = d->GetPixelPtr(dx + x, dy + y);
        // All four bytes are copied as they are. Compositing would give the same look only on a
        // clear target, and here each piece keeps the panel's exact colour and alpha.
        if (s && t) std::copy(s, s + 4, t);
      }
  };
  // The pieces share the sheet without overlapping: the column fills x 0 to 36 below the bar, the
  // square 37 to 246 and the tall piece 247 to 376. A larger piece would overwrite its neighbour.
  copy(0, 280, 289, 40, 0, 0);      // bar -> (460,280)
  copy(126, 0, 37, 600, 0, 40);     // column -> (586,0)
  copy(30, 190, 210, 210, 37, 40);  // square -> (490,190)
  FillSoftBar(d, 37, 250, 130, 28, 0xFFE8A0, 220);  // small bar -> (540,286)
  DrawTextCentred(d, 37 + 65, 254, o.Str("small", "DEMO"), 0x302050, 18);
  copy(80, 0, 130, 600, 247, 40);   // tall piece -> (540,0), in two halves
  return p;
}

Picture Ornament(const Options& o) {
  Picture p = Clear(50, 164);
  CDib* d = p.dib.get();
  uint32_t c = Colour(o, "accent", 0xF0E0B0);
  Line(d, 25, 4, 25, 160, 2, c, 220);
  // Four diamonds, 40 pixels apart, reach 12 pixels to each side of the stem. The first starts at
  // y 8 and the last ends at 152, inside the stem's 4 to 160.
  for (int k = 0; k < 4; ++k) {
    double y = 20 + k * 40;
    Line(d, 25, y - 12, 37, y, 1.5, c, 220);
    Line(d, 37, y, 25, y + 12, 1.5, c, 220);
    Line(d, 25, y + 12, 13, y, 1.5, c, 220);
    Line(d, 13, y, 25, y - 12, 1.5, c, 220);
    FillCircle(d, 25, y, 3, c, 240);
  }
  return p;
}

// Message-window base: a translucent panel with a light rim.
Picture WindowBase(const Options& o) {
  int w = int(o.Int("w", 800)), h = int(o.Int("h", 120));
  Picture p = Clear(w, h);
  CDib* d = p.dib.get();
  // The panel is inset by 4 pixels and the rim by 8, so the rim lies on the panel and the outer 4
  // pixels stay clear.
  FillRoundRect(d, 4, 4, w - 8, h - 8, int(o.Int("radius", 12)), Colour(o, "colour", 0x101838), int(o.Int("alpha", 200)));
  Frame(d, 8, 8, w - 16, h - 16, 1, Colour(o, "rim", 0xA8B0E0), 150);
  if (o.Int("buttons", 0)) {
    // The small hide / backlog / voice-replay buttons (drawn at 687,492..).
    static const char* kMarks[3] = {"-", "=", ">"};
    // The marks are painted into the base at x 687, so they need a window at least 703 wide. Their
    // tops are 12, 25 and 38, which leaves 2 pixels between buttons 11 high.
    for (int k = 0; k < 3; ++k) {
      FillRect(d, 687, 12 + 13 * k, 16, 11, 0x404878, 220);
      DrawTextCentred(d, 695, 12 + 13 * k - 1, kMarks[k], 0xE0E0FF, 12);
    }
  }
  return p;
}

Picture ClearPicture(const Options& o) { return Clear(int(o.Int("w", 800)), int(o.Int("h", 120))); }

Picture WindowLines(const Options& o) {
  int w = int(o.Int("w", 800)), h = int(o.Int("h", 120));
  Picture p = Clear(w, h);
  // For a window 800 wide the line ends at 660, short of the small buttons that WindowBase puts at
  // 687.
  Line(p.dib.get(), 40, 8, w - 140, 8, 1, Colour(o, "colour", 0xE0D8FF), 180);
  return p;
}

// The window buttons: lit cells, small lit icons, the sparkle, the notebook.
Picture ButtonSheet(const Options& o) {
  // The width adds up from six lit cells of 68 (408) and three notebook cells of 64 (192). The
  // sparkle and the small icons use the free space below the lit cells, which are 30 high.
  Picture p = Clear(600, 62);
  CDib* d = p.dib.get();
  std::vector<std::string> labels = o.List("labels");
  for (int k = 0; k < 6; ++k) {
    FillSoftBar(d, 68 * k, 0, 68, 30, 0xFFD880, 150);
    DrawTextCentred(d, 68 * k + 34, 8, Item(labels, k, ""), 0xFFFFFF, 14, true);
  }
  FillCircle(d, 16, 46, 10, 0xFFFFE0, 255);  // sparkle at 0,30
  FillCircle(d, 16, 46, 4, 0xFFFFFF, 255);
  static const char* kMarks[3] = {"-", "=", ">"};
  for (int k = 0; k < 3; ++k) {
    // The icons stand edge to edge, 16 apart, unlike the buttons in WindowBase, which are stacked
    // with gaps. Both lists of marks have to stay in the same order.
    FillRect(d, 76 + 16 * k, 30, 16, 11, 0xFFD880, 230);
    DrawTextCentred(d, 84 + 16 * k, 29, kMarks[k], 0x202040, 12);
  }
  // The notebook: off (style 10), as it stands, and its hover light.
  NotebookButtonCells(d, 408, o.Str("notebook", "手帳"));
  return p;
}

// The vertical style's sheet: nine lit cells of 46 px width stacked.
Picture VerticalButtonSheet(const Options& o) {
  // Each pair is a cell's top and height. The tops run on without gaps (0 + 40 = 40, 40 + 36 = 76)
  // and the last cell ends at 314, the sheet's height.
  static const int kCells[9][2] = {{0, 40}, {40, 36}, {76, 36}, {112, 34}, {146, 36},
                                   {182, 42}, {224, 30}, {254, 30}, {284, 30}};
  Picture p = Clear(92, 314);
  CDib* d = p.dib.get();
  std::vector<std::string> labels = o.List("labels");
  for (int k = 0; k < 9; ++k) {
    FillSoftBar(d, 0, kCells[k][0], 46, kCells[k][1], 0xFFD880, 150);
    if (k < int(labels.size())) DrawTextCentred(d, 23, kCells[k][0] + kCells[k][1] / 2 - 7, labels[size_t(k)], 0xFFFFFF, 14, true);
  }
  // The dot lies in the right half of the sheet, clear of the cells, which end at x 46.
  FillCircle(d, 62, 16, 10, 0xFFFFE0, 255);
  return p;
}

// The window's menu column (drawn at 720,442) with the unlit labels at the
// places of the lit cells.
Picture MenuPanel(const Options& o) {
  // The label sits 8 pixels below each of these tops, just as in the cells of ButtonSheet. There
  // it is centred at x 34 and here at 44, so a lit cell laid at (10, kY) puts its label right over
  // the unlit one.
  static const int kY[6] = {16, 40, 62, 86, 108, 128};
  Picture p = Clear(80, 158);
  CDib* d = p.dib.get();
  std::vector<std::string> labels = o.List("labels");
  for (int k = 0; k < 6; ++k)
    DrawTextCentred(d, 44, kY[k] + 8, Item(labels, k, ""), 0xB8C0E8, 14, true);
  return p;
}

// Eight 60x60 cells of a star that grows.
Picture ClickWaitCells(const Options& o) {
  Picture p = Clear(480, 60);
  CDib* d = p.dib.get();
  uint32_t c = Colour(o, "colour", 0xFFE8A0);
  for (int k = 0; k < 8; ++k) {
    // Each cell holds one dot of fixed size, moved 45 degrees further along a circle of radius 14
    // round the cell's centre. Played in order, the cells carry it clockwise: right in cell 0, at
    // the bottom in cell 2.
    double a = k * kPi / 4;
    double cx = 60 * k + 30 + std::cos(a) * 14, cy = 30 + std::sin(a) * 14;
    FillCircle(d, cx, cy, 3.5, c, 255);
  }
  return p;
}

// Five frames (28x18 each) of a small bobbing arrow.
Picture ClickWaitFrames(const Options& o) {
  Picture p = Clear(140, 18);
  CDib* d = p.dib.get();
  uint32_t c = Colour(o, "colour", 0xFFE8A0);
  // The first and last frames are equal, so a loop rests at the top for two frames. At the lowest
  // offset, 4, the arrow's tip is at y 16, still inside the 18 rows.
  static const int kBob[5] = {0, 2, 4, 2, 0};
  for (int k = 0; k < 5; ++k) {
    int y = 3 + kBob[k];
    Line(d, 28 * k + 8, y, 28 * k + 14, y + 9, 2, c, 255);
    Line(d, 28 * k + 20, y, 28 * k + 14, y + 9, 2, c, 255);
  }
  return p;
}

Picture NamePlate(const Options& o) {
  int w = int(o.Int("w", 170)), h = int(o.Int("h", 36));
  Picture p = Clear(w, h);
  CDib* d = p.dib.get();
  // Any part other than "base" gives the rim alone on a clear ground, inset by 2 so that it can
  // lie over a base of the same size.
  if (o.Str("part", "base") == "base") FillRoundRect(d, 0, 0, w, h, 8, Colour(o, "colour", 0x202858), 220);
  else Frame(d, 2, 2, w - 4, h - 4, 1, Colour(o, "colour", 0xE0D8FF), 200);
  return p;
}

// The speaker names, one 128x26 cell each, ten to a column, in the order of
// the speaker-name table.
Picture NameCells(const Options&) {
  // Five columns of ten rows give room for 50 names; a longer table needs a wider sheet.
  Picture p = Clear(128 * 5, 260);
  CDib* d = p.dib.get();
  for (int i = 0; i < kSpeakerNameCount; ++i) {
    // An empty table entry still keeps its cell, so a name's cell follows from its index alone:
    // entry 23 lies at (256, 78).
    if (!g_speakerNames[i]) continue;
    int x = (i / 10) * 128, y = (i % 10) * 26;
    std::string name = g_speakerNames[i];
    // A name 80 wide starts 24 pixels into its cell. One wider than 128 would get a negative
    // offset and start in the cell to the left.
    DrawCp932(d, x + (128 - TextWidth(name, 20)) / 2, y + 3, name, 0xFFF4D0, 20);
  }
  return p;
}

// A stage background: sky, ground and a few shapes, with its name.
Picture Background(const Options& o) {
  Picture p = Opaque(800, 600);
  CDib* d = p.dib.get();
  std::string kind = o.Str("kind", "street");
  // The sky is painted over the whole picture first; each kind then covers the lower part with its
  // own ground.
  FillGradient(d, 0, 0, 800, 600, Colour(o, "top", 0x6080C0), Colour(o, "bottom", 0xE0C8A0));
  if (kind == "street") {
    Skyline(d, 430, Colour(o, "ink", 0x403850), uint32_t(o.Int("seed", 3)));
    // This has to follow Skyline, whose walls run to the bottom of the picture: the road covers
    // them below y 430.
    FillGradient(d, 0, 430, 800, 170, 0x505060, 0x303038);
    // The road's marks above the name plate and the window, not behind their text.
    for (int x = 0; x < 800; x += 120) FillRect(d, x + 30, 436, 60, 4, 0xE8E0C0, 200);
  } else if (kind == "room") {
    FillGradient(d, 0, 380, 800, 220, 0x806050, 0x503830);
    FillRect(d, 520, 80, 200, 220, 0xB0D0F0, 255);
    Frame(d, 520, 80, 200, 220, 8, 0x604030, 255);
    // The bar is centred in the pane: 520 + 100 - 4 = 616.
    FillRect(d, 616, 80, 8, 220, 0x604030, 255);
    FillRect(d, 60, 300, 260, 140, 0x704838, 255);
  } else {
    FillGradient(d, 0, 400, 800, 200, 0x60A060, 0x305830);
    for (int k = 0; k < 5; ++k) {
      int x = 80 + k * 160;
      FillRect(d, x - 8, 260, 16, 160, 0x503828, 255);
      // The crown comes after the trunk and hides its top, which starts at 260 while the crown
      // reaches down to 310.
      FillCircle(d, x, 240, 70, 0x3A7A3A, 255);
    }
  }
  if (o.Has("label")) DrawText(d, 16, 12, o.Str("label"), 0xFFFFFF, 18, true);
  return p;
}

// A standing character: a simple figure with the given colours.
Picture Sprite(const Options& o) {
  // top= clear rows above the figure, so a sprite placed at y 0 (where a
  // save puts it back) still stands on the window.
  const int top = int(o.Int("top", 0));
  int w = 300, h = 560;
  Picture p = Clear(w, h + top);
  CDib* d = p.dib.get();
  std::unique_ptr<CDib> figure;
  // The figure is drawn on its own surface and moved down at the end, so none of the coordinates
  // below has to add top. Without clear rows it goes straight into the picture.
  if (top > 0) {
    figure.reset(NewSurface(w, h, 0, 0));
    d = figure.get();
  }
  uint32_t hair = Colour(o, "hair", 0x302020), skin = Colour(o, "skin", 0xF4D8C0), cloth = Colour(o, "cloth", 0x4060A0);
  const std::string style = o.Str("hair_style", "short");
  // Shade and light derive from the cloth colour, so a new cloth option recolours the arms, the
  // belt and the front with it.
  const uint32_t shade = Mix(cloth, 0x000000, 0.35), light = Mix(cloth, 0xFFFFFF, 0.25);
  if (style == "long") FillRoundRect(d, 76, 96, 148, 190, 40, hair);  // hair down the back
  // From here on parts are painted from back to front. The body covers the lower part of long
  // hair, and the neck and the collar need the body beneath them.
  FillRoundRect(d, 70, 200, 160, 360, 50, cloth);     // body
  FillRoundRect(d, 92, 210, 116, 350, 40, light);     // the front lit a little
  // Arms in shadow, the hands clear of the window's rim.
  FillRoundRect(d, 40, 220, 40, 190, 20, shade);
  FillRoundRect(d, 220, 220, 40, 190, 20, shade);
  FillCircle(d, 60, 404, 16, skin);
  FillCircle(d, 240, 404, 16, skin);
  FillRect(d, 70, 420, 160, 10, shade);               // belt
  FillRect(d, 130, 170, 40, 40, skin);                // neck
  // The collar: a V on the chest, with a tie for a suit.
  Line(d, 112, 206, 150, 262, 5, Mix(cloth, 0xFFFFFF, 0.6));
  Line(d, 188, 206, 150, 262, 5, Mix(cloth, 0xFFFFFF, 0.6));
  if (o.Has("tie")) {
    uint32_t tie = Colour(o, "tie", 0x802020);
    FillRect(d, 144, 220, 12, 10, tie);
    // The tie starts right under its knot at y 230 and widens by 2 pixels every ten rows, from 6
    // to 18, always centred on x 150.
    for (int k = 0; k < 70; ++k) FillRect(d, 150 - (3 + k / 10), 230 + k, 2 * (3 + k / 10), 1, tie);
  }
  FillCircle(d, 150, 120, 72, hair);                  // hair behind
  // The face disc is smaller and sits 12 pixels lower than the hair disc. Both end at y 192, so
  // hair shows 24 pixels deep on top and thins out to nothing at the chin.
  FillCircle(d, 150, 132, 60, skin);                  // face
  FillCircle(d, 90, 138, 10, skin);                   // ears
  FillCircle(d, 210, 138, 10, skin);
  if (style == "grey") {
    // Thin on top, the sides kept.
    FillRoundRect(d, 86, 74, 128, 30, 14, hair);
    // This skin disc wipes the middle of the strip of hair just painted and leaves hair only at
    // the temples.
    FillCircle(d, 150, 118, 50, skin);
  } else {
    FillRoundRect(d, 86, 60, 128, 44, 20, hair);      // fringe
  }
  // Six strokes fan out upwards from the fringe to y 50, thinning from 16 to 11 pixels. They must
  // follow the fringe, which they grow out of.
  if (style == "spiky")
    for (int k = 0; k < 6; ++k) Line(d, 94 + k * 22, 84, 80 + k * 24, 50, 16 - k, hair);
  Line(d, 116, 122, 138, 120, 2.5, Mix(hair, 0x000000, 0.3));  // brows
  Line(d, 162, 120, 184, 122, 2.5, Mix(hair, 0x000000, 0.3));
  FillCircle(d, 128, 138, 6, 0x202028);               // eyes
  FillCircle(d, 172, 138, 6, 0x202028);
  FillCircle(d, 130, 136, 2, 0xFFFFFF);
  FillCircle(d, 174, 136, 2, 0xFFFFFF);
  if (o.Int("glasses", 0)) {
    Ring(d, 128, 138, 14, 2, 0x303038, 255);
    Ring(d, 172, 138, 14, 2, 0x303038, 255);
    Line(d, 142, 138, 158, 138, 2, 0x303038);
  }
  Line(d, 150, 146, 147, 158, 2, Mix(skin, 0x000000, 0.25));  // nose
  if (o.Int("smile", 0)) {
    // The mouth is a row of dots on a parabola: y 172 in the middle and 166 at both ends, 12
    // pixels out, so the corners turn up.
    for (int k = -12; k <= 12; ++k) FillCircle(d, 150 + k, 172 - k * k / 24.0, 1.4, 0xB06060);
    FillCircle(d, 112, 158, 9, 0xF0A0A0, 110);       // cheeks
    FillCircle(d, 188, 158, 9, 0xF0A0A0, 110);
  } else {
    Line(d, 138, 170, 162, 170, 2, 0xB06060);         // mouth
  }
  if (o.Int("turned", 0)) {
    // Seen from the side: the fringe swept over and one eye hidden.
    FillRoundRect(d, 150, 60, 80, 60, 20, hair);
    FillCircle(d, 128, 138, 7, skin);
    // Radius 15 also covers the left lens, whose ring of radius 14 and width 2 ends there. This
    // must stay after the eyes and glasses, or they would be drawn over it again.
    FillCircle(d, 128, 138, 15, skin);
  }
  if (figure) {
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint8_t* s = figure->GetPixelPtr(x, y);
        // Only rows from top downwards are written; those above keep the clear state of the new
        // picture.
        uint8_t* t = p.dib->GetPixelPtr(x, y + top);
        if (s && t) std::copy(s, s + 4, t);
      }
  }
  return p;
}

// Area average of a rectangle of src into the whole of dst at (dx, dy).
void ScaleInto(CDib* dst, int dx, int dy, int dw, int dh, const CDib* src, int sx, int sy, int sw, int sh) {
  for (int y = 0; y < dh; ++y) {
    // The source rows are shared out so that the ranges meet without gaps: with 299 rows going
    // into 168, target row 0 takes one row and row 1 takes two. When enlarging, a range could be
    // empty, so at least one row is forced.
    const int y0 = sy + y * sh / dh, y1 = std::max(y0 + 1, sy + (y + 1) * sh / dh);
    for (int x = 0; x < dw; ++x) {
      const int x0 = sx + x * sw / dw, x1 = std::max(x0 + 1, sx + (x + 1) * sw / dw);
      // Colours weighted by their alpha, so clear pixels darken no edge.
      uint32_t sum[3] = {0, 0, 0}, alpha = 0, n = 0;
      for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i) {
          const uint8_t* px = src->GetPixelPtr(i, j);
          // Places outside the source are left out of the count as well, so they do not thin the
          // average.
          if (!px) continue;
          for (int c = 0; c < 3; ++c) sum[c] += uint32_t(px[c]) * px[3];
          alpha += px[3];
          ++n;
        }
      uint8_t* out = dst->GetPixelPtr(dx + x, dy + y);
      // A target pixel whose source area is fully clear stays as it is. The test also protects the
      // two divisions below from zero.
      if (!out || !n || !alpha) continue;
      // Over what is there already, by the source's mean alpha.
      const uint32_t a = alpha / n;
      // The colour is the mean weighted by alpha, the strength the plain mean. One opaque pixel of
      // 200 and one clear pixel give colour 200 at strength 127, which turns a 100 beneath into
      // 149.
      for (int c = 0; c < 3; ++c) out[c] = uint8_t((out[c] * (255 - a) + (sum[c] / alpha) * a) / 255);
      // The result is marked opaque, so the target should be an opaque picture, as both callers
      // pass.
      out[3] = 255;
    }
  }
}

// A person's photo for the notebook: the standing figure from the chest up
// over a soft backdrop.
Picture Portrait(const Options& o) {
  const int w = int(o.Int("w", 135)), h = int(o.Int("h", 168));
  Picture p = Opaque(w, h);
  FillGradient(p.dib.get(), 0, 0, w, h, Colour(o, "top", 0x506080), Colour(o, "bottom", 0xD0C8C0));
  Options figure = o;
  // In these options top= is the backdrop's colour, while Sprite reads it as a number of clear
  // rows. The copy must replace it, or the colour would be taken as a height. Hair, skin, cloth
  // and the rest pass through unchanged.
  figure.Set("top", "40");
  const Picture body = Sprite(figure);
  // 240x299 of the figure (head and shoulders) into the photo.
  ScaleInto(p.dib.get(), 0, 0, w, h, body.dib.get(), 30, 30, 240, 299);
  Frame(p.dib.get(), 0, 0, w, h, 2, 0xF0E8D0, 200);
  return p;
}

// Places seen on the stage, each the lower part of a stage background made
// small, stacked one under the other: "kind,top,bottom[,seed]|...".
Picture PlacePhotos(const Options& o) {
  const int w = int(o.Int("w", 300)), h = int(o.Int("h", 151));
  const std::vector<std::string> scenes = o.List("scenes");
  // With no scenes the picture still gets the height of one cell instead of zero.
  const int n = std::max<int>(1, int(scenes.size()));
  Picture p = Opaque(w, h * n);
  for (int i = 0; i < int(scenes.size()); ++i) {
    std::vector<std::string> f;
    size_t at = 0;
    const std::string& sc = scenes[size_t(i)];
    while (true) {
      const size_t comma = sc.find(',', at);
      // Fields are cut at each comma and empty ones are kept, so later fields never move up. The
      // last field has no comma after it and takes the rest of the text.
      f.push_back(sc.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
      if (comma == std::string::npos) break;
      at = comma + 1;
    }
    // Options are built afresh for each scene, so no label gets into a photo and no value carries
    // over from the scene before. A field left out falls back to the default in Background.
    Options bg;
    bg.Set("kind", Item(f, 0, "street"));
    if (f.size() > 1) bg.Set("top", f[1]);
    if (f.size() > 2) bg.Set("bottom", f[2]);
    if (f.size() > 3) bg.Set("seed", f[3]);
    const Picture stage = Background(bg);
    // The cut keeps the photo's proportions: 300x151 takes 402 of the 800-wide stage's rows. It
    // starts at 600 - 402 - 60 = 138, which leaves out the lowest 60 rows.
    const int sh = 800 * h / w;
    ScaleInto(p.dib.get(), 0, h * i, w, h, stage.dib.get(), 0, 600 - sh - 60, 800, sh);
    Frame(p.dib.get(), 0, h * i, w, h, 2, 0xF0E8D0, 200);
  }
  return p;
}

const std::map<std::string, Maker>& Makers() {
  // The table is built on the first call and shared from then on. The keys are the names that
  // asset lists use, so renaming one breaks the lists that mention it. A new maker can be reached
  // only once it is entered here.
  static const std::map<std::string, Maker> kMakers = {
      {"logo", Logo},
      {"title_bg", TitleBackground},
      {"title_labels", TitleLabels},
      {"title_decor", TitleDecorations},
      {"title_pieces", TitlePieces},
      {"title_art", TitleArt},
      {"ornament", Ornament},
      {"window", WindowBase},
      {"clear", ClearPicture},
      {"window_lines", WindowLines},
      {"buttons", ButtonSheet},
      {"buttons_vertical", VerticalButtonSheet},
      {"menu", MenuPanel},
      {"click_wait_cells", ClickWaitCells},
      {"click_wait_frames", ClickWaitFrames},
      {"name_plate", NamePlate},
      {"name_cells", NameCells},
      {"background", Background},
      {"sprite", Sprite},
      {"portrait", Portrait},
      {"place_photos", PlacePhotos},
      {"choice_veil", ChoiceVeil},
      {"choice_boxes", ChoiceBoxes},
      {"infer_sheet", InferSheet},
      {"infer_black", InferBlack},
      {"infer_parts", InferParts},
      {"slot_base", SlotBase},
      {"slot_parts", SlotParts},
      {"slot_numbers", SlotNumbers},
      {"slot_digits", SlotDigits},
      {"slot_event_cells", SlotEventCells},
      {"slot_label_rows", SlotLabelRows},
      {"sysmenu_base", SysMenuBase},
      {"sysmenu_strip", SysMenuStrip},
      {"sysmenu_sheet", SysMenuSheet},
      {"exit_panel", ExitPanelSheet},
      {"backlog_base", BacklogBase},
      {"backlog_parts", BacklogParts},
      {"backlog_row", BacklogRow},
      {"config_base", ConfigBase},
      {"config_sheet", ConfigSheet},
      {"voice_base", VoiceBase},
      {"voice_sheet", VoiceSheet},
      {"map_base", MapBase},
      {"map_names", MapNames},
      {"map_labels", MapLabels},
      {"map_photos", MapPhotos},
      {"map_menu", MapMenu},
      {"search_place", SearchPlace},
      {"search_mask", SearchMask},
      {"search_sprites", SearchSprites},
      {"card_base", CardBase},
      {"ending_credits", EndingCredits},
      {"ending_particle", EndingParticle},
      {"montage_scene", MontageScene},
      {"montage_panel", MontagePanel},
      {"montage_frame", MontageFrame},
      {"montage_rule", MontageRule},
      {"montage_caption", MontageCaption},
      {"day_parts", DayParts},
      {"day_number", DayNumber},
      {"eye_title", EyeTitle},
      {"curtain_bands", CurtainBands},
      {"noise_sheet", NoiseSheet},
      {"curtain_title", CurtainTitle},
      {"announce_overlay", AnnounceOverlay},
      {"announce_text", AnnounceText},
      {"event_cg", EventPicture},
      {"cg_base", GalleryBase},
      {"cg_thumbnails", GalleryThumbnails},
      {"cg_sprites", GallerySprites},
      {"music_base", ExtrasMusicBase},
      {"music_sheet", ExtrasMusicSheet},
      {"music_rows", ExtrasMusicRows},
      {"scene_base", ExtrasSceneBase},
      {"scene_sheet", ExtrasSceneSheet},
      {"scene_thumbs", ExtrasSceneThumbs},
      {"note_base", NoteBase},
      {"note_tabs", NoteTabs},
      {"note_numbers", NoteNumbers},
      {"note_text_rows", NoteTextRows},
      {"note_pictures", NotePictures},
      {"note_map_labels", NoteMapLabels},
      {"note_map_parts", NoteMapParts},
      {"credits_roll", CreditsRoll},
      {"preview_sheet", PreviewSheet},
      {"preview_panel", PreviewPanel},
      {"credits_base", CreditsBase},
      {"icon_sheet", IconSheet},
      {"rule_mask", RuleMask},
      {"grid_cells", GridCells},
      {"debug_list_base", DebugListBase},
      {"bench_scene", BenchScene},
      {"bench_rain", BenchRain},
      {"bench_splash", BenchSplash},
      {"bench_rule", BenchRule},
      {"bench_glint", BenchGlint},
      {"bench_dot", BenchDot},
      {"bench_faces", BenchFaces},
  };
  return kMakers;
}

}  // namespace

// An unknown name gives a default Picture and no message, so the caller has to notice and report
// it. Bad or absent options are left to each maker's own defaults.
Picture MakePicture(const std::string& maker, const Options& o) {
  auto it = Makers().find(maker);
  if (it == Makers().end()) return Picture{};
  return it->second(o);
}

// The names come out sorted, since the table is a std::map, whatever the order of its entries
// above.
std::vector<std::string> PictureMakers() {
  std::vector<std::string> names;
  for (const auto& kv : Makers()) names.push_back(kv.first);
  return names;
}

}  // namespace demo
