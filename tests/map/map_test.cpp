// The map screen on the engine alone: its layout and labels, the visited
// flags, the hover of places and of the side menu, the name-and-photo
// animation, the way to a scene script, the system screens it opens and the
// situations it refuses.
#include <filesystem>
#include <string>
#include <vector>

#include "demo/bmp_file.h"
#include "harness/engine_fixture.h"

namespace {

// Colours of the fixture pictures (opaque unless said).
constexpr uint32_t kOld = 0x101010;      // the game screen before the map
constexpr uint32_t kMap = 0x204060;
constexpr uint32_t kName = 0xE0E0E0;     // left half of each name cell; the right half is clear
constexpr uint32_t kBar = 0xFF0000;
constexpr uint32_t kPlain = 0x0000A0;    // label columns
constexpr uint32_t kVisited = 0x00A000;
constexpr uint32_t kLit = 0xA00000;
constexpr uint32_t kPhoto = 0x808000;
constexpr uint32_t kPhoto17 = 0x008080;
constexpr uint32_t kTab = 0xFFFF00;
constexpr uint32_t kMenu = 0x00FFFF;
constexpr uint32_t kHighlight[4] = {0x400000, 0x004000, 0x000040, 0x404040};

constexpr int kWidths[10] = {104, 57, 81, 118, 69, 57, 105, 57, 93, 105};
constexpr RECT kPlaces[10] = {
    {182, 242, 286, 270}, {211, 284, 268, 312}, {237, 308, 318, 336}, {421, 244, 539, 272},
    {563, 261, 632, 289}, {559, 308, 616, 336}, {529, 330, 634, 358}, {735, 306, 792, 334},
    {691, 263, 784, 291}, {673, 283, 778, 311},
};

using harness::Solid;

void FillArea(CDib* d, int x, int y, int w, int h, uint32_t pixel) {
  const RECT r{x, y, x + w, y + h};
  d->Fill(pixel, &r);
}

uint32_t Opaque(uint32_t rgb) { return 0xFF000000u | rgb; }

class MapTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    WritePictures();
    delete cdib[CDIB_BACK_BUFFER];
    cdib[CDIB_BACK_BUFFER] = Solid(800, 600, Opaque(kOld));
    CDib* sheet = Solid(408, 30, 0);
    for (int i = 0; i < 4; ++i) FillArea(sheet, 136 + 68 * i, 0, 68, 30, Opaque(kHighlight[i]));
    delete g_dibWindowP;
    g_dibWindowP = sheet;
    g_mouseState->x = g_mouseState->y = 0;
    g_config.seOff = 1;  // the map plays its click all the same
  }
  void TearDown() override {
    DeleteChannels();
    delete g_screenSnapshot;
    g_screenSnapshot = nullptr;
    EngineTest::TearDown();
  }

  void Write(const std::string& rel, CDib* d) {
    std::filesystem::create_directories(dir_ + "/system");
    ASSERT_TRUE(demo::WriteBmp(dir_ + "/" + rel, *d, 32));
    delete d;
  }
  void WritePictures() {
    Write("system/map_move.bmp", Solid(800, 600, Opaque(kMap)));
    CDib* names = Solid(256, 502, 0);
    FillArea(names, 0, 0, 128, 480, Opaque(kName));
    FillArea(names, 0, 480, 256, 22, Opaque(kBar));
    Write("system/map_move_p.bmp", names);
    CDib* labels = Solid(354, 280, 0);
    for (int id = 0; id < 10; ++id) {
      const int w = kWidths[id];
      FillArea(labels, 0, 28 * id, w, 28, Opaque(kPlain));
      FillArea(labels, w, 28 * id, w, 28, Opaque(kVisited));
      FillArea(labels, 2 * w, 28 * id, w, 28, Opaque(kLit));
    }
    Write("system/map_move_p01.bmp", labels);
    Write("system/map_move_p02.bmp", Solid(600, 755, Opaque(kPhoto)));
    Write("system/map_move_p03.bmp", Solid(600, 755, Opaque(kPhoto17)));
    CDib* menu = Solid(91, 110, Opaque(kMenu));
    FillArea(menu, 0, 0, 15, 110, Opaque(kTab));
    Write("system/map_win.bmp", menu);
    plat::ForgetDirectoryListings();
  }

  // Runs OP_MAP_MOVE and the map's build and fade-in.
  void Enter(int situation, int keep) {
    Start("  OP_MAP_MOVE " + std::to_string(situation) + ", " + std::to_string(keep) + "\n  OP_END\n");
    RunScript();
    ASSERT_EQ(g_app->mode, MODE_MAP_MOVE);
    Step();
    ASSERT_EQ(e().step, 1);
    Advance(500);
    Step();
    ASSERT_EQ(e().step, 2);
  }
  void Step() { e().StepMapMove(); }
  void MoveTo(int x, int y) {
    g_mouseState->x = x;
    g_mouseState->y = y;
  }
  void PointAtPlace(int id) {
    const RECT& r = kPlaces[id];
    MoveTo((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  static uint32_t Back(int x, int y) { return cdib[CDIB_BACK_BUFFER]->GetPixel(x, y) & 0xFFFFFF; }
  static uint32_t At(int slot, int x, int y) { return cdib[slot]->GetPixel(x, y) & 0xFFFFFF; }
  // A point of a label that no other label covers.
  static uint32_t LabelPixel(int slot, int id) { return At(slot, kPlaces[id].left + 3, kPlaces[id].top + 3); }
  // Hovers a place, lets its animation finish, clicks and runs the zoom and
  // the fade out to the scene script.
  void Choose(int id) {
    PointAtPlace(id);
    Step();
    Advance(300);
    Step();
    g_mouseState->leftButton = 1;
    Step();
    ASSERT_EQ(e().step, 3);
    for (int i = 0; i < 3 && g_app->mode == MODE_MAP_MOVE; ++i) {
      Advance(500);
      Step();
    }
  }
  // Hovers the tab and runs the slide out.
  void OpenMenu() {
    MoveTo(790, 540);
    Step();
    ASSERT_EQ(e().mapMenuState, 1);
    Advance(310);
    Step();
    ASSERT_EQ(e().mapMenuState, 2);
  }
};

TEST_F(MapTest, LayoutAndLabelsOfASituation) {
  Enter(2, 0);  // places 0, 1, 3, 6, 8
  for (int id = 0; id < 10; ++id) {
    SCOPED_TRACE(id);
    const RECT& p = e().mapPlaceRect[id];
    EXPECT_EQ(p.left, kPlaces[id].left);
    EXPECT_EQ(p.top, kPlaces[id].top);
    EXPECT_EQ(p.right, kPlaces[id].right);
    EXPECT_EQ(p.bottom, kPlaces[id].bottom);
    const RECT& c = e().mapLabelRect[id];
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.top, 28 * id);
    EXPECT_EQ(c.right, kWidths[id]);
    EXPECT_EQ(c.bottom, 28);
    const RECT& h = e().mapHitRect[id];
    EXPECT_EQ(h.left, p.left + 9);
    EXPECT_EQ(h.top, p.top + 7);
    EXPECT_EQ(h.right, p.right - 9);
    EXPECT_EQ(h.bottom, p.bottom - 7);
  }
  const RECT menu[5] = {{785, 483, 799, 593}, {725, 496, 770, 510}, {725, 520, 782, 534},
                        {728, 540, 777, 556}, {728, 562, 766, 579}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(e().mapMenuRect[i].left, menu[i].left);
    EXPECT_EQ(e().mapMenuRect[i].bottom, menu[i].bottom);
  }
  const int corners[4] = {488, 512, 534, 554};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(e().mapMenuRect[6 + i].left, 717);
    EXPECT_EQ(e().mapMenuRect[6 + i].top, corners[i]);
  }
  // The shown map carries the tab and the situation's labels; the clean map
  // neither; the screen shows the map after the fade.
  for (int id : {0, 1, 3, 6, 8}) EXPECT_EQ(LabelPixel(1, id), kPlain) << id;
  for (int id : {4, 5, 7, 9}) EXPECT_EQ(LabelPixel(1, id), kMap) << id;
  EXPECT_EQ(At(1, 790, 500), kTab);
  EXPECT_EQ(At(5, 790, 500), kMap);
  EXPECT_EQ(LabelPixel(5, 0), kMap);
  EXPECT_EQ(Back(790, 500), kTab);
  EXPECT_EQ(Back(100, 100), kMap);
  EXPECT_EQ(At(0, 100, 100), kOld);
  // Situation 17 has its own photo sheet.
  EXPECT_EQ(At(4, 10, 10), kPhoto);
  Enter(17, 0);
  EXPECT_EQ(At(4, 10, 10), kPhoto17);
}

