/*
 * Draws the deduction question's three sheets, taking colours and texts from the options with a
 * default for each. InferSheet lays out its paper in one of two ways, chosen by the persons
 * option; InferBlack is one even tint; InferParts paints small pieces into fixed cells that are
 * cut out by position, so its coordinates must stay put.
 */
#include "demo/inference_art.h"

#include "demo/art.h"
#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"

namespace demo {
namespace {

// The plate sits 2 rows inside a 40-row cell: y 190 fills rows 192 to 227 and y 230 fills 232 to
// 267, so the two looks do not touch.
void DecideCell(CDib* d, int y, uint32_t body, uint32_t ink, const std::string& label) {
  FillRoundRect(d, 208, y + 2, 100, 36, 10, body, 240);
  Frame(d, 212, y + 5, 92, 30, 1, ink, 160);
  DrawTextCentred(d, 258, y + 10, label, ink, 18);
}

}  // namespace

Picture InferSheet(const Options& o) {
  Picture p = Clear(800, 600);
  CDib* d = p.dib.get();
  const uint32_t paper = Colour(o, "paper", 0xE8DEC8);
  const uint32_t ink = Colour(o, "ink", 0x302418);
  FillRoundRect(d, 30, 40, 740, 545, 16, paper, 255);  // opaque: no sprite shows through the paper
  Frame(d, 40, 50, 720, 525, 2, Mix(paper, ink, 0.5), 200);
  DrawText(d, 60, 66, o.Str("title", "推理"), ink, 24);
  // list area, and for the persons the plate and photo frames
  FillRect(d, 50, 100, 360, 430, Mix(paper, 0xFFFFFF, 0.4), 255);
  // Any non-zero value picks the persons' layout; the page buttons are drawn only without it.
  if (o.Int("persons", 0)) {
    FillRect(d, 410, 100, 170, 430, Mix(paper, 0xFFFFFF, 0.4), 255);
    Frame(d, 437, 103, 139, 172, 2, Mix(paper, ink, 0.4), 220);
    Frame(d, 613, 111, 166, 38, 1, Mix(paper, ink, 0.4), 220);
  } else {
    for (int b = 0; b < 4; ++b) {
      static const int kX[4] = {116, 173, 252, 310};
      static const char* kMark[4] = {"|<", "<", ">", ">|"};
      FillRoundRect(d, kX[b], 535, 37, 37, 8, Mix(paper, ink, 0.2), 240);
      DrawTextCentred(d, kX[b] + 18, 544, kMark[b], ink, 16);
    }
  }
  // The question within its light box (the persons' box is narrower).
  if (o.Int("persons", 0)) DrawText(d, 414, 300, o.Str("question", ""), ink, 16);
  else DrawText(d, 430, 300, o.Str("question", ""), ink, 18);
  return p;
}

Picture InferBlack(const Options& o) {
  Picture p = Clear(800, 600);
  SetRect(p.dib.get(), 0, 0, 800, 600, Colour(o, "colour", 0x000008), static_cast<int>(o.Int("alpha", 150)));
  return p;
}

Picture InferParts(const Options& o) {
  Picture p = Clear(408, 270);
  CDib* d = p.dib.get();
  const uint32_t mark = Colour(o, "mark", 0xC03020);
  // The two strokes share the point (317, 207) and keep within the tick's cell, columns 308 to
  // 327.
  Line(d, 311, 200, 317, 207, 3, mark);
  Line(d, 317, 207, 326, 193, 3, mark);
  DecideCell(d, 190, Colour(o, "plain", 0x405070), 0xF0F0F0, o.Str("label", "決定"));
  DecideCell(d, 230, Colour(o, "lit", 0x7090D0), 0xFFFFFF, o.Str("label", "決定"));
  return p;
}

}  // namespace demo
