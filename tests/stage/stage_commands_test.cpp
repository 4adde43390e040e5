// The stage commands on an engine with small picture fixtures: what each one
// leaves in the slots, the App's records and the engine's stage values.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "demo_window/window_art.h"
#include "gfx/blt.h"
#include "harness/harness.h"
#include "harness/engine_fixture.h"

namespace {

// Each channel differs between the two colours and within each colour, so swapped halves and
// swapped channels both show.
constexpr uint32_t kTop = 0x3060C0, kBottom = 0xC08020;

// Drops the top byte, so comparisons through this ignore alpha. Checks that need the whole word
// call GetPixel directly.
uint32_t Rgb(const CDib* d, int x, int y) { return d->GetPixel(x, y) & 0xFFFFFFu; }

// The caller owns the new surface. Tests that put one in an occupied slot delete the old one
// first.
CDib* Solid(int w, int h, uint32_t argb) { return harness::SolidFilled(w, h, argb); }

class StageTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // At 0 the window base covers fully: the stamp test reads its band back as exactly 0x0000C0,
    // while 50 gives a half blend there.
    g_config.windowOpacity = 0;
    // The screen and the back buffer get different greys, so a pixel found elsewhere tells which
    // of the two it was copied from.
    cdib[CDIB_SCREEN] = Solid(800, 600, 0x101010);
    cdib[CDIB_BACK_BUFFER] = Solid(800, 600, 0x202020);
  }

  // An 800x600 picture, top half one colour, bottom half another (so that a
  // copy turned over or shifted shows).
  void WritePicture(const std::string& name, uint32_t top = kTop, uint32_t bottom = kBottom) {
    std::vector<uint32_t> px(800 * 600);
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) px[size_t(y) * 800 + size_t(x)] = y < 300 ? top : bottom;
    std::filesystem::create_directories(dir_ + "/bmp");
    // A fatal assertion returns only from this helper, not from the calling test, and needs the
    // helper to return void. The same goes for WriteWindowArt and Run.
    ASSERT_TRUE(harness::WriteBmp(dir_ + "/bmp/" + name, px.data(), 800, 600, 800));
    plat::ForgetDirectoryListings();
  }
  void WriteWindowArt() {
    std::string error;
    ASSERT_TRUE(demo_window::WriteWindowArt(dir_, demo_window::Look::kFlat, &error)) << error;
    plat::ForgetDirectoryListings();
  }
  // Runs a script to its end, which must be reached without a refusal.
  void Run(const std::string& src) {
    Start(src + "\nOP_END\n");
    RunScript();
    // MODE_TITLE is where OP_END leaves the App; a script that stopped in a fade or a wait would
    // fail here.
    ASSERT_EQ(g_app->mode, MODE_TITLE) << src;
    // The text of box 0 is read only when the assertion fails, so an empty list is never indexed.
    // Run does not clear the list, so a test that provoked a box must clear it before calling Run
    // again.
    ASSERT_TRUE(Boxes().empty()) << Boxes()[0].text;
  }
  // Placements and layer records a stage reset clears.
  static void PlaceThings() {
    // Values are all non-zero so that a reset shows, and spriteX differs by slot so that a partial
    // reset can be told from a full one.
    for (int i = 0; i < 15; ++i) {
      g_app->spriteX[i] = static_cast<int16_t>(100 + i);
      g_app->spriteShown[i] = 1;
      g_app->spriteFace[i] = 2;
    }
    for (int i = 0; i < 10; ++i) {
      g_app->layerX[i] = g_app->layerSrcHeight[i] = 5;
      g_app->layerAlpha[i] = 200;
      g_app->layerSpare1[i] = g_app->layerSpare2[i] = g_app->layerAlphaCopy[i] = 9;
      std::strcpy(g_app->layerName[i], "layer.bmp");
    }
  }
  // A name counts as cleared once its first byte is zero; the bytes behind it are not looked at.
  static bool StageRecordsCleared() {
    for (int i = 0; i < 15; ++i)
      if (g_app->spriteX[i] || g_app->spriteShown[i] || g_app->spriteFace[i]) return false;
    for (int i = 0; i < 10; ++i)
      if (g_app->layerX[i] || g_app->layerSrcHeight[i] || g_app->layerAlpha[i] || g_app->layerSpare1[i] ||
          g_app->layerSpare2[i] || g_app->layerAlphaCopy[i] || g_app->layerName[i][0])
        return false;
    return true;
  }
  // Adds the bytes up instead of counting the non-zero ones, so a result of 1 also means that the
  // one mark has the value 1.
  static int CgSeenCount() {
    int n = 0;
    for (auto& row : g_config.cgSeen)
      for (uint8_t b : row) n += b;
    return n;
  }
};

