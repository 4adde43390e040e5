// Deduction questions: the question sheet slides in over the game screen,
// then the player ticks evidence or persons from the notebook and decides;
// the script reads the picks with its branch and variable commands.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "assets/config.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/transition.h"
#include "platform/clock.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_util.h"
#include "state/app.h"
#include "state/input.h"
#include "state/sysinfo.h"
#include "state/timed_step.h"

namespace {

using scr_util::Back;
using scr_util::ClearCtrlAndLeft;
using scr_util::CtrlHeld;
using scr_util::Inside;
using scr_util::Now;
using scr_util::Progress;
using scr_util::ReplaceSlot;
using scr_util::SetMode;

constexpr int kScreenW = 800, kScreenH = 600;
// Questions run from 0 to 22. ValidQuestion turns down any other number before sheets are loaded
// or a list is drawn.
constexpr int kQuestionCount = 23;
constexpr int kPageEntries = 20;
// The page-size table holds ten pages, so the list shows fewer than 200
// entries however many the notebook has.
constexpr int kEvidenceShown = 10 * kPageEntries - 1;

// Work slots.
constexpr int kSlotShown = 1;   // the composed selection screen
constexpr int kSlotSheet = 2;   // the sheet, then the clean background
constexpr int kSlotNumbers = 3;
constexpr int kSlotNames = 4;
constexpr int kSlotPlates = 5;  // persons: name plates; evidence: page-button highlights
constexpr int kSlotLarge = 6;
constexpr int kSlotParts = 7;   // tick and decide buttons
constexpr int kSlotPicked = 8;
constexpr int kSlotPhoto = 9;
constexpr int kSlotBlack = 10;  // the dimming; later the decided screen

constexpr int kTickSx = 308, kTickSy = 190, kTickSize = 20;
// The lit button lies one button height below the plain one in the parts sheet: 190 + 40 = 230.
constexpr int kDecideSx = 208, kDecideSy = 190, kDecideLitSy = 230;
constexpr int kDecideX = 558, kDecideY = 541, kDecideW = 100, kDecideH = 40;
constexpr int kPlateX = 615, kPlateY = 113, kPlateW = 162, kPlateAreaH = 34, kPlateCellH = 13;
constexpr int kLargeX = 630, kLargeY = 127;
constexpr int kPhotoX = 439, kPhotoY = 105, kPhotoW = 135, kPhotoH = 168;
constexpr int kNameW = 132, kNameH = 20;
constexpr int kEvidenceNameW = 300, kEvidenceNameH = 21;
constexpr int kNumberW = 35, kNumberH = 20;
constexpr int kButtonSize = 37;
constexpr RECT kPageButtons[4] = {
    {116, 535, 153, 572}, {173, 535, 210, 572}, {252, 535, 289, 572}, {310, 535, 347, 572}};

// The fade-in is timed to 750 ms and the slide to 1000 ms, so the sheet has its full strength for
// the last part of its way.
constexpr uint32_t kSlideMs = 1000, kSlideLevelMs = 750;
// The glow rises and falls within the first 300 ms of the flash. The remaining 100 ms show the
// plain button.
constexpr uint32_t kFlashMs = 400, kFlashGlowMs = 300;
constexpr uint32_t kFadeMs = 300;

// DECIDE_DUE asks for the button, and a later pass of Choose draws it and moves on to
// DECIDE_SHOWN. Only a shown button can be hovered, so it cannot be clicked before it has been
// drawn.
enum { DECIDE_HIDDEN = 0, DECIDE_DUE = 1, DECIDE_SHOWN = 2 };
// Counted from 1 because 0 in the page button fields means that no button is under the cursor.
enum { PAGE_FIRST = 1, PAGE_PREV = 2, PAGE_NEXT = 3, PAGE_LAST = 4 };

// Persons some questions leave out or keep.
constexpr uint8_t kSetA[] = {1, 4, 13, 14, 15, 16, 17, 19, 20, 22, 23, 24, 31, 38, 39};
constexpr uint8_t kSetQ8[] = {2, 6, 7, 8, 9, 10, 11, 32, 33, 34, 35, 36};
constexpr uint8_t kSetQ17[] = {17, 19, 20, 21, 22};
// Persons whose pick sets variables 117 onwards.
constexpr uint8_t kPickVarIds[13] = {2, 5, 6, 7, 8, 9, 10, 11, 12, 18, 26, 27, 29};
// The variable follows the index in the table, not the id: person 18 has index 9 and so sets
// variable 126. The last one used is 129.
constexpr int kPickVarFirst = 117;

template <size_t N>
bool In(const uint8_t (&set)[N], int id) {
  return std::find(set, set + N, id) != set + N;
}

// The caller owns the new surface; here each copy ends up in a work slot through ReplaceSlot. With
// a null source the surface stays filled with 0.
CDib* CopyOf(HWND hwnd, CDib* src) {
  CDib* d = new CDib();
  d->Create(hwnd, kScreenW, kScreenH, 32);
  d->Fill(0, nullptr);
  if (src) BltRect(d, 0, 0, src, 0, 0, kScreenW, kScreenH);
  return d;
}

// A file that fails to load leaves the slot null, so a picture from an earlier question or person
// does not stay in it.
void LoadSlot(HWND hwnd, int slot, const char* name) {
  CDib* d = new CDib();
  if (!d->LoadFile(hwnd, name)) {
    delete d;
    d = nullptr;
  }
  ReplaceSlot(slot, d);
}

bool ValidQuestion(const CScrEngine& e) { return e.inferenceQuestion < kQuestionCount; }

// This choice runs through the whole module: evidence uses evidenceList, pages and one column,
// while persons use personList, several columns and no pages. The work slots also hold different
// sheets for the two.
bool EvidenceQuestion(int q) {
  return q == 0 || q == 1 || q == 3 || q == 6 || q == 7 || q == 10 || q == 14 || q == 16;
}

int PersonCount(const CScrEngine& e) { return std::min<int>(e.personCount, kPersonCount); }
// The cap of 199 keeps the page index within the ten-entry size table: 199 / 20 gives last page 9,
// while 200 would give 10.
int EvidenceCount(const CScrEngine& e) { return std::min<int>(e.evidenceCount, kEvidenceShown); }

const char* SheetName(int q) { return EvidenceQuestion(q) ? "system\\inrer_01.bmp" : "system\\infer_00.bmp"; }

// Erases by copying the same rectangle from the clean background. That only works once step 0 of
// StepInferenceSelect has put the composed background without the list into kSlotSheet; during the
// intro the slot still holds the bare sheet.
void RestoreClean(int x, int y, int w, int h) { BltRect(Back(), x, y, cdib[kSlotSheet], x, y, w, h); }

// Takes a position in the list or an entry within a page, as the remainder makes both the same.
// Position 27 is row 7, so y is 106 + 147 = 253, and for persons PersonColumnX gives 170 for the
// second column.
int EntryY(int position) { return 106 + 21 * (position % kPageEntries); }
int PersonColumnX(int position) { return 170 * (position / kPageEntries); }

// Source cell of a person's name in the 132x20 name sheets; the unknown
// name (level 0) has the first cell.
int NameCellX(const CScrEngine& e, int id) {
  // The name level picks the column and the id the row. Person 5 at level 2 has the cell at x 132,
  // y 100; at level 0 both functions give 0.
  const int level = e.personNameLevel[id % kPersonCount];
  return level > 0 ? kNameW * (level - 1) : 0;
}
int NameCellY(const CScrEngine& e, int id) { return e.personNameLevel[id % kPersonCount] > 0 ? kNameH * id : 0; }

void DrawTick(CDib* dst, int x, int y) { BltRectAlpha(dst, x, y, cdib[kSlotParts], kTickSx, kTickSy, kTickSize, kTickSize); }

void DrawDecide(CDib* dst, bool lit) {
  BltRectAlpha(dst, kDecideX, kDecideY, cdib[kSlotParts], kDecideSx, lit ? kDecideLitSy : kDecideSy, kDecideW, kDecideH);
}

// A number cell over a restored background: removes the tick.
void DrawNumber(int x, int y, int column, int row) {
  // The cells are drawn with alpha, so the tick would show through if the background were not put
  // back first.
  RestoreClean(x, y, kNumberW, kNumberH);
  BltRectAlpha(Back(), x, y, cdib[kSlotNumbers], kNumberW * column, kNumberH * row, kNumberW, kNumberH);
}

enum { LOOK_PLAIN = 0, LOOK_HOVER = 1 };

// A person's name at its list position, plain or hovered, ticked or not.
void DrawPersonName(const CScrEngine& e, int position, int look) {
  const int x = 94 + PersonColumnX(position), y = EntryY(position);
  const int id = e.personList[position];
  RestoreClean(x, y, kNameW, kNameH);
  const bool known = e.personNameLevel[id % kPersonCount] > 0;
  // A tick outweighs the look: a picked name is drawn the same whether hovered or not. The mark
  // must therefore be set or cleared before this function is called.
  if (e.inferenceMarked[position]) {
    // The picked sheet has no unknown-name cell: an unknown picked name
    // shows the unknown cell at full strength.
    CDib* sheet = cdib[known ? kSlotPicked : kSlotNames];
    BltRectAlpha(Back(), x, y, sheet, NameCellX(e, id), NameCellY(e, id), kNameW, kNameH);
  } else if (look == LOOK_HOVER) {
    BltRectAlpha(Back(), x, y, cdib[kSlotNames], NameCellX(e, id), NameCellY(e, id), kNameW, kNameH);
  } else {
    BltRectAlphaLevel(Back(), x, y, cdib[kSlotNames], NameCellX(e, id), NameCellY(e, id), kNameW, kNameH, 100);
  }
}

void DrawEvidenceName(const CScrEngine& e, int entry, int look) {
  const int y = EntryY(entry);
  // The entry counts within the page, so the page is added back to reach the list: entry 3 on page
  // 2 is evidenceList[43].
  const int id = e.evidenceList[e.inferencePage * kPageEntries + entry];
  RestoreClean(94, y, kEvidenceNameW, kEvidenceNameH);
  if (look == LOOK_HOVER)
    BltRectAlpha(Back(), 94, y, cdib[kSlotNames], 0, kEvidenceNameH * id, kEvidenceNameW, kEvidenceNameH);
  else
    BltRectAlphaLevel(Back(), 94, y, cdib[kSlotNames], 0, kEvidenceNameH * id, kEvidenceNameW, kEvidenceNameH, 128);
}

// The name plate, large name and photo of the hovered person.
void DrawPersonCard(CScrEngine& e, int position) {
  // The cleared area is 34 high so that it takes in both lines of the card: the plate from y 113
  // and the large name from 127 to 147.
  RestoreClean(kPlateX, kPlateY, kPlateW, kPlateAreaH);
  RestoreClean(kPhotoX, kPhotoY, kPhotoW, kPhotoH);
  // No hover arrives here as -1, and position 0 is never a person to pick. In both cases the old
  // card has already been erased and nothing replaces it.
  if (position <= 0) return;
  const int id = e.personList[position];
  const int level = e.personNameLevel[id % kPersonCount];
  if (level > 0) {
    BltRectAlpha(Back(), kPlateX, kPlateY, cdib[kSlotPlates], kPlateW * (level - 1), kPlateCellH * id, kPlateW,
                 kPlateCellH);
    BltRectAlpha(Back(), kLargeX, kLargeY, cdib[kSlotLarge], kNameW * (level - 1), kNameH * id, kNameW, kNameH);
  } else {
    BltRectAlpha(Back(), kLargeX, kPlateY, cdib[kSlotLarge], 0, 0, kNameW, kNameH);
  }
  if (e.personPhoto[id % kPersonCount]) {
    char name[64];
    // The id is padded to two digits, so person 7 gives system\note_photo07.bmp.
    std::snprintf(name, sizeof name, "system\\note_photo%02d.bmp", id);
    // The photo is read from its file at each change to a person who has one, and a single slot
    // holds just the latest.
    LoadSlot(e.hwnd, kSlotPhoto, name);
    BltRect(Back(), kPhotoX, kPhotoY, cdib[kSlotPhoto], 0, 0, kPhotoW, kPhotoH);
  }
}

// The id behind a list position.
int PositionId(const CScrEngine& e, int position) {
  // Positions count through the whole list, not the page. The marks are kept by position, the
  // picks by id, and this is the step from one to the other.
  return EvidenceQuestion(e.inferenceQuestion) ? e.evidenceList[position] : e.personList[position];
}

// The list position of a 1-based hover value.
int HoverPosition(const CScrEngine& e, int hover) {
  // On page 1 an evidence hover of 3 is position 20 + 3 - 1 = 22. For persons the hover covers all
  // columns, so 3 is simply position 2.
  return EvidenceQuestion(e.inferenceQuestion) ? e.inferencePage * kPageEntries + hover - 1 : hover - 1;
}

void RedrawEntry(CScrEngine& e, int hover, int look) {
  // 0 means no entry, which happens whenever the cursor enters the list from outside or leaves it.
  if (hover <= 0) return;
  if (EvidenceQuestion(e.inferenceQuestion))
    DrawEvidenceName(e, hover - 1, look);
  else
    DrawPersonName(e, hover - 1, look);
}

// Removes the tick of a list position that is shown.
void Untick(CScrEngine& e, int position) {
  if (EvidenceQuestion(e.inferenceQuestion)) {
    // A mark may belong to a page that is not on screen. Position 25 is entry 5 while page 1 is
    // shown, but on page 0 it falls outside the 20 rows and nothing is drawn.
    const int entry = position - e.inferencePage * kPageEntries;
    if (entry < 0 || entry >= kPageEntries) return;
    DrawNumber(56, EntryY(entry), e.inferencePage, entry);
  } else {
    DrawNumber(56 + PersonColumnX(position), EntryY(position), position / kPageEntries, position % kPageEntries);
  }
}

void RedrawPage(CScrEngine& e) {
  // This wipes the ticks and the decide button along with the old page, so both have to be drawn
  // again below from the stored state.
  BltRect(Back(), 0, 0, cdib[kSlotSheet], 0, 0, kScreenW, kScreenH);
  const int page = e.inferencePage;
  for (int i = 0; i < e.inferencePageSize[page]; ++i) {
    const int y = EntryY(i);
    BltRectAlpha(Back(), 56, y, cdib[kSlotNumbers], kNumberW * page, kNumberH * i, kNumberW, kNumberH);
    DrawEvidenceName(e, i, LOOK_PLAIN);
    if (e.inferenceMarked[page * kPageEntries + i]) DrawTick(Back(), 66, y);
  }
  // Without this the button would be gone after a page turn: Choose draws a button that is already
  // shown only when its hover changes.
  if (e.inferenceDecideState != DECIDE_HIDDEN) DrawDecide(Back(), false);
}

// Sheets of the current question.
void LoadInferenceSheets(CScrEngine& e) {
  if (!ValidQuestion(e)) return;
  LoadSlot(e.hwnd, kSlotNumbers, "system\\note_no.bmp");
  LoadSlot(e.hwnd, kSlotParts, "system\\infer_p.bmp");
  if (EvidenceQuestion(e.inferenceQuestion)) {
    LoadSlot(e.hwnd, kSlotNames, "system\\proof_name01.bmp");
    LoadSlot(e.hwnd, kSlotPlates, "system\\note_p.bmp");
    // Evidence has no large names and no picked names, so the sheets of an earlier person question
    // are dropped.
    ReplaceSlot(kSlotLarge, nullptr);
    ReplaceSlot(kSlotPicked, nullptr);
  } else {
    LoadSlot(e.hwnd, kSlotNames, "system\\note_name01.bmp");
    LoadSlot(e.hwnd, kSlotPlates, "system\\note_name02.bmp");
    LoadSlot(e.hwnd, kSlotLarge, "system\\note_name03.bmp");
    LoadSlot(e.hwnd, kSlotPicked, "system\\note_name04.bmp");
  }
}

// Lays out the list and draws it shifted right by dx at the level.
void DrawInferenceList(CScrEngine& e, CDib* dst, int dx, int level) {
  // Besides drawing, this sets the hit rectangles, page sizes and current page that Choose relies
  // on. The rectangles leave out dx, because they describe the list at rest. The intro calls it on
  // each frame of the slide, which does no harm as the same layout results every time.
  if (!ValidQuestion(e)) return;
  if (EvidenceQuestion(e.inferenceQuestion)) {
    for (int i = 0; i < kPageEntries; ++i) e.inferenceEntryRect[i] = RECT{94, 106 + 21 * i, 394, 126 + 21 * i};
    const int count = EvidenceCount(e);
    e.inferencePage = 0;
    // With 45 entries the last page is 2 and the page sizes become 20, 20 and 5, then 0 for the
    // rest.
    e.inferenceLastPage = static_cast<uint8_t>(count / kPageEntries);
    for (int p = 0; p < 10; ++p)
      e.inferencePageSize[p] = p < e.inferenceLastPage ? kPageEntries
                               : p == e.inferenceLastPage ? static_cast<uint8_t>(count % kPageEntries)
                                                          : 0;
    for (int b = 0; b < 4; ++b) e.inferencePageButtonRect[b] = kPageButtons[b];
    // Only page 0 is drawn here; the other pages come from RedrawPage.
    for (int i = 0; i < e.inferencePageSize[0]; ++i) {
      const int y = 106 + 21 * i;
      BltRectAlpha(dst, dx + 56, y, cdib[kSlotNumbers], 0, kNumberH * i, kNumberW, kNumberH);
      BltRectAlphaLevel(dst, dx + 94, y, cdib[kSlotNames], 0, kEvidenceNameH * e.evidenceList[i], kEvidenceNameW,
                        kEvidenceNameH, level / 2);
    }
    return;
  }
  for (int i = 0; i < kPersonCount; ++i) {
    const int c = 170 * (i / kPageEntries), r = 21 * (i % kPageEntries);
    e.inferenceEntryRect[i] = RECT{94 + c, 106 + r, 226 + c, 126 + r};
  }
  const int count = PersonCount(e);
  for (int j = 0; j < count; ++j) {
    const int x = PersonColumnX(j), y = EntryY(j), id = e.personList[j];
    BltRectAlpha(dst, dx + 56 + x, y, cdib[kSlotNumbers], kNumberW * (j / kPageEntries), kNumberH * (j % kPageEntries),
                 kNumberW, kNumberH);
    // A full level of 255 gives 99 here, next to the 100 of a plain name in DrawPersonName, so the
    // names do not jump in strength once the player starts hovering.
    BltRectAlphaLevel(dst, dx + 94 + x, y, cdib[kSlotNames], NameCellX(e, id), NameCellY(e, id), kNameW, kNameH,
                      level * 100 / 256);
  }
  // A second pass, so that the cell at (132, 20) of the name sheet lies over the names already
  // drawn. It goes on position 0 and on every person left out, the ones Choose does not let the
  // cursor pick.
  for (int j = 0; j < count; ++j)
    if (j == 0 || e.inferenceDisabled[j])
      BltRectAlpha(dst, dx + 94 + PersonColumnX(j), EntryY(j), cdib[kSlotNames], kNameW, kNameH, kNameW, kNameH);
}

// The persons a question leaves out.
void DisablePersons(CScrEngine& e) {
  const int count = PersonCount(e);
  // Position 0 cannot be picked anyway, so a list of one leaves nothing to disable.
  if (count < 2) return;
  const int q = e.inferenceQuestion;
  for (int p = 1; p < count; ++p) {
    const int id = e.personList[p];
    bool off = false;
    // Question 4 drops the persons in its set, while the other questions named here keep only
    // theirs. For the remaining questions off stays false and nobody is dropped. Flags are only
    // set, never cleared, so they add to those already there.
    if (q == 4) off = In(kSetA, id);
    else if (q == 9 || q == 20) off = !In(kSetA, id);
    else if (q == 8) off = !In(kSetQ8, id);
    else if (q == 17 || q == 18) off = !In(kSetQ17, id);
    if (off) e.inferenceDisabled[p] = 1;
  }
}

// The entries a click can pick: every listed evidence, or the listed
// persons after the first that the question leaves in.
int PickableCount(const CScrEngine& e) {
  // StepInferenceSelect compares this with the number of picks needed, so that the player is not
  // held in a question that cannot be completed.
  if (EvidenceQuestion(e.inferenceQuestion)) return EvidenceCount(e);
  int n = 0;
  for (int p = 1; p < PersonCount(e); ++p) n += e.inferenceDisabled[p] ? 0 : 1;
  return n;
}

// The disabled flags are not touched, because they are set up before the selection starts and must
// last through it.
void ClearPicks(CScrEngine& e) {
  std::fill(std::begin(e.inferencePick), std::end(e.inferencePick), uint8_t{0});
  std::fill(std::begin(e.inferenceMarked), std::end(e.inferenceMarked), uint8_t{0});
  e.inferencePickCount = 0;
  e.inferenceDecideState = DECIDE_HIDDEN;
  e.inferenceDecideHover = e.inferencePrevDecideHover = 0;
  e.inferenceHover = e.inferencePrevHover = 0;
  e.inferencePageButton = e.inferencePrevPageButton = 0;
}

void HideDecide(CScrEngine& e) {
  RestoreClean(kDecideX, kDecideY, kDecideW, kDecideH);
  // The hover goes with the state, or the next pass could see a hover change and paint a button
  // that is no longer offered.
  e.inferenceDecideState = DECIDE_HIDDEN;
  e.inferenceDecideHover = e.inferencePrevDecideHover = 0;
}

// A left click on a list position.
void ClickEntry(CScrEngine& e, int position) {
  // A click toggles the entry: a marked one is released, an unmarked one is taken while there is
  // room.
  const bool evidence = EvidenceQuestion(e.inferenceQuestion);
  const int id = PositionId(e, position);
  if (e.inferenceMarked[position]) {
    e.inferenceMarked[position] = 0;
    Untick(e, position);
    // An evidence name looks the same ticked or not, so only a person's name has to change back.
    if (!evidence) DrawPersonName(e, position, LOOK_PLAIN);
    // Deciding needs the full number of picks, so giving one up takes the button away again.
    HideDecide(e);
    const int n = std::min<int>(e.inferencePickCount, 5);
    for (int k = 0; k < n; ++k) {
      if (e.inferencePick[k] != id) continue;
      // Closes the gap and keeps the order of the rest: picks 4, 9, 12 without 9 become 4, 12, 0,
      // 0, 0.
      for (int m = k; m + 1 < 5; ++m) e.inferencePick[m] = e.inferencePick[m + 1];
      e.inferencePick[4] = 0;
      break;
    }
    if (e.inferencePickCount > 0) --e.inferencePickCount;
  } else if (e.inferencePickCount < e.inferenceRequired) {
    // At most three picks are ever required, so the count stays within the five places of the
    // array.
    e.inferencePick[e.inferencePickCount++] = static_cast<uint8_t>(id);
    e.inferenceMarked[position] = 1;
    const int x = 66 + (evidence ? 0 : PersonColumnX(position));
    DrawTick(Back(), x, EntryY(position));
    if (!evidence) DrawPersonName(e, position, LOOK_HOVER);
    if (e.inferencePickCount >= e.inferenceRequired) e.inferenceDecideState = DECIDE_DUE;
  } else {
    // With all picks used up, a further entry is not taken and the earlier picks stay. The click
    // only has the decide button drawn again.
    e.inferenceDecideState = DECIDE_DUE;
  }
}

void ClickPageButton(CScrEngine& e, int button) {
  // Previous and next wrap around: with last page 2, previous on page 0 goes to 2 and next on page
  // 2 goes to 0.
  const int last = e.inferenceLastPage;
  int page = e.inferencePage;
  if (button == PAGE_FIRST) page = 0;
  else if (button == PAGE_PREV) page = page == 0 ? last : page - 1;
  else if (button == PAGE_NEXT) page = page >= last ? 0 : page + 1;
  else page = last;
  e.inferencePage = static_cast<uint8_t>(page);
  // The old hover refers to a row of the page just left. With both values at 0 the next pass of
  // Choose starts afresh and highlights whatever is now under the cursor.
  e.inferenceHover = e.inferencePrevHover = 0;
  RedrawPage(e);
}

void RightClick(CScrEngine& e) {
  const bool evidence = EvidenceQuestion(e.inferenceQuestion);
  e.inferencePickCount = 0;
  e.inferenceDecideState = DECIDE_HIDDEN;
  // Runs over all positions because marks may lie on several pages; Untick passes over those that
  // are not on screen.
  for (int p = 0; p < 256; ++p) {
    if (!e.inferenceMarked[p]) continue;
    // Cleared before the redraw, since DrawPersonName chooses its sheet by the mark.
    e.inferenceMarked[p] = 0;
    Untick(e, p);
    if (!evidence && p < kPersonCount) DrawPersonName(e, p, LOOK_PLAIN);
  }
  std::fill(std::begin(e.inferencePick), std::end(e.inferencePick), uint8_t{0});
  HideDecide(e);
  // Uses up the click, so that the next pass does not clear the picks again.
  if (g_mouseState) g_mouseState->rightButton = 0;
  e.inferenceHover = e.inferencePrevHover = 0;
}

// One tick of choosing.
void Choose(CScrEngine& e) {
  CMouseState* m = g_mouseState;
  // Without a mouse state the cursor counts as (-1, -1), which lies outside every entry and
  // button, so nothing is hovered.
  const int mx = m ? m->x : -1, my = m ? m->y : -1;
  const bool evidence = EvidenceQuestion(e.inferenceQuestion);

  // 1. what is under the cursor
  e.inferenceHover = 0;
  e.inferencePageButton = 0;
  if (evidence) {
    // With a single page there is nowhere to turn to, so the page buttons do not react.
    if (e.inferenceLastPage > 0)
      for (int b = 0; b < 4; ++b)
        if (Inside(e.inferencePageButtonRect[b], mx, my)) e.inferencePageButton = static_cast<uint8_t>(b + 1);
    for (int i = 0; i < e.inferencePageSize[e.inferencePage] && !e.inferenceHover; ++i)
      if (Inside(e.inferenceEntryRect[i], mx, my)) e.inferenceHover = static_cast<uint8_t>(i + 1);
  } else {
    // Starts at 1 because position 0 is not pickable, and the hover is the position plus one:
    // position 1 gives 2.
    for (int p = 1; p < PersonCount(e) && !e.inferenceHover; ++p)
      if (!e.inferenceDisabled[p] && Inside(e.inferenceEntryRect[p], mx, my))
        e.inferenceHover = static_cast<uint8_t>(p + 1);
  }
  e.inferenceDecideHover =
      e.inferenceDecideState == DECIDE_SHOWN && Inside(e.inferenceDecideRect, mx, my) ? 1 : 0;

  // 2. entry redraw
  if (e.inferenceHover != e.inferencePrevHover) {
    // The old entry goes back to plain before the new one is highlighted. Comparing with the
    // previous hover keeps a resting cursor from causing a redraw on every pass.
    RedrawEntry(e, e.inferencePrevHover, LOOK_PLAIN);
    RedrawEntry(e, e.inferenceHover, LOOK_HOVER);
    if (!evidence) DrawPersonCard(e, e.inferenceHover - 1);
    e.inferencePrevHover = e.inferenceHover;
  }

  // 3. page buttons
  if (evidence) {
    if (e.inferencePageButton != e.inferencePrevPageButton) {
      if (e.inferencePrevPageButton) {
        const RECT& r = e.inferencePageButtonRect[e.inferencePrevPageButton - 1];
        // The composed screen serves as background here although it has page 0 drawn in: the last
        // row ends at y 526 and the buttons start at 535.
        BltRect(Back(), r.left, r.top, cdib[kSlotShown], r.left, r.top, kButtonSize, kButtonSize);
      }
      if (e.inferencePageButton) {
        // Buttons count from 1, so the first cell lies at x 150, clear of the tabs.
        const int b = e.inferencePageButton;
        const RECT& r = e.inferencePageButtonRect[b - 1];
        BltRectAlpha(Back(), r.left, r.top, cdib[kSlotPlates], 113 + kButtonSize * b, 0, kButtonSize, kButtonSize);
      }
      e.inferencePrevPageButton = e.inferencePageButton;
    }
    if (e.inferencePageButton && m && m->leftButton) {
      ClickPageButton(e, e.inferencePageButton);
      // The click is used up and the pass ends, so it cannot also fall on an entry of the page
      // that has just appeared.
      m->leftButton = 0;
      e.inferencePageButton = e.inferencePrevPageButton = 0;
      return;
    }
  }

  // 4. decide
  if (e.inferenceDecideHover && m && m->leftButton) {
    // The hovered button is lit, so it is first put back to plain. The copy taken after that is
    // the base of the flash in step 3 and the screen the fade starts from.
    RestoreClean(kDecideX, kDecideY, kDecideW, kDecideH);
    DrawDecide(Back(), false);
    ReplaceSlot(kSlotBlack, CopyOf(e.hwnd, Back()));
    if (!g_config.seOff) PlayClickSound("sys_010.ogg");
    e.inferenceDecideHover = e.inferencePrevDecideHover = 0;
    m->leftButton = 0;
    e.stepStartTime = Now();
    e.step = 3;
    return;
  }

  // 5. entry click
  if (e.inferenceHover && m && m->leftButton) {
    ClickEntry(e, HoverPosition(e, e.inferenceHover));
    ClearCtrlAndLeft();
    return;
  }

  // 6. the decide button
  if (e.inferenceDecideState == DECIDE_DUE) {
    // Set just before the state becomes DECIDE_SHOWN; the hover test checks that state first and
    // so never reads the rectangle too early.
    e.inferenceDecideRect = RECT{kDecideX, kDecideY, kDecideX + kDecideW, kDecideY + kDecideH};
    DrawDecide(Back(), false);
    e.inferenceDecideState = DECIDE_SHOWN;
  }
  if (e.inferenceDecideHover != e.inferencePrevDecideHover) {
    // Plain and lit are both drawn with alpha, so each change starts from the background to keep
    // one from showing through the other.
    RestoreClean(kDecideX, kDecideY, kDecideW, kDecideH);
    DrawDecide(Back(), e.inferenceDecideHover != 0);
    e.inferencePrevDecideHover = e.inferenceDecideHover;
  }

  // 7. a right click clears the picks
  if (m && m->rightButton) RightClick(e);
}

}  // namespace

