/*
 * Shows the notebook over a snapshot of the game screen, with a people page and a map page, and
 * returns to the previous mode on leaving. RunFrame steps through build, fade in, interaction,
 * fade out and leave. DrawPage composes a page into two slots: kPage holds it with its labels,
 * kClean just the snapshot and base. The tick methods then repaint small areas of the back buffer,
 * restoring from kPage to bring a label back and from kClean to empty an area. Several sheet slots
 * and listHover serve both pages, so DrawPage must run whenever the page changes.
 */
#include "screens/note_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "assets/packfile.h"
#include "assets/paths.h"
#include "content/notebook_content.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "scenario/scr_engine.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "state/app.h"
#include "state/input.h"
#include "state/sysinfo.h"

namespace {

constexpr int kPage = 20;   // the page as composed
constexpr int kClean = 21;  // snapshot and page base: restores come from here
constexpr int kBase = 22;
constexpr int kTabArt = 23;
constexpr int kSheetA = 24;  // numbers / view buttons and name bar
constexpr int kSheetB = 25;  // names / area labels and marker icons
constexpr int kSheetC = 26;  // name plates / area picture
constexpr int kSheetD = 27;  // large names / area name
constexpr int kPhoto = 28;
constexpr int kJobs = 29;
constexpr int kRelations = 30;
// Leave frees this whole range, which is wider than the slots named above, 20 to 30.
constexpr int kFirstSlot = 20;
constexpr int kLastSlot = 59;

constexpr int32_t kFadeMs = 300;
constexpr int32_t kAreaAnimMs = 300;
constexpr int32_t kMarkerAnimMs = 250;
// tabHover is the tab index plus one, and the close button is tab 5.
constexpr int kCloseHover = 6;
constexpr int kMaxListed = 40;

// The profile area and the pen inside it.
constexpr int kTextLeft = 436;
constexpr int kTextTop = 297;
// Tested before a glyph is drawn, against its left edge, so a glyph may start at 767 itself. With
// an advance of 18 a line takes 19 glyphs, the last one starting at 760.
constexpr int kTextWrapX = 767;
constexpr int kLineStep = 21;
// Bottom of the area that SelectPerson clears, 525. Lines start at 297 + 21 * n and need 18
// pixels, so the eleventh line, from 507 to 525, is the last that fits.
constexpr int kTextBottom = 295 + 230;
constexpr int kProfileGlyph = 18;
constexpr int kMessageGlyph = 24;
constexpr uint32_t kProfileColour = 0x2F2F2F;

const char kTabSound[] = "se\\sys_010.ogg";

// Left, top and width of the area labels; the height is 17 throughout. The order matters, since
// index k also selects the label sheet row and the areaStates entry, and k + 1 the picture files.
constexpr int kAreaLabel[19][3] = {
    {189, 247, 90}, {218, 299, 43}, {244, 313, 67}, {428, 249, 104}, {570, 266, 55}, {566, 313, 43}, {536, 335, 91},
    {742, 311, 43}, {698, 268, 79}, {680, 288, 91}, {259, 266, 43}, {194, 141, 42}, {558, 240, 51}, {683, 386, 43},
    {214, 333, 68}, {286, 211, 43}, {324, 352, 70}, {450, 311, 67}, {171, 326, 42}};
// Left and top of the markers. Index m is also the markers entry, and m + 1 the number in the
// picture file names.
constexpr int kMarkerPos[9][2] = {{250, 312}, {107, 343}, {287, 193}, {230, 228}, {226, 210},
                                  {185, 248}, {261, 287}, {349, 244}, {463, 277}};

CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Copies from the same coordinates in the slot, so it works just for slots laid out as full
// 800x600 pages, kPage and kClean here.
void Restore(int slot, int x, int y, int w, int h) {
  if (cdib[slot] && Back()) BltRect(Back(), x, y, cdib[slot], x, y, w, h);
}

void CopyWhole(CDib* dst, CDib* src) {
  if (dst && src) BltRect(dst, 0, 0, src, 0, 0, 800, 600);
}

// The format must take one int: "system\\note_base%02d.bmp" with 3 gives note_base03. A name
// longer than 63 characters would be cut short.
CDib* LoadNumbered(int slot, HWND window, const char* format, int number) {
  char name[64];
  std::snprintf(name, sizeof name, format, number);
  return LoadSlot(slot, window, name);
}

// Adapter between WalkProfileText and the shared font: context is the destination picture, and the
// returned value is what the walk adds to x. Callers must have checked g_glyphFont.
int GlyphOfFont(void* context, int x, int y, const char* character) {
  return g_glyphFont->DrawCharDense(static_cast<CDib*>(context), x, y, character, kProfileColour);
}

// The message font as the game had it before the notebook drew a profile.
void RestoreMessageFont() {
  if (!g_glyphFont) return;
  const CScrEngine* e = g_scrEngine;
  const int style = e ? e->windowStyle : 0;
  if (style == 1)
    g_glyphFont->SetFont(22, 1);
  else if (style == 2)
    g_glyphFont->SetFont(22, 0);
  else
    g_glyphFont->SetFont(e && e->fontSize > 0 ? e->fontSize : kMessageGlyph, 0);
}

}  // namespace

