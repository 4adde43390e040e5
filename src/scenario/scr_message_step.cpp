// The message steps: a text drawn into the text layer a glyph at a time or
// all at once, the wait for the player, and the steps around them (hidden
// message, in-text voice, crossfade with the window kept, idle).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "assets/config.h"
#include "content/content_tables.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/clock.h"
#include "platform/window.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_text.h"
#include "scenario/scr_util.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"

namespace {

using scr_util::DeleteSe;
using scr_util::DeleteVoice0;
using scr_util::LeftHeld;
using scr_util::Now;
using scr_util::SetMode;

// Runs the message modes as small state machines: a Step method does one step per call, and the
// place in the text, the pen and the ruby state stay in the engine between calls. In the window
// and vertical styles step 0 sorts out speaker names, 1 resets the drawing state, 2 draws, 4 holds
// the pause between glyphs before going back to 2, and 3 waits for the player. The drawing methods
// save textPos before they leave and return a RUN_ code that tells the step whether to pause,
// finish or just come back next tick. AdvanceMessage closes a message by marking it read and
// handing control back to the script.
enum { RUN_GLYPH, RUN_END, RUN_VOICE, RUN_PAGE, RUN_COLUMN };

// Counted in text bytes, not pixels: 46 bytes are 23 double-byte glyphs.
constexpr int kWindowLineBytes = 46;
// Tested with > where the window style uses >=, so a column of double-byte glyphs also turns at 46
// bytes.
constexpr int kColumnBytes = 45;
constexpr int kCaptionLineBytes = 70;

uint8_t Mode() { return g_app ? g_app->mode : 0; }

// The wait after a glyph: (100 - text speed) ms, cut short by a click or Ctrl.
bool CharDelayOver(uint32_t charTime) {
  // The clamp keeps a text speed above 100 from becoming a huge unsigned wait, and the unsigned
  // difference stays right across a wrap of the 32-bit clock. At speed 70 the next glyph comes
  // after more than 30 ms.
  return Now() - charTime > static_cast<uint32_t>(std::max(0, 100 - g_config.textSpeed)) || LeftHeld() ||
         (g_mouseState && g_mouseState->ctrlKey);
}
void ClearLeft() {
  if (g_mouseState) g_mouseState->leftButton = 0;
}

// Bytes of a message text before its zero (texts hold at most 255).
int TextLength(const char* t) { return t ? static_cast<int>(strnlen(t, 255)) : 0; }

// Lays the same glyph over itself the given number of times. The advance is that of one pass, not
// the sum, and without a font 24 keeps the pen moving.
int DrawDense(CDib* target, int x, int y, const char* ch, int times) {
  if (!g_glyphFont) return 24;
  int advance = 0;
  for (int i = 0; i < times; ++i) advance = g_glyphFont->DrawCharDense(target, x, y, ch, 0xFFFFFF);
  return advance;
}

int DrawFixed(CDib* target, int x, int y, const char* ch) {
  if (!g_glyphFont) return 22;
  int advance = 0;
  for (int i = 0; i < 2; ++i) advance = g_glyphFont->DrawCharFixed(target, x, y, ch, 0xFFFFFF);
  return advance;
}

// AppendBacklog fills the slot at backlogCount without raising the count; this makes that entry
// official once the message is really shown. A text that only names the speaker leaves in step 0
// before this call, so the next message overwrites its slot.
void CountBacklogEntry() {
  if (g_app && g_app->backlogCount < kBacklogMax) ++g_app->backlogCount;
}

void CopyScreen(CDib* dst, CDib* src) { BltRect(dst, 0, 0, src, 0, 0, 800, 600); }

// The caller owns the returned copy; callers delete the picture they held before storing this one.
CDib* NewScreenCopy(CDib* src) {
  CDib* d = new CDib();
  d->Create(nullptr, 800, 600, 32);
  CopyScreen(d, src);
  return d;
}

}  // namespace

// Milliseconds to wait before an in-text voice when no earlier voice is playing. The scale jumps
// from 3000 at speed 1 to 1000 at 2; speed 51 gives 1000 * 49 / 98 = 500.
uint32_t VoicePauseMs(int autoSpeed) {
  if (autoSpeed <= 0) return 5000;
  if (autoSpeed == 1) return 3000;
  if (autoSpeed >= 100) return 0;
  // From 1000 ms at speed 2 down to nothing at 100.
  return static_cast<uint32_t>(1000 * (100 - autoSpeed) / 98);
}

