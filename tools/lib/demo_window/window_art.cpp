/*
 * Paints the message window's pictures into memory surfaces and saves them as bitmap files.
 * MakeWindowArt calls a painter for each sheet and gathers the results as Pieces, which tie a
 * surface to the path it is saved under; WriteWindowArt then writes them in that order. The
 * painters branch on the Look: the flat branch fills cells with opaque key colours, which a test
 * can look up again through the colour functions, and the other draws soft shapes and labels.
 */
#include "demo_window/window_art.h"

#include <cmath>
#include <cstdio>

#include "content/content_tables.h"
#include "demo/bmp_file.h"
#include "demo/notebook_art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo_window {
namespace {

using demo::FillCircle;
using demo::FillRoundRect;
using demo::FillSoftBar;
using demo::SetRect;

// Cells of the button sheet of the styles other than 1 (x, y, w, h), by
// button number; the notebook's lit cell is its normal one with 536,0 on top.
constexpr int kLitCells[10][4] = {{0, 0, 68, 30},   {68, 0, 68, 30},  {136, 0, 68, 30}, {204, 0, 68, 30},
                                  {272, 0, 68, 30}, {340, 0, 68, 30}, {76, 30, 16, 11}, {92, 30, 16, 11},
                                  {108, 30, 16, 11}, {472, 0, 64, 62}};
// The vertical sheet's cells, 46 wide at x 0: top and height.
constexpr int kVerticalCells[9][2] = {{0, 40},   {40, 36},  {76, 36},  {112, 34}, {146, 36},
                                      {182, 42}, {224, 30}, {254, 30}, {284, 30}};
// Entry k labels button k + 1 on the button sheet and row k of the menu column; the marks below
// serve buttons 7 to 9, so ButtonSheet reads them at b - 7.
const char* const kButtonLabels[6] = {"SKIP", "AUTO", "SAVE", "LOAD", "CONFIG", "EXIT"};
const char* const kSmallMarks[3] = {"-", "=", ">"};

CDib* Surface(int w, int h) { return demo::NewSurface(w, h, 0, 0); }

// Takes ownership of d: the Piece's unique_ptr deletes it with the list, so a caller must not
// delete it or add it twice.
void Add(std::vector<Piece>& out, const char* path, CDib* d, int bits = 32) {
  Piece p;
  p.path = path;
  p.dib.reset(d);
  p.bits = bits;
  out.push_back(std::move(p));
}

// A colour from a small index that no other piece uses: hue steps of a
// mixing table, bright enough to tell apart.
uint32_t Keyed(int group, int i) {
  // Each channel lands in 40..239 for non-negative input. Group 1, index 1 gives 122, 208 and 184,
  // which is 0x7AD0B8. Since 29, 71 and 113 share no factor with 200, indexes of one group repeat
  // a colour only after 200 steps.
  const int r = (group * 53 + i * 29) % 200 + 40;
  const int g = (group * 97 + i * 71) % 200 + 40;
  const int b = (group * 31 + i * 113) % 200 + 40;
  return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

CDib* WindowBase(Look look, uint32_t colour, int w, int h, bool smallButtons) {
  CDib* d = Surface(w, h);
  // The flat look returns before the small buttons are painted, so smallButtons has no effect
  // there and the whole base reads as a single colour.
  if (look == Look::kFlat) {
    SetRect(d, 0, 0, w, h, colour, 255);
    return d;
  }
  FillRoundRect(d, 4, 4, w - 8, h - 8, 12, colour, 210);
  demo::Frame(d, 8, 8, w - 16, h - 16, 1, 0xA8B0E0, 150);
  if (smallButtons) {
    for (int k = 0; k < 3; ++k) {
      demo::FillRect(d, 687, 12 + 13 * k, 16, 11, 0x404878, 220);
      demo::DrawTextCentred(d, 695, 12 + 13 * k - 1, kSmallMarks[k], 0xE0E0FF, 12);
    }
  }
  return d;
}

CDib* ButtonSheet(Look look, const char* const* labels) {
  CDib* d = Surface(kButtonSheetW, kButtonSheetH);
  // Stops at 9 although the table has ten cells: the tenth is the notebook's lit cell, filled
  // further down along with its other states.
  for (int b = 1; b <= 9; ++b) {
    const int* c = kLitCells[b - 1];
    if (look == Look::kFlat) {
      SetRect(d, c[0], c[1], c[2], c[3], LitCellColour(b), 255);
    } else if (b <= 6) {
      FillSoftBar(d, c[0], c[1], c[2], c[3], 0xFFD880, 150);
      demo::DrawTextCentred(d, c[0] + 34, 8, labels[b - 1], 0xFFFFFF, 14, true);
    } else {
      demo::FillRect(d, c[0], c[1], c[2], c[3], 0xFFD880, 230);
      demo::DrawTextCentred(d, c[0] + 8, c[1] - 1, kSmallMarks[b - 7], 0x202040, 12);
    }
  }
  // The sparkle cell runs down to y 62 and the last notebook cell across to x 600, the sheet's
  // full size. The fill at 472 must match what LitCellColour answers for button 10.
  if (look == Look::kFlat) {
    SetRect(d, 0, 30, 32, 32, SparkleColour(), 255);
    SetRect(d, 408, 0, 64, 62, NotebookNormalColour(true), 255);
    SetRect(d, 472, 0, 64, 62, NotebookNormalColour(false), 255);
    SetRect(d, 536, 0, 64, 62, NotebookTopColour(), 255);
    return d;
  }
  FillCircle(d, 16, 46, 10, 0xFFFFE0, 200);
  FillCircle(d, 16, 46, 4, 0xFFFFFF, 255);
  // The notebook: off (style 10), as it stands, and its hover light.
  demo::NotebookButtonCells(d, 408, "手帳");
  return d;
}

CDib* VerticalSheet(Look look) {
  CDib* d = Surface(kVerticalSheetW, kVerticalSheetH);
  static const char* const kLabels[9] = {"SKIP", "AUTO", "SAVE", "LOAD", "CONF", "EXIT", "-", "=", ">"};
  for (int b = 1; b <= 9; ++b) {
    // The table is zero-based while buttons count from 1. Its last cell, 284 + 30, ends at 314,
    // which is the sheet's height.
    const int top = kVerticalCells[b - 1][0], h = kVerticalCells[b - 1][1];
    if (look == Look::kFlat) {
      SetRect(d, 0, top, 46, h, VerticalLitCellColour(b), 255);
    } else {
      FillSoftBar(d, 0, top, 46, h, 0xFFD880, 150);
      demo::DrawTextCentred(d, 23, top + h / 2 - 7, kLabels[b - 1], 0xFFFFFF, 12, true);
    }
  }
  if (look == Look::kFlat) {
    SetRect(d, 46, 0, 32, 32, SparkleColour(), 255);
  } else {
    FillCircle(d, 62, 16, 10, 0xFFFFE0, 200);
    FillCircle(d, 62, 16, 4, 0xFFFFFF, 255);
  }
  return d;
}

CDib* Menu(Look look) {
  CDib* d = Surface(kMenuW, kMenuH);
  if (look == Look::kFlat) {
    // Eight columns are left unpainted, so the filled part is 72 wide; its middle, x 44, is where
    // the other look centres its labels.
    SetRect(d, 8, 0, kMenuW - 8, kMenuH, kMenuColour, 255);
    return d;
  }
  // The unlit labels where the lit cells come (cells drawn at 730,458..).
  static const int kTop[6] = {16, 40, 62, 86, 108, 128};
  for (int k = 0; k < 6; ++k) demo::DrawTextCentred(d, 44, kTop[k] + 8, kButtonLabels[k], 0xB8C0E8, 14, true);
  return d;
}

// Eight 60x60 cells: dots on a ring, one more lit in each.
CDib* ClickWaitCells(Look look) {
  CDib* d = Surface(480, 60);
  for (int k = 0; k < 8; ++k) {
    if (look == Look::kFlat) {
      SetRect(d, 60 * k + 10, 10, 40, 40, kClickWaitColour, 255);
      continue;
    }
    // Steps of 45 degrees on a radius of 14 about the cell's middle. As y grows downwards the dot
    // moves clockwise: cell 2 has it at 150,44, straight below its centre.
    const double a = k * 3.14159265358979 / 4;
    FillCircle(d, 60 * k + 30 + std::cos(a) * 14, 30 + std::sin(a) * 14, 3.5, 0xFFE8A0, 255);
  }
  return d;
}

// Five 28x18 frames of a small bobbing arrow.
CDib* SmallClickWait(Look look, uint32_t colour) {
  CDib* d = Surface(140, 18);
  static const int kBob[5] = {0, 2, 4, 2, 0};
  for (int k = 0; k < 5; ++k) {
    if (look == Look::kFlat) {
      // Frame k is told by its height.
      SetRect(d, 28 * k + 4, 2, 20, 4 + 2 * k, colour, 255);
      continue;
    }
    const int y = 3 + kBob[k];
    demo::Line(d, 28 * k + 8, y, 28 * k + 14, y + 9, 2, colour, 255);
    demo::Line(d, 28 * k + 20, y, 28 * k + 14, y + 9, 2, colour, 255);
  }
  return d;
}

CDib* Plate(Look look, int w, int h, uint32_t colour, bool frameOnly) {
  CDib* d = Surface(w, h);
  // A frame takes precedence over the look's fill and leaves the inside unpainted. The flat look
  // draws it with alpha 255, so it is as opaque as the filled pieces.
  if (frameOnly) {
    demo::Frame(d, 0, 0, w, h, 1, colour, look == Look::kFlat ? 255 : 200);
  } else if (look == Look::kFlat) {
    SetRect(d, 0, 0, w, h, colour, 255);
  } else {
    FillRoundRect(d, 0, 0, w, h, 8, colour, 220);
  }
  return d;
}

// A grid of cells ten to a column, cell i at ((i / 10) * w, (i % 10) * h).
template <typename Label>
CDib* Cells(Look look, int count, int w, int h, uint32_t (*colour)(int), int first, Label label) {
  // Columns round up: 30 cells need (30 + 9) / 10 = 3, so the day sheet is 432x280. A partly used
  // last column keeps its full height.
  CDib* d = Surface(((count + 9) / 10) * w, 10 * h);
  for (int i = 0; i < count; ++i) {
    const int x = (i / 10) * w, y = (i % 10) * h;
    if (look == Look::kFlat) {
      // Only the key colour is shifted by first; label gets the plain index. With first 1, cell 11
      // of the day sheet lies at 144,28, is coloured as day 12, and its label adds the 1 itself.
      SetRect(d, x, y, w, h, colour(i + first), 255);
    } else {
      const std::string text = label(i);
      // The label must already be cp932, as DrawCp932 converts nothing. An empty one leaves its
      // cell unpainted.
      if (!text.empty()) demo::DrawCp932(d, x + (w - demo::TextWidth(text, h - 6)) / 2, y + 3, text, 0xFFF4D0, h - 6);
    }
  }
  return d;
}

std::string Digits(int n) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%d", n);
  return buf;
}

// Custom glyphs: 24x24 cells in one row.
CDib* Gaiji(Look look) {
  CDib* d = Surface(24 * 10, 24);
  for (int k = 0; k < 10; ++k) {
    if (look == Look::kFlat) {
      SetRect(d, 24 * k + 2, 2, 20, 20, GaijiColour(k), 255);
    } else {
      demo::Ring(d, 24 * k + 12, 12, 8 - k % 3, 2, 0xFFFFFF, 255);
      FillCircle(d, 24 * k + 12, 12, 2, 0xFFFFFF, 255);
    }
  }
  return d;
}

}  // namespace

