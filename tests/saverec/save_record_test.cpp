// The save record: its byte layout, the save files, and a game taken apart
// into a record and put back on screen.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "demo/bmp_file.h"
#include "demo_window/window_art.h"
#include "gfx/blt.h"
#include "harness/demo_run.h"
#include "harness/engine_fixture.h"
#include "screens/save_record.h"

namespace {

CDib* Solid(int w, int h, uint32_t pixel) { return harness::SolidFilled(w, h, pixel); }

using harness::Replace;

// Reads a value at a fixed byte offset and not through the field's name, so a field that moves
// within the record is noticed. The copy also works at odd offsets such as 30133, where a cast
// pointer could be misaligned.
template <class T>
T At(const SSaveRecord& r, size_t offset) {
  T v;
  std::memcpy(&v, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof v);
  return v;
}

uint8_t Byte(const SSaveRecord& r, size_t offset) { return At<uint8_t>(r, offset); }

// A text-layer pixel a glyph covered well: white, drawn with its alpha.
bool IsInk(uint32_t pixel) { return (pixel >> 24) >= 0x80 && (pixel & 0xFF) >= 0x80; }

class SaveRecordTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(harness::WriteFlatWindowArt(dir_));
    plat::ForgetDirectoryListings();
    // An engine made after the art exists loads it, as in the game.
    delete g_scrEngine;
    g_scrEngine = new CScrEngine(nullptr);
    MakeGlyphFont();
    g_glyphFont->SetFont(24, 0);
    for (int slot : {CDIB_SCREEN, CDIB_STAGE, CDIB_BACK_BUFFER, CDIB_STAGE_COPY})
      Replace(cdib[slot], Solid(800, 600, 0xFF000000));
    g_config.textSpeed = 100;
    g_config.bgmOff = g_config.seOff = 1;
    std::filesystem::create_directories(dir_ + "/save");
    std::memset(&g_saveRecord, 0, sizeof g_saveRecord);
  }
  void TearDown() override {
    DeleteSeChannels();
    delete g_bgm;
    g_bgm = nullptr;
    delete g_dibCharBack;
    g_dibCharBack = nullptr;
    EngineTest::TearDown();
  }

  // A script on disk, loaded as the game loads it; its plain bytes.
  std::vector<uint8_t> LoadScriptFile(const std::string& name, const std::string& src) {
    std::vector<uint8_t> plain = Assemble(src);
    WriteScript(name, plain);
    // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
    EXPECT_NE(e().LoadScript(name.c_str()), nullptr);
    g_app->mode = MODE_SCRIPT;
    e().step = 0;
    return plain;
  }

  void WritePicture(const std::string& rel, uint32_t pixel, int bits = 24) {
    CDib* d = Solid(800, 600, pixel);
    ASSERT_TRUE(demo::WriteBmp(dir_ + "/" + rel, *d, bits));
    delete d;
    // The listing may have been read before the picture existed, so it is dropped to let the next
    // lookup find the file.
    plat::ForgetDirectoryListings();
  }

  // App frames until the message is complete (step 3).
  void RunToCompleteMessage() {
    // The tick limit turns a message that never finishes into a failed check below instead of an
    // endless loop.
    for (int n = 0; n < 4000 && !(g_app->mode == MODE_MESSAGE && e().step == 3); ++n) g_app->Tick();
    ASSERT_EQ(g_app->mode, MODE_MESSAGE);
    ASSERT_EQ(e().step, 3);
  }

  // The save screen's part: the mode it was opened from, the time, the fill
  // and the write; then the record is read back as the load screen does.
  void SaveAndReadBack(uint8_t fromMode, int number = 7) {
    // Set before the fill, because FillSaveRecord stores prevMode as the mode to resume.
    g_app->prevMode = fromMode;
    const int16_t when[5] = {2026, 12, 18, 19, 45};
    std::memcpy(e().saveTime, when, sizeof when);
    FillSaveRecord();
    ASSERT_TRUE(WriteSaveFile(number, g_saveRecord));
    // Wiped with a filler between the write and the read, so what a test finds afterwards came
    // from the file. The loaded record stays in g_saveRecord, where RestoreSaveRecord takes it
    // from.
    std::memset(&g_saveRecord, 0xAA, sizeof g_saveRecord);
    ASSERT_TRUE(ReadSaveFile(number, &g_saveRecord));
  }

  std::string SavePath(int n) const {
    char name[32];
    std::snprintf(name, sizeof name, "/save/savefile%02d.sav", n);
    return dir_ + name;
  }
  // Writes bytes straight to the slot's file, so a test can give it a wrong size or contents that
  // a normal save would not produce.
  void WriteRaw(int n, const void* data, size_t size) const {
    std::ofstream f(SavePath(n), std::ios::binary | std::ios::trunc);
    f.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    f.close();
    plat::ForgetDirectoryListings();
  }
};

// ---------------------------------------------------------------- layout