// Lays out text as two-byte characters and returns how many were placed, not counting breaks. A
// zero in either byte ends the text, and with a length of 5 the last byte is ignored. Without a
// draw callback x does not advance, so line breaks alone move y.
int WalkProfileText(const char* text, size_t length, ProfileGlyphFn draw, void* context) {
  if (!text) return 0;
  int x = kTextLeft;
  int y = kTextTop;
  int sinceBreak = 0;
  int drawn = 0;
  // Whole pairs only: a stray last byte is not read past.
  for (size_t i = 0; i + 1 < length && text[i] && text[i + 1]; i += 2) {
    if (text[i] == '\r' && text[i + 1] == '\n') {
      // Consecutive breaks leave no empty line; a paragraph that filled its
      // last line exactly still ends it, so the next one is not drawn over it.
      if (sinceBreak != 0) {
        x = kTextLeft;
        y += kLineStep;
      }
      // Reset at a break and not at a wrap: a wrapped line still belongs to its paragraph, whose
      // closing break must move down once.
      sinceBreak = 0;
      continue;
    }
    // The wrap waits for the next glyph. A paragraph that ends at the edge therefore gets its new
    // line from the break alone and not from both.
    if (x > kTextWrapX) {
      x = kTextLeft;
      y += kLineStep;
    }
    // The rest would fall below the profile area.
    if (y + kProfileGlyph > kTextBottom) break;
    if (draw) x += draw(context, x, y, text + i);
    sinceBreak += 2;
    ++drawn;
  }
  return drawn;
}

// Fills the layout tables, which use RECT in two ways. tabRect, buttonRect, personRect,
// evidenceRect and areaHit hold edges and suit Inside; tabCell, areaCell, areaPos and markerRect
// hold left, top, width and height, and tabPos just a position.
CNoteScreen::CNoteScreen() {
  for (int i = 0; i < 5; ++i) {
    tabRect[i] = RECT{5, 62 + 100 * i, 35, 147 + 100 * i};
    tabCell[i] = RECT{30 * i, 0, 30, 85};
    tabPos[i] = RECT{5, 62 + 100 * i, 0, 0};
  }
  tabRect[5] = RECT{732, 33, 790, 48};
  tabCell[5] = RECT{0, 85, 72, 28};
  tabPos[5] = RECT{724, 26, 0, 0};
  static const RECT kPageButtons[4] = {
      {116, 535, 153, 572}, {173, 535, 210, 572}, {252, 535, 289, 572}, {310, 535, 347, 572}};
  std::memcpy(buttonRect, kPageButtons, sizeof buttonRect);
  for (int p = 0; p < kMaxListed; ++p) {
    const int c = p / 20, r = p % 20;
    // Entry 25 is column 1, row 5, so its rectangle runs from (264,211) to (396,231).
    personRect[p] = RECT{94 + 170 * c, 106 + 21 * r, 226 + 170 * c, 126 + 21 * r};
  }
  for (int i = 0; i < 20; ++i) evidenceRect[i] = RECT{94, 106 + 21 * i, 394, 126 + 21 * i};
  for (int k = 0; k < 19; ++k) {
    const int x = kAreaLabel[k][0], y = kAreaLabel[k][1], w = kAreaLabel[k][2];
    areaCell[k] = RECT{0, 17 * k, w, 17};
    areaPos[k] = RECT{x, y, w, 17};
    // Two pixels are taken off each side of the label, so the hover area is a little smaller than
    // the picture.
    areaHit[k] = RECT{x + 2, y + 2, x + w - 2, y + 17 - 2};
  }
  for (int m = 0; m < 9; ++m) markerRect[m] = RECT{kMarkerPos[m][0], kMarkerPos[m][1], 16, 15};
  if (g_scrEngine) {
    // The map works on copies taken when the screen is constructed; later changes in the engine do
    // not reach this object.
    std::memcpy(areaStates, g_scrEngine->areaState, sizeof areaStates);
    std::memcpy(markers, g_scrEngine->mapMarker, sizeof markers);
  }
}

