// The save record: the game state to and from one fixed-size image, the
// save files themselves, and the rebuild of a loaded game's screen.
#include "screens/save_record.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "assets/config.h"
#include "assets/packfile.h"
#include "assets/paths.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/hostfs.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_opcodes.h"
#include "scenario/scr_transform.h"
#include "scenario/scr_text.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/modes.h"

// The one record that both directions share: FillSaveRecord writes the running game into it and
// RestoreSaveRecord reads the game back out of it. File access is separate, so a caller pairs the
// fill with WriteSaveFile and the restore with ReadSaveFile.
SSaveRecord g_saveRecord;
SSaveRecord g_saveSlotCache[10];
SSaveRecord g_loadSlotCache[10];

namespace {

constexpr int kScreenW = 800, kScreenH = 600;
constexpr int kThumbW = 100, kThumbH = 75, kThumbStep = 8;
// Message layout, as the window steps draw it.
constexpr int kWindowLineBytes = 46;
// Tested with "greater than", unlike the window's limit: 22 two-byte characters make 44 bytes and
// stay in the column, and the 23rd makes 46 and ends it.
constexpr int kColumnBytes = 45;
constexpr int kColumnStep = 42;

// --- small helpers

// A fixed text field into a fixed text field, always NUL-terminated.
template <size_t N, size_t M>
void CopyText(char (&dst)[N], const char (&src)[M]) {
  // Clearing the whole field first supplies the terminator and leaves no bytes of an older, longer
  // text behind. At most one byte less than the smaller field is copied, so source and target may
  // differ in size.
  std::memset(dst, 0, N);
  std::memcpy(dst, src, strnlen(src, std::min(N, M) - 1));
}

// Reads at most size - 1 bytes, so a field without a terminator still gives a bounded string, and
// its last byte is never part of the text.
std::string TextOf(const char* field, size_t size) { return std::string(field, strnlen(field, size - 1)); }

// Turns the opacity setting into the opposite scale with integer division: 0 gives 255, 30 gives
// 255 - 76 = 179, and 100 gives 0.
int WindowLevel() { return 255 - g_config.windowOpacity * 255 / 100; }

// Returns a new screen-sized 32-bit picture that the caller owns, usually handing it straight to
// ReplaceSlot. With a null source it stays filled with zero, which is how the restore makes an
// empty stage.
CDib* NewCopy(HWND hwnd, CDib* src) {
  CDib* d = new CDib();
  d->Create(hwnd, kScreenW, kScreenH, 32);
  d->Fill(0, nullptr);
  if (src) BltRect(d, 0, 0, src, 0, 0, kScreenW, kScreenH);
  return d;
}

// The slot table owns its pictures, so the old one is deleted here and any pointer still held to
// it goes stale. The equality test matters: without it, storing the picture a slot already holds
// would delete it and keep the dangling pointer.
void ReplaceSlot(int slot, CDib* d) {
  if (cdib[slot] == d) return;
  delete cdib[slot];
  cdib[slot] = d;
}

// The global is replaced by a new object, not reloaded in place, so a pointer copied from it
// before the call must not be used afterwards.
void Reload(CDib*& d, HWND hwnd, const char* name) {
  delete d;
  d = new CDib();
  d->LoadFile(hwnd, name);
}

void BltWhole(CDib* dst, int x, int y, CDib* src) {
  if (dst && src) BltRectAlpha(dst, x, y, src, 0, 0, src->GetWidth(), src->GetHeight());
}

void BltWholeLevel(CDib* dst, int x, int y, CDib* src, int level) {
  if (dst && src) BltRectAlphaLevel(dst, x, y, src, 0, 0, src->GetWidth(), src->GetHeight(), level);
}

// --- message text, laid out as the window steps lay out a finished text.
// In-text commands are passed over: what they changed (faces, positions) is
// in the record, and their sounds must not play again. The window keeps
// their size changes, which shape the text.

int SkipTextCommand(const char* at) { return std::max(1, ParseTextCommand(at).length); }

// Applies a size command only when it is closed and a font exists, with the size held to 8..96,
// and then copies the font's real cell height to the engine. Whatever the command is, its length
// is returned and is at least 1, so the layout loop always moves forward.
int RunSizeCommand(CScrEngine& e, const char* at) {
  const STextCommand c = ParseTextCommand(at);
  if (c.kind == TEXT_CMD_SIZE && c.closed && g_glyphFont) {
    g_glyphFont->SetFont(std::clamp(c.number, 8, 96), 0);
    e.fontSize = g_glyphFont->cellHeight;
  }
  return std::max(1, c.length);
}

// Bytes from the second '<' of a ruby group through its '>'.
int ReadingLength(const char* at) {
  int i = 1;
  while (at[i] != 0 && at[i] != '>') ++i;
  return at[i] == '>' ? i + 1 : i;
}

// The two digits pick one 24-pixel cell from a single row, so "07" reads from x = 168. Anything
// but two digits falls back to cell 0.
void DrawGaiji(CDib* target, int x, int y, const char* digits) {
  int cell = 0;
  if (digits[0] >= '0' && digits[0] <= '9' && digits[1] >= '0' && digits[1] <= '9')
    cell = (digits[0] - '0') * 10 + (digits[1] - '0');
  if (target && g_dibGaiji) BltRectAlpha(target, x, y, g_dibGaiji, cell * 24, 0, 24, 24);
}

// Both passes draw at the same position, so only the last advance counts. Without a font the fixed
// 24 still moves the pen, and the caller's line layout carries on.
int DrawDense(CDib* target, int x, int y, const char* ch) {
  if (!g_glyphFont) return 24;
  int advance = 0;
  for (int i = 0; i < 2; ++i) advance = g_glyphFont->DrawCharDense(target, x, y, ch, 0xFFFFFF);
  return advance;
}

// The vertical face advances by its cell whatever the glyph, so a layout
// can be measured without drawing.
int DrawFixed(CDib* target, int x, int y, const char* ch) {
  if (!g_glyphFont) return 22;
  // The measuring pass of DrawVerticalPage depends on this value being the same as the advance of
  // a drawn glyph; if they differed, the chosen entries would not fit the columns counted for
  // them.
  if (!target) return g_glyphFont->cellHeight > 0 ? g_glyphFont->cellHeight : 22;
  int advance = 0;
  for (int i = 0; i < 2; ++i) advance = g_glyphFont->DrawCharFixed(target, x, y, ch, 0xFFFFFF);
  return advance;
}

// The result is at most size - 1, so for the 256-byte texts used here it never exceeds 255 and
// fits the engine's one-byte text position.
int TextLength(const char* text, int size) { return static_cast<int>(strnlen(text, static_cast<size_t>(size - 1))); }

// A whole message across the window's text layer from (52, 16).
void DrawWindowMessage(CScrEngine& e, CDib* target, const char* text, int len) {
  int x = 52, y = 16, lineBytes = 0;
  bool rubyOpen = false;
  auto newLine = [&]() {
    x = 52;
    y += 35;
    lineBytes = 0;
  };
  int p = 0;
  while (p < len) {
    const char c = text[p];
    if (c == '#') {
      p += RunSizeCommand(e, text + p);
      continue;
    }
    if (c == '<') {
      if (!rubyOpen) {
        e.rubyStartX = static_cast<int16_t>(x);
        e.rubyY = static_cast<int16_t>(y - 12);
        rubyOpen = true;
        ++p;
      } else {
        e.rubyEndX = static_cast<int16_t>(x);
        p = std::min(e.DrawRuby(target, text + p, p), len);
        rubyOpen = false;
      }
      continue;
    }
    const bool two = IsLeadByte(text + p);
    if (two && p + 1 >= len) break;
    x += DrawDense(target, x, y, text + p);
    if (two) {
      p += 2;
      lineBytes += 2;
      if (p + 3 < len && IsGaijiMark(text + p)) {
        DrawGaiji(target, x + 2, y, text + p + 2);
        x += 26;
        p += 4;
        lineBytes += 4;
      }
      if (p + 1 < len && IsNewLineMark(text + p)) {
        p += 2;
        newLine();
      }
      if (lineBytes >= kWindowLineBytes) {
        if (p + 1 < len && IsNoLineStartChar(text + p)) {
          DrawDense(target, x, y, text + p);
          p += 2;
          // A break mark after the kept character is this same break.
          if (p + 1 < len && IsNewLineMark(text + p)) p += 2;
        }
        newLine();
      }
    } else {
      p += 1;
      if (++lineBytes >= kWindowLineBytes) newLine();
    }
  }
}

// Carried from message to message while a page is drawn: x falls by one column step for each new
// column, and y and the byte count restart in every column. The defaults are the top of the
// rightmost column.
struct SColumnPen {
  int x = 700;
  int y = 12;
  int lineBytes = 0;
};

// One message as vertical columns from the pen, drawn up to `limit` (the
// whole text when limit is its length; a finished text moves the pen to the
// next column, except one waiting at its closing page mark when
// `holdAtPause`: the game moves on only after that click). Null target:
// measure only. The columns the text takes.
int LayVerticalMessage(CScrEngine& e, CDib* target, const char* text, int len, int limit, SColumnPen& pen,
                       bool holdAtPause = false) {
  int columns = 1;
  bool rubyOpen = false;
  bool pausedLast = false;
  auto newColumn = [&]() {
    pen.x -= kColumnStep;
    pen.y = 12;
    pen.lineBytes = 0;
    ++columns;
  };
  pen.y = 12;
  pen.lineBytes = 0;
  int p = 0;
  while (p < limit) {
    const char c = text[p];
    if (c == '#') {
      p += SkipTextCommand(text + p);
      continue;
    }
    if (c == '<') {
      if (!rubyOpen) {
        e.rubyY = static_cast<int16_t>(pen.x + 24);
        e.rubyStartX = static_cast<int16_t>(pen.y + 22);
        rubyOpen = true;
        ++p;
      } else {
        e.rubyEndX = static_cast<int16_t>(pen.y);
        p = std::min(target ? e.DrawRuby(target, text + p, p) : p + ReadingLength(text + p), len);
        rubyOpen = false;
      }
      continue;
    }
    if (p + 1 < len && IsPageBreakMark(text + p)) {  // a pause only: the column goes on
      p += 2;
      pausedLast = true;
      continue;
    }
    pausedLast = false;
    const bool two = IsLeadByte(text + p);
    if (two && p + 1 >= len) {
      p = len;
      break;
    }
    const int glyphTop = pen.y;
    pen.y += DrawFixed(target, pen.x, pen.y, text + p);
    p += two ? 2 : 1;
    pen.lineBytes += two ? 2 : 1;
    if (two) {
      if (p + 3 < len && IsGaijiMark(text + p)) {
        DrawGaiji(target, pen.x - 2, glyphTop + 22, text + p + 2);
        pen.y += 24;
        p += 4;
        pen.lineBytes += 4;
      }
      if (p + 1 < len && IsNewLineMark(text + p)) {
        p += 2;
        newColumn();
        if (p >= len) return columns;  // the break already moved the pen on
        continue;
      }
    }
    if (pen.lineBytes > kColumnBytes && p < len) {
      if (p + 1 < len && IsNoLineStartChar(text + p)) {
        DrawFixed(target, pen.x, pen.y, text + p);
        p += 2;
        if (p + 1 < len && IsNewLineMark(text + p)) {
          p += 2;
          newColumn();
          if (p >= len) return columns;  // the break already moved the pen on
          continue;
        }
      }
      if (p < len) newColumn();
    }
  }
  if (p >= len && !(holdAtPause && pausedLast)) pen.x -= kColumnStep;
  return columns;
}

// The vertical page: the backlog's last entries that fill `lineCount`
// columns, the newest drawn up to `lastLimit`. The pen after the drawing.
SColumnPen DrawVerticalPage(CScrEngine& e, CDib* target, int lastLimit, bool pageWait) {
  SColumnPen pen;
  const int count = g_app->backlogCount;
  const int wanted = e.lineCount;
  int first = count;
  for (int columns = 0; first > 0 && columns < wanted;) {
    --first;
    const char* text = g_app->backlogText[first];
    const int len = TextLength(text, 256);
    SColumnPen probe;
    columns += LayVerticalMessage(e, nullptr, text, len, first == count - 1 ? std::min(lastLimit, len) : len, probe);
  }
  for (int i = first; i < count; ++i) {
    const char* text = g_app->backlogText[i];
    const int len = TextLength(text, 256);
    LayVerticalMessage(e, target, text, len, i == count - 1 ? std::min(lastLimit, len) : len, pen,
                       pageWait && i == count - 1);
  }
  return pen;
}

void DrawNamePlate(CDib* target, const CScrEngine& e) {
  // Zero means no speaker. Other values are 1-based into a sheet that runs ten names down and then
  // across: index 23 becomes 22, which is column 2, row 2, at (256, 52).
  if (e.speakerIndex == 0) return;
  const int i = e.speakerIndex;
  BltWholeLevel(target, 3, 442, g_dibWinName, WindowLevel());
  BltWhole(target, 3, 442, g_dibWinNameW);
  BltRectAlpha(target, 20, 448, g_dibWName, ((i - 1) / 10) * 128, ((i - 1) % 10) * 26, 128, 26);
}

// --- the screen of the saved mode

void RebuildVertical(CScrEngine& e, HWND hwnd, bool pageWait) {
  CDib* stage = cdib[CDIB_STAGE];
  CDib* screen = cdib[CDIB_SCREEN];
  BltRect(screen, 0, 0, stage, 0, 0, kScreenW, kScreenH);
  delete g_dibTemp;
  g_dibTemp = NewCopy(hwnd, stage);
  if (pageWait)
    BltWhole(screen, 0, 0, g_dibWindow);
  else
    BltWholeLevel(screen, 0, 0, g_dibWindow, WindowLevel());
  int limit = 256;
  if (pageWait) {
    e.clickWaitFrame = 0;
    const char* last = g_app->backlogText[g_app->backlogCount - 1];
    e.SetMessageText(last);
    limit = std::min<int>(e.textPos, TextLength(last, 256));
    e.textPos = static_cast<uint8_t>(limit);
  }
  const SColumnPen pen = DrawVerticalPage(e, g_dibWindowText, limit, pageWait);
  if (pageWait) {
    e.penX = static_cast<int16_t>(pen.x);
    e.penY = static_cast<int16_t>(pen.y);
  }
  BltRect(stage, 0, 0, screen, 0, 0, kScreenW, kScreenH);
  BltWhole(stage, 0, 0, g_dibWindowText);
  e.windowShown = 1;
  e.SetStep(3);
}

void RebuildWindow(CScrEngine& e, const SSaveRecord& r) {
  CDib* stage = cdib[CDIB_STAGE];
  const int level = WindowLevel();
  // The notebook button's cell as the window composition draws it.
  BltRectAlpha(stage, 728, 400, g_dibWindowP, e.windowStyle == 10 ? 408 : 472, 0, 64, 62);
  // The search's window (style 5) has no plates.
  if (e.platesOn > 0 && e.day > 0 && e.windowStyle != 5) {
    BltWholeLevel(stage, 0, 0, g_dibWinArea, level);
    BltWhole(stage, 0, 0, g_dibWinAreaW);
    BltWhole(stage, 10, 42, g_dibWinAreaL);
    const int b = e.backgroundIndex;
    BltRectAlpha(stage, 10, 44, g_dibWArea, (b / 10) * 190, (b % 10) * 16, 190, 16);
    BltRectAlpha(stage, 36, 10, g_dibWDay, ((e.day - 1) / 10) * 144, ((e.day - 1) % 10) * 28, 144, 28);
  }
  DrawNamePlate(stage, e);
  DrawWindowMessage(e, g_dibWindowText, r.messageCopy, TextLength(r.messageCopy, 256));
  BltWholeLevel(stage, 0, 480, g_dibWindow, level);
  BltWhole(stage, 0, 480, g_dibWindowText);
  e.windowShown = 1;
  e.SetStep(3);
}

void RebuildChoice(CScrEngine& e, const SSaveRecord& r) {
  CDib* stage = cdib[CDIB_STAGE];
  // Unlike RebuildWindow, this puts the window into the text layer first and writes the message
  // over it, so one blit brings both to the stage. The fill has to come before the text, which it
  // would otherwise cover.
  if (g_dibWindowText && g_dibWindow)
    BltBrightness(g_dibWindowText, 0, 0, g_dibWindow, 0, 0, g_dibWindow->GetWidth(), g_dibWindow->GetHeight(),
                  WindowLevel());
  DrawNamePlate(stage, e);
  DrawWindowMessage(e, g_dibWindowText, r.messageCopy, TextLength(r.messageCopy, 256));
  BltWhole(stage, 0, 480, g_dibWindowText);
  BltWhole(stage, 0, 480, g_dibWindowW);
}

void RebuildMapMove(CScrEngine& e, HWND hwnd) {
  CDib* stage = NewCopy(hwnd, nullptr);
  ReplaceSlot(CDIB_STAGE, stage);
  // Slot 5 is used twice: first it holds the loaded map picture just long enough to draw it on the
  // new stage, and then a copy of that stage takes its place. The copy is made before the tab is
  // drawn, so the tab is not in it.
  BltWhole(stage, 0, 0, LoadSlot(5, hwnd, "system\\map_move.bmp"));
  LoadSlot(2, hwnd, "system\\map_move_p.bmp");
  LoadSlot(3, hwnd, "system\\map_move_p01.bmp");
  LoadSlot(4, hwnd, e.mapSituation == 17 ? "system\\map_move_p03.bmp" : "system\\map_move_p02.bmp");
  ReplaceSlot(5, NewCopy(hwnd, stage));
  CDib* tab = LoadSlot(6, hwnd, "system\\map_win.bmp");
  BltRectAlpha(stage, 785, 483, tab, 0, 0, 15, 110);
  e.InitMapMoveLayout();
  e.SetStep(2);
}

// --- restoring, in the order the screen needs it

void RestoreNamesAndPlacements(CApp& a, CScrEngine& e, const SSaveRecord& r) {
  for (int i = 0; i < 10; ++i) CopyText(a.pictureName[i], r.pictureName[i]);
  for (int i = 0; i < 10; ++i) CopyText(a.layerName[i], r.layerName[i]);
  // The order of this table must match the one in FillSaveRecord, because the record knows the
  // nine placement rows only by their index.
  int16_t* placement[9] = {a.layerX,    a.layerY,    a.layerWidth,    a.layerHeight, a.layerSrcX,
                           a.layerSrcY, a.layerSrcWidth, a.layerSrcHeight, a.layerAlpha};
  for (int k = 0; k < 9; ++k) std::memcpy(placement[k], r.layerPlacement[k], sizeof r.layerPlacement[k]);
  std::memcpy(a.layerSpare1, r.layerSpare1, sizeof a.layerSpare1);
  std::memcpy(a.layerSpare2, r.layerSpare2, sizeof a.layerSpare2);
  std::memcpy(e.iconState, r.iconState, sizeof e.iconState);
  std::memcpy(e.iconKind, r.iconKind, sizeof e.iconKind);
  std::memcpy(e.iconX, r.iconX, sizeof e.iconX);
  std::memcpy(e.iconY, r.iconY, sizeof e.iconY);
  std::memcpy(e.iconWidth, r.iconWidth, sizeof e.iconWidth);
  std::memcpy(e.iconHeight, r.iconHeight, sizeof e.iconHeight);
  std::memcpy(e.iconStartTime, r.iconStartTime, sizeof e.iconStartTime);
  std::memcpy(e.iconElapsed, r.iconElapsed, sizeof e.iconElapsed);
  std::memcpy(e.iconPhase, r.iconPhase, sizeof e.iconPhase);
  std::memcpy(e.iconAlpha, r.iconAlpha, sizeof e.iconAlpha);
  std::memcpy(e.iconDuration, r.iconDuration, sizeof e.iconDuration);
  for (int i = 0; i < 15; ++i) CopyText(a.spriteName[i], r.spriteName[i]);
  std::memcpy(a.spriteFace, r.spriteFace, sizeof a.spriteFace);
  std::memcpy(a.spriteX, r.spriteX, sizeof a.spriteX);
  for (int i = 0; i < 15; ++i) a.spriteShown[i] = static_cast<uint8_t>(r.spriteShown[i] & 0xFF);
  CopyText(a.bgmName, r.bgmName);
  CopyText(a.scriptName, r.scriptName);
  CopyText(a.loopSeName, r.loopSeName);
}

// The story state the record keeps under the engine's own names, copied
// either way: engine to record on a save, record to engine on a load.
template <class To, class From>
void CopyStoryFields(To& to, const From& from) {
  to.platesOn = from.platesOn;
  to.savedByte = from.savedByte;
  to.weatherOn = from.weatherOn;
  to.weatherLevel = from.weatherLevel;
  to.day = from.day;
  to.curtainCard = from.curtainCard;
  to.backgroundShown = from.backgroundShown;
  to.backgroundIndex = from.backgroundIndex;
  to.windowStyle = from.windowStyle;
  to.lineCount = from.lineCount;
  to.speakerIndex = from.speakerIndex;
  to.mapSituation = from.mapSituation;
  to.mapKeep = from.mapKeep;
  std::memcpy(to.mapVisited, from.mapVisited, sizeof to.mapVisited);
  to.investigatePlace = from.investigatePlace;
  to.investigateZoomed = from.investigateZoomed;
  std::memcpy(to.hotspotClicks, from.hotspotClicks, sizeof to.hotspotClicks);
  to.personCount = from.personCount;
  std::memcpy(to.evidenceState, from.evidenceState, sizeof to.evidenceState);
  std::memcpy(to.evidenceList, from.evidenceList, sizeof to.evidenceList);
  to.evidenceCount = from.evidenceCount;
  std::memcpy(to.mapMarker, from.mapMarker, sizeof to.mapMarker);
  std::memcpy(to.areaState, from.areaState, sizeof to.areaState);
  to.penX = from.penX;
  to.penY = from.penY;
}

void RestoreEngineFields(CScrEngine& e, const SSaveRecord& r) {
  std::memcpy(e.vars, r.vars, sizeof r.vars);  // 128..255 keep their values
  CopyStoryFields(e, r);
  uint8_t* persons[7] = {e.personNameLevel,   e.personPhoto,  e.personSpare1, e.personJobRow,
                         e.personRelationRow, e.personSpare2, e.personList};
  for (int k = 0; k < 7; ++k) std::memcpy(persons[k], r.personTables[k], sizeof r.personTables[k]);
}

void RestorePictureSlots(CApp& a, CScrEngine& e, HWND hwnd, const SSaveRecord& r) {
  // Slots are rebuilt from names alone, as no full-size pixels are saved. An empty name leaves the
  // slot as it is, and the fill marker stands for a plain colour, for which the caller must
  // already have restored stageFillColour.
  for (int i = 1; i < 10; ++i) {
    const std::string name = TextOf(r.pictureName[i], sizeof r.pictureName[i]);
    if (name.empty()) continue;
    CDib* d = new CDib();
    if (name == FILL_MARKER) {
      const uint32_t colour = static_cast<uint32_t>(e.stageFillColour);
      d->Create(hwnd, kScreenW, kScreenH, 32);
      d->SetFillColor(colour);
      d->Fill(colour, nullptr);
      ReplaceSlot(i, d);
    } else {
      const std::string file = GetPathFileName(name);
      d->LoadFile(hwnd, (CPathTable::GetPath(PATH_BMP) + file).c_str());
      ReplaceSlot(i, d);
      // The engine keeps the bare file name from here on, cut to the field with its terminator
      // kept, whatever path the record carried.
      std::memset(a.pictureName[i], 0, sizeof a.pictureName[i]);
      std::memcpy(a.pictureName[i], file.data(), std::min(file.size(), sizeof a.pictureName[i] - 1));
    }
    // The backup is the stage's, as the picture commands keep it; a fill of
    // another slot must not take its place.
    ReplaceSlot(CDIB_BACKUP, NewCopy(hwnd, cdib[CDIB_STAGE]));
    // Made again for each restored picture, so the copy that remains is that of the highest slot
    // with a name.
    ReplaceSlot(CDIB_STAGE_COPY, NewCopy(hwnd, d));
  }
  // A stage freed by the title or a transition, with no picture to restore.
  if (!cdib[CDIB_STAGE]) cdib[CDIB_STAGE] = NewCopy(hwnd, nullptr);
}

void RestoreStageEffects(CScrEngine& e, HWND hwnd) {
  CDib* stage = cdib[CDIB_STAGE];
  if (e.stageOverlaid) {
    // The shade the slot rebuild laid over the picture: black, alpha k in
    // band k of two rows.
    CDib shade;
    shade.Create(hwnd, kScreenW, kScreenH, 32);
    shade.Fill(0, nullptr);
    // Band k covers rows 2k and 2k + 1, so rows 200 and 201 get alpha 100. The alpha sits in the
    // top byte and the colour below it stays black.
    for (int k = 0; k < 256; ++k) {
      RECT band{0, 2 * k, kScreenW, 2 * k + 2};
      shade.Fill(static_cast<uint32_t>(k) << 24, &band);
    }
    BltRectAlpha(stage, 0, 0, &shade, 0, 0, kScreenW, kScreenH);
  }
  if (e.stageTintColour) {
    // The tint as the tint command blends it, at the level in its top byte.
    const uint32_t word = static_cast<uint32_t>(e.stageTintColour);
    CDib tint;
    tint.Create(hwnd, kScreenW, kScreenH, 32);
    tint.SetFillColor(word);
    tint.Fill(word, nullptr);
    // The top byte of the colour word is the blend level, so 0x80FF0000 is laid over the stage at
    // level 128.
    BltStretchBlend(stage, 0, 0, kScreenW, kScreenH, &tint, 0, 0, 0, kScreenW, kScreenH, static_cast<int>(word >> 24));
  }
  // Filter 2 is the effect that leaves the picture as it is.
  if (e.stageFilter == 1) {
    CDib* work = new CDib();
    work->Create(hwnd, kScreenW, kScreenH, 32);
    // The negative is made in a second picture and copied back to the stage. Slot 63 owns that
    // picture meanwhile, and setting the slot to null below deletes it.
    ReplaceSlot(63, work);
    BltNegative(work, 0, 0, stage, 0, 0, kScreenW, kScreenH);
    BltRect(stage, 0, 0, work, 0, 0, kScreenW, kScreenH);
    ReplaceSlot(63, nullptr);
  }
}

void RestoreLayers(CApp& a, HWND hwnd, const SSaveRecord& r) {
  CDib* stage = cdib[CDIB_STAGE];
  for (int i = 0; i < 10; ++i) {
    const std::string name = TextOf(r.layerName[i], sizeof r.layerName[i]);
    if (name.empty()) continue;
    const std::string file = GetPathFileName(name);
    delete g_layerDib[i];
    g_layerDib[i] = new CDib();
    g_layerDib[i]->LoadFile(hwnd, (CPathTable::GetPath(PATH_BMP) + file).c_str());
    std::memset(a.layerName[i], 0, sizeof a.layerName[i]);
    std::memcpy(a.layerName[i], file.data(), std::min(file.size(), sizeof a.layerName[i] - 1));
    // Position, size, source area and alpha come from the app's arrays, so
    // RestoreNamesAndPlacements must have run first. Layers are blended in index order, and a
    // higher one covers a lower one.
    BltStretchBlend(stage, a.layerX[i], a.layerY[i], a.layerWidth[i], a.layerHeight[i], g_layerDib[i], 0,
                    a.layerSrcX[i], a.layerSrcY[i], a.layerSrcWidth[i], a.layerSrcHeight[i], a.layerAlpha[i]);
  }
}

void RestoreSound(CApp& a, CScrEngine& e, HWND hwnd) {
  DeleteChannel(g_bgm);
  const std::string bgm = TextOf(a.bgmName, sizeof a.bgmName);
  e.bgmPlaying = 0;
  if (!bgm.empty()) {
    if (!g_config.bgmOff) {
      PlayNewMusic(hwnd, (GetPathTitle(bgm) + ".ogg").c_str(), true);
      e.bgmPlaying = 1;
    }
    std::free(e.bgmName);
    e.bgmName = strdup(bgm.c_str());
  } else {
    e.ClearBgmName();
  }
  // Effects of the game left behind stop; the saved loop comes back on its
  // channel. Channel 0 carries the screens' click sounds.
  for (int i = 1; i < kSeChannels; ++i) DeleteChannel(g_se[i]);
  const std::string loop = TextOf(a.loopSeName, sizeof a.loopSeName);
  if (!loop.empty() && !g_config.seOff) {
    g_se[2] = new CSeChannel();
    g_se[2]->Load(loop.c_str());
    g_se[2]->Prepare();
    g_se[2]->SetVolume(g_config.seVolume);
    g_se[2]->Play(true);
  }
}

void RestoreWindowArt(CScrEngine& e, HWND hwnd, uint8_t savedMode) {
  const int style = e.windowStyle;
  if (style == 1) {
    Reload(g_dibWindow, hwnd, "system\\window2.bmp");
    if (g_glyphFont) g_glyphFont->SetFont(22, 1);
    Reload(g_dibWindowP, hwnd, "system\\window2_p.bmp");
    Reload(g_dibWindowW, hwnd, "system\\window2_w.bmp");
    delete g_dibWindowText;
    g_dibWindowText = new CDib();
    const int w = g_dibWindow->GetWidth(), h = g_dibWindow->GetHeight();
    g_dibWindowText->Create(hwnd, w, h, 32);
    g_dibWindowText->Fill(0, nullptr);
    if (g_blend) g_blend->ComposeLayer(g_dibWindowText, 0, 0, g_dibWindowW, 0, 0, w, h, 255);
    // The page wait shows its own icon, as when the page break was reached.
    Reload(g_dibClickWait, hwnd,
           savedMode == MODE_PAGE_WAIT ? "system\\click_wait02.bmp" : "system\\click_wait03.bmp");
  } else if (style == 2) {
    // The caption bar's pictures and font, as the window-style command sets them.
    Reload(g_dibWindow, hwnd, "system\\window3.bmp");
    Reload(g_dibWindowP, hwnd, "system\\window_p3.bmp");
    Reload(g_dibClickWait, hwnd, "system\\click_wait03.bmp");
    if (g_glyphFont) g_glyphFont->SetFont(22, 0);
  } else {
    Reload(g_dibWindow, hwnd, "system\\window.bmp");
    if (g_glyphFont) g_glyphFont->SetFont(24, 0);
    Reload(g_dibWindowP, hwnd, "system\\window_p.bmp");
    Reload(g_dibWindowW, hwnd, "system\\window_w.bmp");
    Reload(g_dibClickWait, hwnd, "system\\click_wait01.bmp");
  }
  if (style == 0 || style == 10 || style == 5) {
    delete g_dibWindowText;
    g_dibWindowText = new CDib();
    const int w = g_dibWindowW->GetWidth(), h = g_dibWindowW->GetHeight();
    g_dibWindowText->Create(hwnd, w, h, 32);
    g_dibWindowText->Fill(0, nullptr);
    BltRect(g_dibWindowText, 0, 0, g_dibWindowW, 0, 0, w, h);
  }
}

// The size of the script a record resumes in; -1 when it cannot be read.
// Whether offset is the first byte of a command of the script: commands lie
// end to end from the start, so a resume point between them is no place
// the game can have saved at.
bool IsCommandStart(const std::string& name, int32_t offset) {
  if (name.empty() || offset < 0) return false;
  const std::string base = GetBaseDir();
  SetBaseDir(CPathTable::GetPath(PATH_SCRIPT));
  CPackFile reader;
  const bool read = reader.Open(name) == PACKFILE_OK;
  SetBaseDir(base);  // a refused load changes nothing
  if (!read || offset >= static_cast<int64_t>(reader.GetSize())) return false;
  std::vector<uint8_t> plain(reader.GetData(), reader.GetData() + reader.GetSize());
  scr::UnscrambleScript(plain.data(), plain.size());
  size_t at = 0;
  while (at < static_cast<size_t>(offset)) {
    const size_t left = plain.size() - at;
    if (left < 4) return false;
    const auto* c = reinterpret_cast<const SScrCommand*>(plain.data() + at);
    const size_t length = static_cast<size_t>(c->length) + static_cast<size_t>(c->TextLength());
    if (length == 0) return false;  // a command that never ends
    at += length;
  }
  return at == static_cast<size_t>(offset);
}

// The read index in force at `at`: the last one the script sets before it,
// -1 when none does. The record does not carry it; without this the text a
// load resumes would mark the text the game was on before the load as read.
int32_t ReadIndexAt(const CScrEngine& e, const char* at) {
  int32_t index = -1;
  const char* p = e.scriptBase;
  while (p && p + 4 <= at) {
    const auto* c = reinterpret_cast<const SScrCommand*>(p);
    const size_t length = static_cast<size_t>(c->length) + static_cast<size_t>(c->TextLength());
    if (length == 0) break;
    if (c->opcode == OP_SET_READ_INDEX && p + 8 <= at) {
      const int32_t v = c->Dword(4);
      if (v >= 0 && v < kReadFlagCount) index = v;
    }
    p += length;
  }
  return index;
}

template <size_t N>
void Terminate(char (&field)[N]) {
  field[N - 1] = 0;
}

}  // namespace