TEST_F(MapTest, TheKeepFlagDecidesWhetherVisitedPlacesStay) {
  for (int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    std::memset(e().mapVisited, 0, sizeof e().mapVisited);
    e().mapVisited[1] = 1;  // place id 3 of situation 1
    Enter(1, keep);
    EXPECT_EQ(e().mapVisited[1], keep);
    EXPECT_EQ(LabelPixel(1, 3), keep ? kVisited : kPlain);
    EXPECT_EQ(LabelPixel(1, 0), kPlain);
    PointAtPlace(3);
    Step();
    EXPECT_EQ(e().mapHover, keep ? 0 : 2);
    g_mouseState->leftButton = 1;
    Advance(300);
    Step();
    EXPECT_EQ(e().step, keep ? 2 : 3);
    g_mouseState->leftButton = 0;
  }
}

TEST_F(MapTest, PlacesAreHitInsideTheirInsetRectangles) {
  Enter(1, 0);  // places 0, 3, 4, 5
  struct Case {
    int x, y, hover;
  };
  const Case cases[] = {
      {430, 251, 2}, {429, 251, 0}, {529, 264, 2}, {530, 264, 0}, {430, 250, 0}, {430, 265, 0},
      {191, 249, 1}, {190, 249, 0}, {600, 282, 0},  // place 4's inset is (572, 268, 623, 282)
      {572, 268, 3}, {622, 281, 3}, {623, 281, 0}, {568, 315, 4}, {220, 300, 0},  // place 1 is not offered
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    MoveTo(c.x, c.y);
    Step();
    EXPECT_EQ(e().mapHover, c.hover);
  }
  // Where two hit rectangles meet, the earlier place in the list wins.
  e().mapHitRect[0] = e().mapHitRect[5];
  MoveTo(568, 315);
  Step();
  EXPECT_EQ(e().mapHover, 1);
}