const SScrCommand* CScrEngine::CmdJumpIfPick(const SScrCommand* c) {
  SetMode(MODE_SCRIPT);
  const int slot = c->b2;
  if (slot >= 5) return SkipCommand("Bad Pick Slot", c, slot);
  // Without a match the script goes on with the following command. On a match JumpTarget fills in
  // the target, and if it reports failure null is returned.
  const SScrCommand* next = c->Next();
  // The id is compared signed: ids of 128 and above never match.
  if (inferencePick[slot] == c->SignedByte(3) && !JumpTarget(c, c->Dword(4), &next)) return nullptr;
  return next;
}

const SScrCommand* CScrEngine::CmdInferenceDisable(const SScrCommand* c) {
  // Adds to the persons the question itself leaves out. The intro clears these flags in its step
  // 0, so only a command run after that has an effect on the selection.
  for (int p = 1; p < PersonCount(*this); ++p)
    if (personList[p] == c->b2) inferenceDisabled[p] = 1;
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdPicksToVars(const SScrCommand* c) {
  // Looks at the first three picks, as no question asks for more. An empty place holds 0, which is
  // not in the table, and variables without a match keep their value.
  for (int k = 0; k < 3; ++k)
    for (int j = 0; j < 13; ++j)
      if (inferencePick[k] == kPickVarIds[j]) vars[kPickVarFirst + j] = 1;
  SetMode(MODE_SCRIPT);
  return c->Next();
}

void CScrEngine::StepInferenceIntro() {
  CDib* back = Back();
  switch (step) {
    case 0: {
      // Cleared before DisablePersons fills the flags again, so that nobody stays left out because
      // of an earlier question.
      std::fill(std::begin(inferenceDisabled), std::end(inferenceDisabled), uint8_t{0});
      if (g_app) g_app->repaintRect = RECT{0, 0, kScreenW, kScreenH};
      ReplaceSlot(kSlotShown, CopyOf(hwnd, cdib[CDIB_SCREEN]));
      if (ValidQuestion(*this))
        LoadSlot(hwnd, kSlotSheet, SheetName(inferenceQuestion));
      else
        ReplaceSlot(kSlotSheet, nullptr);
      LoadSlot(hwnd, kSlotBlack, "system\\infer_black.bmp");
      DisablePersons(*this);
      LoadInferenceSheets(*this);
      stepStartTime = Now();
      step = 1;
      return;
    }
    case 1: {
      const uint32_t t = Now() - stepStartTime;
      stepElapsed = t;
      effectLevel = static_cast<uint16_t>(std::min<uint32_t>(Progress(t, 255, kSlideLevelMs), 255));
      const int angle = static_cast<int>(Progress(t, 90, kSlideMs));
      // Holding Ctrl or turning transitions off ends the slide early. The finished picture is
      // still drawn, because step 2 does that on the next call.
      if (angle > 89 || CtrlHeld() || noTransitions) {
        if (g_mouseState) g_mouseState->ctrlKey = 0;
        effectLevel = 255;
        step = 2;
        return;
      }
      // Fast at first and slowing towards the end: the logarithm takes a sine of 0 to 0 and a sine
      // of 1 to 200, while a sine of 0.5 already gives 148.
      int s = static_cast<int>(200 * std::log10(1 + 9 * SinDeg(angle)));
      s = std::clamp(s, 0, 200);
      // Each frame is built from the untouched screen, since the dimming and the sheet would
      // otherwise pile up from frame to frame.
      BltRect(back, 0, 0, cdib[CDIB_SCREEN], 0, 0, kScreenW, kScreenH);
      BltRectAlphaLevel(back, 0, 0, cdib[kSlotBlack], 0, 0, kScreenW, kScreenH, effectLevel);
      // The right edge stays at 800 while the sheet comes in: for s = 148 it starts at x 52 and is
      // 748 wide.
      BltRectAlphaLevel(back, 200 - s, 0, cdib[kSlotSheet], 0, 0, s + 600, kScreenH, effectLevel);
      DrawInferenceList(*this, back, 200 - s, effectLevel);
      return;
    }
    default:
      BltRect(back, 0, 0, cdib[CDIB_SCREEN], 0, 0, kScreenW, kScreenH);
      BltRectAlpha(back, 0, 0, cdib[kSlotBlack], 0, 0, kScreenW, kScreenH);
      BltRectAlpha(back, 0, 0, cdib[kSlotSheet], 0, 0, kScreenW, kScreenH);
      DrawInferenceList(*this, back, 0, 255);
      // Both step functions begin at step 0, so the counter must be back there before the script
      // carries on.
      step = 0;
      ClearCtrlAndLeft();
      SetMode(MODE_SCRIPT);
      return;
  }
}

void CScrEngine::StepInferenceSelect() {
  CDib* back = Back();
  switch (step) {
    case 0: {
      ClearPicks(*this);
      // Question 4 asks for three persons, every other question for one entry.
      inferenceRequired = inferenceQuestion == 4 ? 3 : 1;
      if (!ValidQuestion(*this) || PickableCount(*this) < inferenceRequired) {
        // Too little to pick and nothing else leads away: back to the script.
        ClearCtrlAndLeft();
        SetMode(MODE_SCRIPT);
        return;
      }
      if (g_app) g_app->repaintRect = RECT{0, 0, kScreenW, kScreenH};
      CDib* shown = CopyOf(hwnd, cdib[CDIB_SCREEN]);
      ReplaceSlot(kSlotShown, shown);
      LoadSlot(hwnd, kSlotSheet, SheetName(inferenceQuestion));
      LoadSlot(hwnd, kSlotBlack, "system\\infer_black.bmp");
      BltRectAlpha(shown, 0, 0, cdib[kSlotBlack], 0, 0, kScreenW, kScreenH);
      BltRectAlpha(shown, 0, 0, cdib[kSlotSheet], 0, 0, kScreenW, kScreenH);
      ReplaceSlot(kSlotBlack, nullptr);
      // The copy must be taken between drawing the sheet and drawing the list. With the list in
      // it, RestoreClean would bring back names and numbers instead of erasing them.
      ReplaceSlot(kSlotSheet, CopyOf(hwnd, shown));
      LoadInferenceSheets(*this);
      DrawInferenceList(*this, shown, 0, 255);
      step = 1;
      return;
    }
    case 1:
      // Step 1 shows the composed screen once. After that Choose changes only the parts that
      // differ.
      BltRect(back, 0, 0, cdib[kSlotShown], 0, 0, kScreenW, kScreenH);
      step = 2;
      return;
    case 2:
      Choose(*this);
      return;
    case 3: {
      const uint32_t t = Now() - stepStartTime;
      stepElapsed = t;
      // The glow follows half a sine wave, from 0 up to 196 and back to 0. The angle is held at
      // 180, so it stays out for the rest of the flash.
      const int glow = static_cast<int>(196 * SinDeg(static_cast<int>(std::min<uint32_t>(Progress(t, 180, kFlashGlowMs), 180))));
      if (Progress(t, 255, kFlashMs) < 255 && !CtrlHeld() && !noTransitions) {
        // The plain button is put back on each frame because the glow is added to what is there
        // and would otherwise build up.
        BltRect(back, kDecideX, kDecideY, cdib[kSlotBlack], kDecideX, kDecideY, kDecideW, kDecideH);
        if (g_blend)
          g_blend->AddAlpha(back, kDecideX, kDecideY, cdib[kSlotParts], kDecideSx, kDecideLitSy, kDecideW, kDecideH,
                            glow);
        return;
      }
      BltRect(back, 0, 0, cdib[kSlotBlack], 0, 0, kScreenW, kScreenH);
      stepStartTime = Now();
      step = 6;
      return;
    }
    case 6:
      // Picks 22, 4, 13 become 4, 13, 22, so what a script finds in a given pick slot does not
      // depend on the order of the clicks.
      if (inferenceRequired > 1)
        std::sort(inferencePick, inferencePick + std::min<int>(inferenceRequired, 5));
      // Keeps the decided screen as one end of the fade in step 7, while the back buffer is
      // overwritten with each mix.
      ReplaceSlot(kSlotShown, CopyOf(hwnd, back));
      stepStartTime = Now();
      step = 7;
      return;
    case 7: {
      stepElapsed = Now() - stepStartTime;
      effectLevel = static_cast<uint16_t>(Progress(stepElapsed, 255, kFadeMs));
      if (effectLevel < 255 && !CtrlHeld() && !noTransitions) {
        if (back && cdib[kSlotShown] && cdib[CDIB_SCREEN])
          DrawTransition(0, back, cdib[CDIB_SCREEN], cdib[kSlotShown], 0, 0, 0, 0, kScreenW, kScreenH, effectLevel, 0);
        return;
      }
      effectLevel = 255;
      windowShown = 0;
      BltRect(back, 0, 0, cdib[CDIB_SCREEN], 0, 0, kScreenW, kScreenH);
      step = 8;
      return;
    }
    default:
      // Only the pictures are released. The picks stay, because CmdJumpIfPick and CmdPicksToVars
      // read them once the script runs again.
      for (int slot = 1; slot <= 11; ++slot) ReplaceSlot(slot, nullptr);
      step = 0;
      ClearCtrlAndLeft();
      SetMode(MODE_SCRIPT);
      return;
  }
}