// An index outside the flag table counts as unread, so such a text is skipped only with skipAll.
bool CScrEngine::TextIsRead() const {
  return readIndex >= 0 && readIndex < kReadFlagCount && g_config.readFlags[readIndex] != 0;
}

// Ctrl and skip mode pass over read texts; skipAll lifts that limit.
bool CScrEngine::TextIsSkipped() const {
  const bool ctrl = g_mouseState && g_mouseState->ctrlKey;
  return (ctrl || skipMode) && (TextIsRead() || g_config.skipAll);
}

void CScrEngine::AdvanceMessage(bool stopChannels, bool stopVoice) {
  ClearLeft();
  if (stopVoice) DeleteVoice0();
  if (stopChannels) DeleteSe(g_se[1]);
  if (readIndex >= 0 && readIndex < kReadFlagCount) g_config.readFlags[readIndex] = 1;
  if (windowStyle == 1) weatherOn = 0;
  step = 0;
  SetMode(MODE_SCRIPT);
  std::free(speakerName);
  speakerName = nullptr;
  // The button under the cursor belongs to this message's window; what
  // follows tests its own, or has none.
  hoveredButton = prevHoveredButton = 0;
}

// The right button and the hover change that start every tick of the window
// and vertical steps; false when the tick ends there.
bool CScrEngine::StartMessageTick() {
  HandleRightClick();
  prevHoveredButton = hoveredButton;
  hoveredButton = HitTestWindowButton();
  if (hoveredButton != prevHoveredButton) {
    DrawWindowButtonHighlight(hoveredButton, prevHoveredButton);
    return false;
  }
  return true;
}

void CScrEngine::FinishText(bool setDoneTime) {
  // The click that hurried the text to its end must not also advance it in step 3.
  ClearLeft();
  clickWaitFrame = 0;
  clickWaitTime = Now();
  std::memset(g_clickWaitLevel, 0, sizeof g_clickWaitLevel);
  g_clickWaitFading = 0;
  // Auto mode counts its wait from this time; a skipped text leaves the old value in place.
  if (setDoneTime) textDoneTime = Now();
  step = 3;
}

// Picks a 24-pixel cell from a one-row sheet by two decimal digits: "07" is cell 7 at x 168.
// Anything but two digits falls back to cell 0.
void CScrEngine::DrawGaiji(CDib* target, int x, int y, const char* digits, bool alpha) {
  int cell = 0;
  if (digits[0] >= '0' && digits[0] <= '9' && digits[1] >= '0' && digits[1] <= '9')
    cell = (digits[0] - '0') * 10 + (digits[1] - '0');
  if (alpha)
    BltRectAlpha(target, x, y, g_dibGaiji, cell * 24, 0, 24, 24);
  else
    BltRect(target, x, y, g_dibGaiji, cell * 24, 0, 24, 24);
}

// Window styles: from textPos, one glyph (way 3, with the markup before it)
// or to the end (ways 1 and 2).
int CScrEngine::DrawWindowText(const char* text, int len, int way) {
  int p = textPos;
  auto newLine = [&]() {
    penX = 52;
    penY = static_cast<int16_t>(penY + 35);
    lineBytes = 0;
    if (way != 1) ++lineCount;
  };
  while (p < len) {
    const char c = text[p];
    if (c == '#') {
      if (RunTextCommand(text, len, p, way != 1)) return RUN_VOICE;
      continue;
    }
    if (c == '<') {
      TakeRubyMark(g_dibWindowText, text, len, p, penX, penY - 12, penX);
      continue;
    }
    const bool two = IsLeadByte(text + p);
    if (two && p + 1 >= len) {  // a lead byte without its pair ends the text
      p = len;
      break;
    }
    penX = static_cast<int16_t>(penX + DrawDense(g_dibWindowText, penX, penY, text + p, 2));
    if (two) {
      p += 2;
      lineBytes = static_cast<uint8_t>(lineBytes + 2);
      if (p + 3 < len && IsGaijiMark(text + p)) {
        DrawGaiji(g_dibWindowText, penX + 2, penY, text + p + 2, true);
        penX = static_cast<int16_t>(penX + 26);
        p += 4;
        lineBytes = static_cast<uint8_t>(lineBytes + 4);
      }
      if (p + 1 < len && IsNewLineMark(text + p)) {
        p += 2;
        newLine();
      }
      if (lineBytes >= kWindowLineBytes) {
        if (p + 1 < len && IsNoLineStartChar(text + p)) {
          DrawDense(g_dibWindowText, penX, penY, text + p, 2);
          p += 2;
          // A break mark after the kept character is this same break.
          if (p + 1 < len && IsNewLineMark(text + p)) p += 2;
        }
        newLine();
      }
    } else {
      p += 1;
      lineBytes = static_cast<uint8_t>(lineBytes + 1);
      if (lineBytes >= kWindowLineBytes) newLine();
    }
    if (way == 3) break;
  }
  textPos = static_cast<uint8_t>(p);
  return p >= len ? RUN_END : RUN_GLYPH;
}