TEST_F(SaveRecordTest, FillPutsEveryFieldAtItsOffsetTransformedAsStored) {
  LoadScriptFile("s.scr", "OP_SET_VAR 1, 2\nOP_SET_VAR 1, 3\nOP_END\n");
  // The position is a pointer into the script buffer, which means nothing in a later run, so the
  // record stores the distance from the script's start, here 8.
  e().resumePos = e().scriptBase + 8;
  std::strcpy(g_app->pictureName[1], "bg01.bmp");
  std::strcpy(g_app->spriteName[2], "chara\\ch02.bmp");
  std::strcpy(g_app->layerName[9], "lay.bmp");
  g_app->layerX[0] = 11;
  g_app->layerAlpha[3] = 200;
  g_app->layerSpare2[0] = 0x01020304;
  std::strcpy(g_app->bgmName, "m01.ogg");
  std::strcpy(g_app->loopSeName, "rain.ogg");
  g_app->spriteFace[14] = 9;
  g_app->spriteShown[1] = 1;
  g_app->spriteX[0] = -5;
  e().stageFillColour = 0x112233;
  std::strcpy(e().captionText, "cap");
  std::strcpy(e().messageCopy, "msg");
  // The record's field is 128 bytes, so 200 letters must be cut to 127 and a zero.
  e().speakerName = strdup(std::string(200, 'n').c_str());  // longer than the field
  e().vars[0] = -1;
  e().vars[127] = 0x7F7F;
  // Were it written, it would land at 35900 + 128 * 4 = 36412, the first of the reserved bytes
  // that are checked for zero below.
  e().vars[128] = 0x8080;  // not saved
  e().day = 4;
  e().textPos = 0;
  e().penY = 51;
  e().personList[0] = 7;
  e().evidenceCount = 3;
  e().iconState[2] = 1;
  e().iconPhase[2] = 5;
  e().iconPhase[3] = 4;  // a free slot keeps its phase
  e().iconDuration[4] = 1234;
  e().layerBounds = RECT{1, 2, 3, 4};
  g_app->backlogCount = 1;
  std::strcpy(g_app->backlogText[0], "abc");
  g_app->backlogSpeaker[255][0] = 'x';
  g_app->prevMode = MODE_PAGE_WAIT;
  const int16_t when[5] = {2026, 12, 18, 19, 45};
  std::memcpy(e().saveTime, when, sizeof when);

  FillSaveRecord();
  const SSaveRecord& r = g_saveRecord;
  EXPECT_EQ(At<int32_t>(r, 30000), 8);
  EXPECT_EQ(Byte(r, 30004), MODE_PAGE_WAIT);
  EXPECT_STREQ(reinterpret_cast<const char*>(&r) + 30133, "bg01.bmp");
  EXPECT_STREQ(reinterpret_cast<const char*>(&r) + 31285 + 2 * 128, "chara\\ch02.bmp");
  EXPECT_STREQ(reinterpret_cast<const char*>(&r) + 33205 + 9 * 128, "lay.bmp");
  EXPECT_EQ(At<int16_t>(r, 34486), 11);                   // layerX[0]
  // The layer arrays hold ten 16-bit values each, 20 bytes apiece. The ninth array begins 160
  // bytes on, and element 3 is 6 bytes further.
  EXPECT_EQ(At<int16_t>(r, 34486 + 8 * 20 + 3 * 2), 200);  // layerAlpha[3], the ninth array
  EXPECT_EQ(At<int32_t>(r, 34708), 0x01020304);
  EXPECT_STREQ(reinterpret_cast<const char*>(&r) + 34788, "m01.ogg");
  EXPECT_STREQ(reinterpret_cast<const char*>(&r) + 34916, "s.scr");
  EXPECT_STREQ(reinterpret_cast<const char*>(&r) + 35044, "rain.ogg");
  EXPECT_EQ(Byte(r, 35172 + 14), 9);
  EXPECT_EQ(At<int16_t>(r, 35188), -5);
  EXPECT_EQ(At<int16_t>(r, 35218 + 2), 1);  // widened to 16 bits
  EXPECT_EQ(At<int32_t>(r, 35248), 0x112233);
  EXPECT_STREQ(reinterpret_cast<const char*>(&r) + 35260, "cap");
  EXPECT_STREQ(reinterpret_cast<const char*>(&r) + 35516, "msg");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&r) + 35772), std::string(127, 'n'));
  EXPECT_EQ(At<int32_t>(r, 35900), -1);
  EXPECT_EQ(At<int32_t>(r, 35900 + 127 * 4), 0x7F7F);
  EXPECT_EQ(Byte(r, 36927), 4);
  EXPECT_EQ(At<uint32_t>(r, 36936), 0xFFFFFFFEu);  // textPos 0 stored minus 2
  EXPECT_EQ(At<int16_t>(r, 36954), 51);
  // The person tables take 40 bytes each, so the seventh starts 240 bytes after the first.
  EXPECT_EQ(Byte(r, 36992 + 6 * 40), 7);  // personList, the seventh table
  EXPECT_EQ(Byte(r, 37785), 3);
  EXPECT_EQ(Byte(r, 37904 + 2), 1);  // a used icon slot resumes in its steady phase
  EXPECT_EQ(Byte(r, 37904 + 3), 4);
  EXPECT_EQ(At<int32_t>(r, 37920 + 16), 1234);
  // "abc" complemented, then the complement of the zero fill.
  EXPECT_EQ(Byte(r, 37940), 0x9E);
  EXPECT_EQ(Byte(r, 37941), 0x9D);
  EXPECT_EQ(Byte(r, 37942), 0x9C);
  for (int k = 3; k < 256; ++k) ASSERT_EQ(Byte(r, 37940 + k), 0xFF) << k;
  // Row 255 is the last of its table. The speaker table starts at 37940 + 256 * 256 = 103476,
  // right behind the texts.
  EXPECT_EQ(Byte(r, 103476 + 255 * 256), 255 - 'x');
  // The rectangle's bottom is its fourth 32-bit value, 12 bytes in.
  EXPECT_EQ(At<int32_t>(r, 234548 + 12), 4);
  EXPECT_EQ(At<int16_t>(r, 234564), 2026);
  EXPECT_EQ(At<int16_t>(r, 234564 + 8), 45);
  // Reserved bytes stay zero, and nothing reaches past variable 127.
  for (size_t off = 36412; off < 36412 + 513; ++off) ASSERT_EQ(Byte(r, off), 0) << off;
  for (size_t off = 34748; off < 34748 + 40; ++off) ASSERT_EQ(Byte(r, off), 0) << off;
  // The five 16-bit time values end at 234574; the two bytes left fill the record up to 234576 and
  // must be zero too.
  EXPECT_EQ(Byte(r, 234574), 0);
  EXPECT_EQ(Byte(r, 234575), 0);
}

TEST_F(SaveRecordTest, ThumbnailSamplesEveryEighthPixelOfTheRightSurface) {
  // Each possible source has its own lowest byte, so one thumbnail pixel tells which surface was
  // sampled.
  Replace(cdib[CDIB_SCREEN], Solid(800, 600, 0xFF000001));
  Replace(cdib[CDIB_STAGE_COPY], Solid(800, 600, 0xFF000002));
  g_dibCharBack = Solid(800, 600, 0xFF000003);
  // The last sample, thumbnail pixel (99, 74), comes from (792, 592). Its right neighbour gets
  // another colour, so averaging or an offset of one would show.
  cdib[CDIB_SCREEN]->SetPixel(8 * 99, 8 * 74, 0x80FEDCBA);
  cdib[CDIB_SCREEN]->SetPixel(8 * 99 + 1, 8 * 74, 0x80123456);  // not a sample
  struct Case {
    uint8_t style;
    bool motion;
    uint32_t expected;
  } cases[] = {{0, false, 0xFF000001}, {0, true, 0xFF000003}, {1, true, 0xFF000002}, {10, false, 0xFF000001}};
  // With window style 0 the screen is the source unless a character is moving, when g_dibCharBack
  // is used. Style 1 takes the stage copy even during a motion, and style 10 takes the screen.
  for (const Case& c : cases) {
    e().windowStyle = c.style;
    e().charMotionActive[4] = c.motion ? 1 : 0;
    FillSaveRecord();
    EXPECT_EQ(At<uint32_t>(g_saveRecord, 0), c.expected) << int(c.style) << c.motion;
  }
  e().windowStyle = 0;
  e().charMotionActive[4] = 0;
  FillSaveRecord();
  // Surface order: blue, green, red, alpha.
  const size_t last = (74 * 100 + 99) * 4;
  EXPECT_EQ(Byte(g_saveRecord, last + 0), 0xBA);
  EXPECT_EQ(Byte(g_saveRecord, last + 1), 0xDC);
  EXPECT_EQ(Byte(g_saveRecord, last + 2), 0xFE);
  EXPECT_EQ(Byte(g_saveRecord, last + 3), 0x80);
  // No surface: the thumbnail stays zero.
  delete cdib[CDIB_SCREEN];
  // Set to null after the delete, so that the fill meets a missing surface and not a dangling
  // pointer.
  cdib[CDIB_SCREEN] = nullptr;
  FillSaveRecord();
  for (size_t i = 0; i < sizeof g_saveRecord.thumbnail; ++i) ASSERT_EQ(g_saveRecord.thumbnail[i], 0) << i;
}

