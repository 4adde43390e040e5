#include "demo/map_art.h"

#include <cmath>
#include <string>
#include <vector>

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"
#include "platform/cp932.h"

namespace demo {
namespace {

// Place i's name in a list, a stand-in where the list has none.
std::string PlaceName(const std::vector<std::string>& list, int i) {
  return Item(list, i, "Place " + std::to_string(i));
}

// Where the screen puts each place's label, and the label widths.
struct SPlace {
  int x, y, w;
};
// MapLabels puts three cells of width w side by side, so the widest label sets the sheet's width:
// 3 * 118 = 354. A wider entry needs a wider sheet.
constexpr SPlace kPlaces[10] = {{182, 242, 104}, {211, 284, 57}, {237, 308, 81}, {421, 244, 118},
                                {563, 261, 69},  {559, 308, 57}, {529, 330, 105}, {735, 306, 57},
                                {691, 263, 93},  {673, 283, 105}};
constexpr int kLabelH = 28;

// A label's text fitted into its width.
void LabelText(CDib* d, int x, int y, int w, const std::string& utf8, uint32_t rgb) {
  // Starts at size 16 and shrinks until the text leaves 8 columns free, measuring it in code page
  // 932. It stops at 9, and a text still too wide is drawn at that size. For w = 57 the text has
  // 49 columns.
  int size = 16;
  while (size > 9 && TextWidth(plat::Utf8ToCp932(utf8), size) > w - 8) --size;
  // Centres the text in the row by its size: at 16 it starts (28 - 16) / 2 = 6 rows down.
  DrawTextCentred(d, x + w / 2, y + (kLabelH - size) / 2, utf8, rgb, size, true);
}

}  // namespace

Picture MapBase(const Options& o) {
  Picture p{std::unique_ptr<CDib>(NewSurface(800, 600, 0, 255)), 32};
  CDib* d = p.dib.get();
  const uint32_t ground = Colour(o, "ground", 0x2A3A2A);
  const uint32_t road = Colour(o, "road", 0xB8B098);
  const uint32_t water = Colour(o, "water", 0x305878);
  FillGradient(d, 0, 0, 800, 600, Mix(ground, 0x000000, 0.2), ground);
  // A river across the town and the streets over it.
  for (int x = 0; x < 800; x += 2) {
    // The river's top edge swings between rows 360 and 420. It is drawn in strips two columns
    // wide, and before the streets so that they cross over it.
    const double y = 390 + 30 * std::sin(x / 90.0);
    FillRect(d, x, int(y), 2, 26, water, 230);
  }
  Line(d, 0, 230, 800, 220, 6, road, 220);
  Line(d, 150, 0, 330, 600, 5, road, 220);
  Line(d, 480, 0, 520, 600, 5, road, 220);
  Line(d, 650, 0, 760, 480, 4, road, 200);
  Line(d, 0, 340, 800, 300, 4, road, 200);
  // Blocks of houses.
  uint32_t s = uint32_t(o.Int("seed", 21));
  for (int i = 0; i < 70; ++i) {
    // Unsigned arithmetic wraps at 32 bits, so a given seed leads to the same houses everywhere.
    // Changing the order or number of steps moves every later house.
    s = s * 1103515245u + 12345u;
    // Different bits of one step give place and size. x is at most 759 and the width at most 39,
    // so a house ends by column 798, inside the picture.
    const int x = int((s >> 8) % 760), y = 20 + int((s >> 16) % 340);
    const int w = 14 + int(s % 26), h = 10 + int((s >> 4) % 18);
    FillRect(d, x, y, w, h, Mix(ground, 0xD0C8B0, 0.35 + 0.1 * double(i % 3)), 200);
  }
  if (o.Has("title")) DrawText(d, 24, 18, o.Str("title"), Colour(o, "accent", 0xF0E0B0), 28, true);
  // Frames of the photo and the name of the hovered place.
  FillRoundRect(d, 33, 410, 316, 183, 8, 0x101018, 180);
  // 304x155 leaves a margin of two pixels on each side of a 300x151 photo.
  Frame(d, 39, 440, 304, 155, 1, 0xE0D8C0, 160);
  FillRoundRect(d, 337, 512, 268, 60, 8, 0x101018, 160);
  return p;
}

Picture MapNames(const Options& o) {
  Picture p = Clear(256, 502);
  CDib* d = p.dib.get();
  const std::vector<std::string> names = o.List("names");
  const uint32_t ink = Colour(o, "ink", 0xFFF4D8);
  for (int i = 0; i < 10; ++i) DrawTextCentred(d, 128, 48 * i + 10, PlaceName(names, i), ink, 26, true);
  FillGradient(d, 0, 480 + 8, 256, 6, Colour(o, "bar", 0xE0B060), Colour(o, "bar", 0xE0B060), 230, true);
  FillSoftBar(d, 0, 480, 256, 22, Colour(o, "bar", 0xE0B060), 120);
  return p;
}

Picture MapLabels(const Options& o) {
  Picture p = Clear(354, 280);
  CDib* d = p.dib.get();
  const std::vector<std::string> labels = o.List("labels");
  const uint32_t plain = Colour(o, "plain", 0x203048);
  const uint32_t lit = Colour(o, "lit", 0xE0A040);
  for (int i = 0; i < 10; ++i) {
    const int w = kPlaces[i].w, y = kLabelH * i;
    const std::string text = PlaceName(labels, i);
    FillRoundRect(d, 1, y + 2, w - 2, kLabelH - 4, 8, plain, 220);
    LabelText(d, 0, y, w, text, 0xFFFFFF);
    FillRoundRect(d, w + 1, y + 2, w - 2, kLabelH - 4, 8, 0x505050, 170);
    LabelText(d, w, y, w, text, 0x989898);
    FillRoundRect(d, 2 * w + 1, y + 2, w - 2, kLabelH - 4, 8, lit, 240);
    Frame(d, 2 * w + 3, y + 3, w - 6, kLabelH - 6, 1, 0xFFF0C0, 220);
    LabelText(d, 2 * w, y, w, text, 0xFFFFFF);
  }
  return p;
}

namespace {

// One place's photo in its 300x151 cell: the town's roofs behind, the
// place's own shape in front (no caption: the name bar beside it names it).
void PlacePhoto(CDib* d, int x, int y, int place, uint32_t sky, uint32_t dusk) {
  FillGradient(d, x, y, 300, 151, Mix(sky, 0x000000, 0.1 * (place % 4)), dusk);
  const uint32_t ink = Mix(0x181820, sky, 0.15), lit = 0xF0D890;
  uint32_t s = uint32_t(place * 7 + 3);
  for (int k = 0; k < 9; ++k) {
    s = s * 1103515245u + 12345u;
    const int w = 20 + int((s >> 8) % 40), h = 20 + int((s >> 16) % 40);
    FillRect(d, x + k * 34, y + 151 - h, w, h, Mix(ink, sky, 0.35), 255);
  }
  const int g = y + 151;  // the ground line
  switch (place) {
    case 0:  // the station: a long roof over the platform and a clock
      FillRect(d, x + 40, g - 70, 220, 70, ink);
      for (int k = 0; k < 30; ++k) FillRect(d, x + 30 + k, g - 70 - k / 2, 240 - 2 * k, 1, ink);
      FillCircle(d, x + 150, g - 60, 10, 0xF0E8D0);
      for (int k = 0; k < 5; ++k) FillRect(d, x + 56 + 42 * k, g - 36, 24, 20, lit, 230);
      break;
    case 1:  // the shopping street: shop fronts under striped awnings
      for (int k = 0; k < 4; ++k) {
        const int sx = x + 12 + 72 * k;
        FillRect(d, sx, g - 80, 64, 80, ink);
        for (int j = 0; j < 4; ++j) FillRect(d, sx + 16 * j, g - 56, 8, 10, j % 2 ? 0xC04040 : 0xF0E8D0);
        FillRect(d, sx + 10, g - 40, 44, 30, lit, 220);
      }
      break;
    case 2:  // the bookshop: a window full of shelves
      FillRect(d, x + 70, g - 110, 160, 110, ink);
      FillRect(d, x + 90, g - 90, 120, 70, lit, 230);
      for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 14; ++k)
          FillRect(d, x + 93 + 8 * k, g - 88 + 23 * r, 6, 18, Mix(0x603020, 0x305080, (k * 37 % 10) / 10.0));
      break;
    case 3:  // the office: a building with one window lit
      FillRect(d, x + 90, g - 130, 120, 130, ink);
      for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k)
          FillRect(d, x + 102 + 36 * k, g - 120 + 30 * r, 24, 18, r == 1 && k == 1 ? lit : Mix(ink, sky, 0.4));
      break;
    case 4:  // the clock tower
      FillRect(d, x + 130, g - 118, 40, 118, ink);
      for (int k = 0; k < 22; ++k) FillRect(d, x + 130 + k * 20 / 22, g - 118 - k, 40 - 2 * (k * 20 / 22), 1, ink);
      FillCircle(d, x + 150, g - 95, 14, 0xF0E8D0);
      Line(d, x + 150, g - 95, x + 150, g - 106, 2, ink);
      Line(d, x + 150, g - 95, x + 143, g - 99, 2.5, ink);  // stopped at ten
      break;
    case 5:  // the church: a spire with a cross
      FillRect(d, x + 100, g - 80, 100, 80, ink);
      for (int k = 0; k < 50; ++k) FillRect(d, x + 150 - k * 18 / 50, g - 130 + k, 2 * (k * 18 / 50) + 1, 1, ink);
      FillRect(d, x + 149, g - 146, 3, 16, ink);
      FillRect(d, x + 143, g - 140, 15, 3, ink);
      FillCircle(d, x + 150, g - 55, 12, lit, 230);
      break;
    case 6:  // the market: stalls under peaked roofs
      for (int k = 0; k < 3; ++k) {
        const int sx = x + 24 + 88 * k;
        for (int j = 0; j < 16; ++j) FillRect(d, sx + 40 - j * 40 / 16, g - 76 + j, 2 * (j * 40 / 16) + 1, 1, 0xC08040);
        FillRect(d, sx + 6, g - 60, 68, 60, ink);
        for (int j = 0; j < 4; ++j) FillCircle(d, sx + 16 + 16 * j, g - 30, 5, j % 2 ? 0xE04030 : 0xF0C040);
      }
      break;
    case 7:  // the harbour: water and a boat
      FillGradient(d, x, g - 50, 300, 50, 0x304870, 0x182840);
      FillRect(d, x + 90, g - 62, 120, 16, ink);
      for (int k = 0; k < 10; ++k) FillRect(d, x + 90 + k, g - 46 - k, 120 - 2 * k, 1, ink);
      FillRect(d, x + 148, g - 110, 4, 50, ink);
      for (int k = 0; k < 40; ++k) FillRect(d, x + 152, g - 108 + k, k * 30 / 40, 1, 0xF0E8D0);
      break;
    case 8:  // the lighthouse, its light out over the sea
      FillGradient(d, x, g - 40, 300, 40, 0x304870, 0x182840);
      for (int k = 0; k < 110; ++k) FillRect(d, x + 150 - 10 - k / 11, g - 150 + 20 + k, 20 + 2 * (k / 11), 1, k / 14 % 2 ? 0xE8E0D0 : 0xB03030);
      FillRect(d, x + 138, g - 140, 24, 12, lit);
      break;
    default:  // the house on the hill
      FillCircle(d, x + 150, g + 140, 190, Mix(0x305830, sky, 0.2));
      FillRect(d, x + 120, g - 84, 60, 40, ink);
      for (int k = 0; k < 22; ++k) FillRect(d, x + 150 - k * 38 / 22, g - 106 + k, 2 * (k * 38 / 22) + 1, 1, ink);
      FillRect(d, x + 134, g - 72, 14, 14, lit);
      break;
  }
  Frame(d, x, y, 300, 151, 2, 0xF0E8D0, 255);
}

}  // namespace

