/*
 * Runs the message history as a small state machine: build the surfaces, fade in, take input, fade
 * out, then restore the font, free the slots and return to the previous mode. RunFrame performs
 * one state per call, and the state's own code decides when to move on. Four entries show at a
 * time, starting at topEntry; a page redraw lays down the clean background, then a row highlight,
 * then the text. Input works through cursorRow, which UpdateHover derives from the mouse position
 * each frame, so the arrow keys steer by moving the pointer. The cdib slots, the glyph font and
 * the mouse state are shared with other code.
 */
#include "screens/backlog_screen.h"

#include <algorithm>
#include <cstring>

#include "assets/config.h"
#include "assets/paths.h"
#include "content/content_tables.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "gfx/transition.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_text.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "scenario/voice_groups.h"

namespace {

// Surface slots while the backlog is open.
constexpr int kPage = 10;        // the page as shown at the start and before the fade out
constexpr int kBackground = 11;  // screen plus base, no entries: what erasing copies
constexpr int kParts = 12;       // button highlights
constexpr int kRowLit = 13;      // the highlight of a row whose entry has a voice
constexpr int kFirstSlot = 10;
constexpr int kLastSlot = 47;

constexpr int kRowLitW = 718;
constexpr int kRowLitH = 146;
constexpr int kRowPitch = 150;
constexpr int kFontSize = 24;
constexpr int kRubySize = 12;
// The same bounds the message window puts on a size command.
constexpr int kMinTextSize = 8;
constexpr int kMaxTextSize = 96;

constexpr uint32_t kTextColour = 0xFFFFFF;
constexpr uint32_t kChoiceColour = 0xF000FF;

constexpr int kTextLeft = 108;
constexpr int kLineHeight = 34;
// A line ends once it holds more than this many bytes' worth.
constexpr int kLineLimitWide = 45;
constexpr int kLineLimitNarrow = 51;

constexpr int32_t kFadeInMs = 1000;
constexpr int32_t kFadeOutMs = 500;
constexpr int kFadeInEffect = 4;


const char kClickSound[] = "se\\sys_a002.ogg";
const char kCloseSound[] = "sys_a002.ogg";

CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }

bool Inside(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// A taken choice's entry begins with "※".
bool IsChoiceEntry(const char* text) {
  // The two Shift-JIS bytes of the mark. Both are read without a length check, so the caller must
  // have at least two bytes.
  return static_cast<unsigned char>(text[0]) == 0x81 && static_cast<unsigned char>(text[1]) == 0xA6;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// An entry as a terminated string: a row read from a save may lack its zero.
struct SEntry {
  // One byte longer than a 256-byte row, so a row filled to its last byte still gets a terminator
  // at index 256.
  char bytes[257];
  int len;
};

SEntry CopyEntry(const char (&row)[256]) {
  SEntry e;
  std::memcpy(e.bytes, row, 256);
  e.bytes[256] = 0;
  e.len = static_cast<int>(std::strlen(e.bytes));
  return e;
}

// Draws the double-byte characters of a line centred about cx (single bytes
// are passed over), in the backlog's way of centring: 10 or 13 px per byte
// pair of the whole line.
void DrawCentred(CDib* dst, const char* text, int len, int cx, int perPair, int y, uint32_t colour) {
  // With cx 68, 10 px per pair and 8 bytes, x starts at 68 - 3 * 10 = 38 and the first character
  // is drawn at 30. Single bytes count in len although they are not drawn.
  int x = cx - ((len - 2) / 2) * perPair;
  for (int p = 0; p < len;) {
    if (!IsLeadByte(text + p)) {
      ++p;
      continue;
    }
    // A lead byte at the very end has no second byte to draw, so the line stops here.
    if (p + 1 >= len) break;
    x += g_glyphFont->DrawCharDense(dst, x - 8, y, text + p, colour);
    p += 2;
  }
}

}  // namespace


CBacklogScreen::CBacklogScreen() {
  // Counting k from 0, row 2 spans y 302 to 447. The four pixels between two rows belong to
  // neither, so the pointer there selects nothing.
  for (int k = 0; k < 4; ++k) rowRect[k] = RECT{2, 2 + kRowPitch * k, 720, 148 + kRowPitch * k};
  // Button b is reported as cursorRow b + 5: 5 and 6 scroll by one entry, 7 and 8 by four, and 9
  // closes. The three tables share this order, and the drawn position differs from the clickable
  // rectangle.
  static const RECT kButtonRects[5] = {
      {758, 438, 786, 464}, {758, 482, 786, 506}, {758, 382, 786, 418}, {758, 530, 786, 562}, {746, 578, 793, 593}};
  static const int32_t kCells[5][4] = {{0, 60, 52, 50}, {0, 110, 52, 54}, {0, 0, 52, 60}, {0, 164, 52, 60}, {52, 26, 58, 26}};
  static const int32_t kPositions[5][2] = {{746, 426}, {746, 466}, {746, 370}, {746, 516}, {740, 572}};
  std::memcpy(buttonRect, kButtonRects, sizeof buttonRect);
  std::memcpy(buttonCell, kCells, sizeof buttonCell);
  std::memcpy(buttonPos, kPositions, sizeof buttonPos);
}

CBacklogScreen::~CBacklogScreen() {}

// True is returned in every state; the screen is left through the mode that Close sets, not
// through this result.
bool CBacklogScreen::RunFrame(HWND window) {
  switch (state) {
    case 0: Build(window); break;
    case 1: FadeIn(); break;
    case 2: HandleInput(window); break;
    case 3: FadeOut(); break;
    case 4: Close(); break;
    default: break;
  }
  return true;
}

// ------------------------------------------------------------------ states

void CBacklogScreen::Build(HWND window) {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
  // A count restored from a damaged save must not reach past the rows.
  entryCount = g_app ? std::clamp(g_app->backlogCount, 0, kBacklogMax) : 0;

  CDib* background = RemakeSlot(kBackground, window, 800, 600);
  background->FillRect(0, 0, 800, 600, 0);
  if (cdib[CDIB_SCREEN]) BltRect(background, 0, 0, cdib[CDIB_SCREEN], 0, 0, 800, 600);
  {
    // The base picture is needed for this one blend only, so it lives in its own block and is
    // destroyed at its end.
    CDib base;
    base.LoadFile(window, "system\\backlog_base.bmp");
    BltRectAlpha(background, 0, 0, &base, 0, 0, 800, 600);
  }
  LoadSlot(kParts, window, "system\\backlog_p.bmp");
  LoadSlot(kRowLit, window, "system\\backlog_w.bmp");

  lastEntry = lastEntryKeys = entryCount - 1;
  if (g_glyphFont) g_glyphFont->SetFont(kFontSize, 0);
  // Negative with fewer than five entries, hence the separate clamp of topEntry: 3 entries give -2
  // and a top of 0, 12 entries give 7 for both.
  maxTopEntry = entryCount - 5;
  topEntry = std::max(maxTopEntry, 0);

  // The first page is composed in its own slot, not on the back buffer, so that the fade has a
  // finished picture to blend towards.
  CDib* page = RemakeSlot(kPage, window, 800, 600);
  BltRect(page, 0, 0, background, 0, 0, 800, 600);
  DrawPage(page, topEntry);

  fadeStart = ScreenNow();
  state = 1;
}

void CBacklogScreen::FadeIn() {
  if (StepSkipRequested()) {
    if (g_mouseState) g_mouseState->ctrlKey = 0;
    CopyToBackBuffer(cdib[kPage]);
    state = 2;
    return;
  }
  elapsed = ElapsedSince(fadeStart);
  level = StepLevel(elapsed, kFadeInMs);
  if (level < 255) {
    CDib* from = g_screenSnapshot ? g_screenSnapshot : cdib[CDIB_SCREEN];
    if (from && cdib[kPage] && Back())
      DrawTransition(kFadeInEffect, Back(), cdib[kPage], from, 0, 0, 0, 0, 800, 600, level, 0);
    return;
  }
  // The interlace is drawn step by step; its last frame need not be the
  // page itself, so the page is put up whole.
  CopyToBackBuffer(cdib[kPage]);
  state = 2;
}

void CBacklogScreen::HandleInput(HWND window) {
  // Saved before any handler runs, because UpdateHover compares against it to tell whether the
  // highlight must change. The keys still see last frame's cursorRow; the clicks see the fresh
  // one.
  prevCursorRow = cursorRow;
  HandleKeys(window);
  UpdateHover();
  HandleLeftClick();
  HandleRightClick();
}

void CBacklogScreen::FadeOut() {
  CDib* to = g_screenSnapshot ? g_screenSnapshot : cdib[CDIB_SCREEN];
  if (StepSkipRequested()) {
    // A skipped fade still falls through to the final copy, so the screen ends on the target
    // picture and Close comes next.
    if (g_mouseState) g_mouseState->ctrlKey = 0;
  } else {
    elapsed = ElapsedSince(fadeStart);
    level = StepLevel(elapsed, kFadeOutMs);
    if (level < 255) {
      // The return follows even when a surface is missing: the fade then draws nothing but still
      // lasts its full time.
      if (to && cdib[kPage]) FadeToBackBuffer(to, cdib[kPage], level);
      return;
    }
  }
  CopyToBackBuffer(to);
  state = 4;
}

void CBacklogScreen::Close() {
  // Back to 0 so that the next opening starts with Build again.
  state = 0;
  // Drawing the entries changed the shared glyph font, so the font that suits the engine's window
  // style is set again before control goes back.
  if (g_glyphFont) {
    const CScrEngine* e = g_scrEngine;
    const int style = e ? e->windowStyle : 0;
    if (style == 1)
      g_glyphFont->SetFont(22, 1);
    else if (style == 2)
      g_glyphFont->SetFont(22, 0);
    else
      g_glyphFont->SetFont(e && e->fontSize > 0 ? e->fontSize : kFontSize, 0);
  }
  FreeSlots(kFirstSlot, kLastSlot);
  if (g_app) g_app->mode = g_app->prevMode;
}

// ------------------------------------------------------------- interaction

void CBacklogScreen::HandleKeys(HWND window) {
  CKeyState* k = g_keyState;
  // Keys act only when the list can scroll, which takes at least six entries: five give a
  // maxTopEntry of 0, and fewer are caught by lastEntryKeys. The last test ignores keys while a
  // button is hovered and keeps cursorRow - 1 inside the four rows.
  if (!k || maxTopEntry == 0 || lastEntryKeys < 4 || cursorRow > 4) return;
  auto moveCursor = [&]() {
    const RECT& r = rowRect[cursorRow - 1];
    // The target lies inside the row, for example (679, 120) for the first one, so UpdateHover
    // finds the same row from the new pointer position.
    MoveCursorTo(window, r.left + 677, r.top + 118);
  };
  if (k->upKey) {
    if (cursorRow == 1) {
      // Held, it scrolls on every frame.
      if (topEntry > 0) {
        --topEntry;
        RedrawPage(0);
      }
      cursorRow = 1;
    } else {
      // With nothing hovered, up enters at the bottom row and down at the top one.
      cursorRow = cursorRow == 0 ? 4 : static_cast<uint8_t>(cursorRow - 1);
      moveCursor();
      // Clearing the key makes one press move one row; the scrolling branch leaves it set so that
      // holding it repeats.
      k->upKey = 0;
    }
  }
  if (k->downKey) {
    if (cursorRow == 4) {
      if (topEntry < maxTopEntry) {
        ++topEntry;
        RedrawPage(0);
      }
      cursorRow = 1;
    } else {
      cursorRow = cursorRow == 0 ? 1 : static_cast<uint8_t>(cursorRow + 1);
      moveCursor();
      k->downKey = 0;
    }
  }
}

void CBacklogScreen::UpdateHover() {
  // Recomputed from nothing each frame: 0 is no target, 1 to 4 are rows, 5 to 9 buttons. Each loop
  // stops at the first hit, so rows win over buttons.
  cursorRow = 0;
  if (g_mouseState) {
    const int x = g_mouseState->x, y = g_mouseState->y;
    for (int k = 0; k < 4 && !cursorRow; ++k)
      if (Inside(rowRect[k], x, y)) cursorRow = static_cast<uint8_t>(k + 1);
    for (int b = 0; b < 5 && !cursorRow; ++b)
      if (Inside(buttonRect[b], x, y)) cursorRow = static_cast<uint8_t>(b + 5);
  }
  if (cursorRow == prevCursorRow) return;

  // The old highlight goes first, then the new one is drawn.
  if (cursorRow >= 1 && cursorRow <= 4) {
    // A full redraw removes whatever was highlighted before, row or button, and adds the new row's
    // highlight if its entry has a voice.
    RedrawPage(cursorRow);
    return;
  }
  // Coming from a row, or moving to nothing, needs the whole page redrawn. From one button to
  // another only the strip on the right is restored, which leaves the text alone.
  if (prevCursorRow != 0) {
    if (prevCursorRow <= 4 || cursorRow == 0)
      RedrawPage(0);
    else
      BltRect(Back(), 738, 0, cdib[kBackground], 738, 0, 70, 600);
  }
  // The close button always lights up; the four scroll buttons do so only with at least five
  // entries, the same limit HandleLeftClick applies.
  if (cursorRow == 9 || (cursorRow >= 5 && cursorRow <= 8 && lastEntryKeys >= 4)) {
    const int b = cursorRow - 5;
    BltRectAlpha(Back(), buttonPos[b][0], buttonPos[b][1], cdib[kParts], buttonCell[b][0], buttonCell[b][1],
                 buttonCell[b][2], buttonCell[b][3]);
  }
}

void CBacklogScreen::HandleLeftClick() {
  if (!g_mouseState || !g_mouseState->leftButton || cursorRow == 0) return;
  // The click is consumed before it is acted on, so the same press cannot trigger a second action
  // on the next frame.
  g_mouseState->leftButton = 0;
  if (cursorRow <= 4) {
    const int entry = topEntry + cursorRow - 1;
    if (EntryHasVoice(entry) && g_config.voiceOff == 0) ReplayVoice(entry);
    return;
  }
  if (cursorRow == 9) {
    // The closing sound's name has no folder, so the base directory has to point at the sound
    // effects before it is played.
    SetBaseDir(CPathTable::GetPath(PATH_SE));
    PlayClickSound(kCloseSound);
    BeginFadeOut();
    return;
  }
  if (lastEntryKeys < 4) return;
  bool moved = false;
  switch (cursorRow) {
    case 5:
      if (topEntry > 0) {
        PlayClickSound(kClickSound);
        --topEntry;
        moved = true;
      }
      break;
    case 6:
      if (topEntry < maxTopEntry) {
        PlayClickSound(kClickSound);
        ++topEntry;
        moved = true;
      }
      break;
    case 7:
      if (topEntry > 0) {
        // Clamped so that a partial jump lands on the first entry: from a top of 2 the result is
        // 0, not -2.
        topEntry = std::max(topEntry - 4, 0);
        PlayClickSound(kClickSound);
        moved = true;
      }
      break;
    case 8:
      if (topEntry < maxTopEntry) {
        PlayClickSound(kClickSound);
        topEntry = std::min(topEntry + 4, maxTopEntry);
        moved = true;
      }
      break;
    default:
      break;
  }
  if (!moved) return;
  RedrawPage(0);
  // The redraw wiped the button's highlight. With 0 stored here, the next frame sees a change from
  // 0 to the button still under the pointer and draws it again.
  cursorRow = 0;
}

void CBacklogScreen::HandleRightClick() {
  if (!g_mouseState || !g_mouseState->rightButton) return;
  // Unlike the close button, a right click also ends a voice being replayed. It works anywhere on
  // the screen.
  DeleteChannel(g_voice[0]);
  g_mouseState->rightButton = 0;
  BeginFadeOut();
}

void CBacklogScreen::BeginFadeOut() {
  // The page slot still holds the page from the opening. Copying the back buffer makes the fade
  // start from what is shown now, scrolled position and highlight included.
  if (cdib[kPage] && Back()) BltRect(cdib[kPage], 0, 0, Back(), 0, 0, 800, 600);
  fadeStart = ScreenNow();
  state = 3;
}

void CBacklogScreen::RedrawPage(int highlightRow) {
  CDib* back = Back();
  if (!back) return;
  // The order matters: the background erases the old page, the highlight goes on it, and the text
  // comes last so that the highlight cannot cover it.
  RestoreBackground(back, topEntry);
  if (highlightRow >= 1 && highlightRow <= 4 && EntryHasVoice(topEntry + highlightRow - 1)) {
    const RECT& r = rowRect[highlightRow - 1];
    BltRectAlpha(back, r.left, r.top, cdib[kRowLit], 0, 0, kRowLitW, kRowLitH);
  }
  DrawPage(back, topEntry);
}

bool CBacklogScreen::EntryHasVoice(int entry) const {
  // The range check comes before the array access, so callers may pass a row's entry number even
  // when the list is too short to fill that row.
  return g_app && entry >= 0 && entry < entryCount && g_app->backlogVoice[entry][0] != 0;
}

void CBacklogScreen::ReplayVoice(int entry) {
  // Reads g_app without a check; the caller has to ask EntryHasVoice first.
  const SEntry voice = CopyEntry(g_app->backlogVoice[entry]);
  const int volume = VoiceGroupVolume(voice.bytes);
  // A negative volume means the character's group is switched off, so nothing is played and the
  // base directory stays as it was.
  if (volume < 0) return;
  SetBaseDir(CPathTable::GetPath(PATH_VOICE));
  PlayVoiceLine(voice.bytes, volume);
}

// ---------------------------------------------------------------- drawing

void CBacklogScreen::RestoreBackground(CDib* dst, int) {
  if (dst && cdib[kBackground]) BltRect(dst, 0, 0, cdib[kBackground], 0, 0, 800, 600);
}

void CBacklogScreen::DrawPage(CDib* dst, int top) {
  if (!dst || !g_glyphFont || !g_app) return;
  for (int row = 0; row < 4; ++row) {
    const int entry = top + row;
    // Rows past the end of a short list stay empty.
    if (entry < 0 || entry >= entryCount) continue;
    DrawEntry(dst, row, entry);
  }
}

bool CBacklogScreen::AfterScroll(HWND, CDib*, int) { return true; }

void CBacklogScreen::DrawEntry(CDib* dst, int row, int entry) {
  // Set for every entry, because a size command in the previous entry's text may have left another
  // size behind.
  g_glyphFont->SetFont(kFontSize, 0);
  const SEntry speaker = CopyEntry(g_app->backlogSpeaker[entry]);
  if (speaker.len > 0) DrawCentred(dst, speaker.bytes, speaker.len, 68, 10, kRowPitch * row + 10, kTextColour);
  const SEntry text = CopyEntry(g_app->backlogText[entry]);
  // The length test guards the two bytes IsChoiceEntry reads.
  if (text.len >= 2 && IsChoiceEntry(text.bytes))
    DrawCentred(dst, text.bytes, text.len, 378, 13, kRowPitch * row + 66, kChoiceColour);
  else
    DrawEntryText(dst, row, text.bytes, text.len);
}

void CBacklogScreen::DrawEntryText(CDib* dst, int row, const char* text, int len) {
  int x = kTextLeft;
  int y = kRowPitch * row + 42;
  int lineBytes = 0;
  rubyOpen = 0;
  auto newLine = [&]() {
    x = kTextLeft;
    y += kLineHeight;
    lineBytes = 0;
  };
  auto draw = [&](const char* at) { x += g_glyphFont->DrawCharDense(dst, x - 8, y, at, kTextColour); };
  for (int p = 0; p < len;) {
    const char c = text[p];
    if (IsLeadByte(text + p)) {
      if (p + 1 >= len) break;  // a lead byte without its pair
      // Breaks from the message window are dropped, not followed: the text runs on and wraps at
      // the backlog's own line width.
      if (IsPageBreakMark(text + p) || IsNewLineMark(text + p)) {
        p += 2;
        continue;
      }
      draw(text + p);
      p += 2;
      lineBytes += 2;
      // A gaiji is the mark plus two digits, looked for right after a drawn double-byte character.
      // Digits 07 pick cell 7, at x 168 of the sheet. The pen moves 26 px even when no sheet is
      // loaded.
      if (p + 3 < len && IsGaijiMark(text + p) && IsDigit(text[p + 2]) && IsDigit(text[p + 3])) {
        const int cell = (text[p + 2] - '0') * 10 + (text[p + 3] - '0');
        if (g_dibGaiji) BltRectAlpha(dst, x - 6, y, g_dibGaiji, 24 * cell, 0, 24, 24);
        x += 26;
        p += 4;
        lineBytes += 4;
      }
      // The limit is passed at 46 bytes, which is 23 double-byte characters. A character that must
      // not begin a line is then still drawn at the end of this one before the wrap.
      if (lineBytes > kLineLimitWide) {
        if (p + 1 < len && IsNoLineStartChar(text + p)) {
          draw(text + p);
          p += 2;
        }
        newLine();
      }
      continue;
    }
    if (c == '#') {
      p = SkipCommand(text + p, p);
      continue;
    }
    if (c == '<') {
      // Ruby is written as <base<reading>. The first mark only notes where the base text starts;
      // the base is then drawn as normal text until the second mark, which ends it and hands the
      // reading to DrawRubyText.
      if (!rubyOpen) {
        rubyStartX = static_cast<int16_t>(x);
        rubyY = static_cast<int16_t>(y - 12);
        rubyOpen = 1;
        ++p;
      } else {
        rubyEndX = static_cast<int16_t>(x);
        p = DrawRubyText(dst, text + p, p);
        rubyOpen = 0;
      }
      continue;
    }
    draw(text + p);
    ++p;
    if (++lineBytes > kLineLimitNarrow) newLine();
  }
}

int CBacklogScreen::SkipCommand(const char* at, int pos) {
  const STextCommand c = ParseTextCommand(at);
  // Only a closed size command has an effect here; other commands are skipped without being
  // carried out.
  if (c.kind == TEXT_CMD_SIZE && c.closed && g_glyphFont)
    g_glyphFont->SetFont(std::clamp(c.number, kMinTextSize, kMaxTextSize), 0);
  // Moves on by at least one byte, so a command parsed with length 0 cannot hold the caller's loop
  // in place.
  return pos + std::max(c.length, 1);
}

int CBacklogScreen::DrawRubyText(CDib* dst, const char* at, int pos) {
  // The reading: from after this '<' to the '>' (or to the end of the text).
  const char* reading = at + 1;
  // Counts the bytes of the reading, taking double-byte characters whole so that a second byte is
  // never mistaken for '>'. A lead byte just before the terminator counts as one, which keeps the
  // scan inside the string.
  int length = 0;
  while (reading[length] != 0 && reading[length] != '>') length += (IsLeadByte(reading + length) && reading[length + 1]) ? 2 : 1;
  // Covers the '<', the reading and the '>' if there is one: a 6-byte reading gives 8. The caller
  // skips this much even when no reading is drawn.
  const int consumed = 1 + length + (reading[length] == '>' ? 1 : 0);
  // A base text that wrapped onto the next line gets no reading.
  if (rubyEndX >= rubyStartX && g_glyphFont) {
    g_glyphFont->SetFont(kRubySize, 0);
    // Centres the reading over its base at 6 px per byte. For a base from 108 to 156 and 6 bytes:
    // 24 + 108 - 18 - 6 = 108.
    int x = (rubyEndX - rubyStartX) / 2 + rubyStartX - (length / 2) * 6 - 6;
    for (int i = 0; i < length;) {
      int advance = 0;
      // Both passes draw at the same x, one over the other, and the advance is added once
      // afterwards.
      for (int pass = 0; pass < 2; ++pass)
        advance = g_glyphFont->DrawCharGray4(dst, x, rubyY + 2, reading + i, kTextColour);
      x += advance;
      i += IsLeadByte(reading + i) && i + 1 < length ? 2 : 1;
    }
  }
  if (g_glyphFont) g_glyphFont->SetFont(kFontSize, 0);
  return pos + consumed;
}