// ------------------------------------------------------------ engine pieces

void CScrEngine::SetMessageText(const char* text) {
  // The engine owns its copy of the text. The old copy is freed before the new one is made, so the
  // argument must not point into messageText itself. Null is stored as an empty text.
  std::free(messageText);
  messageText = strdup(text ? text : "");
}

void CScrEngine::SetStep(uint8_t value) { step = value; }

void CScrEngine::ClearBgmName() {
  std::free(bgmName);
  // Setting the pointer to null lets the next free of the name pass harmlessly.
  bgmName = nullptr;
}


// ------------------------------------------------------------ files

std::string SaveFilePath(int number) {
  // An empty path is the error value for a number out of range, and both the read and the write
  // turn it into a false result. Number 7 gives a name ending in savefile07.sav.
  if (number < 0 || number >= kSaveFileCount) return std::string();
  char name[32];
  std::snprintf(name, sizeof name, "\\save\\savefile%02d.sav", number);
  return GetCurrentDirectoryPath() + name;
}

bool WriteSaveFile(int number, const SSaveRecord& record) {
  const std::string path = SaveFilePath(number);
  if (path.empty()) return false;
  // The file is the record's memory image with no header or version. Any change to the layout
  // therefore changes what old files mean, and a change of size makes ReadSaveFile refuse them.
  return plat::WriteFileAtomic(path, &record, sizeof record);
}

