// The investigation screen: the player searches a place by clicking on it.
// A hidden mask picture of the same size gives the region under the cursor
// in its blue byte; a click on a region counts it and runs its scene script.
// At four places a region, once examined, opens a zoomed view of the place.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/transition.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/hostfs.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_util.h"
#include "state/app.h"
#include "state/input.h"

constexpr int kInvestigateScripts = kInvestigatePlaces * 10;

// Scene scripts, looked up at place * 10 + region code; code 0 has none.
extern const char* const g_investigateScripts[kInvestigateScripts];
// Stringizes the place number into ten entries, so place 3 with region 2 is entry 32, "INV3_2.s".
#define INV_ROW(p)                                                                                       \
  nullptr, "INV" #p "_1.s", "INV" #p "_2.s", "INV" #p "_3.s", "INV" #p "_4.s", "INV" #p "_5.s", \
      "INV" #p "_6.s", "INV" #p "_7.s", "INV" #p "_8.s", "INV" #p "_9.s"
constexpr const char* g_investigateScripts[kInvestigateScripts] = {
    INV_ROW(0), INV_ROW(1), INV_ROW(2), INV_ROW(3), INV_ROW(4),
    INV_ROW(5), INV_ROW(6), INV_ROW(7), INV_ROW(8), INV_ROW(9),
};
#undef INV_ROW

namespace {

using scr_util::ReplaceSlot;
using scr_util::SetMode;

// The picture number of each place; places 0, 3, 4 and 8 have a zoomed view.
constexpr int kPlacePictures[kInvestigatePlaces] = {30, 31, 32, 33, 34, 35, 36, 37, 38, 39};
constexpr bool HasZoom(int place) { return place == 0 || place == 3 || place == 4 || place == 8; }

constexpr int kSlotOld = CDIB_SCREEN;
constexpr int kSlotPicture = 1;
constexpr int kSlotMask = 2;
constexpr int kSlotSprites = 3;

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kCellW = 55, kCellH = 51;
// Left edges of the cursor cells in the sprite sheet, one cell width of 55 apart in a single row.
constexpr int kCellPlain = 0, kCellRegion = 55, kCellLeave = 110, kCellExamined = 165;
constexpr uint32_t kFadeMs = 300;

enum { CLICK_IGNORED = 0, CLICK_SCRIPT = 1, CLICK_ZOOM = 2 };

CDib* NewCopy(HWND hwnd, CDib* src) {
  CDib* d = new CDib();
  d->Create(hwnd, kScreenW, kScreenH, 32);
  d->Fill(0, nullptr);
  if (src) BltRect(d, 0, 0, src, 0, 0, kScreenW, kScreenH);
  return d;
}

// Returns null when the file cannot be read; the slot then stays empty, and the code that draws
// from it or looks up regions checks for that.
CDib* LoadPicture(HWND hwnd, const std::string& name) {
  CDib* d = new CDib();
  if (!d->LoadFile(hwnd, name.c_str())) {
    delete d;
    return nullptr;
  }
  return d;
}

void CopyInto(CDib* dst, CDib* src) {
  if (dst && src) BltRect(dst, 0, 0, src, 0, 0, kScreenW, kScreenH);
}

// What a click on a region of the plain view does.
int PlainClick(int place, int code, int clicks) {
  // clicks is the number of scripts already run for this region, because step 3 raises it after
  // this choice. At places 0, 3 and 8 the second click on region 1 zooms; at place 4 the first two
  // run the script and the third zooms.
  switch (place) {
    case 0:
      return code != 1 || clicks == 0 ? CLICK_SCRIPT : CLICK_ZOOM;
    case 3:
    case 8:
      if (code == 1) return clicks == 0 ? CLICK_SCRIPT : CLICK_ZOOM;
      return code <= 3 ? CLICK_SCRIPT : CLICK_IGNORED;
    case 4:
      if (code == 1) return clicks < 2 ? CLICK_SCRIPT : CLICK_ZOOM;
      return code == 2 ? CLICK_SCRIPT : CLICK_IGNORED;
    case 1:
    case 2:
    case 5:
    case 6:
    case 7:
    case 9:
      return CLICK_SCRIPT;
    default:
      return CLICK_IGNORED;
  }
}

// The region code under (x, y): the mask's blue byte. A code without a
// counter or a script of its own counts as no region.
int RegionAt(int place, int x, int y) {
  if (place >= kInvestigatePlaces || !cdib[kSlotMask]) return 0;
  const uint8_t* p = cdib[kSlotMask]->GetPixelPtr(x, y);
  const int code = p ? p[0] : 0;
  const int index = place * 10 + code;
  if (code < 1 || code > kHotspotCount || index >= kInvestigateScripts || !g_investigateScripts[index]) return 0;
  return code;
}

void DrawCell(int x, int y, int cell) {
  if (cdib[CDIB_BACK_BUFFER] && cdib[kSlotSprites])
    BltRectAlpha(cdib[CDIB_BACK_BUFFER], x, y, cdib[kSlotSprites], cell, 0, kCellW, kCellH);
}

}  // namespace