// ---------------------------------------------------------------- files

TEST_F(SaveRecordTest, FilesAreNumberedZeroToFiftyNine) {
  EXPECT_EQ(SaveFilePath(0), "C:\\GAME\\save\\savefile00.sav");
  EXPECT_EQ(SaveFilePath(59), "C:\\GAME\\save\\savefile59.sav");
  // A number outside 0 to 59 has no path, and WriteSaveFile then reports failure.
  EXPECT_EQ(SaveFilePath(60), "");
  EXPECT_EQ(SaveFilePath(-1), "");
  SSaveRecord* r = new SSaveRecord();
  std::memset(r, 0, sizeof *r);
  // A marker value: the record is cleared between the write and the read, so the 9 found later
  // must come from the file.
  r->day = 9;
  EXPECT_TRUE(WriteSaveFile(59, *r));
  EXPECT_FALSE(WriteSaveFile(60, *r));
  EXPECT_EQ(std::filesystem::file_size(SavePath(59)), 234576u);
  std::memset(r, 0, sizeof *r);
  EXPECT_TRUE(ReadSaveFile(59, r));
  EXPECT_EQ(r->day, 9);
  delete r;
}

TEST_F(SaveRecordTest, OnlyAWholeSoundRecordIsRead) {
  SSaveRecord* good = new SSaveRecord();
  std::memset(good, 0, sizeof *good);
  SSaveRecord* out = new SSaveRecord();
  auto refused = [&](const char* what) {
    std::memset(out, 0x5A, sizeof *out);
    EXPECT_FALSE(ReadSaveFile(1, out)) << what;
    for (size_t i = 0; i < sizeof *out; ++i)
      ASSERT_EQ(reinterpret_cast<uint8_t*>(out)[i], 0x5A) << what << " touched byte " << i;
  };
  refused("missing file");
  WriteRaw(1, good, sizeof *good - 1);
  refused("one byte short");
  std::vector<uint8_t> longer(sizeof *good + 1, 0);
  WriteRaw(1, longer.data(), longer.size());
  refused("one byte long");

  struct Bad {
    const char* what;
    size_t offset;
    int32_t value;
    int width;
  } bad[] = {
      {"script offset below the script", 30000, -1, 4},
      {"backlog count beyond its rows", 36932, 251, 4},
      {"negative backlog count", 36932, -1, 4},
      {"text position beyond a byte", 36936, 254, 4},
      {"text position below zero", 36936, -3, 4},
      {"map save with a situation beyond the map tables", 36958, 21 | MODE_MAP_MOVE << 24, 1},
      {"person count beyond the person tables", 37272, 41, 1},
      {"icon state no command sets", 37814 + 4, 3, 1},
      {"icon phase past the steady one", 37904, 2, 1},
      {"icon level past 255", 37910 + 2, 256, 2},
      {"negative icon level", 37910, -1, 2},
  };
  for (const Bad& b : bad) {
    SSaveRecord* r = new SSaveRecord(*good);
    std::memcpy(reinterpret_cast<uint8_t*>(r) + b.offset, &b.value, static_cast<size_t>(b.width));
    if (b.value >> 24 == MODE_MAP_MOVE) r->savedMode = MODE_MAP_MOVE;
    WriteRaw(1, r, sizeof *r);
    refused(b.what);
    delete r;
  }
  // A listed person id must name a row of the tables.
  SSaveRecord* r = new SSaveRecord(*good);
  r->personCount = 2;
  r->personTables[6][1] = 40;
  WriteRaw(1, r, sizeof *r);
  refused("person id beyond the tables");
  r->personTables[6][1] = 39;
  r->personTables[6][2] = 200;  // past the count: not looked at
  WriteRaw(1, r, sizeof *r);
  EXPECT_TRUE(ReadSaveFile(1, out));

  // Texts without their zero end inside their fields.
  std::memset(r, 0, sizeof *r);
  std::memset(r->pictureName[1], 'a', sizeof r->pictureName[1]);
  std::memset(r->messageCopy, 'b', sizeof r->messageCopy);
  std::memset(r->backlogText[3], 0x10, sizeof r->backlogText[3]);
  WriteRaw(1, r, sizeof *r);
  ASSERT_TRUE(ReadSaveFile(1, out));
  EXPECT_EQ(std::strlen(out->pictureName[1]), 127u);
  EXPECT_EQ(out->pictureName[2][0], 0);
  EXPECT_EQ(std::strlen(out->messageCopy), 255u);
  EXPECT_EQ(out->backlogText[3][254], 0x10);
  EXPECT_EQ(out->backlogText[3][255], 0xFF);
  delete r;
  delete out;
  delete good;
}

TEST_F(SaveRecordTest, ResumeModes) {
  EXPECT_EQ(ResumeModeForSavedMode(MODE_MESSAGE), MODE_MESSAGE);
  EXPECT_EQ(ResumeModeForSavedMode(MODE_PAGE_WAIT), MODE_PAGE_WAIT);
  // Any other mode resumes as MODE_SCRIPT, which runs the command at the stored position again
  // instead of entering its mode halfway.
  for (uint8_t m : {uint8_t(MODE_CHOICE), uint8_t(MODE_MAP_MOVE), uint8_t(MODE_SCRIPT), uint8_t(0)})
    EXPECT_EQ(ResumeModeForSavedMode(m), MODE_SCRIPT) << int(m);
}

// ---------------------------------------------------------------- round trip