TEST_F(MapTest, TheHoveredPlaceShowsItsNameAndPhoto) {
  Enter(1, 0);
  PointAtPlace(3);
  Step();
  EXPECT_EQ(e().mapHover, 2);
  EXPECT_EQ(e().mapHoverAnim, 1);
  EXPECT_EQ(LabelPixel(CDIB_BACK_BUFFER, 3), kLit);
  // Halfway: the bar is 181 pixels long, the photo half blended in.
  Advance(150);
  Step();
  EXPECT_EQ(Back(343 + 170, 520), kBar);
  EXPECT_EQ(Back(343 + 200, 520), kMap);
  const uint32_t half = Back(41 + 150, 442 + 75);
  EXPECT_NE(half, kPhoto);
  EXPECT_NE(half, kMap);
  // Done: the whole bar, both halves of the name, the whole photo.
  Advance(150);
  Step();
  EXPECT_EQ(e().mapHoverAnim, 2);
  EXPECT_EQ(Back(343 + 200, 520), kBar);
  EXPECT_EQ(Back(343 + 10, 520), kName);
  EXPECT_EQ(Back(343 + 10, 560), kName);
  EXPECT_EQ(Back(343 + 200, 560), kMap);
  EXPECT_EQ(Back(41 + 150, 442 + 75), kPhoto);
  EXPECT_EQ(Back(41, 442), kPhoto);
  EXPECT_EQ(Back(340, 592), kPhoto);
  // Another place: the old label back to plain, the new one lit.
  PointAtPlace(4);
  Step();
  EXPECT_EQ(e().mapHover, 3);
  EXPECT_EQ(LabelPixel(CDIB_BACK_BUFFER, 3), kPlain);
  EXPECT_EQ(LabelPixel(CDIB_BACK_BUFFER, 4), kLit);
  // Nowhere: name and photo areas come back from the map.
  MoveTo(100, 100);
  Step();
  EXPECT_EQ(e().mapHover, 0);
  EXPECT_EQ(e().mapHoverAnim, 0);
  EXPECT_EQ(LabelPixel(CDIB_BACK_BUFFER, 4), kPlain);
  EXPECT_EQ(Back(343 + 10, 520), kMap);
  EXPECT_EQ(Back(41 + 150, 442 + 75), kMap);
  EXPECT_EQ(Back(41 + 150, 420), kMap);
}