void CScrEngine::StepInvestigate() {
  CMouseState* m = g_mouseState;
  CDib* back = cdib[CDIB_BACK_BUFFER];
  const int place = investigatePlace;
  switch (step) {
    case 0: {
      ReplaceSlot(kSlotOld, NewCopy(hwnd, back));
      const bool zoomed = investigateZoomed != 0;
      if (place < kInvestigatePlaces && (!zoomed || HasZoom(place))) {
        char name[16];
        std::snprintf(name, sizeof name, "bg%02d%c.bmp", kPlacePictures[place], zoomed ? 'u' : 's');
        CDib* picture = LoadPicture(hwnd, std::string("bmp\\") + name);
        // A place whose picture is missing is searched on black: the search
        // redraws the stage each tick, so there must be one.
        ReplaceSlot(kSlotPicture, picture ? picture : NewCopy(hwnd, nullptr));
        if (g_app) {
          std::memset(g_app->pictureName[1], 0, sizeof g_app->pictureName[1]);
          std::memcpy(g_app->pictureName[1], name, std::strlen(name));
        }
        ReplaceSlot(kSlotMask, LoadPicture(hwnd, "bmp\\" + std::string(name, 5) + "_m.bmp"));
      } else {
        // No picture here: nothing left from another place may answer, and
        // the search runs on a black stage.
        ReplaceSlot(kSlotPicture, NewCopy(hwnd, nullptr));
        ReplaceSlot(kSlotMask, nullptr);
      }
      ReplaceSlot(kSlotSprites, LoadPicture(hwnd, "system\\search_p.bmp"));
      stepStartTime = plat::TimeMs();
      step = 1;
      return;
    }
    case 1: {
      stepElapsed = plat::TimeMs() - stepStartTime;
      const uint64_t level = uint64_t{stepElapsed} * 255 / kFadeMs;
      effectLevel = static_cast<uint16_t>(level > 255 ? 255 : level);
      const bool hurried = (m && (m->ctrlKey || m->leftButton)) || noTransitions || skipMode;
      if (effectLevel < 255 && !hurried) {
        if (back && cdib[kSlotOld] && cdib[kSlotPicture])
          DrawTransition(0, back, cdib[kSlotPicture], cdib[kSlotOld], 0, 0, 0, 0, kScreenW, kScreenH, effectLevel,
                         0);
        return;
      }
      effectLevel = 255;
      CopyInto(back, cdib[kSlotPicture]);
      if (m) m->ctrlKey = m->leftButton = 0;
      step = 2;
      return;
    }
    case 2:
      break;
    case 3: {
      windowShown = 0;
      CopyInto(cdib[kSlotOld], cdib[kSlotPicture]);
      CopyInto(back, cdib[kSlotPicture]);
      step = 0;
      if (m) m->ctrlKey = m->leftButton = 0;
      const int code = hotspotUnderMouse;
      plat::SetArrowCursor();
      const int index = place * 10 + code;
      if (code < 1 || code > kHotspotCount || index >= kInvestigateScripts || !g_investigateScripts[index]) {
        SetMode(MODE_SCRIPT);
        return;
      }
      // The count saturates: a wrap to 0 would make the region new again.
      if (hotspotClicks[code - 1] < UINT8_MAX) ++hotspotClicks[code - 1];
      LoadScript(g_investigateScripts[index]);
      SetMode(MODE_SCRIPT);
      return;
    }
    default:
      step = 0;
      return;
  }

  // Step 2: the search.
  plat::SetSearchCursor((plat::GetCurrentDir() + "\\cursor1.cur").c_str());
  CopyInto(back, cdib[kSlotPicture]);
  const int x = m ? m->x : -1, y = m ? m->y : -1;
  const int prev = hotspotUnderMouse;
  if (!investigateZoomed) {
    if (x < 1 || x > 799 || y < 61 || y > 599) {
      hotspotUnderMouse = 0;
      return;
    }
    if (place == 0 && prev == 1 && hotspotClicks[0] != 0)
      DrawCell(x, y - 18, kCellExamined);
    else
      DrawCell(x, y - kCellH, prev == 0 ? kCellPlain : kCellRegion);
    hotspotUnderMouse = static_cast<uint8_t>(RegionAt(place, x, y));
    if (!m || !m->leftButton || hotspotUnderMouse == 0) return;
    switch (PlainClick(place, hotspotUnderMouse, hotspotClicks[hotspotUnderMouse - 1])) {
      case CLICK_SCRIPT:
        m->leftButton = 0;
        step = 3;
        return;
      case CLICK_ZOOM:
        investigateZoomed = 1;
        hotspotUnderMouse = 0;
        step = 0;
        return;
      default:
        return;  // the click stays set
    }
  }

  // The zoomed view.
  if (x < 81 || x > 719 || y < 87 || y > 567) {
    DrawCell(x, y - kCellH, kCellLeave);
    hotspotUnderMouse = 0;
    if (m && m->leftButton) {
      m->leftButton = 0;
      investigateZoomed = 0;
      stepStartTime = plat::TimeMs();
      step = 0;
      return;
    }
  } else {
    DrawCell(x, y - kCellH, prev == 0 ? kCellPlain : kCellRegion);
    hotspotUnderMouse = static_cast<uint8_t>(RegionAt(place, x, y));
    if (m && m->leftButton && hotspotUnderMouse != 0) {
      m->leftButton = 0;
      step = 3;
      return;
    }
  }
  if (m && m->rightButton) {
    m->rightButton = 0;
    investigateZoomed = 0;
    hotspotUnderMouse = 0;
    step = 0;
  }
}
