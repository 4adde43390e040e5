// The map screen: the player picks where to go next. The map fades in over
// the game screen, the place under the cursor shows its name and photo, a
// side menu slides out to the save, load, settings and exit screens, and a
// chosen place zooms, fades to black and hands over to its scene script.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "assets/config.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/transition.h"
#include "platform/clock.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_util.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/sysinfo.h"
#include "state/timed_step.h"

// --- the title's map data

constexpr int8_t g_mapPlaceCounts[kMapSituations] = {3, 4, 5, 7, 3, 4, 6, 3, 5, 4, 7,
                                                     3, 4, 5, 6, 3, 4, 6, 3, 5, 7};
// A place's position in its row, not its id, picks its visited flag and its script. In situation
// 1, id 3 stands at position 1, so its script is entry 1 * 7 + 1 + 1 = 9, "MAP01_2.s".
constexpr int8_t g_mapPlaceIds[kMapSituations][kMapPlacesMax] = {
    {0, 1, 2, -1, -1, -1, -1},  // 0
    {0, 3, 4, 5, -1, -1, -1},   // 1
    {0, 1, 3, 6, 8, -1, -1},    // 2
    {0, 1, 2, 3, 4, 5, 6},      // 3
    {3, 4, 5, -1, -1, -1, -1},  // 4
    {7, 8, 9, 0, -1, -1, -1},   // 5
    {0, 2, 3, 5, 7, 9, -1},     // 6
    {1, 3, 6, -1, -1, -1, -1},  // 7
    {0, 3, 4, 6, 8, -1, -1},    // 8
    {2, 4, 5, 7, -1, -1, -1},   // 9
    {0, 1, 2, 3, 4, 5, 6},      // 10
    {3, 6, 9, -1, -1, -1, -1},  // 11
    {0, 4, 8, 9, -1, -1, -1},   // 12
    {1, 2, 3, 5, 7, -1, -1},    // 13
    {0, 3, 6, 7, 8, 9, -1},     // 14
    {4, 5, 6, -1, -1, -1, -1},  // 15
    {0, 2, 4, 6, -1, -1, -1},   // 16
    {0, 1, 3, 5, 7, 9, -1},     // 17
    {2, 3, 8, -1, -1, -1, -1},  // 18
    {0, 3, 5, 7, 9, -1, -1},    // 19
    {3, 4, 5, 6, 7, 8, 9},      // 20
};
// A seventh place's script opens the next row; the last row's seventh place
// has the one entry past the rows.
constexpr const char* g_mapMoveScripts[kMapMoveScripts] = {
    nullptr,     "MAP00_1.s", "MAP00_2.s", "MAP00_3.s", nullptr,     nullptr,     nullptr,
    nullptr,     "MAP01_1.s", "MAP01_2.s", "MAP01_3.s", "MAP01_4.s", nullptr,     nullptr,
    nullptr,     "MAP02_1.s", "MAP02_2.s", "MAP02_3.s", "MAP02_4.s", "MAP02_5.s", nullptr,
    nullptr,     "MAP03_1.s", "MAP03_2.s", "MAP03_3.s", "MAP03_4.s", "MAP03_5.s", "MAP03_6.s",
    "MAP03_7.s", "MAP04_1.s", "MAP04_2.s", "MAP04_3.s", nullptr,     nullptr,     nullptr,
    nullptr,     "MAP05_1.s", "MAP05_2.s", "MAP05_3.s", "MAP05_4.s", nullptr,     nullptr,
    nullptr,     "MAP06_1.s", "MAP06_2.s", "MAP06_3.s", "MAP06_4.s", "MAP06_5.s", "MAP06_6.s",
    nullptr,     "MAP07_1.s", "MAP07_2.s", "MAP07_3.s", nullptr,     nullptr,     nullptr,
    nullptr,     "MAP08_1.s", "MAP08_2.s", "MAP08_3.s", "MAP08_4.s", "MAP08_5.s", nullptr,
    nullptr,     "MAP09_1.s", "MAP09_2.s", "MAP09_3.s", "MAP09_4.s", nullptr,     nullptr,
    nullptr,     "MAP10_1.s", "MAP10_2.s", "MAP10_3.s", "MAP10_4.s", "MAP10_5.s", "MAP10_6.s",
    "MAP10_7.s", "MAP11_1.s", "MAP11_2.s", "MAP11_3.s", nullptr,     nullptr,     nullptr,
    nullptr,     "MAP12_1.s", "MAP12_2.s", "MAP12_3.s", "MAP12_4.s", nullptr,     nullptr,
    nullptr,     "MAP13_1.s", "MAP13_2.s", "MAP13_3.s", "MAP13_4.s", "MAP13_5.s", nullptr,
    nullptr,     "MAP14_1.s", "MAP14_2.s", "MAP14_3.s", "MAP14_4.s", "MAP14_5.s", "MAP14_6.s",
    nullptr,     "MAP15_1.s", "MAP15_2.s", "MAP15_3.s", nullptr,     nullptr,     nullptr,
    nullptr,     "MAP16_1.s", "MAP16_2.s", "MAP16_3.s", "MAP16_4.s", nullptr,     nullptr,
    nullptr,     "MAP17_1.s", "MAP17_2.s", "MAP17_3.s", "MAP17_4.s", "MAP17_5.s", "MAP17_6.s",
    nullptr,     "MAP18_1.s", "MAP18_2.s", "MAP18_3.s", nullptr,     nullptr,     nullptr,
    nullptr,     "MAP19_1.s", "MAP19_2.s", "MAP19_3.s", "MAP19_4.s", "MAP19_5.s", nullptr,
    nullptr,     "MAP20_1.s", "MAP20_2.s", "MAP20_3.s", "MAP20_4.s", "MAP20_5.s", "MAP20_6.s",
    "MAP20_7.s",
};