TEST_F(MapTest, TheSideMenuSlidesOutAndClosesWhenLeft) {
  Enter(0, 0);
  // The items answer only while the menu is open.
  MoveTo(740, 500);
  Step();
  EXPECT_EQ(e().mapMenuHover, 0);
  EXPECT_EQ(e().mapMenuState, 0);
  MoveTo(790, 540);
  Step();
  EXPECT_EQ(e().mapMenuHover, 1);
  EXPECT_EQ(e().mapMenuState, 1);
  // 150 ms in: 38 columns out.
  Advance(150);
  Step();
  EXPECT_EQ(e().mapMenuState, 1);
  EXPECT_EQ(Back(785 - 38, 540), kTab);
  EXPECT_EQ(Back(785 - 39, 540), kMap);
  EXPECT_EQ(Back(785 - 38 + 15, 540), kMenu);
  Advance(150);  // 76 columns: still sliding
  Step();
  EXPECT_EQ(e().mapMenuState, 1);
  Advance(4);
  Step();
  EXPECT_EQ(e().mapMenuState, 2);
  EXPECT_EQ(Back(705, 540), kTab);
  EXPECT_EQ(Back(704, 540), kMap);
  EXPECT_EQ(Back(730, 540), kMenu);
  // The tab's place gives nothing while the menu is open; the items light up.
  EXPECT_EQ(e().mapMenuHover, 0);
  const int itemY[4] = {500, 525, 545, 570};
  const int cornerY[4] = {488, 512, 534, 554};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    MoveTo(740, itemY[i]);
    Step();
    EXPECT_EQ(e().mapMenuHover, i + 2);
    EXPECT_EQ(Back(717, cornerY[i]), kHighlight[i]);
    if (i > 0) {
      EXPECT_NE(Back(717, cornerY[i - 1]), kHighlight[i - 1]);
    }
  }
  // Leaving the area (706..799, 484..592) closes it at once.
  MoveTo(705, 540);
  Step();
  EXPECT_EQ(e().mapMenuState, 0);
  EXPECT_EQ(Back(730, 540), kMap);
  EXPECT_EQ(Back(790, 540), kTab);
}