// This test writes no picture files, so the mark depends on the name in the command and not on a
// successful load. In the marked cases the number less one is the row and the letter is the
// column: cg06c gives row 5, column 2, in either letter case.
TEST_F(StageTest, LoadingAPictureMarksTheGalleryVariantOfThatName) {
  // Pictures and backgrounds alike: the gallery shows what the player saw.
  struct Case {
    const char* command;
    int row, col;  // -1: nothing marked
  } cases[] = {
      {"OP_LOAD_IMAGE 2, \"CG06C.BMP\"", 5, 2},
      {"OP_LOAD_IMAGE 3, \"cg01a.bmp\"", 0, 0},
      {"OP_LOAD_IMAGE 2, \"cg06.bmp\"", -1, -1},
      {"OP_LOAD_IMAGE 2, \"ev\\\\cg06c.bmp\"", -1, -1},   // the whole name is compared
      {"OP_LOAD_BACKGROUND 1, \"cg06c.bmp\"", 5, 2},  // shown as a background, it is seen all the same
      {"OP_LOAD_BACKGROUND 1, \"bg01.bmp\"", -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // The marks live in the configuration, not in the script's state, so they are cleared by hand
    // before each case.
    std::memset(g_config.cgSeen, 0, sizeof g_config.cgSeen);
    Run(c.command);
    if (c.row < 0) {
      EXPECT_EQ(CgSeenCount(), 0);
    } else {
      EXPECT_EQ(g_config.cgSeen[c.row][c.col], 1);
      // Together with the cell check above, a sum of 1 proves that no other variant was marked.
      EXPECT_EQ(CgSeenCount(), 1);
    }
  }
}

// The index is not simply the number in the name: bg34 gives 34, but bg36 gives 35, bg35 gives 36
// and bg71 gives 2. Names that do not fit the pattern, such as zz01.bmp or a bare bg, fall back to
// index 0 and mark no area.
TEST_F(StageTest, BackgroundNamesSetTheIndexAndTheAreaStates) {
  struct Case {
    // The name is spliced into script text, which has its own escapes: four backslashes in the C++
    // source are two in the script and one in the name.
    const char* name;
    int index;
    int area, state;  // area -1: none marked
  } cases[] = {
      {"BG03x.bmp", 3, 4, 2},      // the second look of area 4
      {"bg71.bmp", 2, 4, 1},
      {"bg01a.bmp", 0, 6, 1},
      {"bg34.bmp", 34, 1, 1},
      {"bg36.bmp", 35, 13, 1},
      {"bg35.bmp", 36, 13, 1},
      {"bg65.bmp", 49, 15, 1},
      {"bg49.bmp", 50, 16, 1},
      {"bg64.bmp", 65, 18, 1},
      {"bg66.bmp", 66, -1, 0},
      {"bg75.bmp", 74, -1, 0},
      {"sub\\\\bg12.bmp", 12, 0, 1},  // the file-name part decides
      {"zz01.bmp", 0, -1, 0},
      {"bg", 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::memset(e().areaState, 0, sizeof e().areaState);
    // Starts at a value no case expects, so an expected index of 0 must have been written and not
    // just left over.
    e().backgroundIndex = 9;
    e().backgroundShown = 0;
    Run(std::string("OP_LOAD_BACKGROUND 1, \"") + c.name + "\"");
    EXPECT_EQ(e().backgroundIndex, c.index);
    EXPECT_EQ(e().backgroundShown, 1);
    // Checks all 19 areas, so a second mark fails too. With area -1 the comparison is never true
    // and every state must be 0.
    for (int a = 0; a < 19; ++a) EXPECT_EQ(e().areaState[a], a == c.area ? c.state : 0) << "area " << a;
  }
  // A plain picture or a fill takes the plates away again.
  Run("OP_LOAD_BACKGROUND 1, \"bg05.bmp\"\nOP_LOAD_IMAGE 2, \"x.bmp\"");
  // The picture went into slot 2 while the background stays in slot 1, so it is the later load
  // itself that switches the plates off, whichever slot it fills.
  EXPECT_EQ(e().backgroundShown, 0);
  EXPECT_EQ(e().backgroundIndex, 0);
  Run("OP_LOAD_BACKGROUND 1, \"bg05.bmp\"\nOP_FILL_SLOT 3, 0");
  EXPECT_EQ(e().backgroundShown, 0);
  EXPECT_EQ(e().backgroundIndex, 0);
}

// Loading slot 1 is a full stage reset: it drops the sprite and layer records, the layer surfaces,
// the filter, the tint and the keep-window flag, all preset to non-zero here.
TEST_F(StageTest, LoadingTheStageRemakesItsBackupAndCopy) {
  WritePicture("bg01.bmp");
  WritePicture("pic.bmp", 0x00FF00, 0x0000FF);
  PlaceThings();
  g_layerDib[3] = Solid(10, 10, 0);
  e().stageFilter = 3;
  e().stageTintColour = 0x10203040;
  e().keepWindowInTransition = 1;
  Run("OP_LOAD_BACKGROUND 1, \"bg01.bmp\"");
  CDib* stage = cdib[CDIB_STAGE];
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(Rgb(stage, 5, 5), kTop);
  EXPECT_EQ(Rgb(stage, 5, 595), kBottom);
  for (int slot : {CDIB_BACKUP, CDIB_STAGE_COPY}) {
    SCOPED_TRACE(slot);
    ASSERT_NE(cdib[slot], nullptr);
    // The backup and the copy must be surfaces of their own; if they shared the stage's, sprites
    // drawn on the stage would end up in the backup too.
    EXPECT_NE(cdib[slot], stage);
    EXPECT_EQ(Rgb(cdib[slot], 5, 5), kTop);
    EXPECT_EQ(Rgb(cdib[slot], 799, 599), kBottom);
  }
  EXPECT_STREQ(g_app->pictureName[1], "bg01.bmp");
  EXPECT_TRUE(StageRecordsCleared());
  EXPECT_EQ(g_layerDib[3], nullptr);
  EXPECT_EQ(e().stageFilter, 0);
  EXPECT_EQ(e().stageTintColour, 0);
  EXPECT_EQ(e().keepWindowInTransition, 0);

  // Another slot leaves the backup and the stage copy alone.
  CDib* backup = cdib[CDIB_BACKUP];
  CDib* copy = cdib[CDIB_STAGE_COPY];
  Run("OP_LOAD_IMAGE 2, \"pic.bmp\"");
  // Equal pointers show that the surfaces were not remade, and the colour check below that the
  // backup was not drawn over either.
  EXPECT_EQ(cdib[CDIB_BACKUP], backup);
  EXPECT_EQ(cdib[CDIB_STAGE_COPY], copy);
  EXPECT_EQ(Rgb(backup, 5, 5), kTop);
  EXPECT_EQ(Rgb(cdib[2], 5, 5), 0x00FF00u);
  EXPECT_STREQ(g_app->pictureName[2], "pic.bmp");
}

TEST_F(StageTest, AMissingPictureLeavesAnEmptySlotAndTheScriptGoesOn) {
  Run("OP_LOAD_IMAGE 4, \"nothere.bmp\"\nOP_SET_VAR 0, 1");
  ASSERT_NE(cdib[4], nullptr);
  // After a failed load the slot holds an object without pixels, so a non-null slot does not prove
  // there is a picture. The name is recorded all the same, and the following OP_SET_VAR still
  // runs.
  EXPECT_EQ(cdib[4]->GetBits(), nullptr);
  EXPECT_STREQ(g_app->pictureName[4], "nothere.bmp");
  EXPECT_EQ(e().vars[0], 1);
}

TEST_F(StageTest, SlotsWithoutANameRecordLoadButRecordNothing) {
  WritePicture("pic.bmp");
  // There are ten picture name records, but slots 12 and 40 are valid too. Indexing the records by
  // such a slot would write past their end, so both name tables are filled with known letters to
  // make a stray write visible.
  std::memset(g_app->pictureName, 'p', sizeof g_app->pictureName);
  std::memset(g_app->spriteName, 's', sizeof g_app->spriteName);
  Run("OP_LOAD_IMAGE 12, \"pic.bmp\"\nOP_FILL_SLOT 40, 0x123456");
  EXPECT_EQ(Rgb(cdib[12], 0, 0), kTop);
  EXPECT_EQ(Rgb(cdib[40], 0, 0), 0x123456u);
  // Samples the last byte of each picture record and the first byte of each sprite record; a zero
  // or another letter there means that something was written.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(g_app->pictureName[i][127], 'p');
  for (int i = 0; i < 15; ++i) EXPECT_EQ(g_app->spriteName[i][0], 's');
}

TEST_F(StageTest, SlotsAndNamesOutOfBoundsAreSkipped) {
  const std::string longName(140, 'a');
  const std::pair<std::string, std::string> cases[] = {
      {"OP_LOAD_IMAGE 67, \"a.bmp\"", "OP_LOAD_IMAGE: Bad Slot Number 67"},
      {"OP_LOAD_BACKGROUND 255, \"a.bmp\"", "OP_LOAD_BACKGROUND: Bad Slot Number 255"},
      {"OP_FILL_SLOT 67, 0", "OP_FILL_SLOT: Bad Slot Number 67"},
      {"OP_REBUILD_SLOT 100", "OP_REBUILD_SLOT: Bad Slot Number 100"},
      {"OP_LOAD_IMAGE 2, \"" + longName + ".bmp\"", "OP_LOAD_IMAGE: Bad Picture Name 144"},
  };
  for (const auto& [cmd, line] : cases) {
    SCOPED_TRACE(cmd);
    Start("OP_SET_VAR 0, 1\n" + cmd + "\nOP_END\n");
    // The 8 is the position of the refused command, just behind the leading OP_SET_VAR. The script
    // is then run on, since a refusal skips one command and does not end the script.
    RunSkipped(8, line);
    RunScript();
    EXPECT_EQ(g_app->mode, MODE_TITLE);
    // Slot 2 is the target of the overlong name (140 letters and .bmp make 144), which must be
    // refused before anything is loaded into it.
    EXPECT_EQ(cdib[2], nullptr);
  }
  // A long name with a short file-name part fits its record.
  Boxes().clear();
  // Here only the part behind the last backslash is recorded, so the length limit applies to b.bmp
  // and not to the whole path.
  Run("OP_LOAD_IMAGE 2, \"" + longName + "\\\\b.bmp\"");
  EXPECT_STREQ(g_app->pictureName[2], "b.bmp");
}

TEST_F(StageTest, FillWritesTheWholeColourWordAndTheFillMarker) {
  PlaceThings();
  std::strcpy(g_app->pictureName[3], "old.bmp");
  e().layerBounds = RECT{10, 20, 30, 40};
  e().keepWindowInTransition = 1;
  Run("OP_FILL_SLOT 3, 0x80112233");
  CDib* d = cdib[3];
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->GetWidth(), 800);
  ASSERT_EQ(d->GetHeight(), 600);
  // Mismatches are counted and checked once, so a bad fill gives one failure and not up to 480000
  // of them.
  int wrong = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 800; ++x) wrong += d->GetPixel(x, y) != 0x80112233u;
  EXPECT_EQ(wrong, 0);
  // The marker takes the place of a file name and is compared as two raw bytes; what follows it in
  // the record is not checked.
  EXPECT_EQ(std::memcmp(g_app->pictureName[3], FILL_MARKER, 2), 0);
  // The colour is kept as a signed 32-bit value, so a word with its top bit set is negative there
  // and needs the cast.
  EXPECT_EQ(e().stageFillColour, static_cast<int32_t>(0x80112233u));
  EXPECT_TRUE(StageRecordsCleared());
  EXPECT_EQ(e().layerBounds.left, 0);
  EXPECT_EQ(e().layerBounds.right, 800);
  EXPECT_EQ(e().layerBounds.bottom, 600);
  EXPECT_EQ(e().keepWindowInTransition, 0);
  EXPECT_EQ(cdib[CDIB_BACKUP], nullptr);  // only a fill of the stage makes a backup

  // The stage: the backup follows, the stage copy does not.
  cdib[CDIB_STAGE_COPY] = Solid(800, 600, 0x445566);
  // -1 is the word 0xFFFFFFFF, opaque white. Unlike a background load, a fill of slot 1 does not
  // remake the stage copy, so the grey put there has to survive.
  Run("OP_FILL_SLOT 1, -1");
  ASSERT_NE(cdib[CDIB_BACKUP], nullptr);
  EXPECT_EQ(cdib[CDIB_STAGE]->GetPixel(400, 300), 0xFFFFFFFFu);
  EXPECT_EQ(cdib[CDIB_BACKUP]->GetPixel(400, 300), 0xFFFFFFFFu);
  EXPECT_EQ(Rgb(cdib[CDIB_STAGE_COPY], 0, 0), 0x445566u);
}

