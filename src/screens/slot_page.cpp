/*
 * Runs a paged save or load screen as a state machine: RunFrame does one state's work a frame, and
 * handlers pass on through state and stepStart. States 0 and 1 build and fade in the page, and 3
 * takes input. A slot click opens the confirm panel through 6, with 14 if the cursor glides, and 7
 * takes the answer. Saving writes in 10, then closes in 8; loading closes in 8, decides in 9,
 * reads in 10 and enters the game by 12 and 13. Backing out starts at 11 and ends in 5. Pictures
 * travel between states in the cdib slots.
 */
#include "screens/slot_page.h"

#include <cstdlib>
#include <cstring>
#include <ctime>

#include "assets/config.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/msgbox.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_text.h"
#include "screens/comment_dialog.h"
#include "screens/save_record.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"
#include "state/sysinfo.h"

namespace {

// Surface slots of the page.
constexpr int kPage = 20;
constexpr int kBase = 21;
constexpr int kParts = 22;
constexpr int kOpening = 23;
// The opening picture with the base over it, without tabs or slots. DrawSlot and HandleInput take
// their background from here.
constexpr int kPageBase = 24;
// The page as it stood when a slot was clicked; CloseConfirm puts it back.
constexpr int kPanelPage = 30;
// The darkened page. OpenConfirm draws the finished panel into it, and HandleConfirm then restores
// button backgrounds from it.
constexpr int kPanelDark = 31;
// The darkened page without the panel, needed while the closing panel moves across it.
constexpr int kPanelDarkBare = 40;
constexpr int kNumbers = 32;
constexpr int kDigits = 33;
constexpr int kEventThumbs = 34;
constexpr int kDayParts = 35;
constexpr int kDays = 36;

constexpr int kSlotW = 376;
constexpr int kSlotH = 93;
constexpr int kThumbW = 100;
constexpr int kThumbH = 75;

constexpr int32_t kFadeInMs = 500;
constexpr int32_t kPanelMs = 300;
constexpr int32_t kGlideMs = 200;
constexpr int32_t kBackMs = 250;
constexpr int32_t kFadeOutMs = 300;
constexpr int32_t kToGameMs = 500;

// The event pictures whose slot shows a drawn cell of "system\s_sam.bmp"
// instead of the stored thumbnail, in the sheet's cell order (six a row).
constexpr int kEventThumbCount = 70;
// Entries without a name here are null, so a search has to test an entry before reading it. A
// name's index picks its cell, so inserting one shifts the pictures of those after it.
const char* const kEventThumbNames[kEventThumbCount] = {
    "cg01a.bmp", "cg02a.bmp", "cg02b.bmp", "cg03a.bmp", "cg03b.bmp", "cg03c.bmp", "cg04a.bmp",
    "cg05a.bmp", "cg05b.bmp", "cg06a.bmp", "cg06b.bmp", "cg06c.bmp", "cg06d.bmp",
};

const char kPanelSound[] = "se\\sys_a002.ogg";
const char kSlotSound[] = "sys_a002.ogg";
const char kTabSound[] = "sys_f003.ogg";

CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }

// The right and bottom edges lie outside: a rectangle from 304 to 395 takes x 304 to 394.
bool InRect(const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; }

// The product is formed in 64 bits, so a long elapsed time does not overflow it. Negative time
// counts as 0, but the result is not capped at num; callers test for the end themselves. Halfway
// through a 300 ms step, 28 pixels give 150 * 28 / 300 = 14.
int64_t Scale(int32_t elapsed, int64_t num, int64_t den) {
  return static_cast<int64_t>(elapsed < 0 ? 0 : elapsed) * num / den;
}

// Digit(2024, 10) is 202 % 10 = 2. The sign is dropped after the remainder, so even a negative
// number from a file gives 0 to 9 and stays within the digit cells.
int Digit(int value, int divisor) {
  int d = (value / divisor) % 10;
  return d < 0 ? -d : d;
}

// The message font as the message window left it: vertical text, caption
// style, or the size the script last set.
void RestoreMessageFont() {
  if (!g_glyphFont || !g_scrEngine) return;
  if (g_scrEngine->windowStyle == 1) {
    g_glyphFont->SetFont(22, 1);
  } else if (g_scrEngine->windowStyle == 2) {
    g_glyphFont->SetFont(22, 0);
  } else {
    // Size 24 stands in while the engine holds no positive font size.
    g_glyphFont->SetFont(g_scrEngine->fontSize > 0 ? g_scrEngine->fontSize : 24, 0);
  }
}

