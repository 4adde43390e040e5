/*
 * Runs small drawing tests for rain, transitions, projected points, mapped quads, blit modes, a
 * text window, a blur and a scroll, found by name in a table that also lists the effect reel. Each
 * scene here keeps a static struct whose state 0 means "not built": the first call loads its
 * pictures, and later calls draw to the back buffer or wait for input. The scenes share the cdib
 * slots, and each one here loads its own picture into slot 1. ResetTestScenes therefore has to run
 * between two scenes, or one returned to would skip its loading and draw with the other's
 * pictures.
 */
#include "diag/test_scenes.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include "content/debug_content.h"
#include "diag/scene_util.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/crt_rand.h"
#include "gfx/glyph_font.h"
#include "gfx/transition.h"
#include "platform/window.h"
#include "screens/screen_shared.h"
#include "state/input.h"
#include "state/sysinfo.h"
#include "state/timed_step.h"

// Owned here: the point field makes it on its first call and ResetTestScenes deletes it.
CDib* g_dibParticle = nullptr;

namespace diag {

// The test keeps the remainder from dividing by zero; for n of 0 or less no number is taken from
// the generator.
int Random(int n) { return n > 0 ? CrtRand() % n : 0; }

int Level(double v) {
  if (!(v > 1)) return 1;
  return v >= 255 ? 255 : int(v);
}

namespace {

// The line the splashes stand on; their bottom edge is placed here whatever their size.
constexpr int kSplashY = 464;
constexpr int kSplashCellW = 20, kSplashCellH = 16;

// Size 1 to 4 sets length and strength together, so near drops look longer and brighter: size 4 is
// 96 to 119 pixels long at level 127, size 1 is 24 to 47 at level 31. The drop starts wholly above
// the screen, up to 599 pixels higher, which spreads the arrivals out.
void NewStreak(SRain::SDrop& d) {
  d.size = 1 + Random(4);
  d.length = 24 * d.size + Random(24);
  d.level = d.size * 127 / 4;
  d.x = Random(800);
  d.y = -d.length - Random(600);
  d.splashing = false;
}

void NewFine(SRain::SDrop& d) {
  d.size = 1;
  d.length = 12 + Random(20);
  d.level = 128;
  d.x = Random(800);
  d.y = -d.length - Random(600);
}

// A column of the rain picture, cut or repeated to the drop's length.
void DrawColumn(CDib* rain, int x, int y, int width, int length, int level) {
  // The full height of the picture is stretched to the drop's length. The source column is x
  // modulo the picture's width, so a drop at 750 reads column 150 of a 200-pixel picture; a
  // missing picture has width 0 and must return before that division.
  const int w = WidthOf(rain), h = HeightOf(rain);
  if (w <= 0 || h <= 0) return;
  BltStretchBlend(Back(), x, y, width, length, rain, 0, x % w, 0, width, h, level);
}

// Three frames of the splash sheet, 100 ms each; false once they are over.
bool DrawSplash(CDib* splash, const SRain::SDrop& d, uint32_t now) {
  // Unsigned subtraction stays right when the millisecond clock wraps. An age of 250 ms gives
  // frame 2, read from x = 40 of the sheet.
  const int frame = int((now - d.splashStart) / 100);
  if (frame >= 3) return false;
  // Scaled by the size of the drop that landed: size 3 draws 60 by 48 pixels.
  const int w = kSplashCellW * d.size, h = kSplashCellH * d.size;
  BltStretchAlphaLevel(Back(), d.splashX - w / 2, kSplashY - h, w, h, splash, kSplashCellW * frame, 0, kSplashCellW,
                       kSplashCellH, 255);
  return true;
}

}  // namespace

void SRain::Seed() {
  for (SDrop& d : streak) NewStreak(d);
  for (SDrop& d : fine) NewFine(d);
}

// Drops move a fixed distance per call, so their speed follows the call rate, while splashes run
// on the clock passed in as now.
void SRain::Draw(CDib* rain, CDib* splash, uint32_t now) {
  for (SDrop& d : streak) {
    if (d.splashing && !DrawSplash(splash, d, now)) d.splashing = false;
    DrawColumn(rain, d.x, d.y, 1, d.length, d.level);
    d.y += 48;
    // A streak lands near the foot of the stage and splashes there.
    if (d.y + d.length >= kSplashY + 8 * d.size) {
      // NewStreak overwrites the place and size, so both are saved first. The same entry then
      // plays the splash where the old drop landed while its new drop is already falling from
      // above; size is put back because DrawSplash scales by it.
      const int landedX = d.x;
      const int size = d.size;
      NewStreak(d);
      d.splashing = true;
      d.splashX = landedX;
      d.splashStart = now;
      d.size = size;
    }
  }
  for (SDrop& d : fine) {
    DrawColumn(rain, d.x, d.y, 2, d.length, d.level);
    d.y += 64;
    // Fine drops leave at the bottom without a splash and start again above the screen.
    if (d.y > 600) NewFine(d);
  }
}

}  // namespace diag

