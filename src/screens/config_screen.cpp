/*
 * Runs the settings page and the voice volume page laid over it as one chain of steps, one step
 * per RunFrame call. Controls write into g_config the moment they are used, so OK has nothing to
 * store, and cancel copies back what the constructor saved. A pressed button first glows up and
 * down in two steps, and only then acts on `pressed`: it resets the values, opens the voice page
 * or prepares the fade out. Hover and value changes are painted on the back buffer, with clean
 * copies in the work slots to wipe them; Leave frees those slots and sets the first step again.
 */
#include "screens/config_screen.h"

#include <cstddef>
#include <cstring>

#include "assets/config.h"
#include "assets/paths.h"
#include "content/config_content.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "platform/window.h"
#include "scenario/scr_engine.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/display.h"
#include "state/input.h"

namespace {

// Work slots of the main page and of the voice page.
constexpr int kClean = 19;      // screen with the base picture
constexpr int kPage = 20;       // the page with its controls, later the screen to fade to
constexpr int kBase = 21;
constexpr int kPlain = 23;      // the screen before, later the page as last shown
constexpr int kSprites = 24;
constexpr int kCleanCopy = 26;  // what the voice page is laid over
// The main page as it stood when the voice page opened, to fade from and later back to.
constexpr int kMainShown = 30;
constexpr int kVoiceBase = 31;
// The voice page with its sliders; on leaving it is refilled with the page as last shown.
constexpr int kVoicePage = 32;
// The voice page without sliders and sample buttons, used to wipe them.
constexpr int kVoiceClean = 33;
constexpr int kVoiceSprites = 34;

constexpr int32_t kFadeInMs = 300;
constexpr int32_t kTitleMs = 300;
constexpr int32_t kFadeOutMs = 750;
constexpr int32_t kVoiceInMs = 300;
constexpr int32_t kVoiceOutMs = 500;
constexpr int32_t kVoiceGlowMs = 300;

constexpr int kSliders = 5;
// The last control rectangle is not a setting but the button that opens the voice page.
constexpr int kVoicePageControl = 25;
// This is the box for value 2 of group 2. It can show the marker when the settings hold that
// value, but MainInput ignores the pointer on it.
constexpr int kInertBox = 12;
constexpr int kGroups = 9;
constexpr int kFullScreenGroup = 5;

// Option boxes, controls 6 to 24: the group and the value each one sets.
struct SBox {
  uint8_t group, value;
};
// Entry n - 6 belongs to control n and must stay in step with kControlRects: control 10 is entry
// 4, group 2 with value 0.
constexpr SBox kBoxes[19] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}, {2, 2}, {3, 0}, {3, 1}, {4, 0},
                             {4, 1}, {5, 0}, {5, 1}, {6, 0}, {6, 1}, {7, 0}, {7, 1}, {8, 0}, {8, 1}};
constexpr int kFirstBox = 6;
constexpr int kLastBox = 24;

// In order of control number less one: five sliders, nineteen option boxes, then the voice page
// button.
constexpr RECT kControlRects[CConfigScreen::kControls] = {
    {131, 171, 278, 182}, {131, 204, 278, 215}, {131, 295, 278, 306}, {131, 328, 278, 339}, {434, 328, 581, 339},
    {169, 344, 179, 354}, {281, 344, 291, 354}, {153, 405, 163, 415}, {265, 405, 275, 415}, {175, 447, 185, 457},
    {319, 447, 329, 457}, {175, 466, 185, 476}, {527, 175, 537, 185}, {608, 175, 618, 185}, {527, 210, 537, 220},
    {608, 210, 618, 220}, {477, 281, 487, 291}, {612, 281, 622, 291}, {417, 420, 427, 430}, {488, 420, 498, 430},
    {556, 420, 566, 430}, {627, 420, 637, 430}, {556, 438, 566, 448}, {627, 438, 637, 448}, {442, 458, 572, 476}};
constexpr RECT kButtonRects[3] = {{673, 123, 783, 161}, {690, 414, 766, 439}, {690, 448, 766, 473}};

// Where each main-page button is drawn and the cells of its hover and glow.
struct SButtonArt {
  int x, y, w, h;
  int hoverX, hoverY;  // -1: the hover is the glow added at a low opacity
  int glowX, glowY;
};
// Indexed by button number less one. The voice page button comes fourth although it is hit through
// the control rectangles.
constexpr SButtonArt kButtonArt[4] = {
    {666, 116, 124, 32, -1, -1, 180, 16},   // defaults
    {684, 408, 88, 38, 0, 50, 88, 50},      // OK
    {684, 442, 88, 38, 0, 88, 88, 88},      // cancel
    {436, 451, 142, 32, 180, 50, 180, 82},  // voice page
};
constexpr int kDefaultsHoverOpacity = 64;