TEST_F(StageTest, RestoreWithReloadShowsTheBackgroundAtOnceAndKeepsTheStage) {
  WritePicture("bg02.bmp");
  Run("OP_LOAD_BACKGROUND 1, \"bg02.bmp\"");
  CDib* stage = cdib[CDIB_STAGE];
  // Now the file and the stage hold different pictures: green afterwards can only come from
  // reading the file again, and kTop only from the stage as it was.
  WritePicture("bg02.bmp", 0x00FF00, 0x00FF00);  // the file changed since
  PlaceThings();
  g_layerDib[0] = Solid(4, 4, 0);
  Run("OP_RESTORE_STAGE 1");
  EXPECT_EQ(cdib[CDIB_STAGE], stage);
  EXPECT_EQ(Rgb(stage, 5, 5), kTop);
  EXPECT_EQ(Rgb(cdib[CDIB_BACKUP], 5, 5), 0x00FF00u);
  EXPECT_EQ(Rgb(cdib[CDIB_SCREEN], 5, 5), 0x00FF00u);
  EXPECT_EQ(Rgb(cdib[CDIB_BACK_BUFFER], 799, 599), 0x00FF00u);
  for (int i = 0; i < 15; ++i) {
    SCOPED_TRACE(i);
    // A restore clears only the first ten sprite records, where a load or fill clears all fifteen:
    // slot 9 goes to 0, but slot 10 keeps its 110.
    EXPECT_EQ(g_app->spriteX[i], i < 10 ? 0 : 100 + i);
    EXPECT_EQ(g_app->spriteShown[i], i < 10 ? 0 : 1);
    EXPECT_EQ(g_app->spriteFace[i], i < 10 ? 0 : 2);
  }
  EXPECT_EQ(g_layerDib[0], nullptr);
  EXPECT_EQ(e().keepWindowInTransition, 1);

  // Without the flag the stage becomes a fresh copy of the backup.
  e().stageOverlaid = 1;
  e().stageTintColour = 5;
  e().stageFilter = 2;
  Run("OP_RESTORE_STAGE 0");
  ASSERT_NE(cdib[CDIB_STAGE], nullptr);
  // The stage must not share the backup's surface, or the next sprite put on the stage would spoil
  // the backup for later restores.
  EXPECT_NE(cdib[CDIB_STAGE], cdib[CDIB_BACKUP]);
  EXPECT_EQ(Rgb(cdib[CDIB_STAGE], 5, 5), 0x00FF00u);
  EXPECT_EQ(e().stageOverlaid, 0);
  EXPECT_EQ(e().stageTintColour, 0);
  EXPECT_EQ(e().stageFilter, 0);
}