// The order is the one SlotInfoPieces reads back: year, month, day, hour, minute. The C library
// counts years from 1900 and months from 0, hence the two additions.
void StoreLocalTime(int16_t out[5]) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  out[0] = static_cast<int16_t>(t.tm_year + 1900);
  out[1] = static_cast<int16_t>(t.tm_mon + 1);
  out[2] = static_cast<int16_t>(t.tm_mday);
  out[3] = static_cast<int16_t>(t.tm_hour);
  out[4] = static_cast<int16_t>(t.tm_min);
}

}  // namespace

// Slots fill two columns of five, downwards first: index 7 is column 1, row 2, with its corner at
// 16 + 391 = 407 and 83 + 206 = 289. The drawing methods repeat the steps of 391 and 103 with
// their own offsets, so a change of layout has to reach them too.
CSlotPage::CSlotPage(bool forLoad) : forLoad_(forLoad) {
  for (int i = 0; i < kSlots; ++i) {
    const int col = i / 5, row = i % 5;
    const int left = 16 + 391 * col, top = 83 + 103 * row;
    slotRect[i] = RECT{left, top, left + kSlotW, top + kSlotH};
  }
  // These are edges (left, top, right, bottom) and lie inside the drawn pictures, while the table
  // below holds x, y, width and height. The last entry in both is the back button.
  static const RECT kTabHit[kButtons] = {{645, 25, 665, 45}, {669, 25, 689, 45}, {693, 25, 712, 45},
                                         {716, 25, 736, 45}, {740, 25, 759, 45}, {762, 25, 782, 45},
                                         {732, 62, 779, 77}};
  static const int32_t kTabRect[kButtons][4] = {{638, 18, 34, 34}, {662, 18, 34, 34}, {685, 18, 34, 34},
                                                {708, 18, 34, 34}, {732, 18, 34, 34}, {754, 18, 34, 34},
                                                {724, 55, 60, 27}};
  std::memcpy(tabHitRect, kTabHit, sizeof tabHitRect);
  std::memcpy(tabRect, kTabRect, sizeof tabRect);
  // The lit tabs stand side by side in the parts sheet, 34 pixels apart: page 3 starts at x 102.
  // The back button's cell in entry 6 has its own size and is set separately.
  for (int p = 0; p < kPages; ++p) {
    tabSourceRect[p][0] = 34 * p;
    tabSourceRect[p][1] = 186;
    tabSourceRect[p][2] = 34;
    tabSourceRect[p][3] = 34;
  }
  tabSourceRect[6][0] = 204;
  tabSourceRect[6][1] = 186;
  tabSourceRect[6][2] = 60;
  tabSourceRect[6][3] = 27;
  yesRect = RECT{304, 326, 395, 358};
  noRect = RECT{434, 326, 525, 358};
  // The settings file is not checked when it is read: a page byte past the
  // last page would pick tabs and files that do not exist.
  const uint8_t stored = forLoad ? g_config.loadPage : g_config.savePage;
  page = stored < kPages ? stored : 0;
}

// The array holds one record per slot of the page on show. DrawSlot fills an entry before the
// thumbnail and info methods read it.
SSaveRecord* CSlotPage::Cache() const { return forLoad_ ? g_loadSlotCache : g_saveSlotCache; }

// Pages count from 0 and slots from 1, so page 2, slot 3 is file 2 * 10 + 3 - 1 = 22. Slot 0,
// which means no slot elsewhere, gives -1 like any other number out of range.
int CSlotPage::SlotFileNumber(int pg, int slot) {
  if (pg < 0 || pg >= kPages || slot < 1 || slot > kSlots) return -1;
  return pg * 10 + slot - 1;
}

// Walks the caption as Shift-JIS and stores the byte offset of each character to draw. Bytes up to
// 0x80 and from 0xA1 to 0xDF stand alone, others lead a pair: 41 82 A0 gives offsets 0 and 1. The
// walk ends at a terminator, at size or when starts is full.
int CSlotPage::CaptionCharStarts(const char* text, int size, int* starts, int maxStarts) {
  int pos = 0;
  int n = 0;
  while (pos < size && text[pos] != 0 && n < maxStarts) {
    const uint8_t b = static_cast<uint8_t>(text[pos]);
    const bool single = b <= 0x80 || (b >= 0xA1 && b <= 0xDF);
    const int len = single ? 1 : 2;
    // A lead byte cut off from its second byte ends the caption. DrawSlotInfo relies on this when
    // it reads the byte after a stored lead byte.
    if (!single && (pos + 1 >= size || text[pos + 1] == 0)) break;
    // The line-break and page-break marks are never drawn, wherever they stand.
    if (!single && (IsNewLineMark(text + pos) || IsPageBreakMark(text + pos))) {
      pos += 2;
      continue;
    }
    starts[n++] = pos;
    // Tested after storing, so the first character at or past the limit is still kept, as the last
    // one.
    if (pos >= kCaptionLastStart) break;
    pos += len;
  }
  return n;
}