// The voice page's three buttons, in the order of voiceButtonRect[28..30].
constexpr RECT kVoiceButtonRects[3] = {{476, 17, 552, 42}, {564, 17, 640, 42}, {672, 15, 782, 49}};
constexpr SButtonArt kVoiceButtonArt[3] = {
    {468, 10, 92, 40, 147, 38, 239, 38},  // OK
    {556, 10, 92, 40, 147, 78, 239, 78},  // cancel
    {666, 8, 122, 32, -1, -1, 0, 80},     // defaults
};
constexpr int kVoiceDefaultsHoverOpacity = 98;
constexpr int kSampleW = 90, kSampleH = 20;

CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }
uint32_t Now() { return static_cast<uint32_t>(ScreenNow()); }
int32_t Since(uint32_t start) {
  // The unsigned subtraction survives a wrap of the clock: from 0xFFFFFFF0 to 0x10 gives 32. A
  // start that lies ahead of the clock counts as 0.
  const int32_t e = static_cast<int32_t>(Now() - start);
  return e < 0 ? 0 : e;
}

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// Both surfaces share the screen's coordinates, so one position serves as source and target.
void Restore(CDib* d, CDib* from, int x, int y, int w, int h) { BltRect(d, x, y, from, x, y, w, h); }

// A null source gives a surface filled with 0, which PrepareLeave uses as its target when there is
// no game to return to.
CDib* CopySlot(int slot, HWND hwnd, CDib* from) {
  CDib* d = RemakeSlot(slot, hwnd, 800, 600);
  if (from)
    BltRect(d, 0, 0, from, 0, 0, 800, 600);
  else
    d->Fill(0, nullptr);
  return d;
}

void AddGlow(CDib* d, int x, int y, CDib* sheet, int sx, int sy, int w, int h, int opacity) {
  if (g_blend && opacity > 0) g_blend->AddAlpha(d, x, y, sheet, sx, sy, w, h, opacity);
}

// Slider numbers run from 1 to 5; anything outside 1 to 4 ends at the window opacity.
uint8_t* SliderSetting(int n) {
  switch (n) {
    case 1: return &g_config.seVolume;
    case 2: return &g_config.bgmVolume;
    case 3: return &g_config.textSpeed;
    case 4: return &g_config.autoSpeed;
    default: return &g_config.windowOpacity;
  }
}

// Returns a reference, so ClickBox can write through it as well as read.
uint8_t& GroupSetting(int group) {
  switch (group) {
    case 0: return g_config.skipAll;
    case 1: return g_config.cursorToButtons;
    case 2: return g_config.rightClickAction;
    case 3: return g_config.noScreenEffects;
    case 4: return g_config.noTransitions;
    case 5: return g_config.fullScreen;
    case 6: return g_config.voiceGroup1Off;
    case 7: return g_config.voiceGroup2Off;
    default: return g_config.stopVoiceOnAdvance;
  }
}

bool IsBox(int n) { return n >= kFirstBox && n <= kLastBox; }
// Does no range check; call it only for numbers that pass IsBox.
const SBox& BoxOf(int n) { return kBoxes[n - kFirstBox]; }

// The box of the group's current value; 0 for a value no box stands for
// (a settings file from elsewhere), which then shows no marker.
int ChosenBox(int group) {
  const uint8_t v = GroupSetting(group);
  // With rightClickAction at 1 the match is group 2, value 1 in entry 5, so the result is control
  // 11.
  for (int n = kFirstBox; n <= kLastBox; ++n)
    if (BoxOf(n).group == group && BoxOf(n).value == v) return n;
  return 0;
}
bool IsChosen(int n) { return IsBox(n) && ChosenBox(BoxOf(n).group) == n; }

// The pointer is cleared because other code here tests g_voice[0] before it touches the channel.
void DeleteVoice0() {
  delete g_voice[0];
  g_voice[0] = nullptr;
}

// The engine holds its own copies of these two switches, so they must follow whenever g_config is
// overwritten as a whole.
void SyncEngineSwitches() {
  if (!g_scrEngine) return;
  g_scrEngine->noTransitions = g_config.noTransitions;
  g_scrEngine->noScreenEffects = g_config.noScreenEffects;
}

// Row r of the voice page: column r mod 2, line r / 2.
int RowX(int row) { return 398 * (row % 2); }
int RowY(int row) { return 38 * (row / 2); }

}  // namespace

CConfigScreen::CConfigScreen() {
  std::memcpy(buttonRect, kButtonRects, sizeof buttonRect);
  std::memcpy(controlRect, kControlRects, sizeof controlRect);
  const uint8_t* block = reinterpret_cast<const uint8_t*>(&g_config);
  // Cancel can bring back only what these two pieces cover. They are raw bytes of the settings
  // block, so the offsets must follow the layout of SConfigData.
  std::memcpy(saved.head, block, SConfigSaved::kHeadBytes);
  std::memcpy(saved.tail, block + SConfigSaved::kTailOffset, SConfigSaved::kTailBytes);
  // A sound left on the scenario's third effect channel stops with the
  // screen's opening.
  DeleteChannel(g_se[3]);
  g_se[3] = new CSeChannel();
  g_se[3]->Load("sys_e002.ogg");
}