bool CheckSaveRecord(const SSaveRecord& r) {
  if (r.scriptOffset < 0) return false;
  if (r.backlogCount < 0 || r.backlogCount > kBacklogMax) return false;
  if (r.textPos < -2 || r.textPos > 253) return false;  // a byte, stored minus 2
  // The background, the place and (outside the map) the situation select
  // nothing unguarded: an early save may carry whatever they started with.
  if (r.savedMode == MODE_MAP_MOVE && r.mapSituation >= kMapSituations) return false;
  if (r.personCount > kPersonCount) return false;
  for (int i = 0; i < r.personCount; ++i)
    if (r.personTables[6][i] >= kPersonCount) return false;
  // The icon slots: a state the commands set (0 to 2), a phase (0, 1) and a
  // level a draw can take (0 to 255).
  for (int i = 0; i < 5; ++i)
    if (r.iconState[i] > 2 || r.iconPhase[i] > 1 || r.iconAlpha[i] < 0 || r.iconAlpha[i] > 255) return false;
  return true;
}

bool ReadSaveFile(int number, SSaveRecord* record) {
  const std::string path = SaveFilePath(number);
  if (path.empty() || !record) return false;
  // One byte more than a record tells a longer file from an exact one.
  static SSaveRecord buffer[2];
  size_t got = 0;
  // The size has to match exactly: a shorter file gives fewer bytes, and a longer one fills the
  // extra byte and fails the comparison.
  if (!plat::ReadFilePrefix(path, buffer, sizeof(SSaveRecord) + 1, &got) || got != sizeof(SSaveRecord))
    return false;
  SSaveRecord& r = buffer[0];
  if (!CheckSaveRecord(r)) return false;
  // Every text ends inside its field (what the program writes always does).
  for (auto& f : r.pictureName) Terminate(f);
  for (auto& f : r.spriteName) Terminate(f);
  for (auto& f : r.layerName) Terminate(f);
  Terminate(r.bgmName);
  Terminate(r.scriptName);
  Terminate(r.loopSeName);
  Terminate(r.captionText);
  Terminate(r.messageCopy);
  Terminate(r.speakerName);
  for (int i = 0; i < 256; ++i) {
    // Backlog bytes are stored as 255 minus their value, so 0xFF decodes to the zero that ends the
    // text. A plain zero here would decode to 255 and end nothing.
    r.backlogText[i][255] = 0xFF;  // complemented zero
    r.backlogSpeaker[i][255] = 0xFF;
    r.backlogVoice[i][255] = 0xFF;
  }
  // The caller's record is written only after every test has passed, so a failed read leaves it
  // untouched.
  std::memcpy(record, &r, sizeof r);
  return true;
}