TEST_F(MapTest, AChosenPlaceLeadsToItsSceneScript) {
  WriteScript("MAP02_3.s", Assemble("  OP_SET_VAR 5, 23\n  OP_END\n"));
  Enter(2, 0);  // position 3 is place 3
  PointAtPlace(3);
  Step();
  Advance(100);
  Step();
  g_mouseState->leftButton = 1;
  Step();
  EXPECT_EQ(e().step, 3);
  EXPECT_EQ(g_mouseState->leftButton, 0);
  EXPECT_NE(g_se[0], nullptr);  // the click, even with the effects off
  // The clean map got the final name and photo and the tab for the zoom.
  EXPECT_EQ(At(5, 41 + 150, 442 + 75), kPhoto);
  EXPECT_EQ(At(5, 790, 540), kTab);
  // Midway through the zoom the chosen label glows over the clean map.
  Advance(250);
  Step();
  EXPECT_EQ(e().step, 3);
  EXPECT_GT(e().effectLevel, 100);
  EXPECT_NE(LabelPixel(CDIB_BACK_BUFFER, 3), kMap);
  Advance(250);
  Step();
  EXPECT_EQ(e().step, 4);
  EXPECT_EQ(e().mapVisited[2], 1);
  EXPECT_EQ(e().mapVisited[0] + e().mapVisited[1] + e().mapVisited[3] + e().mapVisited[4], 0);
  EXPECT_EQ(At(0, 400, 300), 0u);
  Advance(250);
  Step();
  EXPECT_EQ(e().step, 4);
  const uint32_t dim = Back(100, 100);
  EXPECT_NE(dim, kMap);
  EXPECT_NE(dim, 0u);
  Advance(250);
  Step();
  EXPECT_EQ(e().step, 5);
  EXPECT_EQ(Back(100, 100), 0u);
  Step();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(e().step, 0);
  for (int slot = 1; slot <= 5; ++slot) EXPECT_EQ(cdib[slot], nullptr) << slot;
  EXPECT_NE(cdib[6], nullptr);
  EXPECT_NE(cdib[0], nullptr);
  EXPECT_EQ(std::string(g_app->scriptName), "MAP02_3.s");
  RunScript();
  EXPECT_EQ(e().vars[5], 23);
  EXPECT_TRUE(Boxes().empty());
}

// The script of position n is at situation * 7 + n: a seventh place reads
// the first entry of the next row, and the last row's seventh the entry
// past the rows.
TEST_F(MapTest, TheScriptTableIsReadAtSituationTimesSevenPlusPosition) {
  struct Case {
    int situation, position;
    const char* script;
  };
  const Case cases[] = {{0, 1, "MAP00_1.s"}, {3, 7, "MAP03_7.s"}, {4, 1, "MAP04_1.s"}, {20, 7, "MAP20_7.s"}};
  int value = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    EXPECT_STREQ(g_mapMoveScripts[c.situation * 7 + c.position], c.script);
    WriteScript(c.script, Assemble("  OP_SET_VAR 6, " + std::to_string(value) + "\n  OP_END\n"));
    Enter(c.situation, 0);
    Choose(g_mapPlaceIds[c.situation][c.position - 1]);
    ASSERT_EQ(g_app->mode, MODE_SCRIPT);
    RunScript();
    EXPECT_EQ(e().vars[6], value);
    ++value;
  }
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(MapTest, CtrlAClickSkipOrNoTransitionsEndTheTimedSteps) {
  enum Hurry { CTRL, CLICK, SKIP, NO_TRANSITIONS };
  WriteScript("MAP00_2.s", Assemble("  OP_END\n"));
  for (Hurry how : {CTRL, CLICK, SKIP, NO_TRANSITIONS}) {
    SCOPED_TRACE(how);
    auto hurry = [&] {
      g_mouseState->ctrlKey = how == CTRL;
      g_mouseState->leftButton = how == CLICK;
      e().skipMode = how == SKIP;
      e().noTransitions = how == NO_TRANSITIONS;
    };
    Start("  OP_MAP_MOVE 0, 0\n  OP_END\n");
    RunScript();
    Step();
    hurry();
    Step();  // the fade in, at once
    EXPECT_EQ(e().step, 2);
    EXPECT_EQ(Back(100, 100), kMap);
    EXPECT_EQ(g_mouseState->ctrlKey | g_mouseState->leftButton, 0);
    e().skipMode = e().noTransitions = 0;
    PointAtPlace(1);
    Step();
    g_mouseState->leftButton = 1;
    Step();
    ASSERT_EQ(e().step, 3);
    hurry();
    Step();  // the zoom
    EXPECT_EQ(e().step, 4);
    EXPECT_EQ(e().mapVisited[1], 1);
    hurry();
    Step();  // the fade out
    EXPECT_EQ(e().step, 5);
    EXPECT_EQ(Back(100, 100), 0u);
    Step();
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    e().skipMode = e().noTransitions = 0;
  }
  // Left alone, the fade in is halfway after 250 ms.
  Start("  OP_MAP_MOVE 0, 0\n  OP_END\n");
  RunScript();
  Step();
  Advance(250);
  Step();
  EXPECT_EQ(e().step, 1);
  EXPECT_NE(Back(100, 100), kMap);
  EXPECT_NE(Back(100, 100), kOld);
}