// The profile buffer belongs to this object; LoadProfileText replaces it and this frees the last
// one.
CNoteScreen::~CNoteScreen() { delete[] profileText; }

bool CNoteScreen::RunFrame(HWND window) {
  switch (state) {
    case 0: Build(window); break;
    case 1: FadeIn(); break;
    case 2: Interact(window); break;
    case 3: FadeOut(); break;
    case 4: Leave(); break;
    default: break;
  }
  return true;
}

// ------------------------------------------------------------------ states

void CNoteScreen::Build(HWND window) {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
  // Both page slots must exist before DrawPage, which fetches them from cdib and skips one that is
  // null.
  RemakeSlot(kPage, window, 800, 600)->FillRect(0, 0, 800, 600, 0);
  RemakeSlot(kClean, window, 800, 600)->FillRect(0, 0, 800, 600, 0);
  DrawPage(window, page);
  LoadSlot(kTabArt, window, "system\\note_p.bmp");
  stepStart = ScreenNow();
  state = 1;
}

void CNoteScreen::FadeIn() {
  // The click is taken here so that it ends the fade and does not also press something once
  // Interact starts.
  const bool click = TakeLeftClick();
  elapsed = ElapsedSince(stepStart);
  level = static_cast<int16_t>(StepLevel(elapsed, kFadeMs));
  // A click ends the fade at once.
  if (!FadeFrameDone(cdib[kPage], g_screenSnapshot, click ? 255 : level)) return;
  state = 2;
}

void CNoteScreen::StartFadeOut() {
  // Keeps the screen as it stands, with the hover and profile that kPage lacks, as the start of
  // the fade. This overwrites the clean page, which is fine because no state after this one
  // restores from it.
  CopyWhole(cdib[kClean], Back());
  stepStart = ScreenNow();
  state = 3;
}

void CNoteScreen::FadeOut() {
  const bool click = TakeLeftClick();
  elapsed = ElapsedSince(stepStart);
  level = static_cast<int16_t>(StepLevel(elapsed, kFadeMs));
  if (!FadeFrameDone(g_screenSnapshot, cdib[kClean], click ? 255 : level)) return;
  state = 4;
}

void CNoteScreen::Leave() {
  // State 0 lets the same object build the notebook again when it is next run.
  state = 0;
  FreeSlots(kFirstSlot, kLastSlot);
  if (g_app) g_app->mode = g_app->prevMode;
}

// ------------------------------------------------------------------- pages

int CNoteScreen::ListedPerson(int pos) const {
  // Takes a position counted from 0 and gives the person's id, or -1 without an engine, past the
  // list or for an id out of range. A result of 0 or more therefore also tells callers that
  // g_scrEngine can be used.
  if (!g_scrEngine || pos < 0 || pos >= personCount) return -1;
  const int id = g_scrEngine->personList[pos];
  return id < kPersonCount ? id : -1;
}