CConfigScreen::~CConfigScreen() {}

int CConfigScreen::BarWidth(int value) {
  // One 7-pixel segment for every 5 units plus one: 0 gives 7, 50 gives 77 and 100 gives 147, the
  // full width of a slider rectangle. Larger values are cut to the full width.
  const int w = (value / 5 + 1) * 7;
  return w > kSliderWidth ? kSliderWidth : w;
}

int CConfigScreen::SliderValue(int x, int left) {
  // Dividing before multiplying snaps the value to steps of 5: 75 pixels from the left is segment
  // 10, value 50. BarWidth draws that as 77 pixels, so the bar ends in the segment under the
  // pointer.
  int v = (x - left) / 7 * 5;
  if (v < 0) v = 0;
  return v > 100 ? 100 : v;
}

// Rows outside this list are neither drawn nor react to the pointer, though their volumes are
// still reset with the others.
bool CConfigScreen::VoiceRowActive(int row) {
  return (row >= 0 && row <= 7) || row == 12 || row == 15 || row == 24 || row == 27;
}

bool CConfigScreen::RunFrame(HWND hwnd) {
  switch (state) {
    case STEP_BUILD: Build(hwnd); break;
    case STEP_FADE_IN: FadeIn(); break;
    case STEP_TITLE: ShowTitle(); break;
    case STEP_MAIN: MainInput(hwnd); break;
    case STEP_FADE_OUT: FadeOut(); break;
    case STEP_LEAVE: Leave(); break;
    case STEP_PRESS: Press(); break;
    case STEP_RELEASE: Release(hwnd); break;
    case STEP_VOICE_BUILD: VoiceBuild(hwnd); break;
    case STEP_VOICE_IN: VoiceFadeIn(); break;
    case STEP_VOICE: VoiceInput(); break;
    case STEP_VOICE_OUT: VoiceFadeOut(); break;
    case STEP_VOICE_FREE:
      // Frees only the voice page's five slots. The main page's slots stay, since STEP_MAIN goes
      // on without another Build.
      FreeSlots(kMainShown, kVoiceSprites);
      button = prevButton = control = prevControl = 0;
      state = STEP_MAIN;
      break;
    case STEP_VOICE_PRESS: VoicePress(); break;
    case STEP_VOICE_RELEASE: VoiceRelease(hwnd); break;
    default: break;
  }
  return true;
}

// ------------------------------------------------------------ main page

void CConfigScreen::Build(HWND hwnd) {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
  CDib* page = CopySlot(kPage, hwnd, Back());
  CopySlot(kPlain, hwnd, Back());
  // The base picture is blended over a copy of the old screen, so its translucent parts let that
  // screen show through.
  CDib* clean = CopySlot(kClean, hwnd, Back());
  CDib* base = LoadSlot(kBase, hwnd, "system\\config_base.bmp");
  LoadSlot(kSprites, hwnd, "system\\config_p.bmp");
  BltRectAlpha(page, 0, 0, base, 0, 0, 800, 600);
  BltRectAlpha(clean, 0, 0, base, 0, 0, 800, 600);
  // Must be copied before DrawControls, or the main page's sliders and markers would show under
  // the voice page.
  CopySlot(kCleanCopy, hwnd, page);
  DrawControls(page);
  // Replaces the constructor's copy of this one setting, so cancel returns to the value it had
  // when the page was built.
  saved.tail[offsetof(SConfigData, cursorToButtons) - SConfigSaved::kTailOffset] = g_config.cursorToButtons;
  stepStart = Now();
  state = STEP_FADE_IN;
}

void CConfigScreen::FadeIn() {
  elapsed = Since(stepStart);
  level = StepLevel(elapsed, kFadeInMs);
  if (!FadeFrameDone(cdib[kPage], cdib[kPlain], level)) return;
  stepStart = Now();
  state = STEP_TITLE;
}

void CConfigScreen::ShowTitle() {
  CDib* sheet = cdib[kSprites];
  elapsed = Since(stepStart);
  level = StepLevel(elapsed, kTitleMs);
  // The titles are drawn translucent and at a new place on each frame, so the area is wiped first;
  // otherwise the frames would pile up.
  Restore(Back(), cdib[kPage], 0, 0, 518, 100);
  if (level < 255 && !StepSkipRequested()) {
    // Both titles slide 16 pixels while they appear. After 150 ms s is 8, so the first stands at y
    // 8 and the second at x 238; they end at y 0 and x 246.
    const int s = elapsed * 16 / kTitleMs;
    BltRectAlphaLevel(Back(), 26, 16 - s, sheet, 0, 0, 180, 50, level);
    BltRectAlphaLevel(Back(), 230 + s, 34, sheet, 180, 0, 186, 16, level);
    return;
  }
  BltRectAlpha(Back(), 26, 0, sheet, 0, 0, 180, 50);
  BltRectAlpha(Back(), 246, 34, sheet, 180, 0, 186, 16);
  button = prevButton = control = prevControl = 0;
  state = STEP_MAIN;
}