// Lists the sheet cells for a record's date, time and day without drawing them; DrawSlotInfo does
// the drawing. Positions are absolute on the 800x600 page, shifted by the slot's column and row.
int CSlotPage::SlotInfoPieces(const SSaveRecord& record, int slotIndex, SSlotPiece* out, int maxOut) {
  const int X = 391 * (slotIndex / 5), Y = 103 * (slotIndex % 5);
  int n = 0;
  auto put = [&](int sheet, int sx, int sy, int w, int h, int x, int y) {
    // Pieces beyond maxOut are dropped, so the count returned never exceeds the array.
    if (n < maxOut) out[n++] = SSlotPiece{sheet, sx, sy, w, h, x, y};
  };
  // Digit cells are 11 pixels wide, so 7 is cut from x 77. The marks between the numbers follow
  // the ten digits, at 110 and 121.
  auto digit = [&](int value, int x) { put(kDigits, 11 * value, 0, 11, 15, x, Y + 94); };
  const int year = record.saveTime[0], month = record.saveTime[1], day = record.saveTime[2];
  const int hour = record.saveTime[3], minute = record.saveTime[4];
  // A year below 1000 leaves its first place blank. The other numbers keep their leading zero:
  // month 5 is drawn as 05.
  if (year >= 1000) digit(Digit(year, 1000), X + 212);
  digit(Digit(year, 100), X + 222);
  digit(Digit(year, 10), X + 232);
  digit(Digit(year, 1), X + 242);
  put(kDigits, 110, 0, 11, 15, X + 252, Y + 94);
  digit(Digit(month, 10), X + 262);
  digit(Digit(month, 1), X + 272);
  put(kDigits, 110, 0, 11, 15, X + 282, Y + 94);
  digit(Digit(day, 10), X + 292);
  digit(Digit(day, 1), X + 302);
  digit(Digit(hour, 10), X + 323);
  digit(Digit(hour, 1), X + 333);
  put(kDigits, 121, 0, 11, 15, X + 341, Y + 93);
  digit(Digit(minute, 10), X + 350);
  digit(Digit(minute, 1), X + 360);
  // Days count from 1 but the sheet's rows from 0, so day 3 is cut at y 30. A record with day 0
  // gets no second row.
  if (record.day > 0) {
    put(kDayParts, 0, 15 * record.curtainCard, 82, 15, X + 208, Y + 119);
    put(kDays, 0, 15 * (record.day - 1), 82, 15, X + 290, Y + 119);
  }
  return n;
}

int CSlotPage::EventThumbIndex(const char* name, int size) {
  // The stored name may fill its field without a terminator, so the length is bounded by the
  // field's size.
  const size_t len = strnlen(name, static_cast<size_t>(size));
  if (len == 0) return -1;
  for (int k = 0; k < kEventThumbCount; ++k) {
    const char* entry = kEventThumbNames[k];
    // Equal lengths are settled first, which keeps the comparison below inside both names. Case is
    // ignored for ASCII letters.
    if (!entry || std::strlen(entry) != len) continue;
    bool same = true;
    for (size_t i = 0; i < len && same; ++i) {
      char a = name[i], b = entry[i];
      if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
      if (b >= 'A' && b <= 'Z') b = static_cast<char>(b - 'A' + 'a');
      same = a == b;
    }
    if (same) return k;
  }
  return -1;
}

// Returns the index plus one, leaving 0 for none. The tab of the current page is passed over, so
// it can be neither highlighted nor clicked.
uint8_t CSlotPage::ButtonAt(int x, int y) const {
  for (int i = 0; i < kButtons; ++i)
    if (i != page && InRect(tabHitRect[i], x, y)) return static_cast<uint8_t>(i + 1);
  return 0;
}

uint8_t CSlotPage::SlotAt(int x, int y) const {
  for (int i = 0; i < kSlots; ++i)
    if (InRect(slotRect[i], x, y)) return static_cast<uint8_t>(i + 1);
  return 0;
}

// A handler's change of state takes effect on the next call. The result is true throughout, so the
// end of the screen shows in g_app->mode, which Resume and Leave set.
bool CSlotPage::RunFrame(HWND hwnd) {
  switch (state) {
    case 0: Build(hwnd); break;
    case 1: FadeIn(); break;
    case 3: HandleInput(hwnd); break;
    case 4: FadeOut(); break;
    case 5: Leave(); break;
    case 6: OpenConfirm(); break;
    case 7: HandleConfirm(); break;
    case 8: CloseConfirm(); break;
    case 9:
      if (forLoad_)
        Decide();
      else
        FadeBackFromDark();
      break;
    case 10:
      if (forLoad_)
        ReadSlot(hwnd);
      else
        WriteSlot();
      break;
    case 11: AnimateBack(); break;
    // The save screen's own page never leads here; a host may enter them
    // after a save to go straight back into the game.
    case 12: FadeToGame(); break;
    case 13: Resume(); break;
    case 14: GlideCursor(hwnd); break;
    default: break;
  }
  return true;
}

