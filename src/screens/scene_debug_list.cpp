/*
 * Shows a clickable table of script names as a small state machine: each RunFrame call performs
 * one step, from building the pictures through fade-in, input and fade-out to starting a script or
 * returning to the title. The build step prepares the cdib picture slots that the later steps
 * read. The hovered number is both the highlight and the final choice, so it must survive the
 * fade-out until Start reads it.
 */
#include "screens/scene_debug_list.h"

#include <cstdlib>

#include "assets/config.h"
#include "content/debug_content.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/msgbox.h"
#include "scenario/scr_engine.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"

namespace {

constexpr int kBefore = 0;  // the screen before, then the screen that fades out
constexpr int kTarget = 1;  // the background, then black
constexpr int kList = 2;
constexpr int kBare = 3;

constexpr int32_t kFadeInMs = 1000, kFadeOutMs = 1500;
constexpr int kNameHeight = 18, kFontHeight = 24;

constexpr uint32_t kWhite = 0xFFFFFF, kYellow = 0xFFFF00, kRed = 0xFF0000;

const char kAskOn[] =
    "\x83\x60\x83\x46\x83\x62\x83\x4e\x82\xf0\x82\x6e\x82\x6d\x82\xc9\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
const char kAskOff[] =
    "\x83\x60\x83\x46\x83\x62\x83\x4e\x82\xf0\x82\x6e\x82\x65\x82\x65\x82\xc9\x82\xb5\x82\xdc\x82\xb7\x82\xa9"
    "\x81\x48";
const char kAskCaption[] = "\x8a\x6d\x94\x46\x81\x49\x81\x48";

CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }

// The glyph font is shared, so code that switches to the name height of 18 sets it back to 24 once
// its names are drawn.
void SetGlyphHeight(int h) {
  if (g_glyphFont) g_glyphFont->SetFont(h, 0);
}

bool Ask(const char* text) {
  return plat::MessageBox(text, kAskCaption, plat::kBoxOkCancel, plat::kIconQuestion) == plat::kIdOk;
}

}  // namespace

RECT CSceneDebugList::CellOf(int script) {
  const int column = (script - 1) % kColumns, line = (script - 1) / kColumns;
  return RECT{kCellW * column, kCellH * line, kCellW * (column + 1), kCellH * line + kCellH};
}

// The script number indexes the table directly, so entry 0 is never returned. An empty name counts
// as a missing one, which lets callers test for null alone.
const char* CSceneDebugList::NameOf(int script) {
  if (script < 1 || script > kScripts || script >= kDebugScriptCount) return nullptr;
  const char* name = g_debugScripts[script];
  return name && *name ? name : nullptr;
}

// Hover wins over the tick. The flag index is not checked here, so the number must be in 1..173;
// DrawName ensures that through NameOf.
uint32_t CSceneDebugList::NameColour(int script) const {
  if (script == hovered) return kRed;
  return g_config.debugReadFlags[FlagIndexOf(script)] ? kYellow : kWhite;
}

CSceneDebugList::CSceneDebugList() {
  for (int i = 1; i <= kScripts; ++i) cellRect[i - 1] = CellOf(i);
  SetGlyphHeight(kFontHeight);
}

CSceneDebugList::~CSceneDebugList() {}

bool CSceneDebugList::RunFrame(HWND hwnd) {
  switch (state) {
    case 0: Build(hwnd); break;
    case 1: FadeIn(); break;
    case 2: Input(hwnd); break;
    case 3: FadeOut(); break;
    case 4: Start(hwnd); break;
    default: break;
  }
  return true;
}

// Byte by byte, each drawn twice on the same place for a heavier stroke.
void CSceneDebugList::DrawName(CDib* dst, int script) {
  const char* name = NameOf(script);
  if (!name || !g_glyphFont || !dst) return;
  const RECT& r = cellRect[script - 1];
  const uint32_t colour = NameColour(script);
  int x = r.left + 2;
  const int y = r.top + 2;
  for (const char* p = name; *p; ++p) {
    const char one[2] = {*p, 0};
    g_glyphFont->DrawChar(dst, x, y, one, colour);
    x += g_glyphFont->DrawChar(dst, x, y, one, colour);
  }
}

// The colour depends on hovered, which must hold its new value before this call. Input also passes
// 0 for no cell, which the range check drops.
void CSceneDebugList::RedrawCell(int script) {
  if (script < 1 || script > kScripts) return;
  const RECT& r = cellRect[script - 1];
  // The whole cell: a long name reaches past the first 100 pixels.
  BltRect(Back(), r.left, r.top, cdib[kBare], r.left, r.top, kCellW, kCellH);
  SetGlyphHeight(kNameHeight);
  DrawName(Back(), script);
  SetGlyphHeight(kFontHeight);
}

void CSceneDebugList::RedrawList() {
  BltRect(Back(), 0, 0, cdib[kBare], 0, 0, 800, 600);
  SetGlyphHeight(kNameHeight);
  for (int i = 1; i <= kScripts; ++i) DrawName(Back(), i);
  SetGlyphHeight(kFontHeight);
}

// Right and bottom edges lie outside, so x = 132 belongs to the second column only. A cell without
// a name gives 0 and can be neither highlighted nor started.
int CSceneDebugList::HitTest(int x, int y) const {
  for (int i = 1; i <= kScripts; ++i) {
    const RECT& r = cellRect[i - 1];
    if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return NameOf(i) ? i : 0;
  }
  return 0;
}