using namespace diag;

namespace {

constexpr double kPi = 3.14159265358979323846;

uint32_t Now() { return static_cast<uint32_t>(ScreenNow()); }
int32_t Since(uint32_t start) { return ElapsedSince(static_cast<int32_t>(start)); }

void Show(CDib* pic, int sx = 0, int sy = 0) { BltRect(Back(), 0, 0, pic, sx, sy, 800, 600); }

void ShowAlpha(CDib* pic, int x, int y) {
  BltRectAlpha(Back(), x, y, pic, 0, 0, WidthOf(pic), HeightOf(pic));
}

void SetTitle(HWND hwnd, const char* text) { plat::SetWindowText(hwnd, text); }

// A character standing on the stage's floor, its left edge at x.
void ComposeCharacterAt(CBlend& blend, CDib* dst, CDib* chara, int x) {
  // The bottom edge rests on y = 600, so a picture 500 pixels high starts at y = 100.
  const int w = WidthOf(chara), h = HeightOf(chara);
  blend.ComposeLayer(dst, x, 600 - h, chara, 0, 0, w, h, 0);
}

// The same with its centre on cx.
void ComposeCharacter(CBlend& blend, CDib* dst, CDib* chara, int cx) {
  ComposeCharacterAt(blend, dst, chara, cx - WidthOf(chara) / 2);
}

// Filled with 0 so that only what is composed onto the layer shows when it is laid over the stage.
CDib* ClearSurface(int slot, HWND hwnd) {
  CDib* d = RemakeSlot(slot, hwnd, 800, 600);
  d->Fill(0, nullptr);
  return d;
}

// --- rain ---------------------------------------------------------------------

struct SRainScene {
  // Zero until the pictures are loaded and the character layer is composed.
  uint8_t state = 0;
  std::unique_ptr<CBlend> blend;
  SRain rain;
} g_rainScene;

}  // namespace

bool RunRainTest(HWND hwnd) {
  SRainScene& s = g_rainScene;
  if (s.state == 0) {
    LoadSlot(1, hwnd, "bmp\\bg13a.bmp");
    LoadSlot(2, hwnd, "bmp\\rain.bmp");
    LoadSlot(4, hwnd, "bmp\\rain-drop01.bmp");
    LoadSlot(5, hwnd, "bmp\\test.bmp");
    LoadSlot(10, hwnd, "system\\window.bmp");
    LoadSlot(3, hwnd, g_testSceneCharacters[0]);
    LoadSlot(7, hwnd, g_testSceneCharacters[1]);
    s.blend = std::make_unique<CBlend>();
    // The characters do not change, so they are merged into slot 20 once and each call lays down
    // that single layer.
    CDib* layer = ClearSurface(20, hwnd);
    ComposeCharacterAt(*s.blend, layer, cdib[3], 100);
    ComposeCharacterAt(*s.blend, layer, cdib[7], 300);
    s.rain.Seed();
    s.state = 1;
  }
  // Drawn from back to front: the rain falls before the background but behind the characters and
  // the window.
  Show(cdib[1]);
  s.rain.Draw(cdib[2], cdib[4], Now());
  BltRectAlpha(Back(), 0, 0, cdib[20], 0, 0, 800, 600);
  ShowAlpha(cdib[10], 0, 480);
  return true;
}