// Only the message and the page wait resume in their own mode. Every other saved mode, the choice
// and the map included, goes back to the script, which continues at the restored position.
uint8_t ResumeModeForSavedMode(uint8_t savedMode) {
  if (savedMode == MODE_MESSAGE || savedMode == MODE_PAGE_WAIT) return savedMode;
  return MODE_SCRIPT;
}

// ------------------------------------------------------------ fill

void FillSaveRecord() {
  SSaveRecord& r = g_saveRecord;
  std::memset(&r, 0, sizeof r);
  if (!g_app || !g_scrEngine) return;
  const CApp& a = *g_app;
  const CScrEngine& e = *g_scrEngine;

  bool motion = false;
  for (uint8_t m : e.charMotionActive) motion |= m != 0;
  const CDib* source = e.windowStyle == 1 ? cdib[CDIB_STAGE_COPY] : motion ? g_dibCharBack : cdib[CDIB_SCREEN];
  if (source && source->GetBits()) {
    const int w = source->GetWidth(), h = source->GetHeight();
    for (int row = 0; row < kThumbH && row * kThumbStep < h; ++row)
      for (int col = 0; col < kThumbW && col * kThumbStep < w; ++col)
        std::memcpy(&r.thumbnail[(row * kThumbW + col) * 4], source->GetPixelPtr(col * kThumbStep, row * kThumbStep),
                    4);
  }

  if (e.resumePos && e.scriptBase) r.scriptOffset = static_cast<int32_t>(e.resumePos - e.scriptBase);
  r.savedMode = a.prevMode;
  for (int i = 0; i < 10; ++i) CopyText(r.pictureName[i], a.pictureName[i]);
  for (int i = 0; i < 15; ++i) CopyText(r.spriteName[i], a.spriteName[i]);
  for (int i = 0; i < 10; ++i) CopyText(r.layerName[i], a.layerName[i]);
  const int16_t* placement[9] = {a.layerX,    a.layerY,    a.layerWidth,    a.layerHeight, a.layerSrcX,
                                 a.layerSrcY, a.layerSrcWidth, a.layerSrcHeight, a.layerAlpha};
  for (int k = 0; k < 9; ++k) std::memcpy(r.layerPlacement[k], placement[k], sizeof r.layerPlacement[k]);
  std::memcpy(r.layerSpare1, a.layerSpare1, sizeof r.layerSpare1);
  std::memcpy(r.layerSpare2, a.layerSpare2, sizeof r.layerSpare2);
  CopyText(r.bgmName, a.bgmName);
  CopyText(r.scriptName, a.scriptName);
  CopyText(r.loopSeName, a.loopSeName);
  std::memcpy(r.spriteFace, a.spriteFace, sizeof r.spriteFace);
  std::memcpy(r.spriteX, a.spriteX, sizeof r.spriteX);
  for (int i = 0; i < 15; ++i) r.spriteShown[i] = a.spriteShown[i];
  r.stageFillColour = e.stageFillColour;
  r.stageTintColour = e.stageTintColour;
  r.stageOverlaid = e.stageOverlaid;
  CopyText(r.captionText, e.captionText);
  CopyText(r.messageCopy, e.messageCopy);
  if (e.speakerName) std::memcpy(r.speakerName, e.speakerName, strnlen(e.speakerName, sizeof r.speakerName - 1));
  std::memcpy(r.vars, e.vars, sizeof r.vars);
  r.spareSavedByte = e.spareSavedByte;
  r.stageFilter = e.stageFilter;
  r.backlogCount = a.backlogCount;
  r.textPos = static_cast<int32_t>(e.textPos) - 2;
  r.lineBytes = e.lineBytes;
  CopyStoryFields(r, e);
  const uint8_t* persons[7] = {e.personNameLevel,   e.personPhoto,  e.personSpare1, e.personJobRow,
                               e.personRelationRow, e.personSpare2, e.personList};
  for (int k = 0; k < 7; ++k) std::memcpy(r.personTables[k], persons[k], sizeof r.personTables[k]);
  std::memcpy(r.iconState, e.iconState, sizeof r.iconState);
  std::memcpy(r.iconKind, e.iconKind, sizeof r.iconKind);
  std::memcpy(r.iconX, e.iconX, sizeof r.iconX);
  std::memcpy(r.iconY, e.iconY, sizeof r.iconY);
  std::memcpy(r.iconWidth, e.iconWidth, sizeof r.iconWidth);
  std::memcpy(r.iconHeight, e.iconHeight, sizeof r.iconHeight);
  std::memcpy(r.iconStartTime, e.iconStartTime, sizeof r.iconStartTime);
  std::memcpy(r.iconElapsed, e.iconElapsed, sizeof r.iconElapsed);
  std::memcpy(r.iconAlpha, e.iconAlpha, sizeof r.iconAlpha);
  std::memcpy(r.iconDuration, e.iconDuration, sizeof r.iconDuration);
  // A restored icon carries on in its steady phase.
  for (int i = 0; i < kIconSlots; ++i) r.iconPhase[i] = e.iconState[i] ? 1 : e.iconPhase[i];
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 256; ++k) {
      r.backlogText[i][k] = static_cast<uint8_t>(255 - static_cast<uint8_t>(a.backlogText[i][k]));
      r.backlogSpeaker[i][k] = static_cast<uint8_t>(255 - static_cast<uint8_t>(a.backlogSpeaker[i][k]));
      r.backlogVoice[i][k] = static_cast<uint8_t>(255 - static_cast<uint8_t>(a.backlogVoice[i][k]));
    }
  r.layerBounds[0] = e.layerBounds.left;
  r.layerBounds[1] = e.layerBounds.top;
  r.layerBounds[2] = e.layerBounds.right;
  r.layerBounds[3] = e.layerBounds.bottom;
  std::memcpy(r.saveTime, e.saveTime, sizeof r.saveTime);
}

