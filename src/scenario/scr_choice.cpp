// The choice menu: the commands that build the list of answers and the step
// that shows it over the frozen game screen, lets the player pick one with
// the mouse, the keys or the wheel, and remembers the answer taken.
#include <cstdlib>
#include <cstring>

#include "assets/config.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/crt_rand.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_text.h"
#include "scenario/scr_util.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/sysinfo.h"
#include "state/timed_step.h"

namespace {

using scr_util::DeleteSe;
using scr_util::DeleteVoice0;
using scr_util::Now;
using scr_util::SetMode;
using scr_util::SetRepaintWhole;

// Rows of SConfigData::choiceTaken.
constexpr int kChoiceSets = static_cast<int>(sizeof g_config.choiceTaken / sizeof g_config.choiceTaken[0]);

constexpr int kBoxLeft = 157;
constexpr int kBoxWidth = 507;
constexpr int kBoxHeight = 72;
constexpr int kBoxPitch = 76;
// Cells of the select sheet.
constexpr int kFrameCellY = 0;
constexpr int kLitCellY = 72;
constexpr int kPlainCellY = 144;
// The sparkle cell of the click-wait sheet.
constexpr int kSparkleCellX = 180;
constexpr int kSparkleCellSize = 60;
constexpr int kSparkleCount = 64;
constexpr uint32_t kSparkleFrameMs = 28;
constexpr uint32_t kGlideMs = 150;
constexpr uint32_t kWheelPauseMs = 300;

struct SChoiceSparkle {
  int16_t x, y;    // from the box's left and top edges
  int16_t size;    // 1..16 pixels
  int16_t sway;    // -16..15 pixels
  int16_t speed;   // 1..3 degrees a frame
  uint32_t phase;  // degrees, 0..179
};

SChoiceSparkle g_choiceSparkles[kSparkleCount];
int32_t g_choiceSparkleTime = 0;  // last sparkle frame; also the glide's start

// The "※　" and "　※" around a taken answer's backlog line.
const char kTakenOpen[] = "\x81\xA6\x81\x40";
const char kTakenClose[] = "\x81\x40\x81\xA6";
// "Quit the scene?"
const char kQuitSceneQuestion[] = "\x92\x86\x92\x66\x82\xB5\x82\xDC\x82\xB7\x82\xA9\x81\x48";
const char kStartScript[] = "START.s";

// A fresh pseudo-random value for sparkle i (1-based).
uint32_t SparkleRandom(int i) {
  return static_cast<uint32_t>(CrtRand()) * Now() * static_cast<uint32_t>(i);
}

void SeedSparkleShape(SChoiceSparkle& s, int i) {
  s.size = static_cast<int16_t>((SparkleRandom(i) & 0x0F) + 1);
  s.sway = static_cast<int16_t>(static_cast<int>(SparkleRandom(i) & 0x1F) - 16);
  s.speed = static_cast<int16_t>(SparkleRandom(i) % 3 + 1);
}

void SeedSparkles() {
  for (int i = 1; i <= kSparkleCount; ++i) {
    SChoiceSparkle& s = g_choiceSparkles[i - 1];
    s.x = static_cast<int16_t>(SparkleRandom(i) % 480);
    s.y = static_cast<int16_t>(SparkleRandom(i) % 54);
    SeedSparkleShape(s, i);
    s.phase = SparkleRandom(i) % 90;
  }
}

void MoveSparkles() {
  for (int i = 1; i <= kSparkleCount; ++i) {
    SChoiceSparkle& s = g_choiceSparkles[i - 1];
    s.phase += static_cast<uint32_t>(s.speed);
    s.y = static_cast<int16_t>(s.y - 1);
    if (s.phase >= 180) s.phase = 0;
    if (s.x <= 16 || s.y <= 4 || s.x >= 482) {
      s.y = 54;
      s.x = static_cast<int16_t>(8 + SparkleRandom(i) % 482);
      SeedSparkleShape(s, i);
      s.phase = 0;
    }
  }
}

bool SameAscii(const char* a, const char* b) {
  for (;; ++a, ++b) {
    unsigned char x = static_cast<unsigned char>(*a), y = static_cast<unsigned char>(*b);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == 0) return true;
  }
}

// The first script of the game offers neither the backlog nor the menu.
bool InStartScript() {
  if (!g_app) return false;
  char name[sizeof g_app->scriptName + 1] = {};
  std::memcpy(name, g_app->scriptName, sizeof g_app->scriptName);
  return SameAscii(name, kStartScript);
}

CDib* NewScreenCopy(HWND hwnd, CDib* src) {
  CDib* d = new CDib();
  d->Create(hwnd, 800, 600, 32);
  BltRect(d, 0, 0, src, 0, 0, 800, 600);
  return d;
}