void CSlotPage::DrawCurrentTab(CDib* dst) {
  const int32_t* r = tabRect[page];
  const int32_t* s = tabSourceRect[page];
  BltRectAlpha(dst, r[0], r[1], cdib[kParts], s[0], s[1], s[2], s[3]);
}

// Puts the bare background back before the frame, so that repeated alpha drawing does not build
// up. The highlighted frame is the upper of two cells in the parts sheet, the plain one lies 93
// pixels below.
void CSlotPage::DrawSlot(CDib* dst, int i, bool highlighted) {
  const RECT& r = slotRect[i];
  BltRect(dst, r.left, r.top, cdib[kPageBase], r.left, r.top, kSlotW, kSlotH);
  BltRectAlpha(dst, r.left, r.top, cdib[kParts], 0, highlighted ? 0 : kSlotH, kSlotW, kSlotH);
  const int col = i / 5, row = i % 5;
  // Numbers run in one strip, 18 pixels a slot and 180 a page: slot index 3 on page 2 is cut at 54
  // + 360 = 414.
  BltRectAlpha(dst, 23 + 391 * col, 93 + 103 * row, cdib[kNumbers], 18 * i + 180 * page, 0, 18, 74);
  SSaveRecord& cached = Cache()[i];
  // Read again each time: a slot just written shows at once.
  if (!ReadSaveFile(SlotFileNumber(page, i + 1), &cached)) {
    // A slot that cannot be read keeps its frame and number alone, and the zeroed entry holds
    // nothing of an earlier record.
    std::memset(&cached, 0, sizeof cached);
    return;
  }
  DrawSlotThumbnail(dst, i);
  DrawSlotInfo(dst, i);
}

void CSlotPage::DrawSlotInfo(CDib* dst, int i) {
  const SSaveRecord& rec = Cache()[i];
  // Room enough: the fullest record makes 17 pieces, which are 12 digits, 3 marks and 2 day
  // pictures.
  SSlotPiece pieces[24];
  const int n = SlotInfoPieces(rec, i, pieces, 24);
  for (int k = 0; k < n; ++k) {
    const SSlotPiece& p = pieces[k];
    BltRectAlpha(dst, p.x, p.y, cdib[p.sheet], p.sx, p.sy, p.w, p.h);
  }
  if (!g_glyphFont) return;
  int starts[32];
  const int count = CaptionCharStarts(rec.captionText, sizeof rec.captionText, starts, 32);
  int x = 391 * (i / 5) + 158;
  const int y = 103 * (i % 5) + 152;
  for (int k = 0; k < count; ++k) {
    // Each character goes to the font as its own terminated string of one or two bytes, and the
    // width returned moves x to the next one.
    char ch[3] = {rec.captionText[starts[k]], 0, 0};
    const uint8_t b = static_cast<uint8_t>(ch[0]);
    if (!(b <= 0x80 || (b >= 0xA1 && b <= 0xDF))) ch[1] = rec.captionText[starts[k] + 1];
    x += g_glyphFont->DrawCharDense(dst, x, y, ch, 0x000000);
  }
}

void CSlotPage::DrawSlotThumbnail(CDib* dst, int i) {
  const SSaveRecord& rec = Cache()[i];
  const int x = 48 + 391 * (i / 5), y = 93 + 103 * (i % 5);
  const int k = EventThumbIndex(rec.pictureName[1], sizeof rec.pictureName[1]);
  if (k >= 0) {
    // The sheet has six cells a row, so index 8 is column 2, row 1, cut at 200, 75.
    BltRect(dst, x, y, cdib[kEventThumbs], 100 * (k % 6), 75 * (k / 6), 99, 74);
    return;
  }
  CDib thumb;
  thumb.Create(g_app ? g_app->hwnd : nullptr, kThumbW, kThumbH, 24);
  for (int r = 0; r < kThumbH; ++r) {
    uint8_t* row = thumb.GetPixelPtr(0, r);
    if (!row) return;
    const uint8_t* from = rec.thumbnail + r * kThumbW * 4;
    for (int c = 0; c < kThumbW; ++c) {
      row[4 * c + 0] = from[4 * c + 0];
      row[4 * c + 1] = from[4 * c + 1];
      row[4 * c + 2] = from[4 * c + 2];
    }
  }
  BltRect(dst, x, y, &thumb, 0, 0, 99, 74);
}