TEST_F(StageTest, RestoreWithReloadAfterATransitionLeavesAStageForWhatFollows) {
  // A transition or screen effect leaves no stage; the background brought
  // back at once must give the next sprite and transition a stage to use.
  WritePicture("bg02.bmp");
  std::filesystem::create_directories(dir_ + "/chara");
  ASSERT_TRUE(harness::WriteBmp32(dir_ + "/chara/c.bmp", 40, 60, [](int, int) { return 0xFF00FF00u; }));
  plat::ForgetDirectoryListings();
  Run("OP_LOAD_BACKGROUND 1, \"bg02.bmp\"");
  // Leaves the stage slot empty, so the restore has to make a stage and not merely keep one.
  harness::Replace(cdib[CDIB_STAGE], nullptr);
  // The sprite is 40 wide and 60 high and stands centred on 400 from row 100, so it covers columns
  // 380 to 419 and rows 100 to 159. The pixel at 400, 130 read below lies well inside it.
  Run("OP_RESTORE_STAGE 1\nOP_LOAD_CHAR 0, \"c.bmp\"\nOP_PUT_CHAR 0, 0, 400, 100");
  ASSERT_NE(cdib[CDIB_STAGE], nullptr);
  EXPECT_NE(cdib[CDIB_STAGE], cdib[CDIB_BACKUP]);
  EXPECT_EQ(Rgb(cdib[CDIB_STAGE], 5, 5), kTop);
  EXPECT_EQ(Rgb(cdib[CDIB_STAGE], 5, 595), kBottom);
  EXPECT_EQ(Rgb(cdib[CDIB_STAGE], 400, 130), 0x00FF00u) << "the sprite stands on the background";
  EXPECT_EQ(Rgb(cdib[CDIB_BACKUP], 400, 130), kTop) << "the backup stays without sprites";
  EXPECT_EQ(Rgb(cdib[CDIB_SCREEN], 400, 130), kTop);
}