TEST_F(SaveRecordTest, ALoadedGameIsTheSavedGame) {
  LoadScriptFile("s.scr", "OP_SET_VAR 1, 2\nOP_MESSAGE \"abc\"\nOP_SET_VAR 2, 3\nOP_END\n");
  RunToCompleteMessage();
  // Kept as an offset, because loading a script again may place its bytes elsewhere.
  const long resume = e().resumePos - e().scriptBase;
  e().vars[127] = 127;
  e().vars[128] = 128;
  e().day = 3;
  e().curtainCard = 2;
  e().personCount = 1;
  e().personList[0] = 5;
  e().evidenceState[200] = 1;
  e().mapVisited[9] = 1;
  e().areaState[18] = 2;
  e().penX = 123;
  e().layerBounds = RECT{5, 6, 700, 500};
  e().iconState[0] = 1;
  g_app->spriteShown[3] = 1;
  g_app->spriteX[3] = 300;
  std::strcpy(g_app->backlogVoice[0], "v001.ogg");
  SaveAndReadBack(MODE_MESSAGE);

  // Another game goes on meanwhile.
  e().LoadScript("s.scr");  // the same file, at its start
  e().vars[127] = -1;
  e().vars[128] = 999;
  e().day = 0;
  e().curtainCard = 0;
  e().personCount = 0;
  e().evidenceState[200] = 0;
  e().mapVisited[9] = 0;
  e().areaState[18] = 0;
  e().penX = 0;
  e().iconState[0] = 0;
  e().step = 0;
  g_app->backlogCount = 0;
  // The texts are wiped as well as the count, so a restore that brought back just the count would
  // be caught.
  std::memset(g_app->backlogText, 0, sizeof g_app->backlogText);
  std::memset(g_app->backlogVoice, 0, sizeof g_app->backlogVoice);
  g_app->spriteShown[3] = 0;
  g_app->mode = MODE_LOAD;

  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  EXPECT_EQ(e().pc - e().scriptBase, resume);
  EXPECT_EQ(e().resumePos, e().pc);
  EXPECT_EQ(e().vars[127], 127);
  EXPECT_EQ(e().vars[128], 999);  // not in the record: the value before the load
  EXPECT_EQ(e().day, 3);
  EXPECT_EQ(e().curtainCard, 2);
  EXPECT_EQ(e().personCount, 1);
  EXPECT_EQ(e().personList[0], 5);
  EXPECT_EQ(e().evidenceState[200], 1);
  EXPECT_EQ(e().mapVisited[9], 1);
  EXPECT_EQ(e().areaState[18], 2);
  EXPECT_EQ(e().penX, 123);
  EXPECT_EQ(e().layerBounds.right, 700);
  EXPECT_EQ(e().iconState[0], 1);
  EXPECT_EQ(e().iconPhase[0], 1);
  EXPECT_EQ(g_app->spriteShown[3], 1);
  EXPECT_EQ(g_app->spriteX[3], 300);
  EXPECT_EQ(g_app->backlogCount, 1);
  EXPECT_STREQ(g_app->backlogText[0], "abc");
  EXPECT_STREQ(g_app->backlogVoice[0], "v001.ogg");
  // An unused row is stored as all 0xFF and must come back as an empty text, not as 0xFF bytes.
  EXPECT_EQ(g_app->backlogText[1][0], 0);
  EXPECT_STREQ(g_app->scriptName, "s.scr");
  EXPECT_STREQ(e().messageCopy, "abc");
  EXPECT_EQ(e().step, 3);
  EXPECT_EQ(e().windowShown, 1);
  EXPECT_EQ(g_app->repaintRect.right, 800);

  // The game goes on from the message: a click runs the command after it.
  g_app->mode = ResumeModeForSavedMode(g_saveRecord.savedMode);
  // One click must be enough: the stored position lies after the message, so variable 2 becoming 3
  // shows that the script goes on from there.
  g_mouseState->leftButton = 1;
  for (int n = 0; n < 20 && e().vars[2] != 3; ++n) g_app->Tick();
  EXPECT_EQ(e().vars[2], 3);
}

TEST_F(SaveRecordTest, TheLoadedTextMarksItsOwnReadFlag) {
  LoadScriptFile("s.scr",
                 "OP_SET_READ_INDEX 11\nOP_MESSAGE \"abc\"\nOP_SET_READ_INDEX 12\nOP_MESSAGE \"def\"\nOP_END\n");
  RunToCompleteMessage();
  ASSERT_EQ(e().readIndex, 11);
  SaveAndReadBack(MODE_MESSAGE);
  // The game moves on to the second text before the load.
  e().readIndex = 12;
  g_config.readFlags[11] = g_config.readFlags[12] = 0;
  g_app->mode = MODE_LOAD;
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  EXPECT_EQ(e().readIndex, 11);
  g_app->mode = ResumeModeForSavedMode(g_saveRecord.savedMode);
  g_mouseState->leftButton = 1;
  for (int n = 0; n < 20 && !g_config.readFlags[11]; ++n) g_app->Tick();
  EXPECT_EQ(g_config.readFlags[11], 1);
  EXPECT_EQ(g_config.readFlags[12], 0);

  // A script that sets none before the text leaves nothing to mark.
  LoadScriptFile("t.scr", "OP_MESSAGE \"abc\"\nOP_END\n");
  RunToCompleteMessage();
  SaveAndReadBack(MODE_MESSAGE);
  e().readIndex = 12;
  g_app->mode = MODE_LOAD;
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  EXPECT_EQ(e().readIndex, -1);
}

TEST_F(SaveRecordTest, ARecordThatDoesNotFitItsScriptIsRefusedUntouched) {
  LoadScriptFile("s.scr", "OP_MESSAGE \"abc\"\nOP_END\n");
  RunToCompleteMessage();
  SaveAndReadBack(MODE_MESSAGE);
  e().vars[5] = 55;
  std::strcpy(g_app->pictureName[1], "keep.bmp");

  const int32_t length = e().scriptLength;
  struct Case {
    const char* what;
    void (*spoil)(SSaveRecord&, int32_t length);
  } cases[] = {
      {"offset at the script's end", [](SSaveRecord& r, int32_t n) { r.scriptOffset = n; }},
      {"offset far past the script", [](SSaveRecord& r, int32_t) { r.scriptOffset = 1 << 30; }},
      {"script that is not there", [](SSaveRecord& r, int32_t) { std::strcpy(r.scriptName, "gone.scr"); }},
      {"no script name", [](SSaveRecord& r, int32_t) { r.scriptName[0] = 0; }},
      {"backlog beyond its rows", [](SSaveRecord& r, int32_t) { r.backlogCount = 1000; }},
      {"offset inside the first command", [](SSaveRecord& r, int32_t) { r.scriptOffset = 2; }},
      {"offset inside the last command", [](SSaveRecord& r, int32_t n) { r.scriptOffset = n - 1; }},
  };
  const SSaveRecord* saved = new SSaveRecord(g_saveRecord);
  for (const Case& c : cases) {
    g_saveRecord = *saved;
    g_saveRecord.vars[5] = 1;
    c.spoil(g_saveRecord, length);
    Boxes().clear();
    EXPECT_FALSE(RestoreSaveRecord(nullptr)) << c.what;
    EXPECT_EQ(e().vars[5], 55) << c.what;
    EXPECT_STREQ(g_app->pictureName[1], "keep.bmp") << c.what;
    EXPECT_NE(e().scriptBuffer, nullptr) << c.what;
  }
  delete saved;
}

// An early save carries whatever the map and investigation fields held:
// only a map save needs a situation the tables have.
TEST_F(SaveRecordTest, StaleMapAndPlaceBytesOnlyMatterToAMapSave) {
  LoadScriptFile("s.scr", "OP_MESSAGE \"abc\"\nOP_END\n");
  RunToCompleteMessage();
  SaveAndReadBack(MODE_MESSAGE);
  SSaveRecord* r = new SSaveRecord(g_saveRecord);
  r->mapSituation = 0xCD;
  r->investigatePlace = 0xCD;
  r->backgroundIndex = 0xCDCDCD;
  ASSERT_TRUE(WriteSaveFile(3, *r));
  EXPECT_TRUE(ReadSaveFile(3, &g_saveRecord));
  EXPECT_TRUE(RestoreSaveRecord(nullptr));
  r->savedMode = MODE_MAP_MOVE;
  EXPECT_FALSE(CheckSaveRecord(*r));
  r->mapSituation = 20;
  EXPECT_TRUE(CheckSaveRecord(*r));
  delete r;
}