void CSlotPage::ComposePage(HWND hwnd) {
  CDib* pg = NewSlotCopy(kPage, hwnd, cdib[kPageBase]);
  DrawCurrentTab(pg);
  // Entries are cleared before the slots are read, so no record of the page shown before survives
  // a change of tab.
  std::memset(Cache(), 0, sizeof(SSaveRecord) * kSlots);
  // The captions are drawn in this size. The setting stays on the shared font, which is why Leave
  // calls RestoreMessageFont on the way back to a game.
  if (g_glyphFont) g_glyphFont->SetFont(14, 0);
  for (int i = 0; i < kSlots; ++i) DrawSlot(pg, i, false);
}

void CSlotPage::Build(HWND hwnd) {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
  // Copied before the page covers the back buffer: FadeIn starts from this picture, and the page's
  // background is built on it.
  CDib* opening = NewSlotCopy(kOpening, hwnd, Back());
  LoadSlot(kBase, hwnd, forLoad_ ? "system\\load_base.bmp" : "system\\save_base.bmp");
  LoadSlot(kParts, hwnd, forLoad_ ? "system\\load_parts.bmp" : "system\\save_parts.bmp");
  LoadSlot(kNumbers, hwnd, "system\\FilleNo.bmp");
  LoadSlot(kDigits, hwnd, "system\\number.bmp");
  LoadSlot(kEventThumbs, hwnd, "system\\s_sam.bmp");
  LoadSlot(kDayParts, hwnd, "system\\curtain.bmp");
  LoadSlot(kDays, hwnd, "system\\s_day.bmp");
  CDib* base = NewSlotCopy(kPageBase, hwnd, opening);
  BltRectAlpha(base, 0, 0, cdib[kBase], 0, 0, 800, 600);
  // Needs the loaded sheets and kPageBase, so it comes after all of them.
  ComposePage(hwnd);
  if (!forLoad_) std::memset(g_slotComment, 0, sizeof g_slotComment);
  // Taken after the loading, so that slow reads do not eat into the fade.
  stepStart = ScreenNow();
  state = 1;
}

void CSlotPage::FadeIn() {
  elapsed = ElapsedSince(stepStart);
  level = StepLevel(elapsed, kFadeInMs);
  if (!FadeFrameDone(cdib[kPage], cdib[kOpening], level)) return;
  stepStart = ScreenNow();
  state = 3;
}

// The constructor reads this setting, so the screen opens next time on the page last chosen.
void CSlotPage::StorePage() {
  if (forLoad_)
    g_config.loadPage = page;
  else
    g_config.savePage = page;
}

void CSlotPage::HandleInput(HWND hwnd) {
  if (!g_mouseState) return;
  const int mx = g_mouseState->x, my = g_mouseState->y;
  const uint8_t oldButton = hoverButton, oldSlot = hoverSlot;
  hoverButton = ButtonAt(mx, my);
  hoverSlot = SlotAt(mx, my);

  // Slots are redrawn on a change alone, since DrawSlot reads the save file again on each call.
  if (hoverSlot != oldSlot) {
    if (oldSlot) DrawSlot(Back(), oldSlot - 1, false);
    if (hoverSlot) DrawSlot(Back(), hoverSlot - 1, true);
  }
  if (hoverButton != oldButton) {
    // The old highlight goes first, so a jump from one button straight to
    // another keeps the new one.
    if (oldButton) {
      // The area spans all the tabs and the back button, x 638 to 788 and y 18 to 82. Clearing it
      // wipes the current page's lit tab too, so that is drawn again.
      BltRect(Back(), 638, 18, cdib[kPageBase], 638, 18, 150, 64);
      DrawCurrentTab(Back());
    }
    if (hoverButton) {
      const int32_t* r = tabRect[hoverButton - 1];
      const int32_t* s = tabSourceRect[hoverButton - 1];
      BltRectAlpha(Back(), r[0], r[1], cdib[kParts], s[0], s[1], s[2], s[3]);
    }
  }

  if (g_mouseState->leftButton && hoverSlot) {
    PlayClickSound(kSlotSound);
    // The highlight is taken off before the screen is copied, or it would stay in the panel's
    // background pictures.
    DrawSlot(Back(), hoverSlot - 1, false);
    NewSlotCopy(kPanelPage, hwnd, Back());
    CDib* dark = NewSlotCopy(kPanelDark, hwnd, Back());
    CDib black;
    black.Create(hwnd, 800, 600, 24);
    black.FillRect(0, 0, 800, 600, 0);
    BltStretchBlend(dark, 0, 0, 800, 600, &black, 0, 0, 0, 800, 600, 200);
    // This copy has to be made now, before OpenConfirm draws the panel into kPanelDark.
    NewSlotCopy(kPanelDarkBare, hwnd, dark);
    // The click is used up here; left set, it could answer the panel in HandleConfirm.
    g_mouseState->leftButton = 0;
    stepStart = ScreenNow();
    state = 6;
    return;
  }
  if (g_mouseState->leftButton && hoverButton >= 1 && hoverButton <= kPages) {
    PlayClickSound(kTabSound);
    page = static_cast<uint8_t>(hoverButton - 1);
    StorePage();
    ComposePage(hwnd);
    CopyToBackBuffer(cdib[kPage]);
    g_mouseState->leftButton = 0;
    // The new page is drawn without a hover highlight, and the tab under the cursor is now the
    // current one, which ButtonAt ignores.
    hoverButton = 0;
    return;
  }
  if ((g_mouseState->leftButton && hoverButton == kBackButton) || g_mouseState->rightButton) {
    PlayClickSound(kPanelSound);
    g_mouseState->leftButton = 0;
    g_mouseState->rightButton = 0;
    hoverButton = kBackButton;
    // Replaces the composed page with the screen as it stands, highlights included; AnimateBack
    // and FadeOut work from this picture.
    NewSlotCopy(kPage, hwnd, Back());
    stepStart = ScreenNow();
    state = 11;
  }
}