void CSceneDebugList::Build(HWND hwnd) {
  if (CScrEngine* e = g_scrEngine) {
    e->windowStyle = 0;
    delete g_dibWindow;
    g_dibWindow = new CDib();
    g_dibWindow->LoadFile(hwnd, "system\\window.bmp");
    SetGlyphHeight(kFontHeight);
    delete g_dibWindowText;
    g_dibWindowText = new CDib();
    g_dibWindowText->Create(hwnd, g_dibWindow->GetWidth(), g_dibWindow->GetHeight(), 32);
    BltRect(g_dibWindowText, 0, 0, g_dibWindow, 0, 0, g_dibWindow->GetWidth(), g_dibWindow->GetHeight());
    e->textPos = 0;
    e->penX = e->penY = 0;
    e->step = 0;
  }
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
  // The old screen is copied first because the fade-in starts from it. The background must then be
  // loaded before kBare and kList are copied from it.
  NewSlotCopy(kBefore, hwnd, Back());
  LoadSlot(kTarget, hwnd, "system\\scene_Dug.bmp");
  NewSlotCopy(kBare, hwnd, cdib[kTarget]);
  CDib* list = NewSlotCopy(kList, hwnd, cdib[kTarget]);
  for (int i = 1; i <= kScripts; ++i) cellRect[i - 1] = CellOf(i);
  // Cleared before the names are drawn; otherwise NameColour would paint the previously chosen
  // script red in the new list.
  hovered = prevHovered = 0;
  SetGlyphHeight(kNameHeight);
  for (int i = 1; i <= kScripts; ++i) DrawName(list, i);
  SetGlyphHeight(kFontHeight);
  if (g_scrEngine) g_scrEngine->weatherOn = 0;
  if (g_bgm) {
    DeleteChannel(g_bgm);
    SetEngineMusicName(nullptr);
    if (g_app) g_app->bgmName[0] = 0;
  }
  // Taken after the loading above, so that time does not shorten the fade.
  stepStart = static_cast<uint32_t>(ScreenNow());
  state = 1;
}

void CSceneDebugList::FadeIn() {
  const uint16_t level = StepLevel(ElapsedSince(static_cast<int32_t>(stepStart)), kFadeInMs);
  if (!FadeFrameDone(cdib[kList], cdib[kBefore], level)) return;
  if (g_mouseState) g_mouseState->ctrlKey = 0;
  state = 2;
}

void CSceneDebugList::Input(HWND hwnd) {
  CMouseState* m = g_mouseState;
  if (!m) return;
  prevHovered = hovered;
  hovered = HitTest(m->x, m->y);
  if (hovered != prevHovered) {
    RedrawCell(prevHovered);
    RedrawCell(hovered);
  }

  // kTarget still holds the plain background from Build, so without toBlack the names fade into
  // that; with it, black replaces the slot. The screen as it stands, highlight included, becomes
  // the starting picture.
  auto fadeOutFrom = [&](bool toBlack) {
    if (toBlack) NewFilledSlot(kTarget, hwnd, 0);
    NewSlotCopy(kBefore, hwnd, Back());
    stepStart = static_cast<uint32_t>(ScreenNow());
    state = 3;
  };

  if (m->leftButton && hovered) {
    m->leftButton = 0;
    if (g_scrEngine) g_scrEngine->sceneReplay = 1;
    fadeOutFrom(true);
    return;
  }
  if (m->rightButton) {
    m->rightButton = 0;
    if (!hovered) {
      // No cell has the number 282, and hit testing stops once state is 3, so the value reaches
      // Start unchanged.
      hovered = kToTitle;
      // From the list as shown, not from what was there before it.
      fadeOutFrom(false);
      return;
    }
    if (Ask(kAskOn)) {
      g_config.debugReadFlags[FlagIndexOf(hovered)] = 1;
      RedrawList();
    }
    return;
  }
  if (m->middleButton) {
    m->middleButton = 0;
    if (hovered && Ask(kAskOff)) {
      g_config.debugReadFlags[FlagIndexOf(hovered)] = 0;
      RedrawList();
      SaveConfig();
    }
  }
}

void CSceneDebugList::FadeOut() {
  const uint16_t level = StepLevel(ElapsedSince(static_cast<int32_t>(stepStart)), kFadeOutMs);
  if (!FadeFrameDone(cdib[kTarget], cdib[kBefore], level)) return;
  if (g_mouseState) g_mouseState->ctrlKey = 0;
  state = 4;
}

void CSceneDebugList::Start(HWND hwnd) {
  SetGlyphHeight(kFontHeight);
  FreeSlots(1, 3);
  // kToTitle fails the comparison (282 < 281), which leaves no name and leads to the title; a
  // script number passes and is looked up again.
  const char* name = hovered < kToTitle - 1 ? NameOf(hovered) : nullptr;
  if (!name) {
    state = 0;
    if (g_app) g_app->mode = MODE_TITLE;
    return;
  }
  NewSlotCopy(kBefore, hwnd, NewFilledSlot(kTarget, hwnd, 0));
  // A script that does not load (already reported) brings the list back.
  if (g_scrEngine && g_scrEngine->LoadScript(name)) {
    state = 0;
    if (g_app) g_app->mode = MODE_SCRIPT;
    return;
  }
  // The mode stays as it was, and the next RunFrame call goes through Build again.
  state = 0;
}