// A speaker line ("＃name") only names who speaks the next text; true when
// text is one and the step ends there.
bool CScrEngine::TakeSpeakerLine(const char* text, int len) {
  if (len < 2 || !IsSpeakerMark(text)) return false;
  std::free(speakerName);
  speakerName = strdup(text + 2);
  ClearLeft();
  SetMode(MODE_SCRIPT);
  return true;
}

// The in-text command at p, p moved past it; true when it started a voice
// the text stops for (textPos then holds where to go on).
bool CScrEngine::RunTextCommand(const char* text, int len, int& p, bool stopForVoice) {
  p = std::min(DoTextCommand(text + p, p), len);
  if (!stopForVoice || Mode() != MODE_VOICE) return false;
  textPos = static_cast<uint8_t>(p);
  return true;
}

// A '<' at p: the first opens a ruby group at the pen, the second draws its
// reading over the base drawn since.
void CScrEngine::TakeRubyMark(CDib* target, const char* text, int len, int& p, int startX, int y, int endX) {
  if (!rubyOpen) {
    rubyStartX = static_cast<int16_t>(startX);
    rubyY = static_cast<int16_t>(y);
    rubyOpen = 1;
    ++p;
  } else {
    rubyEndX = static_cast<int16_t>(endX);
    p = std::min(DrawRuby(target, text + p, p), len);
    rubyOpen = 0;
  }
}

void CScrEngine::StepMessage(const char* text) { StepWindowStyles(text, false); }

// The window and vertical styles run the same steps: 0 takes a speaker line
// or readies the text layer, 1 puts the pen at the start, 2 draws the text a
// glyph a tick (all at once when skipped, held or at full speed), 3 waits
// for the player, 4 is the pause after a glyph.
void CScrEngine::StepWindowStyles(const char* text, bool vertical) {
  if (!StartMessageTick()) return;
  if (!text) text = "";
  const int len = TextLength(text);
  switch (step) {
    case 0:
      // An unread text ends skipping unless every text may be skipped.
      if (skipMode && !g_config.skipAll && !TextIsRead()) {
        skipMode = 0;
        buttonActive = 0;
      }
      if (TakeSpeakerLine(text, len)) return;
      if (!vertical) {
        if (g_dibWindowW) BltRect(g_dibWindowText, 0, 0, g_dibWindowW, 0, 0, g_dibWindowW->GetWidth(), g_dibWindowW->GetHeight());
        speakerIndex = static_cast<uint8_t>(FindSpeakerIndex(speakerName));
        windowShown = 1;
      }
      step = 1;
      return;
    case 1:
      if (vertical) {
        std::free(speakerName);
        speakerName = nullptr;
        penY = 12;
        textPos = lineBytes = 0;
        ++lineCount;
        hoveredButton = prevHoveredButton = 0;
        windowShown = 1;
      } else {
        textPos = lineBytes = lineCount = 0;
        penX = 52;
        penY = 16;
      }
      rubyOpen = 0;
      CountBacklogEntry();
      step = 2;
      return;
    case 2: {
      const int way = TextIsSkipped() ? 1 : ((LeftHeld() && !buttonActive) || g_config.textSpeed >= 100) ? 2 : 3;
      const int r = vertical ? DrawVerticalText(text, len, way) : DrawWindowText(text, len, way);
      if (r == RUN_VOICE) {
        if (way == 2) voicePending = 0;
        return;
      }
      // A page break has set its own step; a new column goes on next tick.
      if (r == RUN_PAGE || r == RUN_COLUMN) return;
      if (r == RUN_END) {
        FinishText(way != 1);
      } else if (g_config.textSpeed < 100) {
        charTime = Now();
        step = 4;
      }
      return;
    }
    case 3:
      WaitForAdvance(text, false);
      return;
    case 4:
      if (CharDelayOver(charTime)) step = 2;
      return;
    default:
      step = 0;
      return;
  }
}