void CNoteScreen::DrawPage(HWND window, int n) {
  CDib* base = LoadNumbered(kBase, window, "system\\note_base%02d.bmp", n);
  CDib* composed = cdib[kPage];
  CDib* clean = cdib[kClean];
  // Both pages start alike; from here on labels go to composed alone, so the clean page stays free
  // of them.
  for (CDib* d : {composed, clean}) {
    if (!d) continue;
    if (g_screenSnapshot) BltRect(d, 0, 0, g_screenSnapshot, 0, 0, 800, 600);
    BltRectAlpha(d, 0, 0, base, 0, 0, 800, 600);
  }
  // listHover counts people on one page and view buttons on the other. Left uncleared, a position
  // from the people list would be used as an index into buttonRect.
  listHover = prevListHover = 0;
  areaHover = prevAreaHover = 0;
  if (n == 0) {
    CDib* numbers = LoadSlot(kSheetA, window, "system\\note_no.bmp");
    CDib* names = LoadSlot(kSheetB, window, "system\\note_name01.bmp");
    LoadSlot(kSheetC, window, "system\\note_name02.bmp");
    LoadSlot(kSheetD, window, "system\\note_name03.bmp");
    LoadSlot(kJobs, window, "system\\job.bmp");
    LoadSlot(kRelations, window, "system\\relation.bmp");
    selectedPerson = 0;
    selectedPos = 0;
    // A count restored from a damaged save stops at the 40 entries there are.
    personCount = static_cast<uint8_t>(g_scrEngine ? std::min<int>(g_scrEngine->personCount, kMaxListed) : 0);
    for (int p = 0; p < personCount && composed; ++p) {
      const int c = p / 20, r = p % 20;
      BltRectAlpha(composed, 56 + 170 * c, 106 + 21 * r, numbers, 35 * c, 20 * r, 35, 20);
      const int d = ListedPerson(p);
      if (d < 0) continue;
      const int lv = g_scrEngine->personNameLevel[d];
      // The name sheet has a column per name level and a row per person: level 2 of person 3 is at
      // (132,60). Level 0 uses the cell at (0,0) for everybody.
      const int sx = lv > 0 ? 132 * (lv - 1) : 0;
      const int sy = lv > 0 ? 20 * d : 0;
      BltRectAlphaLevel(composed, 94 + 170 * c, 106 + 21 * r, names, sx, sy, 132, 20, 128);
    }
  } else if (n == 3) {
    LoadSlot(kSheetA, window, "system\\note_p03.bmp");
    CDib* labels = LoadSlot(kSheetB, window, "system\\note_map_p.bmp");
    // The map has two view buttons, markers first and areas second. The other two rectangles
    // become empty, and Inside finds no point in an empty one.
    buttonRect[0] = RECT{154, 83, 223, 107};
    buttonRect[1] = RECT{226, 83, 295, 107};
    buttonRect[2] = buttonRect[3] = RECT{0, 0, 0, 0};
    areaAnim = markerAnim = 0;
    if (composed && showAreas) {
      BltRectAlpha(composed, 226, 83, cdib[kSheetA], 138, 0, 69, 24);
      for (int k = 0; k < 19; ++k) {
        const int s = areaStates[k];
        if (s == 0) continue;
        const int w = areaCell[k].right;
        // Each state has two cells side by side, plain and then lit. With a width of 90, state 2
        // is plain at x 180 and lit at x 270, which is where MapTick reads it.
        const int sx = areaCell[k].left + 2 * w * (s - 1);
        // With markers on, the areas are drawn at half strength and MapTick gives them no hover.
        if (showMarkers)
          BltRectAlphaLevel(composed, areaPos[k].left, areaPos[k].top, labels, sx, areaCell[k].top, w, 17, 128);
        else
          BltRectAlpha(composed, areaPos[k].left, areaPos[k].top, labels, sx, areaCell[k].top, w, 17);
      }
    }
    if (composed && showMarkers) {
      BltRectAlpha(composed, 154, 83, cdib[kSheetA], 69, 0, 69, 24);
      for (int m = 0; m < 9; ++m)
        if (markers[m]) BltRectAlpha(composed, markerRect[m].left, markerRect[m].top, labels, 180, 0, 16, 15);
    }
  }
}