namespace {

using scr_util::Back;
using scr_util::ClearCtrlAndLeft;
using scr_util::Inside;
using scr_util::Now;
using scr_util::Progress;
using scr_util::ReplaceSlot;
using scr_util::SetMode;

// Every situation offers 3 to 7 known places, each once, and each offered
// place has a scene script.
constexpr bool MapTablesHold() {
  // Evaluated at compile time through the static_assert below, so an edit that breaks the tables
  // stops the build instead of showing up on the map.
  for (int s = 0; s < kMapSituations; ++s) {
    const int count = g_mapPlaceCounts[s];
    if (count < 3 || count > kMapPlacesMax) return false;
    for (int k = 0; k < kMapPlacesMax; ++k) {
      const int id = g_mapPlaceIds[s][k];
      // Past the count the row must hold -1, so a count that is too small for its row is caught as
      // well as one that is too large.
      if (k >= count) {
        if (id != -1) return false;
        continue;
      }
      if (id < 0 || id >= kMapPlaceIds) return false;
      for (int j = 0; j < k; ++j)
        if (g_mapPlaceIds[s][j] == id) return false;
      // The same index that step 5 computes from mapHover, which is k + 1.
      if (g_mapMoveScripts[s * kMapPlacesMax + k + 1] == nullptr) return false;
    }
  }
  return true;
}
static_assert(MapTablesHold(), "the map tables");

// Work slots of the screen.
constexpr int kSlotOld = CDIB_SCREEN;  // the screen at entry, later black
constexpr int kSlotShown = 1;          // the map as shown, with tab and labels
constexpr int kSlotNames = 2;
constexpr int kSlotLabels = 3;
constexpr int kSlotPhotos = 4;
// Copied from the shown map before the tab and labels are drawn. A chosen place later gets its
// photo, name and the tab painted into it as the backdrop of the zoom.
constexpr int kSlotClean = 5;  // the map without tab and labels
constexpr int kSlotMenu = 6;

constexpr int kScreenW = 800, kScreenH = 600;

// Label rectangles on screen, by place id, and their widths in the sheet.
constexpr RECT kPlaceRects[kMapPlaceIds] = {
    {182, 242, 286, 270}, {211, 284, 268, 312}, {237, 308, 318, 336}, {421, 244, 539, 272},
    {563, 261, 632, 289}, {559, 308, 616, 336}, {529, 330, 634, 358}, {735, 306, 792, 334},
    {691, 263, 784, 291}, {673, 283, 778, 311},
};
// Each width equals right minus left of the same entry in kPlaceRects, e.g. 286 - 182 = 104 for id
// 0. Change the two together, or a label is drawn wider or narrower than the area restored under
// it.
constexpr int kLabelWidths[kMapPlaceIds] = {104, 57, 81, 118, 69, 57, 105, 57, 93, 105};
constexpr int kLabelHeight = 28;
// The hit area is smaller than the label, which keeps neighbours apart: labels 8 and 9 overlap in
// rows 283 to 290, but their hit areas end at row 284 and start at row 290.
constexpr int kHitInsetX = 9, kHitInsetY = 7;
enum { LABEL_PLAIN = 0, LABEL_VISITED = 1, LABEL_LIT = 2 };

// The side menu and its closed tab.
constexpr int kMenuX = 705, kMenuY = 483, kMenuW = 91, kMenuH = 110;
constexpr int kTabX = 785, kTabW = 15;
// With the tab's 15 columns this makes 91, the full menu width.
constexpr int kSlideColumns = 76;
constexpr uint32_t kSlideMs = 300;
// Entry i stands for menu hover value i + 1, so the order must follow the MENU_ values below.
constexpr RECT kMenuRects[5] = {
    {785, 483, 799, 593},  // the closed tab
    {725, 496, 770, 510},  // save
    {725, 520, 782, 534},  // load
    {728, 540, 777, 556},  // settings
    {728, 562, 766, 579},  // exit
};
constexpr int kHighlightX = 717;
constexpr int kHighlightY[4] = {488, 512, 534, 554};
constexpr int kHighlightW = 68, kHighlightH = 30;
constexpr int kHighlightCellX = 136;  // save's cell in the button sheet; the others follow
enum { MENU_NONE = 0, MENU_TAB = 1, MENU_SAVE = 2, MENU_LOAD = 3, MENU_CONFIG = 4, MENU_EXIT = 5 };
enum { MENU_CLOSED = 0, MENU_SLIDING = 1, MENU_OPEN = 2 };

// The name and photo of the hovered place.
constexpr int kNameX = 343, kNameY = 518, kNameW = 256, kNameH = 48;
constexpr int kNameSplitY = 541;
// The name sheet holds ten names of 48 rows each, so the bar begins right after them at row 480.
constexpr int kBarSheetY = 480, kBarW = 256, kBarH = 22;
constexpr int kPhotoX = 41, kPhotoY = 442, kPhotoW = 300, kPhotoH = 151;
constexpr int kPhotoAreaY = 418, kPhotoAreaH = 175;
constexpr uint32_t kHoverMs = 300;
// Half of kNameH. It serves as the number of animation steps, the height of each half of the name
// and the inset from which the photo starts.
constexpr int kHoverRows = 24;
enum { ANIM_NONE = 0, ANIM_RUNNING = 1, ANIM_DONE = 2 };

constexpr uint32_t kFadeMs = 500;
constexpr uint32_t kZoomMs = 500;

// A new 800x600 surface, black, with src copied on it when given.
CDib* NewScreen(HWND hwnd, CDib* src) {
  // The caller owns the new surface, either by putting it in a slot or by keeping the pointer.
  CDib* d = new CDib();
  d->Create(hwnd, kScreenW, kScreenH, 32);
  d->Fill(0, nullptr);
  if (src) BltRect(d, 0, 0, src, 0, 0, kScreenW, kScreenH);
  return d;
}

// The fades and the zoom end at once on Ctrl, a click, skip mode or with
// the transitions switched off.
bool Hurried(const CScrEngine& e) {
  // Without a mouse state only the two engine flags count.
  const CMouseState* m = g_mouseState;
  return (m && (m->ctrlKey || m->leftButton)) || e.noTransitions || e.skipMode;
}

// Neither lookup checks its index. StepMapMove turns away situations from kMapSituations up before
// using them, and InitMapMoveLayout has its own test.
int PlaceCount(const CScrEngine& e) { return g_mapPlaceCounts[e.mapSituation]; }
int PlaceId(const CScrEngine& e, int position) { return g_mapPlaceIds[e.mapSituation][position]; }

// The sheet has one row per place id and the plain, visited and lit cells side by side in it. For
// id 3 lit, the source starts at x = 2 * 118 = 236, y = 3 * 28 = 84. In cell, right and bottom
// hold the width and height, not edges.
void DrawLabel(const CScrEngine& e, CDib* dst, int id, int column, int level) {
  const RECT& at = e.mapPlaceRect[id];
  const RECT& cell = e.mapLabelRect[id];  // x, y, width, height
  BltRectAlphaLevel(dst, at.left, at.top, cdib[kSlotLabels], cell.left + column * cell.right, cell.top, cell.right,
                    cell.bottom, level);
}

// Erases hover drawings while keeping the plain and visited labels, which are part of the shown
// map.
void RestoreFromShown(int x, int y, int w, int h) { BltRect(Back(), x, y, cdib[kSlotShown], x, y, w, h); }

// Takes the clean map, so the closed tab goes too and the caller has to draw the tab or the menu
// again. No label reaches this area, so none is lost.
void RestoreMenuArea() { BltRect(Back(), kMenuX, kMenuY, cdib[kSlotClean], kMenuX, kMenuY, kMenuW, kMenuH); }

void DrawClosedTab(CDib* dst) { BltRectAlpha(dst, kTabX, kMenuY, cdib[kSlotMenu], 0, 0, kTabW, kMenuH); }

void DrawWholeMenu() { BltRectAlpha(Back(), kMenuX, kMenuY, cdib[kSlotMenu], 0, 0, kMenuW, kMenuH); }

// The last frame of the hover animation of place id n: the full bar, the
// two halves of the name meeting at the split and the whole photo.
void DrawHoverFinal(CDib* dst, int n) {
  // The photo sheet has two columns: id 5 is in column 1, row 2, at x = 300, y = 302.
  BltRectAlpha(dst, kNameX, kNameY, cdib[kSlotNames], 0, kBarSheetY, kBarW, kBarH);
  BltRectAlpha(dst, kNameX, kNameY, cdib[kSlotNames], 0, kNameH * n, kNameW, kHoverRows);
  BltRectAlpha(dst, kNameX, kNameSplitY, cdib[kSlotNames], 0, kNameH * n + kHoverRows, kNameW, kHoverRows);
  BltRectAlpha(dst, kPhotoX, kPhotoY, cdib[kSlotPhotos], kPhotoW * (n % 2), kPhotoH * (n / 2), kPhotoW, kPhotoH);
}

// Draws one frame of the hover effect and moves it to ANIM_DONE when the time is up. It is still
// called after that and then repaints the final picture each frame. The start time is the
// stepStartTime that the menu slide also uses, so whichever begins last sets it for both.
void DrawHoverAnimation(CScrEngine& e, int n) {
  const uint32_t elapsed = Now() - e.stepStartTime;
  e.stepElapsed = elapsed;
  const int h = static_cast<int>(Progress(elapsed, kHoverRows, kHoverMs));
  // From here on h is below kHoverRows in the code that draws a moving frame, so the photo's
  // source inset stays above zero.
  if (h >= kHoverRows) e.mapHoverAnim = ANIM_DONE;
  // Each frame starts from the clean map, so the alpha edges do not build up.
  RestoreFromShown(kNameX, kNameY, kNameW, kNameH);
  RestoreFromShown(kPhotoX, kPhotoY, kPhotoW, kPhotoH);
  if (e.mapHoverAnim == ANIM_DONE) {
    DrawHoverFinal(Back(), n);
    return;
  }
  const int level = static_cast<int>(Progress(elapsed, 254, kHoverMs));
  // A quarter sine makes the bar grow fast at first and slow down towards its full 256 columns.
  const int bar = static_cast<int>(255 * SinDeg(static_cast<int>(Progress(elapsed, 90, kHoverMs))));
  CDib* names = cdib[kSlotNames];
  BltRectAlpha(Back(), kNameX, kNameY, names, 0, kBarSheetY, bar + 1, kBarH);
  // The halves slide out of the split line in opposite directions. At h = 10 the name's rows 0 to
  // 9 are drawn from y = 532 and its rows 38 to 47 from y = 541. At h = 24 the positions would
  // match DrawHoverFinal, so the switch to it does not jump.
  if (h > 0) {
    BltRectAlphaLevel(Back(), kNameX, kNameSplitY + 1 - h, names, 0, kNameH * n, kNameW, h, level);
    BltRectAlphaLevel(Back(), kNameX, kNameSplitY, names, 0, kNameH * n + kNameH - h, kNameW, h, level);
  }
  // The photo starts enlarged, from a source cut by 24 pixels on each side (252 x 103), and widens
  // to the whole 300 x 151 cell as h reaches 24.
  const int cx = kPhotoW * (n % 2), cy = kPhotoH * (n / 2);
  BltStretchAlphaLevel(Back(), kPhotoX, kPhotoY, kPhotoW, kPhotoH, cdib[kSlotPhotos], cx + kHoverRows - h,
                       cy + kHoverRows - h, 252 + 2 * h, 103 + 2 * h, level);
}

// The command that opened the map, for the refusal box: the map command is
// the one right before pc.
const SScrCommand* FindMapCommand(const CScrEngine& e) {
  // Tests that four bytes exist before pc prior to reading them, and the opcode and length after
  // that. A null result means the bytes there are not a map command.
  if (!e.pc || !e.scriptBase || e.pc - e.scriptBase < 4) return nullptr;
  const SScrCommand* c = reinterpret_cast<const SScrCommand*>(e.pc - 4);
  return c->opcode == OP_MAP_MOVE && c->length == 4 ? c : nullptr;
}

// Leaves the map for a system screen, which shows the map with its labels
// and returns here.
void OpenSystemScreen(CScrEngine& e, uint8_t mode) {
  // The pointers are cleared after the delete so that later tests of them see that no sound is
  // there.
  if (g_voice[0]) {
    g_voice[0]->Stop();
    delete g_voice[0];
    g_voice[0] = nullptr;
  }
  if (g_se[1]) {
    g_se[1]->StopFade();
    g_se[1]->Stop();
    delete g_se[1];
    g_se[1] = nullptr;
  }
  if (cdib[kSlotOld])
    BltRect(cdib[kSlotOld], 0, 0, Back(), 0, 0, kScreenW, kScreenH);
  else
    cdib[kSlotOld] = NewScreen(e.hwnd, Back());
  // The snapshot comes from the shown map, without the hovered name, photo or open menu, whereas
  // kSlotOld above receives the screen exactly as it stands.
  delete g_screenSnapshot;
  g_screenSnapshot = NewScreen(e.hwnd, cdib[kSlotShown]);
  if (g_app) g_app->prevMode = MODE_MAP_MOVE;
  e.skipMode = 0;
  e.autoMode = 0;
  e.openedFromGame = 1;
  // Released with free, so the name must come from malloc or a relative of it. Clearing the
  // pointer prevents a second free.
  std::free(e.speakerName);
  e.speakerName = nullptr;
  SetMode(mode);
}

}  // namespace