// Step 3 of every style: show a hidden window, hide it, open the backlog,
// advance on a click, a skip or in auto mode.
void CScrEngine::WaitForAdvance(const char*, bool caption) {
  const bool vertical = windowStyle == 1;
  CMouseState* m = g_mouseState;
  CKeyState* k = g_keyState;
  const bool space = k && k->spaceKey;
  if (windowHidden) {
    if ((m && (m->leftButton || m->rightButton)) || space) {
      if (m) m->leftButton = m->rightButton = 0;
      if (k) k->spaceKey = 0;
      CopyScreen(cdib[CDIB_BACK_BUFFER], g_screenSnapshot);
      if (vertical) CopyScreen(cdib[CDIB_SCREEN], g_screenSnapshot);
      delete g_screenSnapshot;
      g_screenSnapshot = nullptr;
      if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
      if (vertical && g_app) plat::InvalidateRect(hwnd, &g_app->repaintRect);
      windowHidden = 0;
      windowShown = 1;
    }
    return;
  }
  if (space) {
    HideWindow(HIDE_BY_KEY);
    return;
  }
  if (m && m->rightButton && g_config.rightClickAction) {
    // The press that hid the window must not show it again on the next tick.
    m->rightButton = 0;
    HideWindow(HIDE_BY_RIGHT);
    return;
  }
  if (!vertical && k && (caption ? k->leftKey : k->pageUpKey)) {
    OpenScreenOverGame(MODE_BACKLOG);
    if (caption) {
      if (m) m->middleButton = 0;
    } else {
      k->pageUpKey = 0;
    }
    return;
  }
  const bool click = m && m->leftButton && !buttonActive && hoveredButton == 0;
  const bool stopVoice = caption || g_config.stopVoiceOnAdvance;
  if (click || TextIsSkipped()) {
    AdvanceMessage(true, stopVoice);
    return;
  }
  if (autoMode) {
    if (g_voice[0]) {
      if (g_voice[0]->IsStopped()) {
        DeleteVoice0();
        ClearLeft();
        AdvanceMessage(false, false);
      }
    } else if (Now() - textDoneTime > static_cast<uint32_t>(std::max(0, 3000 - 30 * g_config.autoSpeed))) {
      AdvanceMessage(false, false);
    }
  }
}