// --- transition browser ---------------------------------------------------------

namespace {

// Effects the browser passes over when stepping in either direction.
bool BrowserSkips(int effect) { return effect == 32 || effect == 36 || effect == 37 || effect == 68; }

// frames counts the drawn steps of one run for the title. replays decides which of the two
// pictures comes next.
struct STransitionScene {
  uint8_t state = 0;
  int effect = 0;
  int frames = 0;
  int replays = 0;
  uint32_t start = 0;
  RECT repaint{0, 0, 800, 600};
} g_transitionScene;

// Returns the rule picture an effect needs, or null for none. Effects 40 to 59 map to mask01 to
// mask20, so 45 gives mask06. That name is written into buf, which must stay alive while the
// result is used.
const char* RuleFor(int effect, char* buf, size_t size) {
  if (effect >= 40 && effect <= 59) {
    std::snprintf(buf, size, "bmp\\mask%02d.bmp", effect - 39);
    return buf;
  }
  if (effect == 69) return "bmp\\mask30.bmp";
  if (effect == 70) return "bmp\\mask31.bmp";
  return nullptr;
}

}  // namespace

// Brings the number into range first, negative ones included, then steps until it finds an effect
// that is not skipped: 35 forward gives 38, and 38 backward gives 35. A direction of 0 counts as
// forward.
int StepTransitionEffect(int effect, int direction) {
  const int step = direction < 0 ? -1 : 1;
  int e = ((effect % TRANSITION_COUNT) + TRANSITION_COUNT) % TRANSITION_COUNT;
  do {
    e = (e + step + TRANSITION_COUNT) % TRANSITION_COUNT;
  } while (BrowserSkips(e));
  return e;
}

// Goes through four states: load and start the clock, play, finish on the whole picture and
// report, then wait for a button.
bool RunTransitionTest(HWND hwnd) {
  STransitionScene& s = g_transitionScene;
  char title[64];
  switch (s.state) {
    case 0: {
      s.repaint = RECT{0, 0, 800, 600};
      std::snprintf(title, sizeof title, "%d", s.effect);
      SetTitle(hwnd, title);
      // Filled only when absent, since slot 0 normally holds the picture the last run ended on and
      // is where this one starts.
      if (!cdib[0]) NewFilledSlot(0, hwnd, 0);
      // Alternates the two pictures from run to run, so that a replay has a visible change to
      // show.
      LoadSlot(1, hwnd, s.replays % 2 == 0 ? "bmp\\e035.bmp" : "bmp\\e037.bmp");
      ++s.replays;
      char buf[32];
      if (const char* rule = RuleFor(s.effect, buf, sizeof buf)) {
        delete g_dibMask;
        g_dibMask = new CDib();
        g_dibMask->LoadFile(hwnd, rule);
      }
      s.frames = 0;
      s.start = Now();
      s.state = 1;
      break;
    }
    case 1: {
      const int32_t duration = s.effect >= 40 && s.effect <= 59 ? 2000 : 1000;
      const int32_t e = Since(s.start);
      // Holding Ctrl cuts the transition short and goes straight to the finished picture.
      const bool ctrl = g_mouseState && g_mouseState->ctrlKey;
      if (e < duration && !ctrl) {
        // Time is below the duration here, so progress stays under 256: 500 of 1000 ms gives 128.
        // State 2 shows the complete picture.
        DrawTransition(s.effect, Back(), cdib[1], cdib[0], 0, 0, 0, 0, 800, 600, int(int64_t{e} * 256 / duration),
                       0);
        ++s.frames;
        break;
      }
      s.state = 2;
      break;
    }
    case 2:
      if (s.effect == 32) {
        delete g_dibMask;
        g_dibMask = nullptr;
      }
      // The new picture becomes the start of the next run; for effect 34 no copy is made here.
      if (s.effect != 34) BltRect(cdib[0], 0, 0, cdib[1], 0, 0, 800, 600);
      Show(cdib[1]);
      // Shows the effect and the number of frames drawn, a simple measure of how fast it runs.
      std::snprintf(title, sizeof title, "%d:%d", s.effect, s.frames);
      SetTitle(hwnd, title);
      s.state = 3;
      break;
    case 3: {
      CMouseState* m = g_mouseState;
      if (!m) break;
      // Left replays the effect, right goes to the next and middle to the previous. Clearing the
      // flag makes one press count once; without it the scene would restart on later calls.
      if (m->leftButton) {
        m->leftButton = 0;
        s.state = 0;
      } else if (m->rightButton) {
        m->rightButton = 0;
        s.effect = StepTransitionEffect(s.effect, 1);
        s.state = 0;
      } else if (m->middleButton) {
        m->middleButton = 0;
        s.effect = StepTransitionEffect(s.effect, -1);
        s.state = 0;
      }
      break;
    }
    default: break;
  }
  plat::InvalidateRect(hwnd, &s.repaint);
  return true;
}