// Button 10's lit cell is the notebook's, which shares the sheet cell at 472,0 with its normal
// state, hence no key of its own.
uint32_t LitCellColour(int button) {
  return button == 10 ? NotebookNormalColour(false) : Keyed(1, button);
}
uint32_t NotebookNormalColour(bool style10) { return style10 ? 0x30A0A0 : 0x3060F0; }
uint32_t NotebookTopColour() { return 0xF0F060; }
uint32_t SparkleColour() { return 0x808080; }
// Each family of cells keys with a group number of its own, so equal indexes in two sheets come
// out differently; reusing a group would make them identical.
uint32_t VerticalLitCellColour(int button) { return Keyed(2, button); }
uint32_t NameCellColour(int speakerIndex) { return Keyed(3, speakerIndex); }
uint32_t AreaCellColour(int backgroundIndex) { return Keyed(4, backgroundIndex); }
uint32_t DayCellColour(int day) { return Keyed(5, day); }
uint32_t GaijiColour(int cell) { return Keyed(9, cell); }

std::vector<Piece> MakeWindowArt(Look look) {
  const bool flat = look == Look::kFlat;
  std::vector<Piece> out;
  // Styles 0, 5 and 10.
  Add(out, "system/window.bmp", WindowBase(look, flat ? kBaseColour : 0x101838, kWindowW, kWindowH, true));
  Add(out, "system/window_w.bmp", Surface(kWindowW, kWindowH));
  CDib* lines = Surface(kWindowW, kWindowH);
  if (flat)
    SetRect(lines, 0, 2, kWindowW, 1, kLinesColour, 255);
  else
    // Along the top edge, above where the first line's ruby goes.
    demo::Line(lines, 40, 3, kWindowW - 140, 3, 1, 0xE0D8FF, 180);
  Add(out, "system/window_l.bmp", lines);
  Add(out, "system/window_p.bmp", ButtonSheet(look, kButtonLabels));
  Add(out, "system/win_menu.bmp", Menu(look));
  Add(out, "system/c_wait.bmp", ClickWaitCells(look));
  Add(out, "system/click_wait00.bmp", SmallClickWait(look, flat ? kSmallWaitColour : 0xFFE8A0));
  Add(out, "system/click_wait01.bmp", SmallClickWait(look, flat ? kSmallWaitColour : 0xFFE8A0));
  Add(out, "system/click_wait02.bmp", SmallClickWait(look, flat ? kSmallWaitColour : 0xFFC880));
  Add(out, "system/click_wait03.bmp", SmallClickWait(look, flat ? kSmallWaitColour : 0xFFE8A0));
  // Name plate and the speakers' names.
  Add(out, "system/win_name.bmp", Plate(look, kNamePlateW, kNamePlateH, flat ? kNamePlateColour : 0x202858, false));
  Add(out, "system/win_name_w.bmp", Plate(look, kNamePlateW, kNamePlateH, flat ? kNameFrameColour : 0xE0D8FF, true));
  Add(out, "system/w_name.bmp", Cells(look, kSpeakerNameCount, 128, 26, NameCellColour, 1, [](int i) {
        // A null entry becomes an empty string, which Cells skips; building a std::string from a
        // null pointer would be undefined behaviour.
        return g_speakerNames[i] ? std::string(g_speakerNames[i]) : std::string();
      }));
  // Day and area plates at the top left.
  Add(out, "system/win_area.bmp", Plate(look, kAreaPlateW, kAreaPlateH, flat ? kAreaPlateColour : 0x202858, false));
  Add(out, "system/win_area_w.bmp", Plate(look, kAreaPlateW, kAreaPlateH, flat ? kNameFrameColour : 0xE0D8FF, true));
  CDib* areaLine = Surface(190, 2);
  SetRect(areaLine, 0, 0, 190, 1, flat ? kAreaLineColour : 0xE0D8FF, flat ? 255 : 160);
  Add(out, "system/win_area_l.bmp", areaLine);
  // "場所" + n: place n
  Add(out, "system/w_area.bmp", Cells(look, 100, 190, 16, AreaCellColour, 0, [](int i) {
        return std::string("\x8F\xEA\x8F\x8A") + Digits(i);
      }));
  // "第" n "日": day n
  Add(out, "system/w_day.bmp", Cells(look, kDays, 144, 28, DayCellColour, 1, [](int i) {
        return std::string("\x91\xE6") + Digits(i + 1) + "\x93\xFA";
      }));
  Add(out, "system/gaiji.bmp", Gaiji(look));
  // Style 1: the veil over the whole screen, its clean text layer and sheet.
  Add(out, "system/window2.bmp", WindowBase(look, flat ? kBaseColour : 0x080818, 800, 600, false));
  Add(out, "system/window2_w.bmp", Surface(800, 600));
  Add(out, "system/window2_p.bmp", VerticalSheet(look));
  // Style 2: the caption bar.
  Add(out, "system/window3.bmp", WindowBase(look, flat ? kBaseColour : 0x000000, kWindowW, kWindowH, false));
  // Painted afresh rather than shared with window_p.bmp, since each Piece owns its surface.
  Add(out, "system/window_p3.bmp", ButtonSheet(look, kButtonLabels));
  return out;
}

bool WriteWindowArt(const std::string& gameDir, Look look, std::string* error) {
  // The whole set is painted before the first file is written, and the temporary list lives until
  // the loop ends. A failure stops at that file, leaving earlier ones on disk and later ones
  // unwritten.
  for (const Piece& p : MakeWindowArt(look)) {
    if (!demo::WriteBmp(gameDir + "/" + p.path, *p.dib, p.bits)) {
      if (error) *error = "cannot write " + p.path;
      return false;
    }
  }
  return true;
}

}  // namespace demo_window