// The vertical style: columns right to left, 45 bytes each.
int CScrEngine::DrawVerticalText(const char* text, int len, int way) {
  int p = textPos;
  auto newColumn = [&]() {
    penX = static_cast<int16_t>(penX - 42);
    penY = 12;
    lineBytes = 0;
    if (way != 1) ++lineCount;
  };
  while (p < len) {
    const char c = text[p];
    if (c == '#') {
      if (RunTextCommand(text, len, p, way != 1)) return RUN_VOICE;
      continue;
    }
    if (c == '<') {
      // Down the column: the reading runs along y, beside the glyphs.
      TakeRubyMark(g_dibWindowText, text, len, p, penY + 22, penX + 24, penY);
      continue;
    }
    if (p + 1 < len && IsPageBreakMark(text + p)) {
      p += 2;
      textPos = static_cast<uint8_t>(p);
      clickWaitTime = Now();
      clickWaitFrame = 0;
      step = 3;
      if (g_dibClickWait) g_dibClickWait->LoadFile(hwnd, "system\\click_wait02.bmp");
      SetMode(MODE_PAGE_WAIT);
      ClearLeft();
      if (way == 1 && g_mouseState) g_mouseState->ctrlKey = 0;
      return RUN_PAGE;
    }
    const bool two = IsLeadByte(text + p);
    if (two && p + 1 >= len) {
      p = len;
      break;
    }
    const int glyphTop = penY;
    penY = static_cast<int16_t>(penY + DrawFixed(g_dibWindowText, penX, penY, text + p));
    p += two ? 2 : 1;
    lineBytes = static_cast<uint8_t>(lineBytes + (two ? 2 : 1));
    if (two) {
      if (p + 3 < len && IsGaijiMark(text + p)) {
        // Under the glyph's 22-pixel cell; the pen then passes it.
        DrawGaiji(g_dibWindowText, penX - 2, glyphTop + 22, text + p + 2, true);
        penY = static_cast<int16_t>(penY + 24);
        p += 4;
        lineBytes = static_cast<uint8_t>(lineBytes + 4);
      }
      if (p + 1 < len && IsNewLineMark(text + p)) {
        p += 2;
        newColumn();
        textPos = static_cast<uint8_t>(p);
        return p >= len ? RUN_END : RUN_COLUMN;
      }
    }
    if (lineBytes > kColumnBytes && p < len) {
      if (p + 1 < len && IsNoLineStartChar(text + p)) {
        DrawFixed(g_dibWindowText, penX, penY, text + p);
        p += 2;
        if (p + 1 < len && IsNewLineMark(text + p)) {
          // The mark after the kept character: its column break, as a mark.
          p += 2;
          newColumn();
          textPos = static_cast<uint8_t>(p);
          return p >= len ? RUN_END : RUN_COLUMN;
        }
      }
      if (p < len) newColumn();
    }
    if (way == 3) break;
  }
  textPos = static_cast<uint8_t>(p);
  if (p >= len) {
    penX = static_cast<int16_t>(penX - 42);
    return RUN_END;
  }
  return RUN_GLYPH;
}

void CScrEngine::StepMessageVertical(const char* text) { StepWindowStyles(text, true); }

// The caption bar: the whole text in one tick, centred lines on the back
// buffer.
void CScrEngine::DrawCaptionText(const char* text, int len) {
  CDib* target = cdib[CDIB_BACK_BUFFER];
  int p = textPos;
  while (p < len) {
    const char c = text[p];
    if (c == '#') {
      if (RunTextCommand(text, len, p, true)) return;
      continue;
    }
    if (c == '<') {
      TakeRubyMark(target, text, len, p, penX, penY - 10, penX);
      continue;
    }
    const bool two = IsLeadByte(text + p);
    if (two && p + 1 >= len) {
      p = len;
      break;
    }
    penX = static_cast<int16_t>(penX + DrawDense(target, penX, penY, text + p, 1));
    const int n = two ? 2 : 1;
    p += n;
    lineBytes = static_cast<uint8_t>(lineBytes + n);
    captionDrawn += n;
    if (two) {
      if (p + 3 < len && IsGaijiMark(text + p)) {
        DrawGaiji(target, penX + 2, penY, text + p + 2, false);
        penX = static_cast<int16_t>(penX + 26);
        p += 4;
        captionDrawn += 4;
      }
      if (p + 1 < len && IsNewLineMark(text + p)) {
        p += 2;
        captionDrawn += 2;
        penY = static_cast<int16_t>(penY + 24);
        penX = static_cast<int16_t>(400 - ((len - captionDrawn) / 2) * 11);
        lineBytes = 0;
      }
    }
    if (lineBytes >= kCaptionLineBytes) {
      if (p + 1 < len && IsNoLineStartChar(text + p)) {
        DrawDense(target, penX, penY, text + p, 1);
        p += 2;
        captionDrawn += 2;
        if (p + 1 < len && IsNewLineMark(text + p)) {
          p += 2;
          captionDrawn += 2;
        }
      }
      penX = 72;
      penY = static_cast<int16_t>(penY + 35);
      lineBytes = 0;
    }
  }
  textPos = static_cast<uint8_t>(p);
  ClearLeft();
  clickWaitFrame = 0;
  clickWaitTime = textDoneTime = Now();
  step = 3;
}