// The panel slides down while it appears, its top going from 186 to 214; after 150 of 300 ms it
// stands at 200.
void CSlotPage::OpenConfirm() {
  elapsed = ElapsedSince(stepStart);
  level = StepLevel(elapsed, kPanelMs);
  if (level < 255 && !StepSkipRequested()) {
    FadeToBackBuffer(cdib[kPanelDark], cdib[kPanelPage], level);
    BltRectAlphaLevel(Back(), 216, 186 + static_cast<int>(Scale(elapsed, 28, kPanelMs)), cdib[kParts], 0, 220,
                      370, 190, level);
    return;
  }
  // The panel goes into the surface as well as onto the screen, because HandleConfirm restores a
  // button by copying from kPanelDark.
  BltRectAlpha(cdib[kPanelDark], 216, 214, cdib[kParts], 0, 220, 370, 190);
  CopyToBackBuffer(cdib[kPanelDark]);
  confirmChoice = 0;
  stepStart = ScreenNow();
  if (g_config.cursorToButtons && g_mouseState) {
    // The start point is kept, as GlideCursor works out each position from it and the goal, not
    // from the last position.
    glideFromX = static_cast<int16_t>(g_mouseState->x);
    glideFromY = static_cast<int16_t>(g_mouseState->y);
    state = 14;
  } else {
    state = 7;
  }
}

// The sine falls from 1 to 0 as t goes from 0 to 90 and gives the share of the way still ahead. At
// 100 of 200 ms t is 45 and about 0.71 remains, so the cursor starts slowly and arrives fast.
void CSlotPage::GlideCursor(HWND hwnd) {
  elapsed = ElapsedSince(stepStart);
  const int64_t t = Scale(elapsed, 90, kGlideMs);
  if (t >= 90 || StepSkipRequested()) {
    MoveCursorTo(hwnd, glideGoalX, glideGoalY);
    // A press made during the glide is dropped, so it does not choose the button the cursor was
    // moved to.
    if (g_mouseState) g_mouseState->leftButton = 0;
    stepStart = ScreenNow();
    state = 7;
    return;
  }
  const double s = SinDeg(static_cast<int>(t) + 90);
  MoveCursorTo(hwnd, glideGoalX + static_cast<int>(s * (glideFromX - glideGoalX)),
               glideGoalY + static_cast<int>(s * (glideFromY - glideGoalY)));
}

void CSlotPage::HandleConfirm() {
  if (!g_mouseState) return;
  const int mx = g_mouseState->x, my = g_mouseState->y;
  const uint8_t old = confirmChoice;
  confirmChoice = InRect(yesRect, mx, my) ? 1 : (InRect(noRect, mx, my) ? 2 : 0);
  if (confirmChoice != old) {
    // Choices 1 and 2 put the button pictures at x 296 and 426. The old one is cleared first, so
    // moving straight across leaves one lit.
    if (old) BltRect(Back(), 166 + 130 * old, 320, cdib[kPanelDark], 166 + 130 * old, 320, 106, 44);
    if (confirmChoice)
      BltRectAlpha(Back(), 166 + 130 * confirmChoice, 320, cdib[kParts], 106 * (confirmChoice - 1), 410, 106, 44);
  }
  // A load closes the panel before it reads; a save writes with the panel still up and closes it
  // afterwards.
  const uint8_t next = forLoad_ ? 8 : 10;
  if (g_mouseState->leftButton && confirmChoice) {
    PlayClickSound(kPanelSound);
    g_mouseState->leftButton = 0;
    stepStart = ScreenNow();
    state = next;
  } else if (g_mouseState->rightButton) {
    PlayClickSound(kPanelSound);
    g_mouseState->rightButton = 0;
    // A right click counts as No, wherever the cursor is.
    confirmChoice = 2;
    stepStart = ScreenNow();
    state = next;
  }
}