// A script that names a map situation or a place outside the tables is
// refused there, and the save made after it still reads back.
TEST_F(SaveRecordTest, OutOfRangeSituationsAreNeverStored) {
  for (const char* src : {"OP_MAP_MOVE 30, 0\nOP_END\n", "OP_INVESTIGATE 200\nOP_END\n"}) {
    SCOPED_TRACE(src);
    e().mapSituation = 0;
    e().investigatePlace = 0;
    LoadScriptFile("s.scr", src);
    Boxes().clear();
    testing::internal::CaptureStderr();
    RunScript(10);
    const std::string err = testing::internal::GetCapturedStderr();
    // Skipped at the command, the script going on.
    EXPECT_NE(err.find("skipped"), std::string::npos) << err;
    EXPECT_TRUE(Boxes().empty());
    EXPECT_NE(g_app->mode, MODE_MAP_MOVE);
    EXPECT_NE(g_app->mode, MODE_INVESTIGATE);
    EXPECT_EQ(e().mapSituation, 0);
    EXPECT_EQ(e().investigatePlace, 0);
    e().resumePos = e().scriptBase;
    SaveAndReadBack(MODE_MAP_MOVE);
  }
}

// ---------------------------------------------------------------- the stage

TEST_F(SaveRecordTest, StagePicturesComeBackFromTheirNames) {
  WritePicture("bmp/bg01.bmp", 0xFF204060);
  WritePicture("bmp/lay.bmp", 0xFFFFFFFF);
  LoadScriptFile("s.scr", "OP_END\n");
  std::strcpy(g_app->pictureName[1], "old\\bg01.bmp");  // a folder part is dropped
  // The marker stands in the place of a file name and means that the slot was filled with
  // stageFillColour and not loaded.
  std::strcpy(g_app->pictureName[2], FILL_MARKER);
  e().stageFillColour = 0xFF00FF00;
  std::strcpy(g_app->layerName[0], "lay.bmp");
  g_app->layerX[0] = 100;
  g_app->layerY[0] = 100;
  g_app->layerWidth[0] = g_app->layerHeight[0] = 10;
  g_app->layerSrcWidth[0] = g_app->layerSrcHeight[0] = 10;
  // At 256 the layer is drawn at full strength, so the white picture gives exactly 0xFFFFFF inside
  // the stage.
  g_app->layerAlpha[0] = 256;
  SaveAndReadBack(MODE_SCRIPT);
  // The surfaces are removed so that the restore has to make them anew; leftovers cannot pass the
  // pixel checks.
  for (int slot : {1, 2, CDIB_BACKUP, CDIB_STAGE_COPY}) {
    delete cdib[slot];
    cdib[slot] = nullptr;
  }
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  ASSERT_NE(cdib[1], nullptr);
  ASSERT_NE(cdib[2], nullptr);
  EXPECT_EQ(cdib[1]->GetPixel(5, 5) & 0xFFFFFF, 0x204060u);
  // The layer covers 100 to 109 in both directions, so (105, 105) is inside it and (5, 5) shows
  // the bare picture.
  EXPECT_EQ(cdib[1]->GetPixel(105, 105) & 0xFFFFFF, 0xFFFFFFu);  // the layer, drawn into the stage
  EXPECT_EQ(cdib[2]->GetPixel(5, 5) & 0xFFFFFF, 0x00FF00u);
  EXPECT_STREQ(g_app->pictureName[1], "bg01.bmp");
  EXPECT_STREQ(g_app->pictureName[2], FILL_MARKER);
  // The backup follows the stage for a loaded picture; the stage copy
  // follows the last slot restored.
  EXPECT_EQ(cdib[CDIB_BACKUP]->GetPixel(5, 5) & 0xFFFFFF, 0x204060u);
  EXPECT_EQ(cdib[CDIB_STAGE_COPY]->GetPixel(5, 5) & 0xFFFFFF, 0x00FF00u);
  EXPECT_EQ(cdib[CDIB_SCREEN]->GetPixel(105, 105) & 0xFFFFFF, 0xFFFFFFu);
}

TEST_F(SaveRecordTest, AStageWithoutAPictureIsMadeBlack) {
  LoadScriptFile("s.scr", "OP_END\n");
  SaveAndReadBack(MODE_MESSAGE);
  delete cdib[CDIB_STAGE];
  // With no picture name in the record there is nothing to load, so the restore has to create the
  // missing 800 by 600 surface itself.
  cdib[CDIB_STAGE] = nullptr;
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  ASSERT_NE(cdib[CDIB_STAGE], nullptr);
  EXPECT_EQ(cdib[CDIB_STAGE]->GetWidth(), 800);
  EXPECT_EQ(cdib[CDIB_SCREEN]->GetPixel(400, 100) & 0xFFFFFF, 0u);
}

TEST_F(SaveRecordTest, ShadeTintAndFilterAreLaidOverTheRestoredPicture) {
  WritePicture("bmp/bg.bmp", 0xFF808080);
  LoadScriptFile("s.scr", "OP_END\n");
  std::strcpy(g_app->pictureName[1], "bg.bmp");
  struct Case {
    const char* what;
    int32_t overlaid, tint;
    uint8_t filter;
    int y;
    uint32_t expected;  // colour bytes at (400, y)
  } cases[] = {
      {"shade: clear at the top", 1, 0, 0, 0, 0x808080},
      {"shade: dark at row 510", 1, 0, 0, 510, 0x000000},
      {"shade: picture below row 511", 1, 0, 0, 560, 0x808080},
      {"no effect", 0, 0, 0, 300, 0x808080},
      {"negative", 0, 0, 1, 300, 0x7F7F7F},
      {"filter 2 leaves the picture", 0, 0, 2, 300, 0x808080},
  };
  for (const Case& c : cases) {
    e().stageOverlaid = c.overlaid;
    e().stageTintColour = c.tint;
    e().stageFilter = c.filter;
    // The effect settings pass through the record each time, and the restore reloads the picture
    // before applying them, so effects from earlier cases do not add up.
    SaveAndReadBack(MODE_SCRIPT);
    ASSERT_TRUE(RestoreSaveRecord(nullptr)) << c.what;
    const uint32_t got = cdib[CDIB_STAGE]->GetPixel(400, c.y) & 0xFFFFFF;
    // Blends round; a step either way is the same colour to the eye.
    for (int shift : {0, 8, 16}) {
      // Compared one colour byte at a time, since a difference taken over the whole number would
      // be dominated by red.
      const int g = (got >> shift) & 0xFF, x = (c.expected >> shift) & 0xFF;
      EXPECT_LE(std::abs(g - x), 2) << c.what << std::hex << " got " << got;
    }
  }
  // A tint at half level mixes into the picture rather than replacing it.
  e().stageOverlaid = 0;
  e().stageFilter = 0;
  // The top byte 0x80 is the strength, about one half, and the rest is red. Over 0x808080 that
  // gives a red near 0xBF and a blue near 0x40, which the wide limits below enclose.
  e().stageTintColour = static_cast<int32_t>(0x80FF0000u);
  SaveAndReadBack(MODE_SCRIPT);
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  const uint32_t tinted = cdib[CDIB_STAGE]->GetPixel(400, 300);
  EXPECT_GT((tinted >> 16) & 0xFF, 0xA0u);
  EXPECT_GT(tinted & 0xFF, 0x20u);
  EXPECT_LT(tinted & 0xFF, 0x80u);
}