void CScrEngine::StepMessageCaption(const char* text) {
  // The caption bar has no buttons: nothing may stay hovered, or a click
  // would go to a button that is not there.
  hoveredButton = prevHoveredButton = 0;
  if (!text) text = "";
  const int len = TextLength(text);
  switch (step) {
    case 0:
      std::free(speakerName);
      speakerName = nullptr;
      windowShown = 1;
      step = 1;
      return;
    case 1: {
      if (cdib[CDIB_BACK_BUFFER]) {
        RECT bar{0, 490, 800, 600};
        cdib[CDIB_BACK_BUFFER]->Fill(0, &bar);
      }
      if (len <= kCaptionLineBytes) {
        penY = 530;
        penX = static_cast<int16_t>(400 - (len / 2) * 11);
      } else {
        int k = 0;
        while (k + 1 < len && !IsNewLineMark(text + k)) k += 2;
        if (k + 1 >= len) {  // no mark: one line, wrapped where it must
          penY = 530;
          penX = static_cast<int16_t>(400 - (kCaptionLineBytes / 2) * 11);
        } else {
          penY = 518;
          penX = static_cast<int16_t>(400 - (k / 2) * 11);
        }
      }
      textPos = lineBytes = lineCount = 0;
      captionDrawn = 0;
      rubyOpen = 0;
      step = 2;
      return;
    }
    case 2:
      DrawCaptionText(text, len);
      return;
    case 3:
      WaitForAdvance(text, true);
      return;
    default:
      step = 0;
      return;
  }
}

void CScrEngine::StepMessageHidden(const char* text) {
  if (!text) text = "";
  switch (step) {
    case 0:
      if (TakeSpeakerLine(text, TextLength(text))) return;
      step = 1;
      return;
    case 1:
      CountBacklogEntry();
      step = 2;
      return;
    default:
      std::free(speakerName);
      speakerName = nullptr;
      if (readIndex >= 0 && readIndex < kReadFlagCount) g_config.readFlags[readIndex] = 1;
      step = 0;
      SetMode(MODE_SCRIPT);
      return;
  }
}

void CScrEngine::StepVoice() {
  switch (step) {
    case 0:
      // A click cuts off the voice still playing; without one the next voice waits until it has
      // stopped.
      if (LeftHeld()) {
        ClearLeft();
        DeleteVoice0();
        step = 1;
      } else if (g_voice[0]) {
        if (g_voice[0]->IsStopped()) {
          DeleteVoice0();
          ClearLeft();
          step = 1;
        }
      } else if (Now() - textDoneTime > VoicePauseMs(g_config.autoSpeed)) {
        step = 1;
      }
      return;
    case 1:
      DeleteVoice0();
      g_voice[0] = new CVoiceChannel();
      // A file that fails to load only leaves the voice out; the text goes on either way.
      if (g_voice[0]->Load(textVoiceName)) {
        g_voice[0]->Prepare();
        g_voice[0]->Play(false);
      }
      voicePending = 0;
      step = 2;
      return;
    default:
      ClearLeft();
      // Step 2 is the drawing step of the message styles, so the text resumes at textPos instead
      // of starting over.
      step = 2;
      SetMode(MODE_MESSAGE);
      return;
  }
}

void CScrEngine::StepCrossfadeKeepWindow() {
  switch (step) {
    case 0: {
      windowShown = 0;
      if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
      delete g_dibTemp;
      g_dibTemp = NewScreenCopy(cdib[CDIB_STAGE]);
      const int w = g_dibWindow ? g_dibWindow->GetWidth() : 0;
      const int h = g_dibWindow ? g_dibWindow->GetHeight() : 0;
      BltRect(cdib[CDIB_BACK_BUFFER], 0, 480, g_dibTemp, 0, 480, w, h);
      effectStartTime = Now();
      step = 1;
      [[fallthrough]];
    }
    case 1:
      if (CrossfadeTick(g_dibTemp, cdib[CDIB_SCREEN], effectParam, false)) return;
      effectLevel = 255;
      step = 2;
      return;
    case 2:
      CopyScreen(cdib[CDIB_SCREEN], cdib[CDIB_STAGE]);
      CopyScreen(cdib[CDIB_BACK_BUFFER], g_dibTemp);
      step = 3;
      return;
    default:
      step = 0;
      SetMode(MODE_SCRIPT);
      return;
  }
}

void CScrEngine::StepIdle() {}