// ------------------------------------------------------------- interaction

void CNoteScreen::Interact(HWND window) {
  CMouseState* mouse = g_mouseState;
  if (!mouse) return;
  // Order matters here: tab hover is found first, then the page handles its own input, then tab
  // clicks and the right button. A page that uses a click clears leftButton, so the tab code below
  // does not act on it too.
  prevTabHover = tabHover;
  tabHover = 0;
  for (int i = 0; i < 6; ++i) {
    if (!Inside(tabRect[i], mouse->x, mouse->y)) continue;
    // Only the people and map tabs lead anywhere.
    if (i == 5 || ((i == 0 || i == 3) && i != page)) tabHover = static_cast<uint8_t>(i + 1);
    break;
  }
  if (tabHover != prevTabHover) {
    if (prevTabHover) {
      const int i = prevTabHover - 1;
      Restore(kPage, tabPos[i].left, tabPos[i].top, tabCell[i].right, tabCell[i].bottom);
    }
    if (tabHover && Back()) {
      const int i = tabHover - 1;
      BltRectAlpha(Back(), tabPos[i].left, tabPos[i].top, cdib[kTabArt], tabCell[i].left, tabCell[i].top,
                   tabCell[i].right, tabCell[i].bottom);
    }
  }

  if (page == 0)
    PeopleTick(window);
  else if (page == 3)
    MapTick(window);

  if (mouse->leftButton && tabHover) {
    mouse->leftButton = 0;
    if (tabHover == kCloseHover) {
      StartFadeOut();
      return;
    }
    PlayClickSound(kTabSound);
    page = static_cast<uint8_t>(tabHover - 1);
    DrawPage(window, page);
    CopyToBackBuffer(cdib[kPage]);
    return;
  }
  if (mouse->rightButton) {
    mouse->rightButton = 0;
    StartFadeOut();
  }
}

// pos counts from 0. The cell is emptied from kClean because kPage already holds the dimmed name,
// and drawing over that would blend the name twice.
void CNoteScreen::DrawNameCell(int pos, bool lit) {
  const int d = ListedPerson(pos);
  CDib* back = Back();
  if (!back) return;
  const RECT& r = personRect[pos];
  Restore(kClean, r.left, r.top, 132, 20);
  if (d < 0) return;
  const int lv = g_scrEngine->personNameLevel[d];
  const int sx = lv > 0 ? 132 * (lv - 1) : 0;
  const int sy = lv > 0 ? 20 * d : 0;
  if (lit)
    BltRectAlpha(back, r.left, r.top, cdib[kSheetB], sx, sy, 132, 20);
  else
    BltRectAlphaLevel(back, r.left, r.top, cdib[kSheetB], sx, sy, 132, 20, 128);
}

void CNoteScreen::PeopleTick(HWND window) {
  CMouseState* mouse = g_mouseState;
  prevListHover = listHover;
  listHover = 0;
  for (int p = 0; p < personCount; ++p)
    if (Inside(personRect[p], mouse->x, mouse->y)) {
      listHover = static_cast<uint8_t>(p + 1);
      break;
    }
  if (listHover != prevListHover) {
    if (prevListHover) DrawNameCell(prevListHover - 1, false);
    if (listHover) DrawNameCell(listHover - 1, true);
  }
  if (mouse->leftButton && listHover) {
    SelectPerson(window, listHover);
    // Cleared even when SelectPerson had nothing to show, so the click is spent either way.
    mouse->leftButton = 0;
  }
}