// --- point field ------------------------------------------------------------------

namespace {

constexpr int kPoints = 198;

// drawn and hasDrawn remember what to restore, so a call repaints small squares instead of the
// whole background. A rectangle is meaningful only while its flag is set.
struct SPointScene {
  uint8_t state = 0;
  SView3D view;
  int offset = 300;
  SPoint3D points[kPoints];
  RECT drawn[kPoints];  // the square each point covered last
  bool hasDrawn[kPoints] = {};
} g_pointScene;

// From -800 to 799, the same span that z runs through.
int RandomCoordinate() { return Random(1600) - 800; }

}  // namespace

bool RunPointFieldTest(HWND hwnd) {
  SPointScene& s = g_pointScene;
  if (s.state == 0) {
    LoadSlot(1, hwnd, "bmp\\bg01a.bmp");
    delete g_dibParticle;
    g_dibParticle = new CDib();
    // The particle picture is a small soft dot of the game's system art.
    g_dibParticle->LoadFile(hwnd, "system\\particle.bmp");
    s.view = SView3D{400, 0.0, 0.0};
    s.offset = 300;
    for (int i = 0; i < kPoints; ++i) {
      s.points[i] = SPoint3D{};
      s.points[i].x = RandomCoordinate();
      s.points[i].y = RandomCoordinate();
      s.points[i].z = RandomCoordinate();
      s.hasDrawn[i] = false;
    }
    // The full background is drawn only now; later calls count on the back buffer keeping it
    // between the squares.
    Show(cdib[1]);
    s.state = 1;
  }
  // The squares of the last call go back to the background first.
  for (int i = 0; i < kPoints; ++i) {
    if (!s.hasDrawn[i]) continue;
    const RECT& r = s.drawn[i];
    BltRect(Back(), r.left, r.top, cdib[1], r.left, r.top, r.right - r.left, r.bottom - r.top);
    s.hasDrawn[i] = false;
  }
  // The button flags are not cleared here, unlike in the click-driven scenes: the view turns by
  // 0.01 in each call that finds one set.
  if (CMouseState* m = g_mouseState) {
    if (m->leftButton) CView3D::AddAngles(s.view, 0.01, 0);
    if (m->rightButton) CView3D::AddAngles(s.view, -0.01, 0);
  }
  if (CKeyState* k = g_keyState) {
    if (k->leftKey) CView3D::AddAngles(s.view, 0, 0.01);
    if (k->rightKey) CView3D::AddAngles(s.view, 0, -0.01);
    if (k->upKey) --s.offset;
    if (k->downKey) ++s.offset;
  }
  const int pw = WidthOf(g_dibParticle), ph = HeightOf(g_dibParticle);
  for (int i = 0; i < kPoints; ++i) {
    SPoint3D& p = s.points[i];
    // A point crosses the whole depth in about 800 calls. It then returns to -800 with a new x and
    // y, so it does not repeat its path.
    p.z += 2;
    if (p.z > 799) {
      p.z = -800;
      p.x = RandomCoordinate();
      p.y = RandomCoordinate();
    }
    // A point in the eye's plane has no place on the screen this call.
    if (!CView3D::ProjectPoint(s.view, p)) continue;
    // Size falls by 4 for each unit of depth: depth 1 gives 12 pixels, and depth 4 gives 0 and is
    // skipped. The limit of 64 keeps very near points from covering the screen.
    const int size = int(16 - 4 * p.depth);
    if (size <= 0 || size > 64 || pw <= 0) continue;
    const int x = 400 + p.screenX - size / 2, y = s.offset + p.screenY - size / 2;
    // A point wholly outside the screen is left undrawn with its flag clear, so the next call has
    // nothing to restore for it.
    if (x + size <= 0 || y + size <= 0 || x >= 800 || y >= 600) continue;
    // Bigger points are also stronger: size 12 gives level 133, and from size 24 the level stays
    // at 255.
    BltStretchAlphaLevel(Back(), x, y, size, size, g_dibParticle, 0, 0, pw, ph, Level(11.0 * size + 1));
    // The remembered square is at least 16 by 16, even for a smaller dot, and grows with larger
    // ones.
    s.drawn[i] = RECT{x, y, x + 16 > x + size ? x + 16 : x + size, y + 16 > y + size ? y + 16 : y + size};
    s.hasDrawn[i] = true;
  }
  char title[128];
  const SPoint3D& p0 = s.points[0];
  std::snprintf(title, sizeof title, "<%d> [%.2f] point[%4d:%4d][%.2f]", s.offset, s.view.yaw, p0.screenX,
                p0.screenY, p0.depth);
  plat::SetWindowText(hwnd, title);
  return true;
}

