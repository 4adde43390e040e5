#include "demo/notebook_art.h"

#include <algorithm>
#include <string>
#include <vector>

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {
namespace {

constexpr uint32_t kPaper = 0xF0E6D0;
constexpr uint32_t kInk = 0x303030;
constexpr uint32_t kCover = 0x5A3A28;
constexpr int kPaperLeft = 38, kPaperTop = 58, kPaperRight = 790, kPaperBottom = 596;
// Widths of the area labels as the map page lays them out.
constexpr int kAreaWidth[19] = {90, 43, 67, 104, 55, 43, 91, 43, 79, 91, 43, 42, 51, 43, 68, 43, 70, 67, 42};
const char* const kTabLabels[5] = {"人", "証", "物", "地", "他"};
// The map page's view buttons: the marker view, the area view.
const char* const kViewLabels[2] = {"目印", "地区"};
constexpr uint32_t kMarkerRed = 0xB02828;

// A map pin 16x15 with its tip at the bottom middle of the cell.
void Pin(CDib* d, int x, uint32_t head, uint32_t rim) {
  Line(d, x + 8, 8, x + 8, 13, 1.6, Mix(head, 0x000000, 0.4));
  FillCircle(d, x + 8, 6, 5.5, rim);
  FillCircle(d, x + 8, 6, 4, head);
  FillCircle(d, x + 6.5, 4.5, 1.3, 0xFFFFFF, 200);
}

}  // namespace

Picture NoteBase(const Options& o) {
  Picture p = Clear(800, 600);
  CDib* d = p.dib.get();
  const uint32_t paper = Colour(o, "paper", kPaper);
  FillRect(d, 0, 0, 800, 600, 0x000000, 90);
  // The paper reaches every panel the notebook draws on it: the area
  // picture at (41,442) 300x151 and the people page's text at (432,295)
  // 355x230.
  FillRoundRect(d, 28, 18, 770, 581, 16, Colour(o, "cover", kCover));
  FillRect(d, kPaperLeft, kPaperTop, kPaperRight - kPaperLeft, kPaperBottom - kPaperTop, paper);
  for (int i = 0; i < 5; ++i) {
    FillRoundRect(d, 5, 62 + 100 * i, 30, 85, 6, Mix(paper, kCover, 0.35));
    DrawTextCentred(d, 20, 94 + 100 * i, kTabLabels[i], kInk, 16);
  }
  FillRoundRect(d, 732, 33, 58, 15, 4, 0x806050);
  DrawTextCentred(d, 761, 33, "CLOSE", 0xFFFFFF, 14);
  if (o.Int("page", 0) == 3) {
    // A plain map of streets and the coast.
    FillRect(d, kPaperLeft, 120, kPaperRight - kPaperLeft, 310, 0xD8E4D0);
    FillRect(d, 600, 120, kPaperRight - 600, 310, 0xA8C8E0);
    for (int k = 0; k < 8; ++k) Line(d, 60 + 90 * k, 130, 120 + 80 * k, 420, 3, 0xB0A890);
    Line(d, 60, 280, 760, 300, 4, 0xB0A890);
    Frame(d, 41, 442, 300, 151, 1, kInk, 120);
    Frame(d, 343, 518, 256, 48, 1, kInk, 80);
    DrawText(d, 60, 70, "地図", kInk, 24);
    // The view buttons as they look switched off; a button switched on is
    // drawn over its own from the parts sheet.
    for (int b = 0; b < 2; ++b) {
      const int x = 154 + 72 * b;
      FillRoundRect(d, x, 83, 69, 24, 5, Mix(paper, kCover, 0.45));
      DrawTextCentred(d, x + 34, 87, kViewLabels[b], Mix(paper, kInk, 0.45), 14);
    }
  } else {
    Line(d, 410, 80, 410, 560, 1, 0xB8A888);
    DrawText(d, 60, 70, "人物", kInk, 24);
    Frame(d, 439, 105, 135, 168, 1, kInk, 120);
    Frame(d, 432, 295, 355, 230, 1, kInk, 60);
    DrawText(d, 590, 172, "職業", kInk, 14);
    DrawText(d, 590, 214, "関係", kInk, 14);
  }
  return p;
}

Picture NoteTabs(const Options& o) {
  Picture p = Clear(298, 113);
  CDib* d = p.dib.get();
  const uint32_t lit = Colour(o, "lit", 0xFFF0B0);
  for (int i = 0; i < 5; ++i) {
    FillRoundRect(d, 30 * i, 0, 30, 85, 6, lit, 220);
    DrawTextCentred(d, 30 * i + 15, 32, kTabLabels[i], kInk, 16);
  }
  FillRoundRect(d, 0, 85, 72, 28, 6, lit, 200);
  DrawTextCentred(d, 37, 92, "CLOSE", kInk, 14);
  // The deduction screen's page buttons lit: first, previous, next, last.
  static const char* const kPageMarks[4] = {"|<", "<", ">", ">|"};
  for (int b = 0; b < 4; ++b) {
    FillRoundRect(d, 150 + 37 * b, 0, 37, 37, 8, lit, 220);
    DrawTextCentred(d, 150 + 37 * b + 18, 9, kPageMarks[b], kInk, 16);
  }
  return p;
}

Picture NoteNumbers(const Options& o) {
  Picture p = Clear(70, 400);
  CDib* d = p.dib.get();
  const uint32_t ink = Colour(o, "colour", kInk);
  // Numbers run down a column before moving to the next: the left one holds 1 to 20, the right one
  // 21 to 40.
  for (int c = 0; c < 2; ++c)
    for (int r = 0; r < 20; ++r) DrawTextCentred(d, 35 * c + 17, 20 * r + 3, std::to_string(20 * c + r + 1), ink, 14);
  return p;
}

Picture NoteTextRows(const Options& o) {
  const std::vector<std::string> names = o.List("names");
  const int w = static_cast<int>(o.Int("w", 132)), h = static_cast<int>(o.Int("h", 20));
  const int columns = static_cast<int>(o.Int("columns", 2));
  const int rows = std::max<int>(static_cast<int>(o.Int("rows", 40)), static_cast<int>(names.size()));
  const int size = static_cast<int>(o.Int("size", h - 4));
  const bool mark = o.Int("mark", 0) != 0;
  const bool unsure = o.Int("unsure", 1) != 0;
  Picture p = Clear(w * columns, h * rows);
  CDib* d = p.dib.get();
  const uint32_t ink = Colour(o, "colour", kInk);
  const std::string unknown = o.Str("unknown", "？？？");
  for (int c = 0; c < columns; ++c)
    for (int r = 0; r < rows; ++r) {
      // Column 0 is the name as first heard, the last one the full name.
      std::string text = r < int(names.size()) ? names[size_t(r)] : unknown;
      // "=" before a name: the name first heard is already the whole one.
      const bool sure = !text.empty() && text[0] == '=';
      if (sure) text.erase(0, 1);
      if (unsure && !sure && r > 0 && c == 0 && columns > 1) text += "?";
      DrawText(d, w * c + static_cast<int>(o.Int("indent", 4)), h * r + (h - size) / 2, text,
               Mix(ink, 0x806040, c == 0 ? 0.3 : 0.0), size);
    }
  // Row 0 is no one's: its first cell is the name not yet known, and the
  // selection mark lies at (132, 0).
  if (mark) {
    SetRect(d, 132, 0, 20, 20, 0, 0);
    FillCircle(d, 142, 10, 6, Colour(o, "mark", 0xC03020));
  }
  // veil=1: the cell (w, h), which the deduction screen lays over the
  // entries it will not take, is a paper wash with a rule, not a name (so
  // person 1 has no full name of its own).
  if (o.Int("veil", 0) && columns > 1 && rows > 1) {
    SetRect(d, w, h, w, h, 0, 0);
    FillRect(d, w, h, w, h, Colour(o, "veil_colour", 0xEDE6D8), 150);
    FillRect(d, w + 2, h + h / 2, w - 24, 1, Mix(ink, 0x806040, 0.5), 140);
  }
  return p;
}

Picture NotePictures(const Options& o) {
  const std::vector<std::string> labels = o.List("labels");
  const int n = std::max<int>(1, static_cast<int>(labels.size()));
  // 300x151 a picture by default (the map page's areas); the photos are cut
  // at 135x168.
  const int w = static_cast<int>(o.Int("w", 300)), h = static_cast<int>(o.Int("h", 151));
  Picture p = Opaque(w, h * n, 0x405060);
  CDib* d = p.dib.get();
  for (int i = 0; i < n; ++i) {
    FillGradient(d, 0, h * i, w, h, Colour(o, "top", 0x6080A0), Colour(o, "bottom", 0xC0A080));
    if (i < int(labels.size())) DrawTextCentred(d, w / 2, h * i + h / 2 - 14, labels[size_t(i)], 0xFFFFFF, 22, true);
  }
  return p;
}

Picture NoteMapLabels(const Options& o) {
  // Four cells a row (state 1 plain and lit, state 2 plain and lit) at the
  // widest area's width; the marker dots sit over row 0's state-2 cells,
  // which no background reaches.
  Picture p = Clear(4 * 104, 19 * 17);
  CDib* d = p.dib.get();
  const uint32_t plain = Colour(o, "plain", 0x506070), lit = Colour(o, "lit", 0xD06030);
  // The areas' names as the map page labels them (the demo's places).
  std::vector<std::string> names = o.List("names");
  if (names.empty()) names = {"", "", "", "", "公園", "", "駅前通り", "", "", "時計塔"};
  for (int k = 0; k < 19; ++k) {
    const int w = kAreaWidth[k];
    for (int c = 0; c < 4 && (k > 0 || w * (c + 1) <= 180); ++c) {
      FillRoundRect(d, w * c, 17 * k, w, 17, 4, c % 2 ? lit : plain, c < 2 ? 200 : 255);
      const std::string name = k < int(names.size()) && !names[size_t(k)].empty() ? names[size_t(k)] : std::to_string(k + 1);
      DrawTextCentred(d, w * c + w / 2, 17 * k + 2, name, 0xFFFFFF, 12);
    }
  }
  // The marker icon and the one under the cursor, 16x15 at (180, 0) and
  // (196, 0).
  Pin(d, 180, Colour(o, "marker", kMarkerRed), 0x501010);
  Pin(d, 196, Colour(o, "marker_lit", 0xFF6040), 0xFFF0B0);
  return p;
}

Picture NoteMapParts(const Options& o) {
  Picture p = Clear(256, 46);
  CDib* d = p.dib.get();
  const uint32_t lit = Colour(o, "lit", 0xFFF0B0);
  // (0, 0): the light laid over a hovered button, on or off, so its own
  // look shows through; (69, 0) the marker view on, (138, 0) the area view
  // on, each covering the button's off look on the page.
  FillRoundRect(d, 0, 0, 69, 24, 5, lit, 70);
  Frame(d, 1, 1, 67, 22, 2, lit, 230);
  for (int b = 0; b < 2; ++b) {
    const int x = 69 + 69 * b;
    FillRoundRect(d, x, 0, 69, 24, 5, 0x806050);
    FillRoundRect(d, x + 2, 2, 65, 20, 4, 0x9A6A4A);
    DrawTextCentred(d, x + 34, 4, kViewLabels[b], 0xFFFFFF, 14, true);
  }
  // Light enough for the dark names unfolding over it.
  FillGradient(d, 0, 24, 256, 22, Colour(o, "bar", 0xD0A868), 0xF0E0C0, 230, true);
  return p;
}

void NotebookButtonCells(CDib* d, int x, const std::string& label) {
  // Off: a flat grey plate with a faint label, so it reads as not there to
  // press; on: the raised blue button with a white label.
  FillRoundRect(d, x + 4, 4, 56, 54, 8, 0x34384A, 150);
  DrawTextCentred(d, x + 32, 22, label, 0x70768C, 16);
  FillRoundRect(d, x + 64 + 4, 4, 56, 54, 8, 0x505890, 220);
  DrawTextCentred(d, x + 64 + 32, 22, label, 0xFFFFFF, 16, true);
  FillRoundRect(d, x + 128 + 4, 4, 56, 54, 8, 0xFFE8A0, 120);
}

}  // namespace demo