TEST_F(SaveRecordTest, MusicAndTheLoopComeBackAndOtherEffectsStop) {
  LoadScriptFile("s.scr", "OP_END\n");
  // Undoes the switches from SetUp, because channels are expected here.
  g_config.bgmOff = g_config.seOff = 0;
  std::strcpy(g_app->bgmName, "bgm\\m01.ogg");
  std::strcpy(g_app->loopSeName, "rain.ogg");
  SaveAndReadBack(MODE_SCRIPT);
  // Channel 3 stands for an effect still playing at the load, channel 0 for the screens' click.
  // The loop is restored on channel 2.
  g_se[3] = new CSeChannel();
  g_se[0] = new CSeChannel();
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  EXPECT_NE(g_bgm, nullptr);
  ASSERT_NE(e().bgmName, nullptr);
  EXPECT_STREQ(e().bgmName, "bgm\\m01.ogg");
  EXPECT_NE(g_se[2], nullptr);
  EXPECT_EQ(g_se[3], nullptr);
  EXPECT_NE(g_se[0], nullptr);  // the screens' click channel is not the game's

  // An empty name in the record means silence, so the second restore must stop both the music and
  // the loop that the first one started.
  std::memset(g_app->bgmName, 0, sizeof g_app->bgmName);
  std::memset(g_app->loopSeName, 0, sizeof g_app->loopSeName);
  SaveAndReadBack(MODE_SCRIPT);
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  EXPECT_EQ(g_bgm, nullptr);
  EXPECT_EQ(e().bgmName, nullptr);
  EXPECT_EQ(g_se[2], nullptr);
}

// ---------------------------------------------------------------- the screen

// The restored window shows the text the message step drew.
TEST_F(SaveRecordTest, ARestoredWindowHoldsTheTextTheMessageStepDrew) {
  // Two lines: a size command, a break mark after the second glyph, then
  // ruby (which sets the size back).
  LoadScriptFile("s.scr",
                 "OP_WINDOW_STYLE 0\n"
                 "OP_MESSAGE \"#s30#\xE3\x81\x82\xE3\x81\x84\xEF\xBC\x84<\xE6\xBC\xA2<\xE3\x81\x8B\xE3\x82\x93>\xE5\xAD\x97\"\n"
                 "OP_END\n");
  RunToCompleteMessage();
  ASSERT_NE(g_dibWindowText, nullptr);
  const int w = g_dibWindowText->GetWidth(), h = g_dibWindowText->GetHeight();
  ASSERT_GT(w, 0);
  // The pixels are copied out before the surface is replaced, in row order, so that pixel (x, y)
  // is found again at y * w + x.
  std::vector<uint32_t> expected;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) expected.push_back(g_dibWindowText->GetPixel(x, y));
  SaveAndReadBack(MODE_MESSAGE);
  // Solid white of the same size: a pixel the restore failed to draw or clear would differ from
  // the picture kept above.
  Replace(g_dibWindowText, Solid(w, h, 0xFFFFFFFF));
  e().step = 0;
  e().windowShown = 0;
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  ASSERT_EQ(g_dibWindowText->GetWidth(), w);
  ASSERT_EQ(g_dibWindowText->GetHeight(), h);
  int differ = 0, inked = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint32_t want = expected[static_cast<size_t>(y * w + x)];
      differ += g_dibWindowText->GetPixel(x, y) != want;
      inked += IsInk(want);
    }
  EXPECT_GT(inked, 50);  // the font drew something to compare
  // No tolerance, because the restore is expected to repeat the drawing of the message step
  // exactly.
  EXPECT_EQ(differ, 0);
  EXPECT_EQ(e().step, 3);
  EXPECT_EQ(e().windowShown, 1);
  // The load fade ends on the stage with the window drawn in.
  EXPECT_EQ(cdib[CDIB_STAGE]->GetPixel(2, 590) & 0xFFFFFF, demo_window::kBaseColour);
  // The screen under the window stays clean: the window is composed each frame.
  EXPECT_EQ(cdib[CDIB_SCREEN]->GetPixel(2, 590) & 0xFFFFFF, 0u);
}

TEST_F(SaveRecordTest, TheCaptionStyleRestoresNoWindow) {
  LoadScriptFile("s.scr", "OP_END\n");
  e().windowStyle = 2;
  std::strcpy(e().messageCopy, "abc");
  SaveAndReadBack(MODE_MESSAGE);
  // Step 4 and a hidden window serve as markers: with style 2 the restore must leave both alone,
  // although the record holds a message text.
  e().step = 4;
  e().windowShown = 0;
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  EXPECT_EQ(cdib[CDIB_STAGE]->GetPixel(2, 590) & 0xFFFFFF, 0u);
  EXPECT_EQ(e().step, 4);
  EXPECT_EQ(e().windowShown, 0);
}

TEST_F(SaveRecordTest, APageWaitResumesInItsMessageUpToThePause) {
  LoadScriptFile("s.scr", "OP_END\n");
  e().windowStyle = 1;
  g_app->backlogCount = 2;
  std::strcpy(g_app->backlogText[0], "\x82\xA0\x82\xA2");      // one column
  std::strcpy(g_app->backlogText[1], "\x82\xA4\x81\xAB\x82\xA6");  // a pause after the first glyph
  e().lineCount = 2;
  // In the second text the first glyph takes bytes 0 and 1 and the pause mark bytes 2 and 3, so 4
  // is the position right after the pause.
  e().textPos = 4;
  e().lineBytes = 2;
  SaveAndReadBack(MODE_PAGE_WAIT);
  e().step = 0;
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  ASSERT_NE(e().messageText, nullptr);
  EXPECT_STREQ(e().messageText, g_app->backlogText[1]);
  EXPECT_EQ(e().textPos, 4);
  EXPECT_EQ(e().lineBytes, 2);
  EXPECT_EQ(e().step, 3);
  // The second column, one glyph down.
  EXPECT_EQ(e().penX, 700 - 42);
  EXPECT_EQ(e().penY, 12 + g_glyphFont->cellHeight);

  // A stored position past the text stops at its end.
  e().textPos = 200;
  SaveAndReadBack(MODE_PAGE_WAIT);
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  EXPECT_EQ(e().textPos, 6);

  // Nothing on the page: nothing drawn, the step left alone.
  e().lineCount = 0;
  e().textPos = 0;
  SaveAndReadBack(MODE_PAGE_WAIT);
  e().step = 1;
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  EXPECT_EQ(e().step, 1);
}