Picture MapPhotos(const Options& o) {
  Picture p{std::unique_ptr<CDib>(NewSurface(600, 755, 0, 255)), 32};
  CDib* d = p.dib.get();
  const uint32_t sky = Colour(o, "sky", 0x6088C0);
  const uint32_t dusk = Colour(o, "dusk", 0xF0C090);
  for (int i = 0; i < 10; ++i) PlacePhoto(d, 300 * (i % 2), 151 * (i / 2), i, sky, dusk);
  return p;
}

Picture MapMenu(const Options& o) {
  Picture p = Clear(91, 110);
  CDib* d = p.dib.get();
  const uint32_t body = Colour(o, "body", 0x141838);
  const uint32_t rim = Colour(o, "rim", 0xD8D0FF);
  FillRoundRect(d, 0, 0, 91, 110, 8, body, 220);
  Frame(d, 1, 1, 89, 108, 1, rim, 200);
  // The tab: a strip with a mark that says the menu is there.
  FillRect(d, 2, 2, 12, 106, Mix(body, rim, 0.3), 230);
  for (int k = 0; k < 3; ++k) Line(d, 5, 45 + 8 * k, 11, 45 + 8 * k, 1.5, rim, 230);
  static const char* const kDefaults[4] = {"SAVE", "LOAD", "CONFIG", "EXIT"};
  std::vector<std::string> items = o.List("items");
  // Item texts under the window buttons' lit labels, which the screen draws
  // over them at (717, 488 / 512 / 534 / 554) as the highlight.
  static const int kTop[4] = {13, 37, 59, 79};
  for (int i = 0; i < 4; ++i)
    DrawTextCentred(d, 717 - 705 + 34, kTop[i], Item(items, i, kDefaults[i]), 0xFFFFFF, 14, true);
  return p;
}

}  // namespace demo