// --- rotate and map -----------------------------------------------------------------

namespace {

// phase runs from 0 to 511 and drives the turn, the stretch and the fade together.
struct SSurfaceScene {
  uint8_t state = 0;
  int phase = 128;
  int mode = 2;  // nothing changes it
} g_surfaceScene;

}  // namespace

bool RunSurfaceTest(HWND hwnd) {
  SSurfaceScene& s = g_surfaceScene;
  if (s.state == 0) {
    LoadSlot(1, hwnd, "bmp\\bg13a.bmp");
    LoadSlot(3, hwnd, g_testSceneCharacters[0]);
    LoadSlot(6, hwnd, "bmp\\bg01a.bmp");
    // Slot 6 is a canvas: the loaded picture only lends it a size and is cleared at once. If the
    // file is missing, an 800 by 600 surface takes its place.
    if (WidthOf(cdib[6]) == 0) RemakeSlot(6, hwnd, 800, 600);
    cdib[6]->Fill(0, nullptr);
    s.phase = 128;
    s.state = 1;
  }
  Show(cdib[1]);
  cdib[6]->Fill(0, nullptr);
  const int p = s.phase;
  // Rises to 255 in the first half of the cycle and falls back in the second, so nothing jumps
  // when phase wraps from 508 to 0.
  const int t = p < 256 ? p : 511 - p;
  CDib* chara = cdib[3];
  const int w = WidthOf(chara), h = HeightOf(chara);
  if (w > 0 && h > 0) {
    const RECT src{0, 0, w, h};
    if (s.mode == 1) {
      cdib[6]->RotateZoom(chara, &src, 400, 300, p % 256, 0x10000, 4, nullptr);
    } else {
      // One cycle is a full turn, and phase 128 is 90 degrees. The width scales with t and the
      // height against it: at t = 128 the picture is half as wide and one and a half times as
      // high.
      const double a = p * kPi / 256, ca = std::cos(a), sa = std::sin(a);
      const double hw = w / 2.0 * t / 256, hh = h / 2.0 * (512 - t) / 256;
      const double cx[4] = {-hw, hw, hw, -hw}, cy[4] = {-hh, -hh, hh, hh};
      // Source corners name the last pixel, hence w - 1 and h - 1. Both quads list their corners
      // in the same order, from the top left by way of the top right; changing one alone would
      // twist the picture.
      POINT dq[4], sq[4] = {{0, 0}, {w - 1, 0}, {w - 1, h - 1}, {0, h - 1}};
      for (int k = 0; k < 4; ++k)
        dq[k] = POINT{int(std::lround(400 + cx[k] * ca - cy[k] * sa)), int(std::lround(300 + cx[k] * sa + cy[k] * ca))};
      cdib[6]->MapQuad(chara, sq, dq, nullptr, 0);
    }
  }
  // The two factors add up to 255, so one side fades exactly as the other comes up.
  Back()->BltAlphaBlend(cdib[6], 0, 0, Factor(t > 255 ? 255 : t), Factor(255 - (t > 255 ? 255 : t)), nullptr,
                        nullptr, nullptr);
  // Steps of 4 make a cycle 128 calls long, whatever time they take.
  s.phase = (s.phase + 4) % 512;
  return true;
}