void CConfigScreen::DrawSlider(CDib* d, int n, bool hovered) {
  const RECT& r = controlRect[n - 1];
  // Wiped first because a shorter bar does not cover the longer one it replaces.
  Restore(d, cdib[kClean], r.left, r.top, r.right - r.left, r.bottom - r.top);
  BltRectAlpha(d, r.left, r.top, cdib[kSprites], hovered ? kSliderWidth : 0, 126, BarWidth(*SliderSetting(n)), 11);
}

void CConfigScreen::RestoreBox(CDib* d, int n) {
  const RECT& r = controlRect[n - 1];
  // Covers both pictures a box can carry: the 22 x 10 marker, which starts 2 pixels up and left,
  // and the 10 x 10 hover square. The square ends 10 pixels below the box's top, hence a height of
  // 12.
  Restore(d, cdib[kClean], r.left - 2, r.top - 2, 22, 12);
}

void CConfigScreen::DrawMarker(CDib* d, int group) {
  const int n = ChosenBox(group);
  if (!n) return;
  const RECT& r = controlRect[n - 1];
  BltRectAlpha(d, r.left - 2, r.top - 2, cdib[kSprites], 180, 114, 22, 10);
}

// Markers are only added, never removed here, so `d` must show no old ones when this is called.
void CConfigScreen::DrawControls(CDib* d) {
  for (int n = 1; n <= kSliders; ++n) DrawSlider(d, n, false);
  for (int g = 0; g < kGroups; ++g) DrawMarker(d, g);
}

void CConfigScreen::DrawButtonHover(int b, bool on) {
  // Callers pass 0 for no button, and this check turns that into a no-op.
  if (b < BUTTON_DEFAULTS || b > PRESS_VOICE_PAGE) return;
  const SButtonArt& a = kButtonArt[b - 1];
  // Also needed when switching on: the defaults button's hover is additive and would grow brighter
  // over an older one.
  Restore(Back(), cdib[kClean], a.x, a.y, a.w, a.h);
  if (!on) return;
  if (a.hoverX < 0)
    AddGlow(Back(), a.x, a.y, cdib[kSprites], a.glowX, a.glowY, a.w, a.h, kDefaultsHoverOpacity);
  else
    BltRectAlpha(Back(), a.x, a.y, cdib[kSprites], a.hoverX, a.hoverY, a.w, a.h);
}

void CConfigScreen::ClickBox(HWND hwnd, int n) {
  const SBox& box = BoxOf(n);
  PlayClickSound("se\\sys_f003.ogg");
  // Taken before full screen flips its setting, so the old marker goes.
  const int old = ChosenBox(box.group);
  if (box.group == kFullScreenGroup) {
    // The display follows the box; the setting flips with it.
    const bool now = g_display ? g_display->IsFullScreen() : g_config.fullScreen != 0;
    if (now != (box.value != 0)) ToggleFullScreenSetting(hwnd);
  }
  if (old) RestoreBox(Back(), old);
  GroupSetting(box.group) = box.value;
  if (box.group == 3 && g_scrEngine) g_scrEngine->noScreenEffects = box.value;
  if (box.group == 4 && g_scrEngine) g_scrEngine->noTransitions = box.value;
  // Wipes the hover square under the pointer before the marker takes its place.
  RestoreBox(Back(), n);
  DrawMarker(Back(), box.group);
}