// Resets the hover and menu state, fills the rectangles and paints the labels into the shown map.
// The label sheet and the shown map must already be in their slots, and the clean copy must
// already be taken, or it would contain the labels.
int CScrEngine::InitMapMoveLayout() {
  mapHover = mapPrevHover = 0;
  mapMenuHover = mapPrevMenuHover = 0;
  // With mapKeep set, the places visited earlier stay marked and cannot be chosen again.
  if (!mapKeep) std::memset(mapVisited, 0, sizeof mapVisited);
  for (int id = 0; id < kMapPlaceIds; ++id) {
    const RECT& r = kPlaceRects[id];
    mapPlaceRect[id] = r;
    mapLabelRect[id] = RECT{0, kLabelHeight * id, kLabelWidths[id], kLabelHeight};
    mapHitRect[id] = RECT{r.left + kHitInsetX, r.top + kHitInsetY, r.right - kHitInsetX, r.bottom - kHitInsetY};
  }
  for (int i = 0; i < 5; ++i) mapMenuRect[i] = kMenuRects[i];
  // Entry 5 stays empty. The four highlight rectangles follow at 6 to 9, and step 2 reaches them
  // as 6 + item.
  mapMenuRect[5] = RECT{};
  for (int i = 0; i < 4; ++i)
    mapMenuRect[6 + i] =
        RECT{kHighlightX, kHighlightY[i], kHighlightX + kHighlightW, kHighlightY[i] + kHighlightH};
  mapMenuState = MENU_CLOSED;
  mapHoverAnim = ANIM_NONE;
  if (mapSituation < kMapSituations) {
    for (int k = 0; k < PlaceCount(*this); ++k)
      DrawLabel(*this, cdib[kSlotShown], PlaceId(*this, k), mapVisited[k] ? LABEL_VISITED : LABEL_PLAIN, 255);
  }
  return 1;
}