TEST_F(StageTest, RestoreKeepsTheBackupWhenTheBackgroundCannotBeReadAgain) {
  // A filled stage has no file to read back: its backup is what there is.
  Run("OP_FILL_SLOT 1, 0x00336699\nOP_RESTORE_STAGE 1");
  ASSERT_NE(cdib[CDIB_BACKUP], nullptr);
  EXPECT_EQ(Rgb(cdib[CDIB_BACKUP], 0, 0), 0x336699u);
  EXPECT_EQ(Rgb(cdib[CDIB_SCREEN], 0, 0), 0x336699u);
  // No backup at all: only the resets.
  delete cdib[CDIB_BACKUP];
  cdib[CDIB_BACKUP] = nullptr;
  CDib* stage = cdib[CDIB_STAGE];
  // One standing sprite shows that the records are reset even when there is no backup to copy.
  g_app->spriteShown[2] = 1;
  Run("OP_RESTORE_STAGE 0\nOP_RESTORE_STAGE 1");
  EXPECT_EQ(cdib[CDIB_STAGE], stage);
  EXPECT_EQ(g_app->spriteShown[2], 0);
  EXPECT_EQ(e().keepWindowInTransition, 1);
}

TEST_F(StageTest, TintBlendsTheColourWordOverTheStage) {
  Run("OP_TINT_STAGE 0, 255, 0, 0");  // no stage: nothing happens
  EXPECT_EQ(e().stageTintColour, 0);

  cdib[CDIB_STAGE] = Solid(800, 600, 0x000080);
  e().stageOverlaid = 1;
  e().keepWindowInTransition = 1;
  Run("OP_TINT_STAGE 0, 255, 0, 0");
  // The word is packed as level, red, green, blue from the top byte down, so 0, 255, 0, 0 becomes
  // 0x00FF0000. It is recorded even at level 0, where no pixel changes.
  EXPECT_EQ(e().stageTintColour, 0x00FF0000);
  EXPECT_EQ(Rgb(cdib[CDIB_STAGE], 400, 300), 0x000080u);  // level 0 changes no pixel
  EXPECT_EQ(e().stageOverlaid, 0);
  EXPECT_EQ(e().keepWindowInTransition, 0);

  Run("OP_TINT_STAGE 128, 255, 0, 0");
  EXPECT_EQ(static_cast<uint32_t>(e().stageTintColour), 0x80FF0000u);
  const uint32_t p = Rgb(cdib[CDIB_STAGE], 799, 599);
  // At level 128 of 255, red becomes 255 x 128/255 = 128, and the stage's blue of 128 keeps
  // 127/255 of itself, about 64. The margin of 3 allows for rounding.
  EXPECT_NEAR(int(p >> 16), 128, 3);
  EXPECT_EQ(int(p >> 8 & 0xFF), 0);
  EXPECT_NEAR(int(p & 0xFF), 64, 3);
}