void CSlotPage::WriteSlot() {
  if (confirmChoice == 1) {
    if (g_scrEngine) StoreLocalTime(g_scrEngine->saveTime);
    FillSaveRecord();
    if (!WriteSaveFile(SlotFileNumber(page, hoverSlot), g_saveRecord)) {
      // The old file, if any, is still whole; say that this one was not
      // written instead of closing as if it had been.
      plat::MessageBox("\x83\x5a\x81\x5b\x83\x75\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd"
                       "\x81\x42",
                       "Error", plat::kBoxOk);
    }
  }
  // Both answers and a failed write go on to the closing, and the clock restarts so that time
  // spent writing is not taken from the animation.
  stepStart = ScreenNow();
  state = 8;
}

// Here a is both an angle and a fade level. At 150 of 300 ms the panel has dropped 14 pixels, a is
// 45, the panel's level is 210 and the chosen button glows at about 140. The copy after the last
// step brings the page back in full.
void CSlotPage::CloseConfirm() {
  elapsed = ElapsedSince(stepStart);
  const int drop = static_cast<int>(Scale(elapsed, 28, kPanelMs));
  if (drop < 28 && !StepSkipRequested()) {
    const int64_t a64 = Scale(elapsed, 90, kPanelMs);
    const int a = a64 > 90 ? 90 : static_cast<int>(a64);
    FadeToBackBuffer(cdib[kPanelPage], cdib[kPanelDarkBare], a);
    BltRectAlphaLevel(Back(), 216, 214 + drop, cdib[kParts], 0, 220, 370, 190, 255 - a);
    if (g_blend && confirmChoice >= 1 && confirmChoice <= 2) {
      const int opacity = static_cast<int>(SinDeg(a + 90) * 198);
      if (opacity > 0)
        g_blend->AddAlpha(Back(), 166 + 130 * confirmChoice, 320 + drop, cdib[kParts], 106 * (confirmChoice - 1),
                          454, 106, 44, opacity);
    }
    return;
  }
  CopyToBackBuffer(cdib[kPanelPage]);
  // kPanelPage was copied before the save was written, so the slot is drawn again from its file.
  if (!forLoad_ && hoverSlot) DrawSlot(Back(), hoverSlot - 1, false);
  // Clearing it makes HandleInput treat the slot under the cursor as newly entered and light it. A
  // load keeps the number, which ReadSlot still needs.
  if (!forLoad_) hoverSlot = 0;
  // Freed one by one, because the sheets in slots 32 to 36 lie between them and are still in use.
  FreeSlots(kPanelPage, kPanelPage);
  FreeSlots(kPanelDark, kPanelDark);
  FreeSlots(kPanelDarkBare, kPanelDarkBare);
  stepStart = ScreenNow();
  state = forLoad_ ? 9 : 3;
}

void CSlotPage::FadeBackFromDark() {
  elapsed = ElapsedSince(stepStart);
  level = StepLevel(elapsed, kPanelMs);
  // Without the panel's copies (the panel is not open) there is nothing to
  // fade: the page is back at once.
  if (cdib[kPanelPage] && cdib[kPanelDarkBare] && !FadeFrameDone(cdib[kPanelPage], cdib[kPanelDarkBare], level))
    return;
  FreeSlots(kPanelPage, kPanelPage);
  FreeSlots(kPanelDark, kPanelDark);
  FreeSlots(kPanelDarkBare, kPanelDarkBare);
  stepStart = ScreenNow();
  BackToPage();
}

// Back to the page's input with no slot taken.
void CSlotPage::BackToPage() {
  state = 3;
  hoverSlot = 0;
  confirmChoice = 0;
}

// Yes goes on with hoverSlot untouched for ReadSlot; any other answer clears it and returns to the
// page.
void CSlotPage::Decide() {
  if (confirmChoice == 1) {
    stepStart = ScreenNow();
    state = 10;
    return;
  }
  BackToPage();
}

void CSlotPage::ReadSlot(HWND hwnd) {
  // The file is read and checked before anything of the game changes: a
  // slot that is empty, short or damaged leaves the game as it was.
  static SSaveRecord loaded;
  const bool ok = ReadSaveFile(SlotFileNumber(page, hoverSlot), &loaded);
  if (ok) {
    // RestoreSaveRecord is handed the window alone, so the record has to be in g_saveRecord first.
    // Resume later takes the saved mode from there too.
    std::memcpy(&g_saveRecord, &loaded, sizeof loaded);
    if (!RestoreSaveRecord(hwnd)) {
      plat::MessageBox("\x83\x8d\x81\x5b\x83\x68\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd"
                       "\x81\x42",
                       "Error", plat::kBoxOk);
      BackToPage();
      return;
    }
    // What the load drops of the game it replaces: the speaker of the
    // message on screen and a looping effect the save does not carry (one
    // it carries has replaced the old one already).
    if (g_scrEngine) {
      std::free(g_scrEngine->speakerName);
      // Cleared with the free, so the engine is not left holding a dangling pointer.
      g_scrEngine->speakerName = nullptr;
    }
    if (g_saveRecord.loopSeName[0] == 0) {
      DeleteChannel(g_se[2]);
      // The name goes together with the channel, so the two agree that no effect is looping.
      if (g_app) g_app->loopSeName[0] = 0;
    }
    EnterFadeToGame(hwnd);
    return;
  }
  BackToPage();
}