// Works out hover first, then repaints what changed, then handles the mouse buttons. Each click is
// cleared by the branch that takes it, so one click cannot do two things in a tick.
void CConfigScreen::MainInput(HWND hwnd) {
  CMouseState* m = g_mouseState;
  const int x = m ? m->x : -1, y = m ? m->y : -1;

  prevButton = button;
  button = BUTTON_NONE;
  for (int i = 0; i < 3; ++i)
    if (Inside(buttonRect[i], x, y)) {
      button = static_cast<uint8_t>(i + 1);
      break;
    }
  prevControl = control;
  control = 0;
  for (int i = 0; i < kControls; ++i)
    if (Inside(controlRect[i], x, y)) {
      control = static_cast<uint8_t>(i + 1);
      break;
    }
  if (control == kInertBox) control = 0;

  if (button != prevButton) {
    DrawButtonHover(prevButton, false);
    DrawButtonHover(button, true);
  }
  if (control != prevControl) {
    const int was = prevControl;
    // The chosen box is left out, since wiping it would take its marker away.
    if (IsBox(was) && !IsChosen(was)) RestoreBox(Back(), was);
    if (was == kVoicePageControl) DrawButtonHover(PRESS_VOICE_PAGE, false);
    if (was >= 1 && was <= kSliders) DrawSlider(Back(), was, false);
    if (control >= 1 && control <= kSliders) DrawSlider(Back(), control, true);
    if (IsBox(control) && !IsChosen(control)) {
      const RECT& r = controlRect[control - 1];
      BltRectAlpha(Back(), r.left, r.top, cdib[kSprites], 304, 16, 10, 10);
    }
    if (control == kVoicePageControl) DrawButtonHover(PRESS_VOICE_PAGE, true);
  }

  if (!m) return;
  if (m->leftButton && control >= 1 && control <= kSliders) {
    // Dragging: the button stays held and the value follows the cursor.
    *SliderSetting(control) = static_cast<uint8_t>(SliderValue(x, controlRect[control - 1].left));
    // The left button is not cleared here, so the value is set again on each tick while it is held
    // and the pointer stays on the slider.
    DrawSlider(Back(), control, true);
    // The new volume is heard while dragging. Channel 0 is passed over here; Leave sets the volume
    // on every channel still present.
    if (control == 1 && g_scrEngine && g_scrEngine->sePlaying)
      for (int i = 1; i < kSeChannels; ++i)
        if (g_se[i]) g_se[i]->SetVolume(g_config.seVolume);
    if (control == 2 && g_bgm && g_scrEngine && g_scrEngine->bgmPlaying) g_bgm->SetVolume(g_config.bgmVolume);
  }
  if (m->leftButton && IsBox(control)) {
    m->leftButton = 0;
    ClickBox(hwnd, control);
  }

  uint8_t press = BUTTON_NONE;
  if (m->leftButton && button) {
    m->leftButton = 0;
    PlayClickSound(button == BUTTON_DEFAULTS ? "se\\sys_010.ogg" : "se\\sys_a002.ogg");
    // OK and cancel end a voice still sounding on channel 0; defaults keeps the page open and lets
    // it play on.
    if (button != BUTTON_DEFAULTS) DeleteVoice0();
    press = button;
  } else if (m->leftButton && control == kVoicePageControl) {
    m->leftButton = 0;
    PlayClickSound("se\\sys_a002.ogg");
    press = PRESS_VOICE_PAGE;
  } else if (m->rightButton) {
    m->rightButton = 0;
    DeleteVoice0();
    DeleteChannel(g_se[0]);
    PlayClickSound("se\\sys_a002.ogg");
    // A right click takes the same path as the cancel button, glow included.
    press = BUTTON_CANCEL;
  }
  if (press) {
    // Press and Release go by this copy and not by `button`, which has no number for the voice
    // page or for a right click.
    pressed = press;
    stepStart = Now();
    state = STEP_PRESS;
  }
}

void CConfigScreen::DrawPressGlow(int opacity) {
  if (pressed < BUTTON_DEFAULTS || pressed > PRESS_VOICE_PAGE) return;
  const SButtonArt& a = kButtonArt[pressed - 1];
  // Without this wipe the additive glow would build up from frame to frame.
  Restore(Back(), cdib[kPage], a.x, a.y, a.w, a.h);
  // The voice page button glows at about half strength: the full 255 becomes 128.
  if (pressed == PRESS_VOICE_PAGE) opacity = opacity * 128 / 255;
  AddGlow(Back(), a.x, a.y, cdib[kSprites], a.glowX, a.glowY, a.w, a.h, opacity);
  // The defaults button gets its glow twice, which makes it brighter than a single pass at the
  // same opacity.
  if (pressed == BUTTON_DEFAULTS) AddGlow(Back(), a.x, a.y, cdib[kSprites], a.glowX, a.glowY, a.w, a.h, opacity);
}

void CConfigScreen::Press() {
  const int32_t duration = pressed == BUTTON_DEFAULTS ? 200 : 250;
  elapsed = Since(stepStart);
  level = StepLevel(elapsed, duration);
  if (level < 255 && !StepSkipRequested()) {
    DrawPressGlow(level);
    return;
  }
  // Draws the peak even when the step is skipped or a slow frame jumps past it, so Release always
  // fades down from full.
  DrawPressGlow(255);
  stepStart = Now();
  state = STEP_RELEASE;
}

void CConfigScreen::Release(HWND hwnd) {
  const int32_t duration = pressed == BUTTON_DEFAULTS ? 200 : 100;
  elapsed = Since(stepStart);
  level = StepLevel(elapsed, duration);
  if (level < 255 && !StepSkipRequested()) {
    DrawPressGlow(255 - level);
    return;
  }
  // Opacity 0 adds nothing, so this only restores the plain button before the action runs.
  DrawPressGlow(0);
  switch (pressed) {
    case BUTTON_DEFAULTS:
      // The full screen setting is not among the defaults and stays as it is, so the display does
      // not switch.
      g_config.textSpeed = 50;
      g_config.skipAll = 0;
      g_config.spareOption1 = 0;
      g_config.cursorToButtons = 0;
      g_config.rightClickAction = 1;
      g_config.stopVoiceOnAdvance = 1;
      g_config.windowOpacity = 40;
      g_config.bgmVolume = 50;
      g_config.seVolume = 50;
      g_config.voiceGroup2Off = 0;
      g_config.voiceGroup1Off = 0;
      // memset sets bytes, which fits because each volume takes one byte; all 28 rows are reset,
      // including those the voice page does not show.
      std::memset(g_config.voiceVolume, 50, sizeof g_config.voiceVolume);
      g_config.autoSpeed = 50;
      g_config.noTransitions = 0;
      g_config.spareOption2 = 0;
      g_config.noScreenEffects = 0;
      g_config.bgmOff = 0;
      g_config.seOff = 0;
      g_config.voiceOff = 0;
      g_config.autoMode = 0;
      SyncEngineSwitches();
      // Clears from y 75 down to 600. The titles end at y 50 and stay, as no later step would draw
      // them again.
      Restore(Back(), cdib[kClean], 0, 75, 800, 525);
      DrawControls(Back());
      button = prevButton = control = prevControl = 0;
      state = STEP_MAIN;
      break;
    case BUTTON_OK:
    case BUTTON_CANCEL:
      PrepareLeave(hwnd, pressed == BUTTON_OK);
      break;
    default:
      // The remaining value is the voice page button.
      state = STEP_VOICE_BUILD;
      break;
  }
}