// The shade has 256 bands of two rows each over rows 0 to 511, every band darker than the one
// before. Row 256 is band 128, which leaves white at 255 x 127/255 = 127; rows from 512 down are
// not shaded.
TEST_F(StageTest, RebuildCopiesTheBackupUnderAShade) {
  cdib[CDIB_BACKUP] = Solid(800, 600, 0xFFFFFF);
  e().stageTintColour = 7;
  e().keepWindowInTransition = 1;
  Run("OP_REBUILD_SLOT 2");
  CDib* d = cdib[2];
  ASSERT_NE(d, nullptr);
  ASSERT_NE(d, cdib[CDIB_BACKUP]);
  EXPECT_EQ(Rgb(d, 0, 0), 0xFFFFFFu);          // band 0 is clear
  EXPECT_LT(Rgb(d, 0, 511) & 0xFF, 8u);          // band 255 all but black
  EXPECT_NEAR(int(Rgb(d, 0, 256) & 0xFF), 127, 3);
  EXPECT_EQ(Rgb(d, 0, 550), 0xFFFFFFu);        // below the ramp
  EXPECT_LT(Rgb(d, 0, 300) & 0xFF, Rgb(d, 0, 200) & 0xFF);
  EXPECT_EQ(e().stageOverlaid, 1);
  EXPECT_EQ(e().stageTintColour, 0);
  EXPECT_EQ(e().keepWindowInTransition, 0);
  EXPECT_EQ(Rgb(cdib[CDIB_BACKUP], 0, 511), 0xFFFFFFu);  // the backup itself is untouched

  // With no backup the slot becomes black.
  delete cdib[CDIB_BACKUP];
  cdib[CDIB_BACKUP] = nullptr;
  Run("OP_REBUILD_SLOT 1");
  ASSERT_NE(cdib[CDIB_STAGE], nullptr);
  EXPECT_EQ(cdib[CDIB_STAGE]->GetWidth(), 800);
  // Row 550 lies below the ramp, so black here comes from the slot itself and not from the shade.
  EXPECT_EQ(Rgb(cdib[CDIB_STAGE], 400, 550), 0u);
}