// ------------------------------------------------------------ restore

bool RestoreSaveRecord(HWND hwnd) {
  if (!g_app || !g_scrEngine) return false;
  const SSaveRecord& r = g_saveRecord;
  // Everything is checked before anything changes: a refused load leaves
  // the game as it was.
  if (!CheckSaveRecord(r)) return false;
  const std::string script = TextOf(r.scriptName, sizeof r.scriptName);
  if (!IsCommandStart(script, r.scriptOffset)) return false;

  CApp& a = *g_app;
  CScrEngine& e = *g_scrEngine;
  // Nothing of the game being replaced runs on into the loaded one.
  e.ResetLiveStage();
  RestoreNamesAndPlacements(a, e, r);
  RestoreEngineFields(e, r);
  if (!e.LoadScript(script.c_str()) || r.scriptOffset >= e.scriptLength) return false;
  e.pc = e.scriptBase + r.scriptOffset;
  // Loading the script resets the layer bounds: the saved ones go on top.
  e.layerBounds = RECT{r.layerBounds[0], r.layerBounds[1], r.layerBounds[2], r.layerBounds[3]};
  // A save made at once after the load resumes at the same place.
  e.resumePos = e.pc;
  e.readIndex = ReadIndexAt(e, e.pc);
  CopyText(e.messageCopy, r.messageCopy);
  CopyText(e.captionText, r.captionText);

  // The stage values the rebuild draws with.
  e.stageFillColour = r.stageFillColour;
  e.stageTintColour = r.stageTintColour;
  e.stageOverlaid = r.stageOverlaid;
  e.stageFilter = r.stageFilter;
  RestorePictureSlots(a, e, hwnd, r);
  RestoreStageEffects(e, hwnd);
  e.SetScrCharSet(cdib[CDIB_STAGE]);
  if (e.windowStyle == 1) e.SetScrCharSet(cdib[CDIB_STAGE_COPY]);
  RestoreLayers(a, hwnd, r);
  RestoreSound(a, e, hwnd);

  if (r.savedMode == MODE_MAP_MOVE) ReplaceSlot(CDIB_STAGE, NewCopy(hwnd, nullptr));
  ReplaceSlot(CDIB_SCREEN, NewCopy(hwnd, cdib[CDIB_STAGE]));

  a.backlogCount = r.backlogCount;
  for (int i = 0; i < 256; ++i)
    for (int k = 0; k < 256; ++k) {
      a.backlogText[i][k] = static_cast<char>(255 - r.backlogText[i][k]);
      a.backlogSpeaker[i][k] = static_cast<char>(255 - r.backlogSpeaker[i][k]);
      a.backlogVoice[i][k] = static_cast<char>(255 - r.backlogVoice[i][k]);
    }

  RestoreWindowArt(e, hwnd, r.savedMode);
  if (r.savedMode == MODE_PAGE_WAIT) {
    e.textPos = static_cast<uint8_t>(r.textPos + 2);
    e.lineBytes = r.lineBytes;
  }

  switch (r.savedMode) {
    case MODE_MESSAGE:
      if (e.windowStyle == 1)
        RebuildVertical(e, hwnd, false);
      else if (e.windowStyle == 0 || e.windowStyle == 10 || e.windowStyle == 5)
        // The search's texts use the same window: a save made on one shows
        // its own text again, not whatever the text layer last held.
        RebuildWindow(e, r);
      break;
    case MODE_PAGE_WAIT:
      if (e.lineCount > 0 && a.backlogCount > 0) RebuildVertical(e, hwnd, true);
      break;
    case MODE_CHOICE:
      RebuildChoice(e, r);
      break;
    case MODE_MAP_MOVE:
      RebuildMapMove(e, hwnd);
      break;
    default:
      break;
  }
  a.repaintRect = RECT{0, 0, kScreenW, kScreenH};
  return true;
}
