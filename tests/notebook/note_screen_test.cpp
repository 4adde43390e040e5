// The notebook over a known game screen with flat art (one colour per piece):
// which tabs light, the people page and its selection, the area map's labels
// and hover, and the way back to the game.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "app/screens.h"
#include "assets/config.h"
#include "demo/bmp_file.h"
#include "demo/paint.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "scenario/scr_engine.h"
#include "screens/note_screen.h"
#include "state/app.h"
#include "state/modes.h"

namespace {

// Runs the notebook inside the game harness and checks it through single back-buffer pixels and a
// few fields of the screen object. A setup step writes flat-coloured bitmaps into the game
// directory, and the notebook then opens over a snapshot of one colour. As the pieces differ in
// colour, one pixel tells which of them lies on top at that point, and the snapshot's colour means
// that none does. People, areas and markers are set in the engine before the notebook opens; mouse
// moves and clicks then drive its pages.
constexpr uint32_t kSnap = 0x204080;
constexpr uint32_t kTabColour[5] = {0xC00000, 0xC00010, 0xC00020, 0xC00030, 0xC00040};
constexpr uint32_t kClose = 0x00C000;
constexpr uint32_t kNumber = 0x101010;
constexpr uint32_t kName = 0xE0E0E0;
constexpr uint32_t kMark = 0xFF00FF;
constexpr uint32_t kPlate = 0x00E000;
constexpr uint32_t kBig = 0x0000E0;
constexpr uint32_t kJob = 0xE0E000;
constexpr uint32_t kRelation = 0x00E0E0;
constexpr uint32_t kPhoto = 0x808000;
constexpr uint32_t kBar = 0x400040;
constexpr uint32_t kLabel = 0x606060;
constexpr uint32_t kLabelLit = 0xA0A0A0;
constexpr uint32_t kAreaPic = 0x008080;
constexpr uint32_t kAreaName = 0x800080;
// Width of one label cell, by area index. Four cells stand side by side in a sheet 420 wide, so
// the widest, 104, ends at 416; a width above 105 would run off the sheet.
constexpr int kAreaW[19] = {90, 43, 67, 104, 55, 43, 91, 43, 79, 91, 43, 42, 51, 43, 68, 43, 70, 67, 42};

// Compared with the screen's profileText later, so the text has to arrive byte for byte, with its
// CR LF kept.
const char kProfile[] = "\x82\xA0\x82\xA2\r\n\x82\xA4";

void Write(const std::string& dir, const char* name, CDib* d) {
  // Takes ownership before the ASSERT can return early, so the surface is freed either way. A
  // failed ASSERT leaves this function alone; the caller goes on with the next bitmap.
  std::unique_ptr<CDib> owned(d);
  ASSERT_TRUE(demo::WriteBmp(dir + "/system/" + name, *owned, 32));
}

void WriteArt(const std::string& dir) {
  // The base pages have alpha 0, so the snapshot stays visible wherever no other piece is drawn.
  // The checks for kSnap depend on this.
  Write(dir, "note_base00.bmp", demo::NewSurface(800, 600, 0, 0));
  Write(dir, "note_base03.bmp", demo::NewSurface(800, 600, 0, 0));
  CDib* tabs = demo::NewSurface(150, 113, 0, 0);
  // Five cells of 30 by 85, each tab in a colour of its own, so a check also notices when the
  // wrong tab's cell is drawn.
  for (int i = 0; i < 5; ++i) demo::SetRect(tabs, 30 * i, 0, 30, 85, kTabColour[i], 255);
  demo::SetRect(tabs, 0, 85, 72, 28, kClose, 255);
  Write(dir, "note_p.bmp", tabs);
  Write(dir, "note_no.bmp", demo::NewSurface(70, 400, kNumber, 255));
  CDib* names = demo::NewSurface(264, 800, kName, 255);
  // The mark sits in the right half of the sheet, at x 132. It is expected over the number of the
  // selected row, where 70,110 turns from kNumber to kMark.
  demo::SetRect(names, 132, 0, 20, 20, kMark, 255);
  Write(dir, "note_name01.bmp", names);
  Write(dir, "note_name02.bmp", demo::NewSurface(324, 520, kPlate, 255));
  Write(dir, "note_name03.bmp", demo::NewSurface(264, 800, kBig, 255));
  Write(dir, "job.bmp", demo::NewSurface(170, 400, kJob, 255));
  Write(dir, "relation.bmp", demo::NewSurface(170, 400, kRelation, 255));
  Write(dir, "note_photo01.bmp", demo::NewSurface(135, 168, kPhoto, 255));
  CDib* buttons = demo::NewSurface(256, 46, 0, 0);
  demo::SetRect(buttons, 0, 24, 256, 22, kBar, 255);
  Write(dir, "note_p03.bmp", buttons);
  // One row of 17 pixels per area. Columns 1 and 3 hold the lit colour, 0 and 2 the plain one, so
  // a label reads the same whichever of the two pairs it is cut from.
  CDib* labels = demo::NewSurface(420, 19 * 17, 0, 0);
  for (int k = 0; k < 19; ++k)
    for (int c = 0; c < 4; ++c) demo::SetRect(labels, kAreaW[k] * c, 17 * k, kAreaW[k], 17, c % 2 ? kLabelLit : kLabel, 255);
  Write(dir, "note_map_p.bmp", labels);
  Write(dir, "note_area02.bmp", demo::NewSurface(300, 302, kAreaPic, 255));
  // With the hole cut below, the pixel at 350,528 shows kBar and the one at 500,528 shows
  // kAreaName, which proves that both layers are drawn and in which order.
  CDib* areaName = demo::NewSurface(512, 48, kAreaName, 255);
  demo::SetRect(areaName, 256, 0, 100, 24, 0, 0);  // the bar shows through here
  Write(dir, "note_map_m02.bmp", areaName);
  harness::GameRun::WriteFileAt(dir, "script/prof01.txt", kProfile);
}

harness::Options NoteGame() {
  harness::Options o;
  o.setup = [](const std::string& dir) { WriteArt(dir); };
  return o;
}

class NoteRun : public harness::GameRun {
 public:
  // Transitions are off so that tests need not wait for fades. The cursor is parked at 0,0 before
  // the short run, so that each test starts from the same place.
  explicit NoteRun(harness::Options options = NoteGame()) : harness::GameRun(std::move(options)) {
    g_scrEngine->noTransitions = 1;
    g_app->mode = MODE_IDLE;
    MoveTo(0, 0);
    RunFor(20);
  }
  // Sets prevMode to the idle mode, which is where the tests expect closing to lead. The pointer
  // is tested before the state because there is no screen object while the notebook is closed;
  // state 2 is the open screen, ready for input.
  bool Open() {
    harness::NewSnapshot(kSnap);
    g_app->prevMode = MODE_IDLE;
    g_app->mode = MODE_NOTEBOOK;
    return RunUntil([] { return g_noteScreen && g_noteScreen->state == 2; }, 3000);
  }
  void Hover(int x, int y) { MoveAndRun(x, y, 40); }
  void ClickAt(int x, int y) { ClickAndRun(x, y); }
  bool Is(int x, int y, uint32_t colour) const { return BackPixel(x, y) == colour; }
};

// Tabs are 100 pixels apart from y 62; a point inside each.
int TabY(int i) { return 100 + 100 * i; }

// Over the page at level 128 with per-pixel alpha, within rounding.
bool NearHalfOver(uint32_t got, uint32_t src, uint32_t dst) {
  for (int shift : {0, 8, 16}) {
    // Compares channel by channel. For kLabel over kSnap the blue channel is (0x60 * 128 + 0x80 *
    // 128) / 256 = 112, so 109 to 115 pass.
    const int s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF, g = (got >> shift) & 0xFF;
    const int want = (s * 128 + d * 128) / 256;
    if (g < want - 3 || g > want + 3) return false;
  }
  return true;
}

TEST(NoteScreen, OnlyThePeopleAndMapTabsAndTheCloseButtonLight) {
  NoteRun run;
  ASSERT_TRUE(run.Open());
  EXPECT_EQ(g_noteScreen->page, 0);
  // The cursor goes to x, y and the pixel is read at cellX, cellY, another point of the same
  // piece. For the tabs both lie within the 30 pixels of the cell's width.
  struct {
    int x, y;
    int cellX, cellY;
    uint32_t colour;
  } const cases[] = {
      {20, TabY(0), 10, TabY(0), kSnap},         // the page shown
      {20, TabY(1), 10, TabY(1), kSnap},         // evidence: never reacts
      {20, TabY(2), 10, TabY(2), kSnap},
      {20, TabY(3), 10, TabY(3), kTabColour[3]}, // the map
      {20, TabY(4), 10, TabY(4), kSnap},
      {760, 40, 730, 30, kClose},
  };
  for (const auto& c : cases) {
    run.Hover(c.x, c.y);
    EXPECT_TRUE(run.Is(c.cellX, c.cellY, c.colour)) << c.y << " " << std::hex << run.BackPixel(c.cellX, c.cellY);
  }
  // Leaving the close button restores what was under it.
  run.Hover(400, 590);
  EXPECT_TRUE(run.Is(730, 30, kSnap));

  // The page number equals the tab's index. After the switch the roles change: the map's tab stays
  // dark under the cursor and the people tab lights.
  run.ClickAt(20, TabY(3));
  EXPECT_EQ(g_noteScreen->page, 3);
  run.Hover(20, TabY(3));
  EXPECT_TRUE(run.Is(10, TabY(3), kSnap));
  run.Hover(20, TabY(0));
  EXPECT_TRUE(run.Is(10, TabY(0), kTabColour[0]));

  // The close button fades back to the game and frees the work slots.
  run.ClickAt(760, 40);
  ASSERT_TRUE(run.RunUntilMode(MODE_IDLE, 3000));
  run.RunFor(20);
  EXPECT_EQ(g_noteScreen, nullptr);
  // Slots 20 to 59 must all be null again; a surface left in one of them would outlive the screen.
  for (int s = 20; s < 60; ++s) EXPECT_EQ(cdib[s], nullptr) << s;
  EXPECT_TRUE(run.Is(400, 300, kSnap));
}

TEST(NoteScreen, RightClickFadesBackOverTime) {
  NoteRun run;
  ASSERT_TRUE(run.Open());
  // Turned on again only once the notebook is open, so the opening is still immediate and just the
  // way back takes time. After 100 ms the mode must be unchanged, with state 3 for the closing
  // fade.
  g_scrEngine->noTransitions = 0;
  run.RightClick(600, 300);
  run.RunFor(100);
  EXPECT_EQ(g_app->mode, MODE_NOTEBOOK);
  EXPECT_EQ(g_noteScreen->state, 3);
  ASSERT_TRUE(run.RunUntilMode(MODE_IDLE, 3000));
  run.RunFor(20);
  EXPECT_TRUE(run.Is(400, 300, kSnap));
}

TEST(NoteScreen, PeoplePageListsAndShowsAPerson) {
  NoteRun run;
  CScrEngine* e = g_scrEngine;
  // Clears what the started game left in the lists, so that the entries below are the only ones
  // that matter.
  std::memset(e->personList, 0, sizeof e->personList);
  std::memset(e->personNameLevel, 0, sizeof e->personNameLevel);
  // The list maps a position to a person id: position 0 holds person 1 and position 2 holds person
  // 0. Keeping the two numbers different shows up any mix-up between them.
  e->personList[0] = 1;   // name not known yet
  e->personList[1] = 77;  // damaged: no such person
  e->personList[2] = 0;
  e->personNameLevel[0] = 1;
  e->personNameLevel[1] = 0;
  e->personPhoto[1] = 1;
  e->personJobRow[1] = 2;
  e->personRelationRow[1] = 1;
  e->personCount = 3;
  ASSERT_TRUE(run.Open());
  // Numbers opaque, names at half level, the damaged id without a name.
  EXPECT_TRUE(run.Is(60, 110, kNumber));
  // Rows are 21 pixels apart: 110, 131 and 152. The dimmed colour is sampled once and reused for
  // the other row, so its exact blend need not be known here.
  const uint32_t half = run.BackPixel(100, 110);
  EXPECT_NE(half, kName);
  EXPECT_NE(half, kSnap);
  // The damaged entry keeps its row, so the person after it stays at 152 instead of moving up.
  EXPECT_TRUE(run.Is(100, 131, kSnap));
  EXPECT_EQ(run.BackPixel(100, 152), half);

  run.Hover(150, 152);
  EXPECT_TRUE(run.Is(100, 152, kName));
  run.Hover(150, 110);
  EXPECT_EQ(run.BackPixel(100, 152), half);
  EXPECT_TRUE(run.Is(100, 110, kName));

  run.ClickAt(150, 110);
  // selectedPos counts from 1, with 0 for no selection, while selectedPerson is the id itself, for
  // which 0 is a valid person.
  EXPECT_EQ(g_noteScreen->selectedPos, 1);
  EXPECT_EQ(g_noteScreen->selectedPerson, 1);
  EXPECT_TRUE(run.Is(70, 110, kMark));
  EXPECT_TRUE(run.Is(635, 118, kBig));    // the unknown name at the plate's place
  EXPECT_TRUE(run.Is(620, 114, kSnap));   // no plate
  EXPECT_TRUE(run.Is(620, 175, kJob));
  EXPECT_TRUE(run.Is(620, 215, kRelation));
  EXPECT_TRUE(run.Is(450, 120, kPhoto));
  // The text comes from script/prof01.txt, whose number is the person's id.
  EXPECT_STREQ(g_noteScreen->profileText, kProfile);

  // Selecting another moves the mark and shows the plate; no photo, no text.
  run.ClickAt(150, 152);
  EXPECT_EQ(g_noteScreen->selectedPerson, 0);
  EXPECT_TRUE(run.Is(70, 110, kNumber));
  EXPECT_TRUE(run.Is(70, 152, kMark));
  EXPECT_TRUE(run.Is(620, 114, kPlate));
  EXPECT_TRUE(run.Is(635, 130, kBig));
  EXPECT_TRUE(run.Is(450, 120, kSnap));
  EXPECT_STREQ(g_noteScreen->profileText, "");
}

TEST(NoteScreen, DamagedPersonCountStopsAtTheList) {
  NoteRun run;
  g_scrEngine->personCount = 200;
  for (int i = 0; i < kPersonCount; ++i) g_scrEngine->personList[i] = static_cast<uint8_t>(i);
  // An id outside the range at the last position, so that one run covers both the bad count and a
  // bad entry at the very end.
  g_scrEngine->personList[39] = 200;
  ASSERT_TRUE(run.Open());
  EXPECT_EQ(g_noteScreen->personCount, 40);
  // Position 39 is row 19 of the second column, as a column holds 20 rows: x is 60 + 170 = 230 and
  // y is 106 + 21 * 19 + 4 = 509.
  EXPECT_TRUE(run.Is(60 + 170, 106 + 21 * 19 + 4, kNumber));  // position 39
  run.ClickAt(300, 106 + 21 * 19 + 4);                        // id 200: nothing shown
  EXPECT_EQ(g_noteScreen->selectedPos, 0);
  run.RightClick(400, 300);
  EXPECT_TRUE(run.RunUntilMode(MODE_IDLE, 3000));
}

TEST(NoteScreen, MapShowsKnownAreasAndTheHoveredOne) {
  NoteRun run;
  std::memset(g_scrEngine->areaState, 0, sizeof g_scrEngine->areaState);
  // Any state but 0 makes the label appear: area 1 with 2 and area 0 with 1 are both expected in
  // the plain colour, area 2 with 0 not at all.
  g_scrEngine->areaState[1] = 2;
  g_scrEngine->areaState[2] = 0;
  g_scrEngine->areaState[0] = 1;
  ASSERT_TRUE(run.Open());
  run.ClickAt(20, TabY(3));
  ASSERT_EQ(g_noteScreen->page, 3);
  EXPECT_TRUE(run.Is(220, 305, kLabel));  // area 1
  EXPECT_TRUE(run.Is(300, 325, kSnap));   // area 2 unknown
  EXPECT_TRUE(run.Is(195, 250, kLabel));  // area 0

  // Inside the position but outside the inset hit rectangle: no hover.
  run.Hover(219, 305);
  EXPECT_EQ(g_noteScreen->areaHover, 0);
  run.Hover(225, 305);
  // areaHover is the area's index plus 1, leaving 0 for none. The bitmaps follow the same count:
  // area 1 uses note_area02.bmp and note_map_m02.bmp.
  EXPECT_EQ(g_noteScreen->areaHover, 2);
  EXPECT_TRUE(run.Is(220, 305, kLabelLit));
  // Long enough for the unfolding to end; areaAnim 2 means fully open, and the pixels below are
  // read only then.
  run.RunFor(400);
  EXPECT_EQ(g_noteScreen->areaAnim, 2);
  EXPECT_TRUE(run.Is(350, 528, kBar));
  EXPECT_TRUE(run.Is(500, 528, kAreaName));
  EXPECT_TRUE(run.Is(400, 555, kAreaName));
  EXPECT_TRUE(run.Is(100, 500, kAreaPic));

  // Straight onto an unknown area: counts as none and clears both.
  run.Hover(300, 325);
  EXPECT_EQ(g_noteScreen->areaHover, 0);
  EXPECT_TRUE(run.Is(220, 305, kLabel));
  EXPECT_TRUE(run.Is(350, 528, kSnap));
  EXPECT_TRUE(run.Is(400, 555, kSnap));
  EXPECT_TRUE(run.Is(100, 500, kSnap));
  run.RightClick(400, 100);
  EXPECT_TRUE(run.RunUntilMode(MODE_IDLE, 3000));
}

// The map page's two view buttons and the markers they show.
constexpr uint32_t kBtnHover = 0x30A030;
constexpr uint32_t kBtnMarkers = 0xA03030;
constexpr uint32_t kBtnAreas = 0x3030A0;
constexpr uint32_t kMarker = 0xF08000;
constexpr uint32_t kMarkerLit = 0xFFF000;
constexpr uint32_t kMurPic = 0x207020;
constexpr uint32_t kMurName = 0x702070;

harness::Options MarkerGame() {
  harness::Options o;
  o.setup = [](const std::string& dir) {
    // Must come first: two of its bitmaps, note_p03.bmp and note_map_p.bmp, are written again
    // below, and the later file is the one that stays.
    WriteArt(dir);
    CDib* buttons = demo::NewSurface(256, 46, 0, 0);
    demo::SetRect(buttons, 0, 24, 256, 22, kBar, 255);
    demo::SetRect(buttons, 0, 0, 69, 24, kBtnHover, 255);
    demo::SetRect(buttons, 69, 0, 69, 24, kBtnMarkers, 255);
    demo::SetRect(buttons, 138, 0, 69, 24, kBtnAreas, 255);
    Write(dir, "note_p03.bmp", buttons);
    CDib* labels = demo::NewSurface(420, 19 * 17, 0, 0);
    // Starts at 1 because row 0 is needed for the marker cells at x 180 to 211. Area 0's four
    // cells of 90 would cover x 0 to 359 and take in that space.
    for (int k = 1; k < 19; ++k)
      for (int c = 0; c < 4; ++c)
        demo::SetRect(labels, kAreaW[k] * c, 17 * k, kAreaW[k], 17, c % 2 ? kLabelLit : kLabel, 255);
    demo::SetRect(labels, 180, 0, 16, 15, kMarker, 255);
    demo::SetRect(labels, 196, 0, 16, 15, kMarkerLit, 255);
    Write(dir, "note_map_p.bmp", labels);
    Write(dir, "note_mur04.bmp", demo::NewSurface(300, 151, kMurPic, 255));
    Write(dir, "note_mur_m04.bmp", demo::NewSurface(256, 48, kMurName, 255));
  };
  return o;
}

class MarkerRun : public NoteRun {
 public:
  MarkerRun() : NoteRun(MarkerGame()) {}
};

TEST(NoteScreen, ViewButtonsLightAndSwitchTheAreaAndMarkerViews) {
  MarkerRun run;
  std::memset(g_scrEngine->areaState, 0, sizeof g_scrEngine->areaState);
  std::memset(g_scrEngine->mapMarker, 0, sizeof g_scrEngine->mapMarker);
  g_scrEngine->areaState[1] = 1;
  // The marker cell is 16 by 15, so this one covers 230 to 245 and 228 to 242, and the test point
  // 235,232 lies inside.
  g_scrEngine->mapMarker[3] = 1;  // at 230,228
  ASSERT_TRUE(run.Open());
  run.ClickAt(20, TabY(3));
  ASSERT_EQ(g_noteScreen->page, 3);
  // Moves the cursor off the tab and both buttons, so that the pixels below show the resting look.
  run.Hover(400, 590);
  EXPECT_TRUE(run.Is(160, 90, kSnap));     // marker view off
  EXPECT_TRUE(run.Is(230, 90, kBtnAreas));  // area view on
  EXPECT_TRUE(run.Is(235, 232, kSnap));     // no marker shown

  // Hovering a button lights it; leaving it gives back its own look.
  const struct {
    int x, y;
    uint32_t away;
  } buttons[] = {{160, 90, kSnap}, {290, 100, kBtnAreas}};
  for (const auto& b : buttons) {
    run.Hover(b.x, b.y);
    EXPECT_TRUE(run.Is(b.x, b.y, kBtnHover)) << b.x;
    run.Hover(400, 590);
    EXPECT_TRUE(run.Is(b.x, b.y, b.away)) << b.x;
  }

  // Marker view on: the markers show, the labels dim, areas stop reacting.
  run.ClickAt(160, 90);
  EXPECT_EQ(g_noteScreen->showMarkers, 1);
  EXPECT_TRUE(run.Is(160, 90, kBtnHover));  // still under the cursor
  run.Hover(400, 590);
  EXPECT_TRUE(run.Is(160, 90, kBtnMarkers));
  EXPECT_TRUE(run.Is(235, 232, kMarker));
  EXPECT_TRUE(NearHalfOver(run.BackPixel(220, 305), kLabel, kSnap));
  run.Hover(225, 305);
  EXPECT_EQ(g_noteScreen->areaHover, 0);

  // A shown marker lights and unfolds its name and picture in 250 ms.
  run.Hover(235, 232);
  // Index 3 plus 1, counted like areaHover; the picture and name come from note_mur04.bmp and
  // note_mur_m04.bmp.
  EXPECT_EQ(g_noteScreen->markerHover, 4);
  EXPECT_TRUE(run.Is(235, 232, kMarkerLit));
  run.RunFor(300);
  EXPECT_EQ(g_noteScreen->markerAnim, 2);
  EXPECT_TRUE(run.Is(500, 528, kMurName));
  EXPECT_TRUE(run.Is(400, 555, kMurName));
  EXPECT_TRUE(run.Is(100, 500, kMurPic));
  // A hidden marker counts as none and clears them.
  run.Hover(255, 315);
  EXPECT_EQ(g_noteScreen->markerHover, 0);
  EXPECT_TRUE(run.Is(235, 232, kMarker));
  EXPECT_TRUE(run.Is(500, 528, kSnap));
  EXPECT_TRUE(run.Is(100, 500, kSnap));

  // Area view off: no labels; marker view off again: no markers.
  run.ClickAt(230, 90);
  EXPECT_EQ(g_noteScreen->showAreas, 0);
  run.Hover(400, 590);
  EXPECT_TRUE(run.Is(230, 90, kSnap));
  EXPECT_TRUE(run.Is(220, 305, kSnap));
  run.ClickAt(160, 90);
  EXPECT_EQ(g_noteScreen->showMarkers, 0);
  run.Hover(400, 590);
  EXPECT_TRUE(run.Is(235, 232, kSnap));
  EXPECT_TRUE(run.Is(160, 90, kSnap));
  run.RightClick(400, 100);
  EXPECT_TRUE(run.RunUntilMode(MODE_IDLE, 3000));
}

}  // namespace