// pos counts from 1, like listHover. The early return also covers a missing engine, which is why e
// is used below without a check.
void CNoteScreen::SelectPerson(HWND window, int pos) {
  CDib* back = Back();
  const int d = ListedPerson(pos - 1);
  if (!back || d < 0) return;
  if (selectedPos) {
    const int p = selectedPos - 1, c = p / 20, r = p % 20;
    // The selection mark sits on top of the entry number, so removing it takes a restore and then
    // the number again.
    Restore(kClean, 66 + 170 * c, 106 + 21 * r, 20, 20);
    BltRectAlpha(back, 56 + 170 * c, 106 + 21 * r, cdib[kSheetA], 35 * c, 20 * r, 35, 20);
  }
  selectedPos = static_cast<uint8_t>(pos);
  selectedPerson = static_cast<uint8_t>(d);
  const CScrEngine* e = g_scrEngine;

  Restore(kClean, 615, 113, 162, 34);
  // The photo area is cleared for every selection, since a person without a photo draws nothing
  // there and would show the previous one.
  Restore(kClean, 439, 105, 135, 168);
  const int lv = e->personNameLevel[d];
  // A known name has a plate with the large name below it; at level 0 there is no plate and the
  // shared cell moves up to y 113.
  if (lv > 0) {
    BltRectAlpha(back, 615, 113, cdib[kSheetC], 162 * (lv - 1), 13 * d, 162, 13);
    BltRectAlpha(back, 630, 127, cdib[kSheetD], 132 * (lv - 1), 20 * d, 132, 20);
  } else {
    BltRectAlpha(back, 630, 113, cdib[kSheetD], 0, 0, 132, 20);
  }
  Restore(kClean, 615, 169, 162, 20);
  BltRectAlpha(back, 615, 169, cdib[kJobs], 3, 20 * e->personJobRow[d], 162, 20);
  Restore(kClean, 615, 211, 162, 20);
  BltRectAlpha(back, 615, 211, cdib[kRelations], 0, 20 * e->personRelationRow[d], 162, 20);

  Restore(kClean, 432, 295, 355, 230);
  LoadProfileText(g_profileTextNames[d][0]);
  DrawProfileText(back);

  const int p = pos - 1, c = p / 20, r = p % 20;
  BltRectAlpha(back, 66 + 170 * c, 106 + 21 * r, cdib[kSheetB], 132, 0, 20, 20);
  if (e->personPhoto[d]) {
    CDib* photo = LoadNumbered(kPhoto, window, "system\\note_photo%02d.bmp", d);
    BltRect(back, 439, 105, photo, 0, 0, 135, 168);
  }
}

char* CNoteScreen::LoadProfileText(const char* name) {
  // Replaces the buffer, so a pointer returned earlier becomes invalid. The result stays owned by
  // the screen and is not to be freed by the caller. A missing name or failed open gives an empty
  // string with length 0.
  delete[] profileText;
  profileText = nullptr;
  profileLength = 0;
  size_t size = 0;
  const char* data = nullptr;
  CPackFile file;
  if (name && *name) {
    SetBaseDir(CPathTable::GetPath(PATH_SCRIPT));
    if (file.Open(name) == PACKFILE_OK) {
      data = file.GetData();
      size = file.GetSize();
    }
  }
  profileText = new char[size + 1];
  // Copied while the file is still open, so the text does not depend on the file's own data after
  // Close.
  if (size) std::memcpy(profileText, data, size);
  profileText[size] = 0;
  profileLength = size;
  file.Close();
  return profileText;
}

void CNoteScreen::DrawProfileText(CDib* destination) {
  if (!g_glyphFont || !destination) return;
  // The glyph font is shared with the message window, so its size is changed just for this walk
  // and put back afterwards.
  g_glyphFont->SetFont(kProfileGlyph, 0);
  WalkProfileText(profileText, profileLength, GlyphOfFont, destination);
  RestoreMessageFont();
}