TEST_F(StageTest, WindowStylesLoadTheirArtAndOnlyTheVerticalOneFadesIn) {
  WriteWindowArt();
  struct Case {
    int style;
    int baseHeight;      // window.bmp and window3.bmp are 120 high, window2.bmp 600
    bool textLayer;      // made with the base's size
  } cases[] = {{0, 120, true}, {10, 120, true}, {2, 120, false}, {5, 120, false}, {1, 600, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // Starts as the bottom strip, so a top of 0 for style 1 proves that the command enlarged the
    // rectangle.
    g_app->repaintRect = RECT{0, 480, 800, 600};
    // Stores the style plus one, because a plain 0 for style 0 could not be told from a variable
    // never set.
    Start("OP_WINDOW_STYLE " + std::to_string(c.style) + "\nOP_SET_VAR 0, " + std::to_string(c.style + 1) +
          "\nOP_END\n");
    ASSERT_TRUE(Tick());
    EXPECT_EQ(e().windowStyle, c.style);
    EXPECT_EQ(g_dibWindow->GetHeight(), c.baseHeight);
    EXPECT_NE(g_dibWindowP->GetBits(), nullptr);
    EXPECT_NE(g_dibClickWait->GetBits(), nullptr);
    if (c.textLayer) {
      EXPECT_EQ(g_dibWindowText->GetWidth(), g_dibWindow->GetWidth());
      EXPECT_EQ(g_dibWindowText->GetHeight(), c.baseHeight);
      // The text layer starts out looking like g_dibWindowW, not blank; one pixel is sampled.
      EXPECT_EQ(g_dibWindowText->GetPixel(400, 60), g_dibWindowW->GetPixel(400, 60));
    } else {
      EXPECT_EQ(g_dibWindowText->GetBits(), nullptr);
    }
    if (c.style == 1) {
      // Style 1 halts the script for its fade after the first tick, so OP_SET_VAR has not run yet.
      // The other styles stay in MODE_SCRIPT and reach it in the next tick.
      EXPECT_EQ(g_app->mode, MODE_WINDOW_FADE_IN);
      EXPECT_EQ(g_app->repaintRect.top, 0);
      EXPECT_EQ(e().penX, 700);
      EXPECT_EQ(e().lineCount, 0);
      ASSERT_NE(cdib[CDIB_STAGE_COPY], nullptr);
      EXPECT_EQ(Rgb(cdib[CDIB_STAGE_COPY], 400, 300), 0x202020u);  // the back buffer
    } else {
      EXPECT_EQ(g_app->mode, MODE_SCRIPT);
      ASSERT_TRUE(Tick());
      EXPECT_EQ(e().vars[0], c.style + 1);
    }
  }
}

TEST_F(StageTest, StampAndRedrawPutTheWindowOverTheSavedStage) {
  Run("OP_STAMP_WINDOW");  // without a stage: nothing stamped
  EXPECT_EQ(e().windowStamped, 0);

  cdib[CDIB_STAGE] = Solid(800, 600, 0x808080);
  delete g_dibWindow;
  // The band covers rows 0 to 99, so row 10 is under the window and row 200 is bare stage.
  g_dibWindow = Solid(800, 100, 0xFF0000C0);  // an opaque band at the top
  delete g_dibWindowText;
  g_dibWindowText = Solid(800, 600, 0x00000000);
  g_dibWindowText->SetPixel(400, 300, 0xFFFFFF00);  // one opaque text pixel
  Run("OP_STAMP_WINDOW");
  EXPECT_EQ(e().windowStamped, 1);
  EXPECT_EQ(Rgb(cdib[CDIB_STAGE], 10, 10), 0x0000C0u);
  EXPECT_EQ(Rgb(cdib[CDIB_STAGE], 10, 200), 0x808080u);
  EXPECT_EQ(Rgb(cdib[CDIB_STAGE], 400, 300), 0xFFFF00u);
  EXPECT_EQ(Rgb(cdib[CDIB_SCREEN], 10, 10), 0x101010u);  // the screen gets the text only
  EXPECT_EQ(Rgb(cdib[CDIB_SCREEN], 400, 300), 0xFFFF00u);
  ASSERT_NE(g_dibTemp, nullptr);
  ASSERT_NE(cdib[CDIB_STAGE_COPY], nullptr);
  // Both saved copies must be taken before the window is drawn on the stage. They still show plain
  // grey where the stage now has the band and the text, and the redraw below relies on that.
  EXPECT_EQ(Rgb(g_dibTemp, 10, 10), 0x808080u);
  EXPECT_EQ(Rgb(cdib[CDIB_STAGE_COPY], 400, 300), 0x808080u);

  // The vertical style's redraw: the saved stage with the base, a clean text layer.
  delete g_dibWindowW;
  // A transparent g_dibWindowW stands for the clean look that the redraw gives back to the text
  // layer.
  g_dibWindowW = Solid(800, 600, 0x00000000);
  e().windowStyle = 1;
  e().penX = 100;
  e().lineCount = 4;
  g_config.windowOpacity = 50;  // level 128
  Run("OP_REDRAW_WINDOW");
  EXPECT_EQ(e().penX, 700);
  EXPECT_EQ(e().lineCount, 0);
  const uint32_t p = Rgb(cdib[CDIB_SCREEN], 10, 10);
  // Half of the stage's 0x80 leaves 0x40 in red; in blue, half of 0x80 and half of 0xC0 add up to
  // 0xA0. Blending over the stamped stage instead would give a bluer result.
  EXPECT_NEAR(int(p >> 16), 0x40, 3);
  EXPECT_NEAR(int(p & 0xFF), 0xA0, 3);
  EXPECT_EQ(Rgb(cdib[CDIB_SCREEN], 10, 200), 0x808080u);
  EXPECT_EQ(g_dibWindowText->GetPixel(400, 300), 0u);

  // Other styles only clean the text layer.
  g_dibWindowText->SetPixel(1, 1, 0xFFFFFFFF);
  e().windowStyle = 0;
  e().penX = 100;
  // A marked screen pixel shows that style 0 leaves the screen alone: had the saved stage been
  // copied back, it would be grey again.
  cdib[CDIB_SCREEN]->SetPixel(10, 200, 0x00123456);
  Run("OP_REDRAW_WINDOW");
  EXPECT_EQ(g_dibWindowText->GetPixel(1, 1), 0u);
  EXPECT_EQ(e().penX, 100);
  EXPECT_EQ(Rgb(cdib[CDIB_SCREEN], 10, 200), 0x123456u);
}

TEST_F(StageTest, DayPlateSwitch) {
  Run("OP_SET_DAY_PLATE 0");
  EXPECT_EQ(e().platesOn, 0);
  Run("OP_SET_DAY_PLATE 2");
  // The number is kept as given, not reduced to on or off.
  EXPECT_EQ(e().platesOn, 2);
}

// Column in red and row in green make every pixel of a 100x100 source unique, so a copy shifted by
// one shows. Beyond 255 the values repeat. The constant blue keeps a pattern pixel from matching
// the black or grey targets.
uint32_t Pattern(int x, int y) { return 0xFF000000u | uint32_t(x & 0xFF) << 16 | uint32_t(y & 0xFF) << 8 | 0x55u; }

CDib* Patterned(int w, int h) {
  CDib* d = Solid(w, h, 0xFF000000u);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) d->SetPixel(x, y, Pattern(x, y));
  return d;
}