TEST_F(SaveRecordTest, AVerticalPageIsTheEntriesThatFillItsColumns) {
  LoadScriptFile("s.scr", "OP_END\n");
  e().windowStyle = 1;
  g_app->backlogCount = 3;
  std::string long24;
  for (int i = 0; i < 24; ++i) long24 += "\x82\xA0";  // 48 bytes: two columns
  std::strcpy(g_app->backlogText[0], "\x82\xA2");     // an older page
  std::strcpy(g_app->backlogText[1], "\x82\xA4");
  std::strcpy(g_app->backlogText[2], long24.c_str());
  // The page is found from its newest entry backwards: entry 2 takes two columns and entry 1 takes
  // one, which makes up the 3. Entry 0 is left out.
  e().lineCount = 3;
  SaveAndReadBack(MODE_MESSAGE);
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  // Entry 1 in the first column at x 700, entry 2 in the two after it; the
  // older entry is not drawn at x 574.
  auto inked = [](int x0) {
    int n = 0;
    // The strip is 30 pixels wide, less than the column spacing of 42, so ink in a neighbouring
    // column is not counted.
    for (int y = 0; y < g_dibWindowText->GetHeight(); ++y)
      for (int x = x0; x < x0 + 30; ++x) n += IsInk(g_dibWindowText->GetPixel(x, y));
    return n;
  };
  EXPECT_GT(inked(700), 0);
  EXPECT_GT(inked(658), 0);
  EXPECT_GT(inked(616), 0);
  EXPECT_EQ(inked(574), 0);
  EXPECT_EQ(e().step, 3);

  // More columns than the backlog fills: every entry, from the first column.
  e().lineCount = 255;
  // The three entries need four columns in all: x 700, 658, 616 and 574. The fifth, at 532, must
  // stay empty even though the count asks for more.
  SaveAndReadBack(MODE_MESSAGE);
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  EXPECT_GT(inked(574), 0);
  EXPECT_EQ(inked(532), 0);
}

TEST_F(SaveRecordTest, AMapSaveComesBackOnTheMapPictures) {
  WritePicture("system/map_move.bmp", 0xFF336699, 32);
  LoadScriptFile("s.scr", "OP_END\n");
  e().mapSituation = 17;
  SaveAndReadBack(MODE_MAP_MOVE);
  e().step = 0;
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  // A map save comes back in step 2 with its pictures already in place, not at the step 0 set
  // before the load.
  EXPECT_EQ(e().step, 2);
  EXPECT_EQ(cdib[CDIB_STAGE]->GetPixel(400, 300) & 0xFFFFFF, 0x336699u);
  // The map pictures live in slots 2 to 6 and must be there after the load, since nothing in this
  // test creates them beforehand.
  for (int slot = 2; slot <= 6; ++slot) EXPECT_NE(cdib[slot], nullptr) << slot;
  EXPECT_EQ(cdib[5]->GetPixel(400, 300) & 0xFFFFFF, 0x336699u);
}

TEST_F(SaveRecordTest, AChoiceSaveLeavesTheStepToTheChoiceCommand) {
  LoadScriptFile("s.scr", "OP_SET_VAR 1, 1\nOP_CHOICE_BEGIN\nOP_END\n");
  e().resumePos = e().scriptBase + 8;
  std::strcpy(e().messageCopy, "\x82\xA0");
  // A marker: the restore does set the step to 3 for a finished message, so a 1 that survives
  // shows that a choice is treated differently even when the record holds a message text.
  e().step = 1;
  SaveAndReadBack(MODE_CHOICE);
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  EXPECT_EQ(e().step, 1);
  EXPECT_EQ(e().pc - e().scriptBase, 8);
  // A choice resumes by running the script from the stored position, so the command there starts
  // its own mode again.
  EXPECT_EQ(ResumeModeForSavedMode(g_saveRecord.savedMode), MODE_SCRIPT);
}

}  // namespace

namespace {

// The vertical page, finished or held at a page break, comes back as the
// vertical step drew it, pen and position included.
TEST_F(SaveRecordTest, ARestoredVerticalPageMatchesTheStep) {
  std::string long24;
  // The script source is UTF-8, three bytes to a character here, while the backlog texts in the
  // tests above use two.
  for (int i = 0; i < 24; ++i) long24 += "\xE3\x81\x82";  // wraps into a second column
  struct Case {
    const char* what;
    std::string second;  // the second message of the page
    uint8_t mode;        // where the step stops
  } cases[] = {
      {"finished page", long24 + "\xE3\x81\x84", MODE_MESSAGE},
      {"held at a page break", "\xE3\x81\x86\xE2\x86\x93\xE3\x81\x88", MODE_PAGE_WAIT},
  };
  for (const Case& c : cases) {
    // The loop below tells the two messages apart by the backlog count, so the count must start at
    // 0 in each case.
    g_app->backlogCount = 0;
    std::memset(g_app->backlogText, 0, sizeof g_app->backlogText);
    LoadScriptFile("v.scr", "OP_WINDOW_STYLE 1\nOP_MESSAGE \"\xE3\x81\x8B\xE3\x81\x8D\"\nOP_MESSAGE \"" + c.second +
                                "\"\nOP_END\n");
    int n = 0;
    // Through the first message (a click ends it) to where the second stops.
    for (; n < 6000 && e().vars[0] == 0; ++n) {
      g_app->Tick();
      // The first message is complete when one entry is logged and the step is 3. The click that
      // ends it lets the script reach the second.
      if (g_app->backlogCount == 1 && g_app->mode == MODE_MESSAGE && e().step == 3) g_mouseState->leftButton = 1;
      // Stops in the mode the case asks for: at the finished second message, or at the page break
      // within it.
      if (g_app->backlogCount == 2 && g_app->mode == c.mode && e().step == 3) break;
    }
    ASSERT_EQ(g_app->mode, c.mode) << c.what;
    ASSERT_EQ(e().step, 3) << c.what;
    const int w = g_dibWindowText->GetWidth(), h = g_dibWindowText->GetHeight();
    std::vector<uint32_t> expected;
    int inked = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        expected.push_back(g_dibWindowText->GetPixel(x, y));
        inked += IsInk(expected.back());
      }
    // Noted before the save, because the live values are set to zero below and must be brought
    // back by the restore.
    const int16_t penX = e().penX, penY = e().penY;
    const uint8_t textPos = e().textPos;
    SaveAndReadBack(c.mode);
    Replace(g_dibWindowText, Solid(w, h, 0));
    e().penX = e().penY = 0;
    e().textPos = 0;
    e().step = 0;
    ASSERT_TRUE(RestoreSaveRecord(nullptr)) << c.what;
    ASSERT_EQ(g_dibWindowText->GetWidth(), w);
    ASSERT_EQ(g_dibWindowText->GetHeight(), h);
    int differ = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) differ += g_dibWindowText->GetPixel(x, y) != expected[static_cast<size_t>(y * w + x)];
    // Guards the comparison: two blank pages would also be equal.
    EXPECT_GT(inked, 100) << c.what;
    EXPECT_EQ(differ, 0) << c.what;
    EXPECT_EQ(e().step, 3) << c.what;
    // The held page still has text to draw, so its pen and text position must be exact for the
    // next glyph to land in the right place.
    if (c.mode == MODE_PAGE_WAIT) {
      EXPECT_EQ(e().penX, penX) << c.what;
      EXPECT_EQ(e().penY, penY) << c.what;
      EXPECT_EQ(e().textPos, textPos) << c.what;
    }
  }
}

}  // namespace