TEST_F(MapTest, TheMenuAndTheRightButtonOpenTheSystemScreens) {
  struct Case {
    int x, y;  // 0, 0: the right button
    uint8_t mode;
  };
  const Case cases[] = {{740, 500, MODE_SAVE},
                        {740, 525, MODE_LOAD},
                        {740, 545, MODE_CONFIG},
                        {740, 570, MODE_EXIT_DIALOG},
                        {0, 0, MODE_SYSTEM_MENU}};
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.mode));
    Enter(0, 0);
    if (c.x) {
      OpenMenu();
      MoveTo(c.x, c.y);
      Step();
      g_mouseState->leftButton = 1;
    } else {
      MoveTo(100, 100);
      g_mouseState->rightButton = 1;
    }
    e().skipMode = e().autoMode = 1;
    e().speakerName = static_cast<char*>(std::calloc(8, 1));
    g_se[1] = new CSeChannel();
    g_voice[0] = new CVoiceChannel();
    Step();
    EXPECT_EQ(g_app->mode, c.mode);
    EXPECT_EQ(g_app->prevMode, MODE_MAP_MOVE);
    EXPECT_EQ(e().openedFromGame, 1);
    EXPECT_EQ(e().skipMode | e().autoMode, 0);
    EXPECT_EQ(e().speakerName, nullptr);
    EXPECT_EQ(g_se[1], nullptr);
    EXPECT_EQ(g_voice[0], nullptr);
    EXPECT_EQ(g_mouseState->leftButton | g_mouseState->rightButton, 0);
    // The screen opened shows the map with its labels and tab.
    ASSERT_NE(g_screenSnapshot, nullptr);
    EXPECT_EQ(g_screenSnapshot->GetPixel(790, 540) & 0xFFFFFF, kTab);
    EXPECT_EQ(g_screenSnapshot->GetPixel(kPlaces[0].left + 3, kPlaces[0].top + 3) & 0xFFFFFF, kPlain);
    EXPECT_EQ(e().step, 2);
  }
  // Back from the screen, the map goes on where it was.
  g_app->mode = MODE_MAP_MOVE;
  WriteScript("MAP00_1.s", Assemble("  OP_END\n"));
  Choose(0);
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
}

TEST_F(MapTest, WithEveryPlaceVisitedOnlyTheMenuLeadsAway) {
  for (int k = 0; k < 3; ++k) e().mapVisited[k] = 1;
  Enter(0, 1);
  for (int id : {0, 1, 2}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(LabelPixel(1, id), kVisited);
    PointAtPlace(id);
    Step();
    EXPECT_EQ(e().mapHover, 0);
    g_mouseState->leftButton = 1;
    Advance(300);
    Step();
    EXPECT_EQ(e().step, 2);
    EXPECT_EQ(g_app->mode, MODE_MAP_MOVE);
  }
  g_mouseState->leftButton = 0;
  g_mouseState->rightButton = 1;
  Step();
  EXPECT_EQ(g_app->mode, MODE_SYSTEM_MENU);
}

