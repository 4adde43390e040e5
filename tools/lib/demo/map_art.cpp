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
constexpr SPlace kPlaces[10] = {{182, 242, 104}, {211, 284, 57}, {237, 308, 81}, {421, 244, 118},
                                {563, 261, 69},  {559, 308, 57}, {529, 330, 105}, {735, 306, 57},
                                {691, 263, 93},  {673, 283, 105}};
constexpr int kLabelH = 28;

// A label's text fitted into its width.
void LabelText(CDib* d, int x, int y, int w, const std::string& utf8, uint32_t rgb) {
  int size = 16;
  while (size > 9 && TextWidth(plat::Utf8ToCp932(utf8), size) > w - 8) --size;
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
    s = s * 1103515245u + 12345u;
    const int x = int((s >> 8) % 760), y = 20 + int((s >> 16) % 340);
    const int w = 14 + int(s % 26), h = 10 + int((s >> 4) % 18);
    FillRect(d, x, y, w, h, Mix(ground, 0xD0C8B0, 0.35 + 0.1 * double(i % 3)), 200);
  }
  if (o.Has("title")) DrawText(d, 24, 18, o.Str("title"), Colour(o, "accent", 0xF0E0B0), 28, true);
  // Frames of the photo and the name of the hovered place.
  FillRoundRect(d, 33, 410, 316, 183, 8, 0x101018, 180);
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

Picture MapPhotos(const Options& o) {
  Picture p{std::unique_ptr<CDib>(NewSurface(600, 755, 0, 255)), 32};
  CDib* d = p.dib.get();
  const std::vector<std::string> names = o.List("names");
  const uint32_t sky = Colour(o, "sky", 0x6088C0);
  const uint32_t dusk = Colour(o, "dusk", 0xF0C090);
  for (int i = 0; i < 10; ++i) {
    const int x = 300 * (i % 2), y = 151 * (i / 2);
    FillGradient(d, x, y, 300, 151, Mix(sky, 0x000000, 0.1 * (i % 4)), dusk);
    uint32_t s = uint32_t(i * 7 + 3);
    for (int k = 0; k < 9; ++k) {
      s = s * 1103515245u + 12345u;
      const int w = 20 + int((s >> 8) % 40), h = 30 + int((s >> 16) % 70);
      FillRect(d, x + k * 34, y + 151 - h, w, h, Mix(0x181820, sky, 0.15), 255);
    }
    Frame(d, x, y, 300, 151, 2, 0xF0E8D0, 255);
    DrawTextCentred(d, x + 150, y + 12, PlaceName(names, i), 0xFFFFFF, 20, true);
  }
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