// Draws one frame of the name bar, name and picture, for areas and markers alike. cell picks the
// picture variant, h runs from 0 to 24 as the opening step and lvl is the opacity. Unless final is
// set, the elapsed member must be current, because the bar width is taken from it.
void CNoteScreen::DrawAreaFrame(int cell, int h, int lvl, bool final, int32_t durationMs) {
  CDib* back = Back();
  if (!back) return;
  Restore(kClean, 343, 518, 256, 48);
  if (final) {
    BltRectAlpha(back, 343, 518, cdib[kSheetA], 0, 24, 256, 22);
    BltRectAlpha(back, 343, 518, cdib[kSheetD], 256 * cell, 0, 256, 24);
    BltRectAlpha(back, 343, 541, cdib[kSheetD], 256 * cell, 24, 256, 24);
    BltRect(back, 41, 442, cdib[kSheetC], 0, 151 * cell, 300, 151);
    return;
  }
  // The bar widens along a quarter sine: 150 of 300 ms gives 45 degrees, bar 180 and a width of
  // 181.
  const int bar = static_cast<int>(255.0 * SinDeg(elapsed * 90 / durationMs));
  BltRectAlpha(back, 343, 518, cdib[kSheetA], 0, 24, bar + 1, 22);
  if (h > 0) {
    // The name opens from the middle. At h 12 the upper half shows its top 12 rows from y 530 and
    // the lower half its bottom 12 rows from y 541; at 24 both reach the places of the final
    // frame.
    BltRectAlphaLevel(back, 343, 542 - h, cdib[kSheetD], 256 * cell, 0, 256, h, lvl);
    BltRectAlphaLevel(back, 343, 541, cdib[kSheetD], 256 * cell, 48 - h, 256, h, lvl);
  }
  Restore(kClean, 41, 442, 300, 151);
  // The picture zooms out while it fades in. The source starts as the middle 252x103, 24 pixels in
  // from each side, and grows to the full 300x151 at h 24.
  if (lvl > 0)
    BltStretchBlend(back, 41, 442, 300, 151, cdib[kSheetC], 0, 24 - h, 151 * cell + 24 - h, 252 + 2 * h,
                    103 + 2 * h, lvl);
}

void CNoteScreen::MapTick(HWND window) {
  // A pressed view button has just redrawn the whole page, so the rest of this tick is skipped.
  if (ViewButtonTick(window)) return;
  MarkerTick(window);
  CMouseState* mouse = g_mouseState;
  prevAreaHover = areaHover;
  // Area and marker hover share the picture slots, stepStart and the panel. Areas react just while
  // markers are hidden, so the two do not run at once.
  if (showAreas && !showMarkers) {
    areaHover = 0;
    for (int k = 0; k < 19; ++k)
      if (Inside(areaHit[k], mouse->x, mouse->y)) {
        areaHover = static_cast<uint8_t>(k + 1);
        break;
      }
    // An area not known yet counts as none.
    if (areaHover && areaStates[areaHover - 1] == 0) areaHover = 0;
  }
  if (areaHover != prevAreaHover) {
    if (prevAreaHover) {
      const RECT& p = areaPos[prevAreaHover - 1];
      // Here right and bottom are the width and height. kPage brings back the plain label.
      Restore(kPage, p.left, p.top, p.right, p.bottom);
    }
    if (areaHover) {
      const int k = areaHover - 1, s = areaStates[k], w = areaCell[k].right;
      if (Back())
        BltRectAlpha(Back(), areaPos[k].left, areaPos[k].top, cdib[kSheetB], areaCell[k].left + w * (2 * s - 1),
                     areaCell[k].top, w, 17);
      LoadNumbered(kSheetC, window, "system\\note_area%02d.bmp", k + 1);
      LoadNumbered(kSheetD, window, "system\\note_map_m%02d.bmp", k + 1);
      stepStart = ScreenNow();
      areaAnim = 1;
    } else {
      // Name and picture both go with the area.
      Restore(kClean, 343, 518, 256, 48);
      Restore(kClean, 41, 442, 300, 151);
      areaAnim = 0;
    }
  }
  if (!areaHover || areaAnim == 0) return;
  const int k = areaHover - 1, s = areaStates[k];
  if (areaAnim == 1) {
    elapsed = ElapsedSince(stepStart);
    // Opening step: 100 ms gives h 8 and, below, level 84. The 64-bit product keeps a long stay on
    // one area from overflowing.
    const int h = static_cast<int>(std::min<int64_t>(int64_t{elapsed} * 24 / kAreaAnimMs, 24));
    // A negative elapsed time goes straight to the finished frame, as does reaching step 24.
    if (elapsed >= 0 && h <= 23) {
      DrawAreaFrame(s - 1, h, static_cast<int>(int64_t{elapsed} * 254 / kAreaAnimMs), false, kAreaAnimMs);
      return;
    }
    areaAnim = 2;
  }
  DrawAreaFrame(s - 1, 24, 255, true, kAreaAnimMs);
}