TEST_F(MapTest, MissingPicturesLeaveAWorkingScreen) {
  std::filesystem::remove_all(dir_ + "/system");
  plat::ForgetDirectoryListings();
  WriteScript("MAP01_4.s", Assemble("  OP_SET_VAR 7, 1\n  OP_END\n"));
  Enter(1, 0);
  OpenMenu();
  MoveTo(740, 500);
  Step();
  MoveTo(100, 100);
  Step();
  Choose(5);
  ASSERT_EQ(g_app->mode, MODE_SCRIPT);
  RunScript();
  EXPECT_EQ(e().vars[7], 1);
}

TEST_F(MapTest, ASituationWithoutPlacesIsSkipped) {
  for (int situation : {21, 255}) {
    SCOPED_TRACE(situation);
    Boxes().clear();
    scrasm::AsmOutput out;
    Start(Assemble("  OP_SET_VAR 1, 1\nbad: OP_MAP_MOVE " + std::to_string(situation) +
                       ", 0\n  OP_SET_VAR 2, 1\n  OP_END\n",
                   &out));
    // Skipped at the command: the situation is never stored, the script
    // goes on.
    e().mapSituation = 3;
    testing::internal::CaptureStderr();
    RunScript();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(g_app->mode, MODE_MAP_MOVE);
    EXPECT_EQ(e().mapSituation, 3);
    EXPECT_EQ(e().vars[2], 1);
    EXPECT_TRUE(Boxes().empty());
    const std::string where = "offset " + std::to_string(out.labels["bad"]) + ": OP_MAP_MOVE: Bad Map Situation " +
                              std::to_string(situation);
    EXPECT_NE(err.find(where), std::string::npos) << err;
    EXPECT_EQ(cdib[5], nullptr);
    EXPECT_EQ(e().step, 0);
  }
}

TEST_F(MapTest, TheKeepJumpFollowsTheLastMapCommand) {
  for (int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    scrasm::AsmOutput out;
    Start(Assemble("  OP_MAP_MOVE 0, " + std::to_string(keep) +
                       "\n  OP_JUMP_IF_MAP_KEEP kept\n  OP_SET_VAR 1, 10\n  OP_END\nkept: OP_SET_VAR 1, 20\n  OP_END\n",
                   &out));
    RunScript();
    ASSERT_EQ(g_app->mode, MODE_MAP_MOVE);
    EXPECT_EQ(e().mapKeep, keep);
    g_app->mode = MODE_SCRIPT;  // as if a scene had been chosen
    RunScript();
    EXPECT_EQ(e().vars[1], keep ? 20 : 10);
  }
}

// The save restorer lays the map out again over its rebuilt pictures.
TEST_F(MapTest, TheLayoutDrawsVisitedLabelsOntoTheShownMap) {
  delete cdib[1];
  cdib[1] = Solid(800, 600, Opaque(kMap));
  delete cdib[3];
  cdib[3] = new CDib();
  cdib[3]->LoadFile(nullptr, "system\\map_move_p01.bmp");
  e().mapSituation = 5;  // places 7, 8, 9, 0
  e().mapKeep = 1;
  e().mapVisited[2] = 1;
  e().mapHover = 3;
  e().mapMenuState = 2;
  EXPECT_EQ(e().InitMapMoveLayout(), 1);
  EXPECT_EQ(e().mapHover, 0);
  EXPECT_EQ(e().mapMenuState, 0);
  EXPECT_EQ(e().mapVisited[2], 1);
  EXPECT_EQ(LabelPixel(1, 9), kVisited);
  EXPECT_EQ(LabelPixel(1, 0), kPlain);
  EXPECT_EQ(LabelPixel(1, 3), kMap);
}

}  // namespace