void CSlotPage::EnterFadeToGame(HWND hwnd) {
  // kOpening is used a second time, now for the screen that FadeToGame fades away from.
  NewSlotCopy(kOpening, hwnd, Back());
  stepStart = ScreenNow();
  state = 12;
}

void CSlotPage::FadeToGame() {
  elapsed = ElapsedSince(stepStart);
  level = StepLevel(elapsed, kToGameMs);
  // CDIB_SCREEN stands in when the stage slot is empty.
  CDib* stage = cdib[CDIB_STAGE] ? cdib[CDIB_STAGE] : cdib[CDIB_SCREEN];
  if (!FadeFrameDone(stage, cdib[kOpening], level)) return;
  FreeSlots(26, 27);
  state = 13;
}

void CSlotPage::Resume() {
  // Only the surfaces this screen made: the game's own slots stay.
  FreeSlots(kPage, kPageBase);
  // The panel's slots 30, 31 and 40 lie outside both ranges; on a load CloseConfirm has freed them
  // already.
  FreeSlots(kNumbers, kDays);
  // State 0 makes the next RunFrame build the screen afresh.
  state = 0;
  if (!g_app) return;
  if (forLoad_) {
    g_app->mode = ResumeModeForSavedMode(g_saveRecord.savedMode);
    return;
  }
  // The save screen's game was never replaced: it goes on where it was (the
  // mode a save records), in its own font, as the screen's leave does.
  if (g_scrEngine && g_scrEngine->openedFromGame == 1) {
    RestoreMessageFont();
    g_app->mode = g_app->prevMode;
  } else {
    g_app->mode = MODE_TITLE;
  }
}

// The angle runs from 0 to 180 in 250 ms, so the glow climbs to 180 at the middle and sinks back
// to 0. In the second half the button itself fades along with it.
void CSlotPage::AnimateBack() {
  elapsed = ElapsedSince(stepStart);
  const int64_t angle = Scale(elapsed, 180, kBackMs);
  const bool opened = g_scrEngine && g_scrEngine->openedFromGame == 1;
  if (angle >= 180 || StepSkipRequested()) {
    CopyToBackBuffer(cdib[kPage]);
    stepStart = ScreenNow();
    // A load screen that was not opened from the game goes straight to Leave, without the fade to
    // g_screenSnapshot.
    state = (!forLoad_ || opened) ? 4 : 5;
    return;
  }
  const int a = static_cast<int>(angle);
  const int glow = static_cast<int>(SinDeg(a) * 180);
  // The background is restored each frame, or the alpha layers would pile up.
  BltRect(Back(), 724, 55, cdib[kPage], 724, 55, 60, 29);
  if (a < 90)
    BltRectAlpha(Back(), 724, 55, cdib[kParts], 204, 186, 60, 29);
  else
    BltRectAlphaLevel(Back(), 724, 55, cdib[kParts], 204, 186, 60, 29, glow);
  if (g_blend && glow > 0) g_blend->AddAlpha(Back(), 724, 55, cdib[kParts], 204, 186, 60, 29, glow);
}

// Fades from the picture kept in kPage to g_screenSnapshot. Without a snapshot the step ends on
// its first frame.
void CSlotPage::FadeOut() {
  elapsed = ElapsedSince(stepStart);
  level = StepLevel(elapsed, kFadeOutMs);
  if (level < 255 && !StepSkipRequested() && g_screenSnapshot) {
    FadeToBackBuffer(g_screenSnapshot, cdib[kPage], level);
    return;
  }
  CopyToBackBuffer(g_screenSnapshot);
  state = 5;
}

void CSlotPage::Leave() {
  if (forLoad_) {
    // Slot 60 is the engine's icon-effect surface, not this screen's.
    FreeSlots(20, 59);
    FreeSlots(61, 63);
  } else {
    FreeSlots(20, 59);
  }
  state = 0;
  // prevMode is followed when the game opened this screen, and the message font comes back with
  // it; otherwise the title is next.
  if (g_scrEngine && g_scrEngine->openedFromGame == 1) {
    RestoreMessageFont();
    if (g_app) g_app->mode = g_app->prevMode;
  } else if (g_app) {
    g_app->mode = MODE_TITLE;
  }
}