// Returns true when a click switched a view and the page was drawn again; a mere change of hover
// returns false.
bool CNoteScreen::ViewButtonTick(HWND window) {
  CMouseState* mouse = g_mouseState;
  prevListHover = listHover;
  listHover = 0;
  for (int b = 0; b < 2; ++b)
    if (Inside(buttonRect[b], mouse->x, mouse->y)) {
      listHover = static_cast<uint8_t>(b + 1);
      break;
    }
  if (listHover != prevListHover) {
    // The page keeps each button's on or off look; the hover cell goes over it.
    if (prevListHover) {
      const RECT& r = buttonRect[prevListHover - 1];
      Restore(kPage, r.left, r.top, 69, 24);
    }
    if (listHover && Back()) {
      const RECT& r = buttonRect[listHover - 1];
      BltRectAlpha(Back(), r.left, r.top, cdib[kSheetA], 0, 0, 69, 24);
    }
  }
  if (!listHover || !mouse->leftButton) return false;
  mouse->leftButton = 0;
  if (listHover == 1)
    showMarkers = showMarkers ? 0 : 1;
  else
    showAreas = showAreas ? 0 : 1;
  // The marker hover is cleared by hand because DrawPage resets the list and area hovers but not
  // this one.
  markerHover = prevMarkerHover = 0;
  DrawPage(window, 3);
  CopyToBackBuffer(cdib[kPage]);
  return true;
}

// Same scheme as the area part of MapTick, with 250 ms for the opening. With markers hidden the
// hover drops to 0, and the change branch then empties the panel.
void CNoteScreen::MarkerTick(HWND window) {
  CMouseState* mouse = g_mouseState;
  prevMarkerHover = markerHover;
  markerHover = 0;
  if (showMarkers)
    for (int m = 0; m < 9; ++m) {
      const RECT& r = markerRect[m];
      // markerRect holds a width and height, so Inside cannot be used. A marker whose entry is 0
      // is not drawn and does not react.
      if (markers[m] && mouse->x >= r.left && mouse->x < r.left + r.right && mouse->y >= r.top &&
          mouse->y < r.top + r.bottom) {
        markerHover = static_cast<uint8_t>(m + 1);
        break;
      }
    }
  if (markerHover != prevMarkerHover) {
    if (prevMarkerHover) {
      const RECT& r = markerRect[prevMarkerHover - 1];
      Restore(kPage, r.left, r.top, r.right, r.bottom);
    }
    if (markerHover) {
      const RECT& r = markerRect[markerHover - 1];
      if (Back()) BltRectAlpha(Back(), r.left, r.top, cdib[kSheetB], 196, 0, 16, 15);
      LoadNumbered(kSheetC, window, "system\\note_mur%02d.bmp", markerHover);
      LoadNumbered(kSheetD, window, "system\\note_mur_m%02d.bmp", markerHover);
      stepStart = ScreenNow();
      markerAnim = 1;
    } else {
      Restore(kClean, 343, 518, 256, 48);
      Restore(kClean, 41, 442, 300, 151);
      markerAnim = 0;
    }
  }
  if (!markerHover || markerAnim == 0) return;
  if (markerAnim == 1) {
    elapsed = ElapsedSince(stepStart);
    const int h = static_cast<int>(std::min<int64_t>(int64_t{elapsed} * 24 / kMarkerAnimMs, 24));
    if (elapsed >= 0 && h <= 23) {
      DrawAreaFrame(0, h, static_cast<int>(int64_t{elapsed} * 254 / kMarkerAnimMs), false, kMarkerAnimMs);
      return;
    }
    markerAnim = 2;
  }
  // Marker pictures are one file each, so the cell is 0. The finished frame is drawn again on each
  // tick while the cursor stays.
  DrawAreaFrame(0, 24, 255, true, kMarkerAnimMs);
}