// Appends src to a 256-byte record at *used, cut before a character that
// would not fit whole; the record stays zero-terminated.
void AppendCp932(char* record, int* used, const char* src) {
  constexpr int kLimit = 255;
  for (const char* p = src; *p;) {
    const int n = IsLeadByte(p) && p[1] ? 2 : 1;
    if (*used + n > kLimit) return;
    std::memcpy(record + *used, p, static_cast<size_t>(n));
    *used += n;
    p += n;
  }
}

// The taken answer's line in the App's backlog: no speaker, no voice.
void AddChoiceToBacklog(const char* answer) {
  if (!g_app) return;
  CApp& app = *g_app;
  const int n = app.TakeBacklogRow();
  int used = 0;
  AppendCp932(app.backlogText[n], &used, kTakenOpen);
  AppendCp932(app.backlogText[n], &used, answer ? answer : "");
  AppendCp932(app.backlogText[n], &used, kTakenClose);
  ++app.backlogCount;
}

int ChoiceTopFor(int count) {
  switch (count) {
    case 1: return 210;
    case 2: return 170;
    case 3: return 140;
    default: return 118;
  }
}

}  // namespace

const SScrCommand* CScrEngine::CmdChoiceBegin(const SScrCommand* c) {
  resumePos = const_cast<char*>(reinterpret_cast<const char*>(c));
  for (int j = 0; j < kChoiceMax; ++j) {
    std::free(choiceText[j]);
    choiceText[j] = nullptr;
    choiceTarget[j] = 0;
    choiceLength[j] = 0;
  }
  choiceCount = 0;
  // The menu is built afresh: a game loaded over another step (a message,
  // the menu itself) resumes here with that step's byte still set.
  step = 0;
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdChoiceAdd(const SScrCommand* c) {
  if (choiceCount >= kChoiceMax) return SkipCommand("Too Many Choices", c, choiceCount + 1);
  const SScrCommand* unused = nullptr;
  if (!JumpTarget(c, c->Dword(4), &unused)) return nullptr;
  const int length = c->b2;
  char* text = static_cast<char*>(std::calloc(static_cast<size_t>(length) + 1, 1));
  if (text) std::memcpy(text, c->Text(), static_cast<size_t>(length));
  const int j = choiceCount;
  std::free(choiceText[j]);
  choiceText[j] = text;
  choiceTarget[j] = c->Dword(4);
  choiceLength[j] = static_cast<uint8_t>(length);
  ++choiceCount;
  SetMode(MODE_SCRIPT);
  return c->Next();
}

namespace {

// 1 in the answer's byte of the menu's row: taken in an earlier play.
bool ChoiceTaken(const CScrEngine& e, int answer) {
  if (e.choiceSet >= kChoiceSets || answer < 0 || answer >= kChoiceMax) return false;
  return g_config.choiceTaken[e.choiceSet][answer] == 1;
}

void DrawChoiceText(const CScrEngine& e, int answer) {
  const char* text = e.choiceText[answer];
  if (!text || !g_glyphFont) return;
  CDib* back = cdib[CDIB_BACK_BUFFER];
  const uint32_t colour = ChoiceTaken(e, answer) ? 0xA9BBFF : 0xFFFFFF;
  const int length = e.choiceLength[answer];
  int x = 400 - (length / 2) * 12;
  const int y = e.choiceRect[answer].top + 24;
  // Stepped by characters so that a stray single byte cannot pair with the
  // closing zero.
  for (int i = 0; i < length && text[i];) {
    const int n = IsLeadByte(text + i) && text[i + 1] ? 2 : 1;
    x += g_glyphFont->DrawCharDense(back, x, y, text + i, colour);
    i += n;
  }
}

// One box restored from the clean background and drawn plain or lit.
void DrawChoiceBox(const CScrEngine& e, int answer, bool lit) {
  CDib* back = cdib[CDIB_BACK_BUFFER];
  const RECT& r = e.choiceRect[answer];
  BltRect(back, r.left, r.top, g_dibTemp, r.left, r.top, kBoxWidth, kBoxHeight);
  if (g_blend)
    g_blend->ScreenAlpha(back, r.left, r.top, g_dibSelectP, 0, lit ? kLitCellY : kPlainCellY, kBoxWidth, kBoxHeight,
                         255);
  if (lit && g_blend) {
    for (const SChoiceSparkle& s : g_choiceSparkles) {
      const double wave = SinDeg(static_cast<int>(s.phase));
      const int x = r.left + s.x + static_cast<int>(wave * s.sway);
      const int y = r.top + s.y;
      g_blend->StretchAddAlpha(back, x, y, s.size, s.size, g_dibCWait, kSparkleCellX, 0, kSparkleCellSize,
                               kSparkleCellSize, static_cast<int>(255 * wave));
    }
  }
  BltRectAlpha(back, r.left, r.top, g_dibSelectP, 0, kFrameCellY, kBoxWidth, kBoxHeight);
  DrawChoiceText(e, answer);
}

// The command that opened the menu, for the refusal box: the one right
// before pc, found by walking from the begin command's resume point.
const SScrCommand* FindChoiceCommand(const CScrEngine& e) {
  if (!e.resumePos || !e.pc || !e.scriptBase) return nullptr;
  const char* end = e.scriptBase + e.scriptLength;
  const char* at = e.resumePos;
  while (at >= e.scriptBase && at + 4 <= end && at < e.pc) {
    const SScrCommand* c = reinterpret_cast<const SScrCommand*>(at);
    const char* next = reinterpret_cast<const char*>(c->Next());
    if (c->length < 4 || next > end) return nullptr;
    if (next == e.pc) return c->opcode == OP_CHOICE ? c : nullptr;
    at = next;
  }
  return nullptr;
}

// Step 1 of the menu: the hidden window, the backlog, hover, keys and wheel,
// the sparkles of the lit box, the right and the left button.
void InteractWithChoices(CScrEngine& e) {
  CMouseState* m = g_mouseState;
  CKeyState* k = g_keyState;
  CDib* back = cdib[CDIB_BACK_BUFFER];

  if (e.windowHidden) {
    const bool space = k && k->spaceKey;
    if ((m && (m->leftButton || m->rightButton)) || space) {
      if (m) m->leftButton = m->rightButton = 0;
      if (k) k->spaceKey = 0;
      if (g_screenSnapshot) BltRect(back, 0, 0, g_screenSnapshot, 0, 0, 800, 600);
      delete g_screenSnapshot;
      g_screenSnapshot = nullptr;
      SetRepaintWhole();
      if (g_app) plat::InvalidateRect(e.hwnd, &g_app->repaintRect);
      e.windowHidden = 0;
    }
    return;
  }

  const bool startScript = InStartScript();
  if (!startScript && ((m && m->middleButton) || (k && k->leftKey))) {
    delete g_screenSnapshot;
    g_screenSnapshot = NewScreenCopy(e.hwnd, back);
    if (g_app) {
      g_app->prevMode = MODE_CHOICE;
      g_app->mode = MODE_BACKLOG;
    }
    if (m) m->middleButton = 0;
    // Taken like the button, or the held key would reopen the backlog the
    // moment it hands back.
    if (k) k->leftKey = 0;
    return;
  }

  const int count = e.choiceCount;
  e.prevChoiceHover = e.choiceHover;
  e.choiceHover = 0;
  if (m) {
    for (int j = 0; j < count; ++j) {
      const RECT& r = e.choiceRect[j];
      if (m->x >= r.left && m->x < r.right && m->y >= r.top && m->y < r.bottom) {
        e.choiceHover = static_cast<uint8_t>(j + 1);
        break;
      }
    }
  }

  const bool wheelUp = m && m->wheel == -1, wheelDown = m && m->wheel == 1;
  const bool up = (k && k->upKey) || wheelUp;
  const bool down = (k && k->downKey) || wheelDown;
  if (up || down) {
    // With no answer on screen there is nothing to move to.
    if (count > 0) {
      int h = e.choiceHover;
      if (up)
        h = h == 0 ? 1 : h == 1 ? count : h - 1;
      else
        h = h == 0 ? count : h == count ? 1 : h + 1;
      e.choiceHover = static_cast<uint8_t>(h);
      const RECT& r = e.choiceRect[h - 1];
      MoveCursorTo(e.hwnd, r.left + 400, r.top + 30);
    }
    if (wheelUp || wheelDown) plat::SleepMs(kWheelPauseMs);
    if (k) k->upKey = k->downKey = 0;
    if (m) m->wheel = 0;
  }

  if (e.sceneReplay == 1 && e.choiceHover != 0 && !ChoiceTaken(e, e.choiceHover - 1)) e.choiceHover = 0;

  if (e.prevChoiceHover != 0 && e.prevChoiceHover != e.choiceHover && e.prevChoiceHover <= count)
    DrawChoiceBox(e, e.prevChoiceHover - 1, false);

  if (e.choiceHover != 0 && Now() - static_cast<uint32_t>(g_choiceSparkleTime) > kSparkleFrameMs) {
    MoveSparkles();
    g_choiceSparkleTime = static_cast<int32_t>(Now());
    DrawChoiceBox(e, e.choiceHover - 1, true);
  }

  if (!startScript && m && m->rightButton) {
    if (e.sceneReplay) {
      if (plat::MessageBox(kQuitSceneQuestion, "Korvanse", plat::kBoxOkCancel) == plat::kIdOk) {
        DeleteVoice0();
        DeleteSe(g_se[1]);
        SetRepaintWhole();
        SetMode(MODE_SCENE_REPLAY);
        std::free(e.speakerName);
        e.speakerName = nullptr;
        if (g_app) std::memset(g_app->loopSeName, 0, sizeof g_app->loopSeName);
        e.step = 0;
      }
      m->rightButton = 0;
      return;
    }
    DeleteVoice0();
    DeleteSe(g_se[1]);
    delete g_screenSnapshot;
    g_screenSnapshot = NewScreenCopy(e.hwnd, back);
    if (g_app) {
      g_app->prevMode = MODE_CHOICE;
      g_app->mode = MODE_SYSTEM_MENU;
    }
    m->rightButton = 0;
    e.skipMode = e.autoMode = 0;
    std::free(e.speakerName);
    e.speakerName = nullptr;
    return;
  }

  if (m && m->leftButton) {
    m->leftButton = 0;
    if (e.choiceHover != 0) {
      if (!g_config.seOff) PlayClickSound("sys_010.ogg");
      e.step = 2;
    }
  }
}

}  // namespace

void CScrEngine::StepChoice() {
  CMouseState* m = g_mouseState;
  CDib* back = cdib[CDIB_BACK_BUFFER];
  switch (step) {
    case 0: {
      if (choiceSet >= kChoiceSets) {
        // No row of remembered answers for this set: the menu is not shown.
        SkipCommand("Bad Choice Set", FindChoiceCommand(*this), choiceSet);
        return;
      }
      if (g_glyphFont) g_glyphFont->SetFont(24, 0);
      SeedSparkles();
      delete g_dibTemp;
      g_dibTemp = NewScreenCopy(hwnd, back);
      BltRectAlpha(g_dibTemp, 0, 0, g_dibSelectBase, 0, 0, 800, 600);
      BltRect(back, 0, 0, g_dibTemp, 0, 0, 800, 600);
      SetRepaintWhole();
      choiceTop = static_cast<int16_t>(ChoiceTopFor(choiceCount));
      for (int j = 0; j < kChoiceMax; ++j) {
        const int y = choiceTop + kBoxPitch * j;
        choiceRect[j] = j < choiceCount ? RECT{kBoxLeft, y, kBoxLeft + kBoxWidth, y + kBoxHeight} : RECT{0, 0, 0, 0};
        if (j < choiceCount) DrawChoiceBox(*this, j, false);
      }
      choiceHover = prevChoiceHover = 0;
      hoveredButton = prevHoveredButton = 0;
      g_choiceSparkleTime = static_cast<int32_t>(Now());
      if (g_config.cursorToButtons) {
        cursorGoalX = 410;
        cursorGoalY = static_cast<int16_t>(choiceTop + 36);
        cursorFromX = static_cast<int16_t>(m ? m->x : 0);
        cursorFromY = static_cast<int16_t>(m ? m->y : 0);
        step = 6;
      } else {
        step = 1;
      }
      return;
    }
    case 6: {
      const uint32_t p = (Now() - static_cast<uint32_t>(g_choiceSparkleTime)) * 90 / kGlideMs;
      effectLevel = static_cast<uint16_t>(p);
      if (p < 90 && !(m && m->ctrlKey)) {
        const double ease = SinDeg(static_cast<int>(p) + 90);
        MoveCursorTo(hwnd, cursorGoalX + static_cast<int>(ease * (cursorFromX - cursorGoalX)),
                     cursorGoalY + static_cast<int>(ease * (cursorFromY - cursorGoalY)));
      } else {
        MoveCursorTo(hwnd, cursorGoalX, cursorGoalY);
        g_choiceSparkleTime = static_cast<int32_t>(Now());
        if (m) m->leftButton = 0;
        step = 1;
      }
      return;
    }
    case 1:
      InteractWithChoices(*this);
      return;
    case 2: {
      const int a = choiceHover - 1;
      if (a < 0 || a >= choiceCount) {
        step = 1;
        return;
      }
      AddChoiceToBacklog(choiceText[a]);
      pc = scriptBase + choiceTarget[a];
      if (choiceSet < kChoiceSets) g_config.choiceTaken[choiceSet][a] = 1;
      SetRepaintWhole();
      windowShown = 0;
      BltRect(back, 0, 0, cdib[CDIB_SCREEN], 0, 0, 800, 600);
      delete g_dibTemp;
      g_dibTemp = nullptr;
      step = 3;
      return;
    }
    case 3:
      if (m) m->leftButton = 0;
      SetMode(MODE_SCRIPT);
      step = 0;
      return;
    default:
      // Not a step of the menu: build it afresh.
      step = 0;
      return;
  }
}