// Runs one frame of the map per call. Steps go 0 build, 1 fade in, 2 look around, 3 zoom, 4 fade
// to black, 5 hand over. Timed steps measure from stepStartTime, so each change into one sets it
// again.
void CScrEngine::StepMapMove() {
  if (mapSituation >= kMapSituations) {
    // No row of places for this situation.
    step = 0;
    SkipCommand("Bad Map Situation", FindMapCommand(*this), mapSituation);
    return;
  }
  CMouseState* m = g_mouseState;
  CDib* back = Back();
  switch (step) {
    case 0: {
      if (g_app) g_app->repaintRect = RECT{0, 0, kScreenW, kScreenH};
      // The old screen is saved before anything of the map is drawn, as the fade in starts from
      // it.
      ReplaceSlot(kSlotOld, NewScreen(hwnd, back));
      CDib* map = LoadSlot(kSlotClean, hwnd, "system\\map_move.bmp");
      CDib* shown = NewScreen(hwnd, nullptr);
      ReplaceSlot(kSlotShown, shown);
      BltRectAlpha(shown, 0, 0, map, 0, 0, kScreenW, kScreenH);
      LoadSlot(kSlotNames, hwnd, "system\\map_move_p.bmp");
      LoadSlot(kSlotLabels, hwnd, "system\\map_move_p01.bmp");
      LoadSlot(kSlotPhotos, hwnd, mapSituation == 17 ? "system\\map_move_p03.bmp" : "system\\map_move_p02.bmp");
      // The clean slot first held the loaded bitmap and now gets a copy of the shown map. This has
      // to come before the tab and the labels are drawn into shown.
      ReplaceSlot(kSlotClean, NewScreen(hwnd, shown));
      LoadSlot(kSlotMenu, hwnd, "system\\map_win.bmp");
      DrawClosedTab(shown);
      InitMapMoveLayout();
      stepStartTime = Now();
      step = 1;
      return;
    }
    case 1:
    case 4: {
      // 1 fades the map in over the old screen, 4 fades it out to black.
      CDib* from = cdib[step == 1 ? kSlotOld : kSlotShown];
      CDib* to = cdib[step == 1 ? kSlotShown : kSlotOld];
      stepElapsed = Now() - stepStartTime;
      effectLevel = static_cast<uint16_t>(Progress(stepElapsed, 255, kFadeMs));
      if (effectLevel < 255 && !Hurried(*this)) {
        if (back && from && to) DrawTransition(0, back, to, from, 0, 0, 0, 0, kScreenW, kScreenH, effectLevel, 0);
        return;
      }
      effectLevel = 255;
      if (to) BltRect(back, 0, 0, to, 0, 0, kScreenW, kScreenH);
      // Drops the key or click that cut the fade short, so it does not also choose a place in step
      // 2.
      ClearCtrlAndLeft();
      stepStartTime = Now();
      step = step == 1 ? 2 : 5;
      return;
    }
    case 2:
      break;
    case 3: {
      // mapHover is the position plus one and keeps the clicked place, since the hover test of
      // step 2 does not run during the zoom.
      const int k = mapHover;
      if (k < 1 || k > PlaceCount(*this)) {
        step = 2;
        return;
      }
      const int n = PlaceId(*this, k - 1);
      stepElapsed = Now() - stepStartTime;
      const int g = static_cast<int>(Progress(stepElapsed, 50, kZoomMs));
      const int v = static_cast<int>(Progress(stepElapsed, 26, kZoomMs));
      effectLevel = static_cast<uint16_t>(Progress(stepElapsed, 254, kZoomMs));
      if (effectLevel < 254 && !Hurried(*this)) {
        // Half a sine wave: the glow rises to 180 in the middle of the zoom and is back near 0 at
        // its end.
        const int pulse =
            static_cast<int>(180 * SinDeg(static_cast<int>(Progress(stepElapsed, 180, kZoomMs))));
        BltRect(back, 0, 0, cdib[kSlotClean], 0, 0, kScreenW, kScreenH);
        // All labels fade out, and the chosen one is drawn again with the opposite level so that
        // it stays. At effectLevel 100 the others have 155, while the chosen label gets 155 and
        // then 100 on top.
        for (int j = 0; j < PlaceCount(*this); ++j)
          DrawLabel(*this, back, PlaceId(*this, j), mapVisited[j] ? LABEL_VISITED : LABEL_PLAIN, 255 - effectLevel);
        DrawLabel(*this, back, n, LABEL_PLAIN, effectLevel);
        const RECT& at = mapPlaceRect[n];
        const RECT& cell = mapLabelRect[n];
        // The glow grows around the label's centre, by up to 50 columns and 26 rows. For place 0
        // with g = 20 and v = 10 it is 124 x 38 at (172, 237).
        if (g_blend)
          g_blend->StretchAddAlpha(back, at.left - g / 2, at.top - v / 2, cell.right + g, cell.bottom + v,
                                   cdib[kSlotLabels], cell.left + LABEL_LIT * cell.right, cell.top, cell.right,
                                   cell.bottom, pulse);
        DrawLabel(*this, back, n, LABEL_LIT, pulse);
        return;
      }
      effectLevel = 254;
      // Freezes the last frame as the start of the fade out and puts black in the old slot as its
      // end.
      ReplaceSlot(kSlotShown, NewScreen(hwnd, back));
      ReplaceSlot(kSlotOld, NewScreen(hwnd, nullptr));
      // Marked by position in the row, the same way the labels and the hover test read it.
      mapVisited[k - 1] = 1;
      stepStartTime = Now();
      step = 4;
      return;
    }
    case 5: {
      FreeSlots(kSlotShown, kSlotClean);
      // Set before the script is loaded, so the next map command builds the screen from the start,
      // also when no script is found.
      step = 0;
      ClearCtrlAndLeft();
      // mapHover starts at 1, so situation 3 with its seventh place gives 3 * 7 + 7 = 28,
      // "MAP03_7.s", the first entry of the next row.
      const int index = mapSituation * kMapPlacesMax + mapHover;
      const char* name = mapHover >= 1 && index < kMapMoveScripts ? g_mapMoveScripts[index] : nullptr;
      if (!name) {
        SkipCommand("Bad Map Place", FindMapCommand(*this), mapHover);
        return;
      }
      LoadScript(name);
      SetMode(MODE_SCRIPT);
      return;
    }
    default:
      // Not a step of the map: build it afresh.
      step = 0;
      return;
  }

  // Step 2: the player looks around the map.
  const int x = m ? m->x : -1, y = m ? m->y : -1;
  mapPrevHover = mapHover;
  mapPrevMenuHover = mapMenuHover;

  // The tab counts only while the menu is closed and the items only while it is open. During the
  // slide all of them give MENU_NONE, so MENU_TAB lasts one frame and the slide is not started
  // again.
  mapMenuHover = MENU_NONE;
  for (int i = 0; i < 5; ++i) {
    if (!Inside(mapMenuRect[i], x, y)) continue;
    if (i == 0)
      mapMenuHover = mapMenuState == MENU_CLOSED ? MENU_TAB : MENU_NONE;
    else
      mapMenuHover = mapMenuState == MENU_OPEN ? static_cast<uint8_t>(i + 1) : uint8_t{MENU_NONE};
    break;
  }

  const int count = PlaceCount(*this);
  mapHover = 0;
  for (int k = 0; k < count; ++k) {
    if (!Inside(mapHitRect[PlaceId(*this, k)], x, y)) continue;
    // A visited place counts as no hover, so it neither lights up nor takes a click.
    mapHover = mapVisited[k] ? 0 : static_cast<uint8_t>(k + 1);
    break;
  }

  // Leaving the menu area closes it at once, without a slide back. The item rectangles all lie
  // inside this area, so mapMenuHover is already MENU_NONE here and no highlight is drawn on the
  // closed menu.
  if (mapMenuState == MENU_OPEN && (x < 706 || x > 799 || y < 484 || y > 592)) {
    RestoreMenuArea();
    DrawClosedTab(back);
    mapMenuState = MENU_CLOSED;
  }

  if (mapMenuHover != mapPrevMenuHover) {
    // Repainting the whole menu removes the highlight of the item the cursor has left.
    if (mapMenuState == MENU_OPEN) {
      RestoreMenuArea();
      DrawWholeMenu();
    }
    if (mapMenuHover == MENU_TAB) {
      mapMenuState = MENU_SLIDING;
      stepStartTime = Now();
    } else if (mapMenuHover >= MENU_SAVE && mapMenuState == MENU_OPEN) {
      // Load is 3 - 2 = 1, so it uses rectangle 7 and the sheet cell at x = 136 + 68 = 204.
      const int item = mapMenuHover - MENU_SAVE;
      const RECT& at = mapMenuRect[6 + item];
      BltRectAlpha(back, at.left, at.top, g_dibWindowP, kHighlightCellX + kHighlightW * item, 0, kHighlightW,
                   kHighlightH);
    }
  }

  if (mapMenuState == MENU_SLIDING) {
    stepElapsed = Now() - stepStartTime;
    const int p = static_cast<int>(Progress(stepElapsed, kSlideColumns, kSlideMs));
    // Each frame, the last one too, starts from the clean map under the menu.
    RestoreMenuArea();
    // The right edge stays at the screen border while the left edge moves out: p = 10 draws 25
    // columns from x = 775. The menu becomes open, and its items selectable, only once p has gone
    // past 76.
    if (p <= kSlideColumns) {
      BltRectAlpha(back, kTabX - p, kMenuY, cdib[kSlotMenu], 0, 0, p + kTabW, kMenuH);
    } else {
      DrawWholeMenu();
      mapMenuState = MENU_OPEN;
    }
  }

  if (mapHover != mapPrevHover) {
    // Only leaving for empty map clears the name and photo here. When the cursor goes straight to
    // another place, DrawHoverAnimation restores both areas itself.
    if (mapHover == 0) {
      RestoreFromShown(kPhotoX, kPhotoAreaY, kPhotoW, kPhotoAreaH);
      RestoreFromShown(kNameX, kNameY, kNameW, kNameH);
      mapHoverAnim = ANIM_NONE;
    } else {
      mapHoverAnim = ANIM_RUNNING;
      stepStartTime = Now();
    }
    // The old label first: two labels' rectangles may overlap.
    if (mapPrevHover != 0 && mapPrevHover <= count) {
      const RECT& r = mapPlaceRect[PlaceId(*this, mapPrevHover - 1)];
      RestoreFromShown(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    if (mapHover != 0) DrawLabel(*this, back, PlaceId(*this, mapHover - 1), LABEL_LIT, 255);
  }

  if (mapHover != 0 && mapHoverAnim != ANIM_NONE) DrawHoverAnimation(*this, PlaceId(*this, mapHover - 1));

  // The branches form one chain, so a frame takes at most one action, and a chosen place comes
  // before the menu and the right button.
  if (mapHover != 0 && mapHoverAnim != ANIM_NONE && m && m->leftButton) {
    // This screen plays its click whatever the sound-effect switch says.
    PlayClickSound("sys_010.ogg");
    if (back) ReplaceSlot(kSlotShown, NewScreen(hwnd, back));
    // Step 3 repaints the whole screen from the clean map each frame, so the name, photo and tab
    // must be part of it or they would vanish during the zoom.
    DrawHoverFinal(cdib[kSlotClean], PlaceId(*this, mapHover - 1));
    DrawClosedTab(cdib[kSlotClean]);
    stepStartTime = Now();
    step = 3;
    // Must be cleared here: Hurried would otherwise see the same click and end the zoom on its
    // first frame.
    m->leftButton = 0;
  } else if (mapMenuState == MENU_OPEN && mapMenuHover >= MENU_SAVE && m && m->leftButton) {
    // In the order of MENU_SAVE to MENU_EXIT, as the hover value minus MENU_SAVE is the index.
    static const uint8_t kModes[4] = {MODE_SAVE, MODE_LOAD, MODE_CONFIG, MODE_EXIT_DIALOG};
    m->leftButton = 0;
    OpenSystemScreen(*this, kModes[mapMenuHover - MENU_SAVE]);
  } else if (m && m->rightButton) {
    m->rightButton = 0;
    OpenSystemScreen(*this, MODE_SYSTEM_MENU);
  }
}