// --- blit modes -------------------------------------------------------------------------

namespace {

// b selects the blended calls and takes precedence over f. a picks the alpha form of either; with
// b and f both off, BltKey is used and a changes nothing.
struct SBlitScene {
  uint8_t state = 0;
  bool a = false, b = false, f = false;
  std::unique_ptr<CGlyphFont> font;
} g_blitScene;

void Label(CGlyphFont* font, int x, int y, const char* text, bool on) {
  if (font) font->DrawChar(Back(), x, y, text, on ? 0xFF0000 : 0xFFFFFF);
}

}  // namespace

bool RunBlitModeTest(HWND hwnd) {
  SBlitScene& s = g_blitScene;
  if (s.state == 0) {
    LoadSlot(1, hwnd, "bmp\\bg01a.bmp");
    LoadSlot(3, hwnd, g_testSceneCharacters[0]);
    LoadSlot(10, hwnd, "system\\window.bmp");
    s.font = std::make_unique<CGlyphFont>(hwnd);
    s.font->SetFont(16, 0);
    s.state = 1;
  }
  if (CMouseState* m = g_mouseState; m && m->leftButton) {
    // A click is taken as it is seen: one press, one toggle.
    m->leftButton = 0;
    // The hit boxes are the 16-pixel rows where the labels are drawn further down; move the two
    // together.
    if (m->x >= 10 && m->x <= 25) {
      if (m->y >= 16 && m->y <= 31) s.a = !s.a;
      else if (m->y >= 32 && m->y <= 47) s.b = !s.b;
      else if (m->y >= 48 && m->y <= 63) s.f = !s.f;
    }
  }
  Back()->BltKey(cdib[1], 0, 0, nullptr, nullptr, nullptr);
  CDib* chara = cdib[3];
  const int h = HeightOf(chara);
  // Drawn from right to left, so where wide pictures overlap the left one lies on top.
  for (int x : {500, 300, 100}) {
    const int y = 600 - h;
    if (s.b) {
      if (s.a) Back()->BltAlphaBlend(chara, x, y, Factor(128), Factor(128), nullptr, nullptr, nullptr);
      else Back()->BltBlend(chara, x, y, Factor(128), Factor(128), nullptr, nullptr, nullptr);
    } else if (s.f) {
      if (s.a) Back()->BltAlpha(chara, x, y, nullptr, nullptr, nullptr);
      else Back()->Blt(chara, x, y, nullptr, nullptr, nullptr);
    } else {
      Back()->BltKey(chara, x, y, nullptr, nullptr, nullptr);
    }
  }
  Label(s.font.get(), 10, 16, "A", s.a);
  Label(s.font.get(), 10, 32, "B", s.b);
  Label(s.font.get(), 10, 48, "F", s.f);
  ShowAlpha(cdib[10], 0, 480);
  return true;
}

// --- message window prototype -----------------------------------------------------------