void CConfigScreen::RestoreSaved() {
  uint8_t* block = reinterpret_cast<uint8_t*>(&g_config);
  // The display has already switched when the box was clicked, so the setting must keep matching
  // it and is carried over the restore.
  const uint8_t fullScreen = g_config.fullScreen;
  std::memcpy(block, saved.head, SConfigSaved::kHeadBytes);
  std::memcpy(block + SConfigSaved::kTailOffset, saved.tail, SConfigSaved::kTailBytes);
  g_config.fullScreen = fullScreen;
  SyncEngineSwitches();
}

// The page as last shown goes to kPlain, the screen to fade to into kPage.
void CConfigScreen::PrepareLeave(HWND hwnd, bool ok) {
  // The fade out starts from this copy, so it must be taken while the back buffer still shows the
  // settings page.
  CopySlot(kPlain, hwnd, Back());
  CScrEngine* e = g_scrEngine;
  const bool fromGame = e && e->openedFromGame;
  const uint8_t back = g_app ? g_app->prevMode : 0;
  const bool message = back == MODE_MESSAGE || back == MODE_PAGE_WAIT;
  CDib* stage = cdib[CDIB_STAGE];
  if (!fromGame) {
    CopySlot(kPage, hwnd, nullptr);
  } else if (ok && e->windowStyle == 1 && message && (stage || g_dibTemp)) {
    // The full-screen text window at its new opacity: the screen under it is
    // built again, the window base laid over it and the text over that.
    CDib* target = CopySlot(kPage, hwnd, stage ? stage : g_dibTemp);
    if (stage) e->SetScrCharSet(target);
    if (g_dibWindow) {
      // The setting counts as transparency: 40 gives 255 - 102 = 153, 0 draws the window at full
      // level and 100 makes it vanish.
      const int level = 255 - g_config.windowOpacity * 255 / 100;
      BltRectAlphaLevel(target, 0, 0, g_dibWindow, 0, 0, g_dibWindow->GetWidth(), g_dibWindow->GetHeight(), level);
    }
    // Copied before the text is laid on, so this slot holds the scene with the window but without
    // its text.
    CopySlot(CDIB_SCREEN, hwnd, target);
    if (g_dibWindowText)
      BltRectAlpha(target, 0, 0, g_dibWindowText, 0, 0, g_dibWindowText->GetWidth(), g_dibWindowText->GetHeight());
    e->step = 3;
  } else {
    CopySlot(kPage, hwnd, g_screenSnapshot ? g_screenSnapshot : cdib[CDIB_SCREEN]);
  }
  // Comes after the target was built. That is harmless, because the branch that reads the opacity
  // runs for OK only.
  if (!ok) RestoreSaved();
  // A right click made during the glow would otherwise still be pending for the screen that comes
  // next.
  if (g_mouseState) g_mouseState->rightButton = 0;
  stepStart = Now();
  state = STEP_FADE_OUT;
}

void CConfigScreen::FadeOut() {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
  elapsed = Since(stepStart);
  level = StepLevel(elapsed, kFadeOutMs);
  if (!FadeFrameDone(cdib[kPage], cdib[kPlain], level)) return;
  state = STEP_LEAVE;
}

void CConfigScreen::Leave() {
  state = STEP_BUILD;
  FreeSlots(kClean, 47);
  DeleteChannel(g_se[3]);
  // Every effect still there takes the effect volume as it now stands, so
  // that a cancelled slider leaves no channel at the abandoned volume.
  for (int i = 0; i < kSeChannels; ++i)
    if (g_se[i]) g_se[i]->SetVolume(g_config.seVolume);
  // Sliders changed the music volume while dragging, so after a cancel the restored value has to
  // be applied too.
  if (g_bgm && g_scrEngine && g_scrEngine->bgmPlaying) g_bgm->SetVolume(g_config.bgmVolume);
  // The prevMode is used only when the game opened this screen; otherwise the title follows.
  if (g_app) g_app->mode = g_scrEngine && g_scrEngine->openedFromGame ? g_app->prevMode : uint8_t{MODE_TITLE};
}