TEST_F(StageTest, CopyRectCopiesTheSourceRectangleToItsPlaceOnly) {
  struct Case {
    const char* what;
    int x, y, srcX, srcY, w, h;
  } cases[] = {
      {"inside", 10, 20, 5, 6, 30, 40},
      {"clipped at the left and top", -10, -4, 0, 0, 30, 20},
      {"clipped at the screen's edge", 780, 590, 50, 60, 40, 30},
      {"reaching past the source: nothing", 300, 300, 80, 90, 50, 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Both surfaces are made anew for each case, so pixels copied by an earlier one cannot count
    // for this one.
    delete cdib[3];
    cdib[3] = Patterned(100, 100);
    delete cdib[CDIB_STAGE];
    cdib[CDIB_STAGE] = Solid(800, 600, 0xFF000000u);
    Run("OP_COPY_RECT 1, " + std::to_string(c.x) + ", " + std::to_string(c.y) + ", 3, " + std::to_string(c.srcX) +
        ", " + std::to_string(c.srcY) + ", " + std::to_string(c.w) + ", " + std::to_string(c.h));
    int copied = 0, wrong = 0;
    for (int y = 0; y < 600; ++y)
      for (int x = 0; x < 800; ++x) {
        // Maps a stage pixel back to its source. For the case at -10, -4, stage pixel 0, 0 comes
        // from source 10, 4: clipping at the left and top skips source pixels and does not move
        // the picture. Outside the rectangle the result may be out of range, but it is not used
        // there.
        const int sx = c.srcX + x - c.x, sy = c.srcY + y - c.y;
        // The source is never clipped: a rectangle reaching past it draws nothing.
        const bool fits = c.srcX + c.w <= 100 && c.srcY + c.h <= 100;
        const bool inside = fits && x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h;
        const uint32_t want = inside ? Pattern(sx, sy) & 0xFFFFFFu : 0u;
        if (Rgb(cdib[CDIB_STAGE], x, y) != want) ++wrong;
        copied += inside;
      }
    // Keeps a case from passing because its expected area was empty by mistake. Testing the width
    // is enough for this table, where the one rectangle too high for the source is also too wide.
    EXPECT_EQ(copied > 0, c.srcX + c.w <= 100);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Rgb(cdib[3], 7, 9), Pattern(7, 9) & 0xFFFFFFu) << "the source is left as it was";
  }
}

TEST_F(StageTest, ShowWindowStripPutsTheScreensStripBackAtOnce) {
  struct Case {
    int w, h;
  } cases[] = {{800, 120}, {600, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << "x" << c.h);
    delete cdib[CDIB_SCREEN];
    cdib[CDIB_SCREEN] = Patterned(800, 600);
    delete cdib[CDIB_BACK_BUFFER];
    cdib[CDIB_BACK_BUFFER] = Solid(800, 600, 0x202020);
    delete g_dibWindowText;
    // The text layer's size sets the size of the strip: 600x100 gives columns 0 to 599 and rows
    // 480 to 579.
    g_dibWindowText = Solid(c.w, c.h, 0);
    e().windowShown = 1;
    // A one-pixel rectangle, so that the edges top, right and bottom must all be set by the
    // command.
    g_app->repaintRect = RECT{0, 0, 1, 1};
    Start("OP_SHOW_WINDOW_STRIP\nOP_END\n");
    ASSERT_TRUE(Tick());
    EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    EXPECT_EQ(e().windowShown, 0);
    EXPECT_EQ(g_app->repaintRect.left, 0);
    EXPECT_EQ(g_app->repaintRect.top, 480);
    EXPECT_EQ(g_app->repaintRect.right, c.w);
    EXPECT_EQ(g_app->repaintRect.bottom, 480 + c.h);
    int wrong = 0;
    // Every third pixel both ways is enough here; row 480, the first of the strip, is among those
    // read.
    for (int y = 0; y < 600; y += 3)
      for (int x = 0; x < 800; x += 3) {
        const bool strip = y >= 480 && y < 480 + c.h && x < c.w;
        const uint32_t want = strip ? Pattern(x, y) & 0xFFFFFFu : 0x202020u;
        wrong += Rgb(cdib[CDIB_BACK_BUFFER], x, y) != want;
      }
    EXPECT_EQ(wrong, 0);
  }
}

// The message font each style sets: its height, and whether it writes
// downward (the long vowel mark then stands upright).
TEST_F(StageTest, WindowStylesSetTheirMessageFont) {
  WriteWindowArt();
  MakeGlyphFont();
  struct Case {
    int style, height;
    bool vertical;
  } cases[] = {{0, 24, false}, {10, 24, false}, {5, 24, false}, {2, 22, false}, {1, 22, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    // Sets a height that no style uses, so the height read afterwards must come from the style
    // command and not from the case before.
    ASSERT_TRUE(g_glyphFont->SetFont(12, 0));
    Start("OP_WINDOW_STYLE " + std::to_string(c.style) + "\nOP_END\n");
    ASSERT_TRUE(Tick());
    EXPECT_EQ(g_glyphFont->cellHeight, c.height);
    // The surface starts fully transparent, so any pixel with alpha belongs to the glyph.
    CDib* d = Solid(100, 100, 0);
    g_glyphFont->DrawCharFixed(d, 40, 40, "\x81\x5b", 0xFFFFFF);  // the long vowel mark
    // The bounds start inside out: if nothing is drawn, right stays at -1 and left at 100, which
    // the assertion after the loops catches before a size is worked out.
    int left = 100, right = -1, top = 100, bottom = -1;
    for (int y = 0; y < 100; ++y)
      for (int x = 0; x < 100; ++x)
        if (d->GetPixel(x, y) >> 24) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    // Freed before the assertion, because a fatal failure returns at once and would leak the
    // surface.
    delete d;
    ASSERT_GE(right, left) << "the glyph drew nothing";
    const int w = right - left + 1, h = bottom - top + 1;
    if (c.vertical) {
      EXPECT_GT(h, 3 * w);
    } else {
      EXPECT_GT(w, 3 * h);
    }
  }
}

}  // namespace