namespace {

TEST_F(SaveRecordTest, TheRestoredWindowCarriesItsPlatesOnTheStage) {
  LoadScriptFile("s.scr", "OP_END\n");
  struct Case {
    uint8_t platesOn, day, speaker, style;
    bool plates, name;
  } cases[] = {
      {1, 3, 5, 0, true, true},
      {0, 3, 5, 0, false, true},
      {1, 0, 0, 10, false, false},
  };
  for (const Case& c : cases) {
    // Each case starts on a black stage, so a plate drawn in the previous round cannot be taken
    // for one drawn in this round.
    Replace(cdib[CDIB_STAGE], Solid(800, 600, 0xFF000000));
    e().platesOn = c.platesOn;
    e().day = c.day;
    e().speakerIndex = c.speaker;
    e().windowStyle = c.style;
    e().backgroundIndex = 12;
    SaveAndReadBack(MODE_MESSAGE);
    ASSERT_TRUE(RestoreSaveRecord(nullptr));
    CDib* stage = cdib[CDIB_STAGE];
    const uint32_t day = stage->GetPixel(37, 11) & 0xFFFFFF, area = stage->GetPixel(11, 45) & 0xFFFFFF;
    const uint32_t name = stage->GetPixel(21, 449) & 0xFFFFFF;
    // Compares both ways: the cell's colour must be present when plates are expected and absent
    // when they are not. Plates switched off and a day of 0 both leave them out.
    EXPECT_EQ(day == demo_window::DayCellColour(3), c.plates) << int(c.platesOn) << int(c.day);
    EXPECT_EQ(area == demo_window::AreaCellColour(12), c.plates) << int(c.platesOn) << int(c.day);
    // The name plate depends on the speaker and not on platesOn: it is there in the second case,
    // where the other plates are off.
    EXPECT_EQ(name == demo_window::NameCellColour(5), c.name) << int(c.speaker);
    // Style 10 has its own notebook colour, so this also shows that the restore drew the window in
    // the stored style.
    EXPECT_EQ(stage->GetPixel(729, 401) & 0xFFFFFF, demo_window::NotebookNormalColour(c.style == 10));
  }
}

}  // namespace

namespace {

// A load from inside a game keeps nothing of the game it replaces that the
// record does not carry: no layer, motion, shake or overlay runs on.
TEST_F(SaveRecordTest, ALoadLeavesNothingOfTheReplacedGameRunning) {
  LoadScriptFile("s.scr", "OP_END\n");
  SaveAndReadBack(MODE_SCRIPT);
  // The game played on: a pulsed layer, a sprite motion, a shake, an overlay.
  const int l = 3;
  delete g_layerDib[l];
  g_layerDib[l] = Solid(100, 100, 0xFFFF0000);
  e().layerStarted[l] = 1;
  e().layerPulseOn[l] = 1;
  e().layerMaxAlpha[l] = 200;
  e().layerAlpha[l] = 200;
  e().layerRect[2][l] = e().layerRect[3][l] = 100;
  e().layerMask = 1;
  g_app->layerAlphaCopy[l] = 200;
  e().charMotionActive[1] = 1;
  e().charMotionPhase[1] = 2;
  e().quakeActive = 1;
  e().quakeKind = 2;
  e().overlayKind = 1;
  delete g_dibOverlay;
  g_dibOverlay = Solid(8, 8, 0xFFFFFFFF);
  e().hoveredButton = 4;

  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  for (int k = 0; k < kPictureLayers; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(g_layerDib[k], nullptr);
    EXPECT_EQ(e().layerStarted[k], 0);
    EXPECT_EQ(e().layerPulseOn[k], 0);
    EXPECT_EQ(e().layerAlpha[k], 0);
    EXPECT_EQ(e().layerMaxAlpha[k], 0);
    EXPECT_EQ(g_app->layerAlphaCopy[k], 0);
  }
  EXPECT_EQ(e().layerMask, 0);
  for (int n = 0; n < kCharMotionSlots; ++n) EXPECT_EQ(e().charMotionActive[n], 0);
  EXPECT_EQ(e().charMotionPhase[1], 0);
  EXPECT_EQ(e().quakeActive, 0);
  EXPECT_EQ(e().quakeKind, 0);
  EXPECT_EQ(e().overlayKind, 0);
  EXPECT_EQ(g_dibOverlay, nullptr);
  EXPECT_EQ(e().hoveredButton, 0);

  // The motion wait of the loaded game draws no layer over its stage.
  g_app->mode = MODE_WAIT_MOTION;
  e().DrawLayers();
  EXPECT_EQ(cdib[CDIB_BACK_BUFFER]->GetPixel(50, 50) & 0xFFFFFF, cdib[CDIB_SCREEN]->GetPixel(50, 50) & 0xFFFFFF);
}

}  // namespace

namespace {

// The restored window breaks a line as the message step does where "＄"
// follows a character kept at the end of a full line.
TEST_F(SaveRecordTest, ARestoredWindowBreaksOnceAfterAKeptCharacter) {
  std::string full;
  for (int i = 0; i < 23; ++i) full += "\xE3\x81\x82";
  full += "\xE3\x80\x82";  // kept at the line's end
  LoadScriptFile("a.scr", "OP_WINDOW_STYLE 0\nOP_MESSAGE \"" + full + "X\"\nOP_END\n");
  RunToCompleteMessage();
  const int w = g_dibWindowText->GetWidth(), h = g_dibWindowText->GetHeight();
  std::vector<uint32_t> expected;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) expected.push_back(g_dibWindowText->GetPixel(x, y));

  LoadScriptFile("s.scr", "OP_WINDOW_STYLE 0\nOP_MESSAGE \"" + full + "\xEF\xBC\x84X\"\nOP_END\n");
  RunToCompleteMessage();
  SaveAndReadBack(MODE_MESSAGE);
  Replace(g_dibWindowText, Solid(w, h, 0xFFFFFFFF));
  e().step = 0;
  ASSERT_TRUE(RestoreSaveRecord(nullptr));
  int differ = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) differ += g_dibWindowText->GetPixel(x, y) != expected[static_cast<size_t>(y * w + x)];
  EXPECT_EQ(differ, 0);
}

}  // namespace