// ----------------------------------------------------------- voice page

void CConfigScreen::DrawVoiceRow(CDib* d, int row, bool sliderHovered) {
  const RECT& r = voiceSliderRect[row];
  // The row is counted from 0 here, while `control` and `button` count from 1.
  Restore(d, cdib[kVoiceClean], r.left, r.top, r.right - r.left, r.bottom - r.top);
  BltRectAlpha(d, r.left, r.top, cdib[kVoiceSprites], 0, sliderHovered ? 69 : 58, BarWidth(g_config.voiceVolume[row]),
               11);
}

void CConfigScreen::VoiceBuild(HWND hwnd) {
  CopySlot(kMainShown, hwnd, Back());
  CDib* base = LoadSlot(kVoiceBase, hwnd, "system\\chara_v_base01.bmp");
  // Built on the copy without controls instead of the back buffer, so the main page's sliders and
  // markers do not show through the base.
  CDib* page = CopySlot(kVoicePage, hwnd, cdib[kCleanCopy]);
  BltRectAlpha(page, 0, 0, base, 0, 0, 800, 600);
  CopySlot(kVoiceClean, hwnd, page);
  LoadSlot(kVoiceSprites, hwnd, "system\\chara_v_parts.bmp");
  for (int row = 0; row < kVoiceRows; ++row) {
    const int x0 = RowX(row), y0 = RowY(row);
    voiceSliderRect[row] = RECT{x0 + 237, y0 + 81, x0 + 384, y0 + 92};
    voiceButtonRect[row] = RECT{x0 + 302, y0 + 62, x0 + 382, y0 + 74};
    // Rows that are not active still get their rectangles, so the arrays hold no unset entries;
    // VoiceInput filters them by the same test.
    if (!VoiceRowActive(row)) continue;
    DrawVoiceRow(page, row, false);
    BltRectAlpha(page, x0 + 296, y0 + 58, cdib[kVoiceSprites], 0, 112, kSampleW, kSampleH);
  }
  // The three page buttons follow the 28 sample buttons in the same array, which lets VoiceInput
  // search all 31 in one loop.
  std::memcpy(&voiceButtonRect[kVoiceRows], kVoiceButtonRects, sizeof kVoiceButtonRects);
  button = prevButton = control = prevControl = 0;
  stepStart = Now();
  state = STEP_VOICE_IN;
}

void CConfigScreen::VoiceFadeIn() {
  elapsed = Since(stepStart);
  level = StepLevel(elapsed, kVoiceInMs);
  if (!FadeFrameDone(cdib[kVoicePage], cdib[kMainShown], level)) return;
  state = STEP_VOICE;
}

void CConfigScreen::DrawVoiceButton(int b, bool on) {
  CDib* sheet = cdib[kVoiceSprites];
  if (b >= 1 && b <= kVoiceRows) {
    const int row = b - 1, x = RowX(row) + 296, y = RowY(row) + 58;
    Restore(Back(), cdib[kVoiceClean], x, y, kSampleW, kSampleH);
    // The clean page has no sample buttons, so even switching the hover off must draw the plain
    // picture. The three page buttons are part of the base and need only the wipe.
    BltRectAlpha(Back(), x, y, sheet, 0, on ? 38 : 112, kSampleW, kSampleH);
    return;
  }
  if (b < kVoiceOk || b > kVoiceDefaults) return;
  const SButtonArt& a = kVoiceButtonArt[b - kVoiceOk];
  Restore(Back(), cdib[kVoiceClean], a.x, a.y, a.w, a.h);
  if (!on) return;
  if (a.hoverX < 0)
    AddGlow(Back(), a.x, a.y, sheet, a.glowX, a.glowY, a.w, a.h, kVoiceDefaultsHoverOpacity);
  else
    BltRectAlpha(Back(), a.x, a.y, sheet, a.hoverX, a.hoverY, a.w, a.h);
}

void CConfigScreen::PlaySample(int row) {
  // Rows 0 to 14 obey the first voice group's switch and rows 15 to 27 the second's; a group
  // switched off plays no sample.
  const bool off = row < 15 ? g_config.voiceGroup1Off == 1 : g_config.voiceGroup2Off == 1;
  if (off) return;
  // Remembered from 1, so that dragging a slider changes the sounding voice only if it belongs to
  // that row.
  sampleRow = static_cast<uint8_t>(row + 1);
  DeleteVoice0();
  g_voice[0] = new CVoiceChannel();
  const char* name = ConfigSampleVoice(row);
  // With no name or a failed load nothing plays, and the empty channel stays until the next
  // DeleteVoice0.
  if (name && g_voice[0]->Load(name)) {
    g_voice[0]->SetVolume(g_config.voiceVolume[row]);
    g_voice[0]->Play(false);
  }
}