namespace {

// n and m are the face cells shown on the first and second character. dirty asks for the layer to
// be composed again after either changes.
struct STextScene {
  uint8_t state = 0;
  int n = 0, m = 0;
  bool dirty = true;
  std::unique_ptr<CBlend> blend;
  SRain rain;
} g_textScene;

// Face cell k of a sheet, five a row, laid at (x, y) over the character.
void ComposeFace(CBlend& blend, CDib* dst, CDib* sheet, int k, int cw, int ch, int x, int y) {
  // Cell 7 of a sheet with 120 by 84 cells is column 2, row 1, so it is read from (240, 84).
  blend.ComposeLayer(dst, x, y, sheet, cw * (k % 5), ch * (k / 5), cw, ch, 0);
}

// Clears the layer before composing, or the previous face would remain under the new one. Each
// face goes on after its character and is placed from that picture's width, which keeps it 224
// pixels right of the first one's left edge and 170 right of the second's.
void ComposeStage(STextScene& s) {
  CDib* layer = cdib[20];
  layer->Fill(0, nullptr);
  CDib* c1 = cdib[3];
  CDib* c2 = cdib[7];
  const int w1 = WidthOf(c1), w2 = WidthOf(c2);
  ComposeCharacter(*s.blend, layer, c1, 200);
  ComposeFace(*s.blend, layer, cdib[8], s.n, 120, 84, 424 - w1 / 2, 160);
  ComposeCharacter(*s.blend, layer, c2, 600);
  ComposeFace(*s.blend, layer, cdib[9], s.m, 106, 94, 770 - w2 / 2, 176);
  s.dirty = false;
}

// Two lines of 28 characters into the window picture.
void DrawNarration(CDib* window) {
  // Writes into the window picture itself, so it must run once after each load; a second run would
  // draw over the first text.
  if (!g_glyphFont || !window) return;
  const uint8_t* p = reinterpret_cast<const uint8_t*>(g_testSceneNarration);
  for (int line = 0; line < 2 && *p; ++line) {
    int x = 52;
    const int y = 16 + 34 * line;
    for (int k = 0; k < 28 && *p; ++k) {
      char ch[3] = {char(p[0]), 0, 0};
      // These ranges are the cp932 lead bytes. A lead byte right before the end of the text is
      // taken as a single byte, so the pointer cannot step over the terminator.
      const bool wide = (p[0] >= 0x81 && p[0] <= 0x9F) || (p[0] >= 0xE0 && p[0] <= 0xFC);
      if (wide && p[1]) ch[1] = char(p[1]);
      p += ch[1] ? 2 : 1;
      // DrawChar returns the advance, so narrow and wide characters can be mixed on a line.
      x += g_glyphFont->DrawChar(window, x, y, ch, 0xFFFFFF);
    }
  }
}

}  // namespace

bool RunTextWindowTest(HWND hwnd) {
  STextScene& s = g_textScene;
  if (s.state == 0) {
    LoadSlot(1, hwnd, "bmp\\bg01a.bmp");
    LoadSlot(2, hwnd, "bmp\\rain.bmp");
    LoadSlot(4, hwnd, "bmp\\rain-drop01.bmp");
    LoadSlot(5, hwnd, "bmp\\test.bmp");
    LoadSlot(10, hwnd, "system\\window.bmp");
    LoadSlot(3, hwnd, g_testSceneCharacters[0]);
    LoadSlot(7, hwnd, g_testSceneCharacters[1]);
    LoadSlot(8, hwnd, g_testSceneFaces[0]);
    LoadSlot(9, hwnd, g_testSceneFaces[1]);
    s.blend = std::make_unique<CBlend>();
    ClearSurface(20, hwnd);
    if (g_glyphFont) g_glyphFont->SetFont(24, 0);
    DrawNarration(cdib[10]);
    s.n = s.m = 0;
    s.dirty = true;
    s.rain.Seed();
    s.state = 1;
  }
  // Composing is costlier than laying the finished layer, so it waits for a change. Clicks are
  // read after drawing, and a new face appears in the next call.
  if (s.dirty) ComposeStage(s);
  Show(cdib[1]);
  s.rain.Draw(cdib[2], cdib[4], Now());
  BltRectAlpha(Back(), 0, 0, cdib[20], 0, 0, 400, 600);
  ShowAlpha(cdib[10], 0, 480);
  if (CMouseState* m = g_mouseState) {
    if (m->leftButton) {
      m->leftButton = 0;
      // Wraps after cell 10, and the other sheet after cell 13, both in the third row of five.
      s.n = (s.n + 1) % 11;
      s.dirty = true;
    }
    if (m->rightButton) {
      m->rightButton = 0;
      s.m = (s.m + 1) % 14;
      s.dirty = true;
    }
  }
  return true;
}