void CConfigScreen::VoiceInput() {
  CMouseState* m = g_mouseState;
  const int x = m ? m->x : -1, y = m ? m->y : -1;

  prevButton = button;
  button = 0;
  // The loop stops at the first hit. Rows that are not active are passed over, while indexes 28 to
  // 30 are always tested.
  for (int i = 0; i < 31 && !button; ++i) {
    if (i < kVoiceRows && !VoiceRowActive(i)) continue;
    if (Inside(voiceButtonRect[i], x, y)) button = static_cast<uint8_t>(i + 1);
  }
  prevControl = control;
  control = 0;
  for (int row = 0; row < kVoiceRows && !control; ++row)
    if (VoiceRowActive(row) && Inside(voiceSliderRect[row], x, y)) control = static_cast<uint8_t>(row + 1);

  if (button != prevButton) {
    DrawVoiceButton(prevButton, false);
    DrawVoiceButton(button, true);
  }
  if (control != prevControl) {
    if (prevControl) DrawVoiceRow(Back(), prevControl - 1, false);
    if (control) DrawVoiceRow(Back(), control - 1, true);
  }

  if (!m) return;
  if (m->leftButton && control) {
    const int row = control - 1;
    const int v = SliderValue(x, voiceSliderRect[row].left);
    // As on the main page, the value is written on each tick while the button is held.
    g_config.voiceVolume[row] = static_cast<uint8_t>(v);
    DrawVoiceRow(Back(), row, true);
    if (sampleRow == row + 1 && g_voice[0]) g_voice[0]->SetVolume(v);
  }
  uint8_t press = 0;
  if (m->leftButton && button >= 1 && button <= kVoiceRows) {
    m->leftButton = 0;
    // A sample plays without leaving the input step, so it needs no glow and no entry in
    // `pressed`.
    PlaySample(button - 1);
  } else if (m->leftButton && button >= kVoiceOk) {
    m->leftButton = 0;
    press = button;
  } else if (m->rightButton) {
    m->rightButton = 0;
    press = kVoiceCancel;
  }
  if (press) {
    PlayClickSound("se\\sys_a002.ogg");
    pressed = press;
    stepStart = Now();
    state = STEP_VOICE_PRESS;
  }
}

void CConfigScreen::DrawVoiceGlow(int opacity) {
  // Sample buttons never reach this, and the check keeps the index into the three-entry art table
  // in range.
  if (pressed < kVoiceOk || pressed > kVoiceDefaults) return;
  const SButtonArt& a = kVoiceButtonArt[pressed - kVoiceOk];
  Restore(Back(), cdib[kVoicePage], a.x, a.y, a.w, a.h);
  AddGlow(Back(), a.x, a.y, cdib[kVoiceSprites], a.glowX, a.glowY, a.w, a.h, opacity);
}

void CConfigScreen::VoicePress() {
  elapsed = Since(stepStart);
  level = StepLevel(elapsed, kVoiceGlowMs);
  if (level < 255 && !StepSkipRequested()) {
    DrawVoiceGlow(level);
    return;
  }
  DrawVoiceGlow(255);
  stepStart = Now();
  state = STEP_VOICE_RELEASE;
}

void CConfigScreen::VoiceRelease(HWND hwnd) {
  elapsed = Since(stepStart);
  level = StepLevel(elapsed, kVoiceGlowMs);
  if (level < 255 && !StepSkipRequested()) {
    DrawVoiceGlow(255 - level);
    return;
  }
  DrawVoiceGlow(0);
  if (pressed == kVoiceDefaults) {
    std::memset(g_config.voiceVolume, 50, sizeof g_config.voiceVolume);
    // Puts back the whole clean page, then redraws slider and sample button of each active row,
    // since the clean page has neither.
    CopyToBackBuffer(cdib[kVoiceClean]);
    for (int row = 0; row < kVoiceRows; ++row) {
      if (!VoiceRowActive(row)) continue;
      DrawVoiceRow(Back(), row, false);
      DrawVoiceButton(row + 1, false);
    }
    button = prevButton = control = prevControl = 0;
    state = STEP_VOICE;
    return;
  }
  // Brings back only the voice volumes, to the values saved by the constructor; changes made on
  // the main page stay. This relies on all 28 bytes lying within the saved head.
  if (pressed == kVoiceCancel) std::memcpy(g_config.voiceVolume, saved.head + offsetof(SConfigData, voiceVolume), 28);
  // The slot no longer needs the page as built and now holds the page as last shown, from which
  // VoiceFadeOut starts.
  CopySlot(kVoicePage, hwnd, Back());
  if (g_mouseState) g_mouseState->rightButton = 0;
  DeleteVoice0();
  stepStart = Now();
  state = STEP_VOICE_OUT;
}

void CConfigScreen::VoiceFadeOut() {
  elapsed = Since(stepStart);
  level = StepLevel(elapsed, kVoiceOutMs);
  if (!FadeFrameDone(cdib[kMainShown], cdib[kVoicePage], level)) return;
  // Freeing waits for a step of its own, after the last fade frame has used both slots.
  state = STEP_VOICE_FREE;
}