// --- blur ------------------------------------------------------------------------------

namespace {

struct SBlurScene {
  uint8_t state = 0;
} g_blurScene;

}  // namespace

bool RunBlurTest(HWND hwnd) {
  SBlurScene& s = g_blurScene;
  // The blur is drawn once and later calls leave the back buffer alone, so the result stays only
  // while nothing else draws there.
  if (s.state != 0) return true;
  LoadSlot(1, hwnd, "bmp\\bg13a.bmp");
  CBlend blend;
  blend.BlurVerticalPairs(Back(), 0, 0, cdib[1], 0, 0, 800, 600, 28);
  s.state = 1;
  return true;
}

// --- wobbling scroll ----------------------------------------------------------------------

namespace {

constexpr int32_t kWobbleMs = 2500;

struct SScrollScene {
  uint8_t state = 0;
  uint32_t start = 0;
} g_scrollScene;

}  // namespace

// Shows a large picture at offset (400, 400), swings the view once along a diagonal and lets it
// settle there; a click plays it again.
bool RunScrollTest(HWND hwnd) {
  SScrollScene& s = g_scrollScene;
  switch (s.state) {
    case 0:
      LoadSlot(1, hwnd, "bmp\\e027.bmp");
      Show(cdib[1], 400, 400);
      s.start = Now();
      s.state = 1;
      break;
    case 1: {
      const int32_t e = Since(s.start);
      if (e >= kWobbleMs) {
        Show(cdib[1], 400, 400);
        s.state = 2;
        break;
      }
      // d makes one full turn while r shrinks from 300 to 0. At 625 ms d is 90, r is about 185,
      // and the view stands at (585, 215). Both factors reach zero at the end, so the final
      // picture follows without a jump.
      const double d = e * 360.0 / kWobbleMs;
      const double r = 300 - 300 * std::sin(d / 4 * kPi / 180);
      const int g = int(r * std::sin(d * kPi / 180));
      Show(cdib[1], 400 + g, 400 - g);
      break;
    }
    case 2:
      if (g_mouseState && g_mouseState->leftButton) {
        g_mouseState->leftButton = 0;
        s.start = Now();
        s.state = 1;
      }
      break;
    default: break;
  }
  return true;
}

// --- the table and the reset ---------------------------------------------------------------

const STestScene g_testScenes[9] = {
    {"rain", RunRainTest},     {"transition", RunTransitionTest}, {"points", RunPointFieldTest},
    {"surface", RunSurfaceTest}, {"blit", RunBlitModeTest},       {"textwindow", RunTextWindowTest},
    {"blur", RunBlurTest},     {"scroll", RunScrollTest},         {"reel", RunDemoSequence},
};

// Names must match exactly, case included; a null or unknown name gives null.
TestSceneFn FindTestScene(const char* name) {
  if (!name) return nullptr;
  for (const STestScene& s : g_testScenes)
    if (std::strcmp(s.name, name) == 0) return s.run;
  return nullptr;
}

// Fresh structs put every scene back to state 0 and free the blends and the font they own. The
// particle picture is a plain pointer, so it is deleted and cleared by hand, which makes a second
// call harmless. Pictures in the cdib slots stay until a scene loads over them.
void ResetTestScenes() {
  g_rainScene = SRainScene{};
  g_transitionScene = STransitionScene{};
  g_pointScene = SPointScene{};
  g_surfaceScene = SSurfaceScene{};
  g_blitScene = SBlitScene{};
  g_textScene = STextScene{};
  g_blurScene = SBlurScene{};
  g_scrollScene = SScrollScene{};
  delete g_dibParticle;
  g_dibParticle = nullptr;
  ResetReel();
}
