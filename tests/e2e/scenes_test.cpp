// The demo game played scene by scene on the whole program, each scene
// entered the way the game enters it (New game, or the script that leads
// there) and played with the right answers after a wrong one, on the
// loose-folder game and on the archive-packed one. Each checks the modes it
// passed through, pixels against the generator's own pictures, the sounds
// started and what the notebook, gallery, music room and replay list hold
// afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "app/screens.h"
#include "assets/config.h"
#include "e2e/play.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "scenario/scr_engine.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/modes.h"

namespace {

harness::Options Game(bool packed, const std::function<void(const std::string&)>& more = nullptr) {
  demo::DemoOptions d;
  d.packed = packed;
  return harness::DemoGame(120000, d, more);
}

// Settings the scenes play with: texts complete at once, no auto mode.
void QuickTexts() {
  g_config.textSpeed = 100;
  g_config.cursorToButtons = 0;
  g_config.rightClickAction = 0;
}

// Starts a scene script straight away, as the story's LOAD_SCRIPT does.
void EnterScript(const char* name) {
  g_app->mode = MODE_IDLE;
  QuickTexts();
  ASSERT_NO_FATAL_FAILURE(harness::StartScript(name));
  std::snprintf(g_app->scriptName, sizeof g_app->scriptName, "%s", name);
}

// The pixel of a picture of the game directory (0x00RRGGBB).
uint32_t PicturePixel(const char* path, int x, int y) {
  CDib d;
  if (!d.LoadFile(nullptr, path)) return 0xFFFFFFFFu;
  return d.GetPixel(x, y) & 0xFFFFFF;
}

bool TextAt(int readIndex) { return harness::TextComplete() && g_scrEngine->readIndex == readIndex; }

bool Has(const std::set<int>& modes, int m) { return modes.count(m) != 0; }

bool CgSeen(int row, int variant) { return g_config.cgSeen[row][variant] != 0; }

class Scene : public ::testing::TestWithParam<bool> {};

// New game: the opening movie, the day card, the talk through the four
// window styles, on to the office.
TEST_P(Scene, OpeningFromNewGame) {
  harness::GameRun run(Game(GetParam()));
  ASSERT_NO_FATAL_FAILURE(harness::StartNewGame(run));
  QuickTexts();
  play::Player p(run);

  // The window offers the voice of Reiji's line again (its voice came by
  // its own command, so the backlog has it), and a click replays it.
  ASSERT_TRUE(p.PlayUntil([] { return TextAt(3); }, 60000)) << p.Stuck();
  run.RunFor(400);
  run.MoveTo(695, 523);
  run.RunFor(100);
  EXPECT_EQ(g_scrEngine->hoveredButton, 9) << "voice replay offered";
  if (g_voice[0]) g_voice[0]->Stop();
  run.Click(695, 523);
  ASSERT_TRUE(run.RunFor(300));
  EXPECT_TRUE(g_voice[0] && !g_voice[0]->IsStopped()) << "the line's voice plays again";
  run.MoveTo(400, 250);
  run.RunFor(300);

  // The caption style over the night park: the screen between the bars is
  // the new stage; nothing of the vertical style's veil is left.
  ASSERT_TRUE(p.PlayUntil([] { return TextAt(8); }, 90000)) << p.Stuck();
  run.RunFor(50);
  for (int y : {150, 300, 420})
    EXPECT_EQ(run.WindowPixel(100, y), PicturePixel("bmp\\bg03.bmp", 100, y)) << y;
  ASSERT_TRUE(p.PlayUntilScript("office.s", 30000)) << p.Stuck();
  // Back in the plain window after the caption style: the new stage whole,
  // nothing of the last style left over it.
  ASSERT_TRUE(p.PlayUntil([] { return TextAt(11); }, 60000)) << p.Stuck();
  run.RunFor(50);
  for (int y : {100, 250, 400})
    EXPECT_EQ(run.WindowPixel(60, y), PicturePixel("bmp\\bg02.bmp", 60, y)) << y;

  for (int m : {MODE_OPENING_MOVIE, MODE_DAY_DISPLAY, MODE_TRANSITION, MODE_MESSAGE, MODE_WINDOW_FADE_IN,
                MODE_CROSSFADE_FROM_SAVED})
    EXPECT_TRUE(Has(p.modes, m)) << "mode " << m;
  for (int i = 1; i <= 8; ++i) EXPECT_EQ(g_config.readFlags[i], 1) << "text " << i;
  // Voices started by their own command stay with their lines.
  for (const char* v : {"min0001.ogg", "rei0001.ogg", "rei0002.ogg", "min0003.ogg", "rei0003.ogg"})
    EXPECT_TRUE(p.backlogVoices.count(v)) << v;
  EXPECT_TRUE(p.music.count("bgm01.ogg"));
  EXPECT_TRUE(p.music.count("bgm02.ogg"));
  EXPECT_GT(p.voicedFrames, 5);
  EXPECT_GT(p.loudest, 1000) << "the movie, the music and the voices are heard";
  // The marked areas: the station and office (area 7), the park (area 5,
  // seen again at night).
  EXPECT_EQ(g_scrEngine->areaState[6], 1);
  EXPECT_EQ(g_scrEngine->areaState[4], 2);
}

// The office: the screen effects, quakes, event pictures through masks,
// tints and shades, pans; on to the park.
TEST_P(Scene, OfficeEffectsAndPictures) {
  harness::GameRun run(Game(GetParam()));
  ASSERT_NO_FATAL_FAILURE(EnterScript("office.s"));
  play::Player p(run);

  // The negative filter stays on the stage under its line.
  ASSERT_TRUE(p.PlayUntil([] { return TextAt(13); }, 30000)) << p.Stuck();
  run.RunFor(50);
  EXPECT_EQ(run.WindowPixel(100, 150), 0xFFFFFFu ^ PicturePixel("bmp\\bg02.bmp", 100, 150));
  // The two pictures side by side: the copied corner over the new picture.
  ASSERT_TRUE(p.PlayUntil([] { return TextAt(19); }, 60000)) << p.Stuck();
  run.RunFor(50);
  EXPECT_EQ(run.WindowPixel(600, 200), PicturePixel("bmp\\cg03c.bmp", 600, 200));
  EXPECT_NE(run.WindowPixel(100, 100), PicturePixel("bmp\\cg03c.bmp", 100, 100));
  // The pan ends on the panorama's right half.
  ASSERT_TRUE(p.PlayUntil([] { return TextAt(20); }, 30000)) << p.Stuck();
  run.RunFor(50);
  EXPECT_EQ(run.WindowPixel(300, 200), PicturePixel("bmp\\cg05b.bmp", 1100, 200));
  ASSERT_TRUE(p.PlayUntilScript("park.s", 60000)) << p.Stuck();

  for (int m : {MODE_SCREEN_EFFECT, MODE_TRANSITION, MODE_WAIT, MODE_SCROLL, MODE_EYE_CATCH})
    EXPECT_TRUE(Has(p.modes, m)) << "mode " << m;
  EXPECT_TRUE(p.music.count("bgm03.ogg"));
  // The event pictures shown are marked for the gallery.
  EXPECT_TRUE(CgSeen(2, 0) && CgSeen(2, 1) && CgSeen(2, 2)) << "cg03a-c";
  EXPECT_TRUE(CgSeen(4, 1)) << "cg05b";
  EXPECT_TRUE(CgSeen(5, 3)) << "cg06d";
  EXPECT_EQ(g_scrEngine->savedByte, 1);
}

// The park: motions, icons, layers, the sound commands, the notebook
// records; the notebook opened from the window; on to the map.
TEST_P(Scene, ParkMotionsLayersAndNotebook) {
  harness::GameRun run(Game(GetParam()));
  ASSERT_NO_FATAL_FAILURE(EnterScript("park.s"));
  play::Player p(run);
  bool rain = false, steps = false, kashiwagi = false, secondVoiceStopped = false;
  std::string hidden;
  ASSERT_TRUE(p.PlayUntil(
      [&] {
        if (g_se[2] && !g_se[2]->IsStopped()) rain = true;
        if (g_se[3] && !g_se[3]->IsStopped()) steps = true;
        if (g_voice[1] && !g_voice[1]->IsStopped()) kashiwagi = true;
        if (TextAt(39)) secondVoiceStopped = g_voice[2] == nullptr;
        if (g_app->mode == MODE_WAIT_CLICK) hidden = g_scrEngine->messageCopy;
        return TextAt(42);
      },
      120000))
      << p.Stuck();
  EXPECT_TRUE(secondVoiceStopped) << "the voice stop took the second voice channel";
  EXPECT_EQ(hidden, play::Sjis("灯台の鍵は、誰が持っているのか。")) << "the hidden line is kept";
  EXPECT_TRUE(rain) << "the rain loop on effect channel 1";
  EXPECT_TRUE(steps) << "the steps, loaded then played";
  EXPECT_TRUE(kashiwagi) << "a voice in its own channel";
  for (int m : {MODE_DAY_DISPLAY, MODE_CURTAIN_CARD, MODE_CROSSFADE_KEEP_WINDOW, MODE_WAIT_MOTION, MODE_TINT,
                MODE_WAIT_CLICK})
    EXPECT_TRUE(Has(p.modes, m)) << "mode " << m;
  EXPECT_TRUE(CgSeen(1, 0) && CgSeen(1, 1)) << "cg02a and cg02b shown as layers";
  // The notebook's records, in the order met.
  ASSERT_EQ(g_scrEngine->personCount, 4);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(g_scrEngine->personList), 4), std::string("\x02\x01\x03\x04"));
  EXPECT_EQ(g_scrEngine->personPhoto[1], 1);
  EXPECT_EQ(g_scrEngine->personJobRow[3], 3);
  EXPECT_EQ(g_scrEngine->personNameLevel[1], 1) << "person 1's full-name cell is the deduction's veil";

  // The notebook button of the window: the people page, then Mina's page
  // with her profile and photo.
  run.RunFor(50);
  run.MoveTo(760, 430);
  run.RunFor(300);
  run.Click(760, 430);
  ASSERT_TRUE(run.RunUntil([] { return g_noteScreen && g_noteScreen->state == 2; }, 3000)) << int(g_app->mode);
  const uint64_t pageBefore = run.WindowChecksum(432, 295, 355, 230);
  const RECT mina = g_noteScreen->personRect[1];
  run.MoveTo(harness::CentreX(mina), harness::CentreY(mina));
  run.RunFor(200);
  run.Click(harness::CentreX(mina), harness::CentreY(mina));
  run.RunFor(600);
  EXPECT_NE(run.WindowChecksum(432, 295, 355, 230), pageBefore) << "the profile text is drawn";
  EXPECT_GT(g_noteScreen->profileLength, 40u);
  EXPECT_EQ(run.WindowPixel(439 + 60, 105 + 10), PicturePixel("system\\note_photo01.bmp", 60, 10)) << "her photo";
  // The map page: the park's area in its second look.
  const RECT mapTab = g_noteScreen->tabRect[3];
  run.Click(harness::CentreX(mapTab), harness::CentreY(mapTab));
  run.RunFor(1200);
  ASSERT_TRUE(g_noteScreen);
  EXPECT_EQ(g_noteScreen->page, 3);
  const RECT park = g_noteScreen->areaPos[4];
  const uint64_t pictureBefore = run.WindowChecksum(41, 442, 300, 151);
  run.MoveTo(park.left + park.right / 2, park.top + 8);
  run.RunFor(600);
  EXPECT_EQ(g_noteScreen->areaHover, 5);
  EXPECT_NE(run.WindowChecksum(41, 442, 300, 151), pictureBefore) << "the area's picture";
  EXPECT_EQ(run.WindowPixel(41 + 150, 442 + 140), PicturePixel("system\\note_area05.bmp", 150, 151 + 140));
  run.RightClick(400, 300);
  ASSERT_TRUE(run.RunUntilMode(MODE_MESSAGE, 3000));

  ASSERT_TRUE(p.PlayUntilMode(MODE_MAP_MOVE, 30000)) << p.Stuck();
  EXPECT_TRUE(p.music.count("bgm04.ogg"));
}

// The map over two situations with a search of the office between them,
// wrong places first; on to the choice.
TEST_P(Scene, MapAndSearch) {
  harness::GameRun run(Game(GetParam()));
  g_app->mode = MODE_IDLE;
  QuickTexts();
  ASSERT_NO_FATAL_FAILURE(harness::PlayScript("  OP_SET_PERSON 2, 2\n  OP_SET_PERSON 1, 1\n  OP_MAP_MOVE 0, 0\n"));
  play::Player p(run);
  ASSERT_TRUE(p.PlayUntilScript("choice.s", 120000)) << p.Stuck();
  const std::vector<std::string> want = {"MAP00_2.s", "MAP00_1.s", "INV0_2.s", "INV0_3.s",
                                         "INV0_1.s",  "MAP01_3.s", "choice.s"};
  std::vector<std::string> got;
  for (const std::string& s : p.scripts)
    if (std::find(want.begin(), want.end(), s) != want.end() && (got.empty() || got.back() != s)) got.push_back(s);
  // (MAP01_2.s hands over to choice.s in the command it starts with.)
  EXPECT_EQ(got, std::vector<std::string>(
                     {"MAP00_2.s", "MAP00_1.s", "INV0_2.s", "INV0_3.s", "INV0_1.s", "MAP01_3.s", "choice.s"}));
  for (int m : {MODE_MAP_MOVE, MODE_INVESTIGATE, MODE_MESSAGE}) EXPECT_TRUE(Has(p.modes, m)) << "mode " << m;
  EXPECT_EQ(g_scrEngine->hotspotClicks[0], 2) << "the desk, then its drawer in the zoomed view";
  for (int id : {1, 2, 3}) EXPECT_EQ(g_scrEngine->evidenceState[id], 1) << "evidence " << id;
  EXPECT_EQ(g_scrEngine->mapMarker[1], 1);
}

// The choice with a wrong answer, then the deductions with a wrong pick
// each; on to the finale.
TEST_P(Scene, ChoiceAndDeductions) {
  harness::GameRun run(Game(GetParam()));
  g_app->mode = MODE_IDLE;
  QuickTexts();
  ASSERT_NO_FATAL_FAILURE(harness::PlayScript(
      "  OP_SET_PERSON 2, 2\n  OP_SET_PERSON 1, 1\n  OP_SET_PERSON 3, 1\n  OP_SET_PERSON 4, 1\n"
      "  OP_ADD_EVIDENCE 2, 1\n  OP_ADD_EVIDENCE 3, 1\n  OP_ADD_EVIDENCE 1, 1\n  OP_LOAD_SCRIPT \"choice.s\"\n"));
  play::Player p(run);
  bool choiceMusic = false;
  ASSERT_TRUE(p.PlayUntil(
      [&] {
        if (g_app->mode == MODE_CHOICE && g_bgm && g_scrEngine->bgmPlaying) choiceMusic = true;
        return strcasecmp(g_app->scriptName, "finale.s") == 0;
      },
      120000))
      << p.Stuck();
  EXPECT_TRUE(choiceMusic) << "the choice scene has its music";
  EXPECT_EQ(g_config.choiceTaken[0][0], 1);
  EXPECT_EQ(g_config.choiceTaken[0][1], 1);
  EXPECT_EQ(g_config.choiceTaken[0][2], 0);
  EXPECT_EQ(g_config.sceneUnlocked[0], 1);
  for (int i : {82, 84, 92, 93, 94, 95}) EXPECT_EQ(g_config.readFlags[i], 1) << "text " << i;
  EXPECT_TRUE(Has(p.modes, MODE_INFERENCE_INTRO));
  EXPECT_TRUE(Has(p.modes, MODE_INFERENCE));
  EXPECT_EQ(g_scrEngine->personNameLevel[3], 2) << "Kashiwagi's full name is known";
}

// The third day to the title: event pictures, the montage, the notice card,
// the credit roll, the ending, both previews and the credits movie (the
// roll and the ending skippable as after a first clear); then the extras
// show what the game showed.
TEST_P(Scene, FinaleToTheTitleAndTheExtras) {
  harness::GameRun run(Game(GetParam()));
  ASSERT_NO_FATAL_FAILURE(EnterScript("finale.s"));
  g_config.persistFlags[0] = g_config.persistFlags[1] = 1;
  play::Options o;
  o.skipSequencesAfterMs = 10000;  // the previews start their music at 8 and 9.5 s
  play::Player p(run, o);
  ASSERT_TRUE(p.PlayUntilMode(MODE_TITLE, 200000)) << p.Stuck();
  for (int m : {MODE_DAY_DISPLAY, MODE_CURTAIN_CARD, MODE_EYE_CATCH, MODE_MONTAGE, MODE_ANNOUNCE_CARD,
                MODE_STAFF_ROLL, MODE_ENDING, MODE_PREVIEW_A, MODE_PREVIEW_B, MODE_CREDITS_MOVIE})
    EXPECT_TRUE(Has(p.modes, m)) << "mode " << m;
  EXPECT_EQ(g_config.persistByte, 2) << "the notice card was shown";
  EXPECT_TRUE(CgSeen(0, 0)) << "the montage's first picture";
  EXPECT_TRUE(CgSeen(5, 0) && CgSeen(5, 1) && CgSeen(5, 2) && CgSeen(3, 0)) << "cg06a-c, cg04a";
  for (const char* track : {"bgm03.ogg", "bgm05.ogg", "bgm11b.ogg", "bgm16.ogg"})
    EXPECT_TRUE(p.music.count(track)) << track;
}

// Ctrl held from New game (every text skipped, read or not): the movie,
// cards and transitions run through, the interactive screens still take
// their answers, and the ending is reached in bounded virtual time. From
// the title then, the extras show what the play showed: the gallery's
// cells and viewer its event pictures, the music room its tracks, the scene
// list the scene the choice unlocked.
TEST_P(Scene, CtrlSkipsFromNewGameToTheEndingAndTheExtrasShowWhatWasSeen) {
  harness::GameRun run(Game(GetParam()));
  ASSERT_NO_FATAL_FAILURE(harness::StartNewGame(run));
  QuickTexts();
  g_config.skipAll = 1;
  g_config.persistFlags[0] = 1;  // as after a first clear: the roll may be skipped
  g_config.persistFlags[1] = 1;  // and the ending
  {
    play::Options o;
    o.holdCtrl = true;
    o.wrongFirst = false;
    o.skipSequencesAfterMs = 0;
    play::Player p(run, o);
    const uint32_t start = run.Now();
    ASSERT_TRUE(p.PlayUntilMode(MODE_ENDING, 300000)) << p.Stuck();
    EXPECT_LT(run.Now() - start, 60000u) << "virtual ms from New game to the ending";
    RecordProperty("virtual_ms_to_ending", static_cast<int>(run.Now() - start));
    const std::vector<std::string> road = {"start.s",  "office.s", "park.s",   "MAP00_1.s", "INV0_2.s",
                                           "INV0_1.s", "choice.s", "deduce.s", "finale.s"};
    size_t at = 0;
    for (const std::string& s : p.scripts)
      if (at < road.size() && s == road[at]) ++at;
    EXPECT_EQ(at, road.size()) << "stopped before " << (at < road.size() ? road[at] : "");
    // (Ctrl ends the movies and the roll in their first frame, which no
    // check between frames sees; the scenes' own tests watch them play.)
    for (int m : {MODE_MAP_MOVE, MODE_INVESTIGATE, MODE_CHOICE, MODE_INFERENCE})
      EXPECT_TRUE(Has(p.modes, m)) << "mode " << m;
    EXPECT_EQ(g_config.persistByte, 2) << "the notice card came on the way";
  }
  play::Options o;
  o.skipSequencesAfterMs = 0;
  play::Player p(run, o);
  ASSERT_TRUE(p.PlayUntil([] { return g_titleScreen && g_titleScreen->state == 2; }, 60000)) << p.Stuck();

  // The gallery: a cell for each of the six rows the play showed.
  harness::ClickCentre(run, g_titleScreen->entryRect[3]);
  ASSERT_TRUE(run.RunUntil([] { return g_cgGallery && g_cgGallery->state == CCgGallery::STEP_INPUT; }, 5000));
  for (int row = 0; row < 6; ++row) EXPECT_GT(g_cgGallery->cellSeen[row], 0) << "gallery row " << row;
  EXPECT_EQ(g_cgGallery->cellSeen[6], 0);
  const RECT first = g_cgGallery->cellRect[0];
  run.MoveTo(harness::CentreX(first), harness::CentreY(first));
  run.RunFor(200);
  harness::ClickCentre(run, first);
  ASSERT_TRUE(run.RunUntil([] { return g_cgGallery && g_cgGallery->state == CCgGallery::STEP_VIEWER; }, 5000));
  run.RunFor(100);
  for (int y : {100, 300, 500})
    EXPECT_EQ(run.WindowPixel(400, y), PicturePixel("bmp\\cg01a.bmp", 400, y)) << "the viewer shows cg01a";
  run.RightClick(400, 300);
  ASSERT_TRUE(run.RunUntil([] { return g_cgGallery && g_cgGallery->state == CCgGallery::STEP_INPUT; }, 5000));

  // The music room: a row plays its track.
  run.Click(335, 546);
  ASSERT_TRUE(run.RunUntil([] { return g_musicRoom && g_musicRoom->state == 2; }, 5000));
  const RECT second = g_musicRoom->rowRect[1];
  run.MoveTo(harness::CentreX(second), harness::CentreY(second));
  run.RunFor(200);
  harness::ClickCentre(run, second);
  run.RunFor(500);
  ASSERT_NE(g_scrEngine->bgmName, nullptr);
  EXPECT_STREQ(g_scrEngine->bgmName, "bgm02.ogg");

  // The scene list: the unlocked scene plays and returns to the list.
  run.Click(196, 546);
  ASSERT_TRUE(run.RunUntil([] { return g_sceneReplay && g_sceneReplay->state == 2; }, 5000));
  run.MoveTo(130, 137);
  run.RunFor(200);
  run.Click(130, 137);
  ASSERT_TRUE(p.PlayUntil([] { return strcasecmp(g_app->scriptName, "replay01.s") == 0; }, 5000)) << p.Stuck();
  ASSERT_TRUE(p.PlayUntil([] { return g_sceneReplay && g_sceneReplay->state == 2; }, 30000)) << p.Stuck();
  EXPECT_EQ(g_config.readFlags[151], 1);
}

// The finale's credit roll played to its end, unskipped: the column rises
// through the screen over its music, ends on its closing picture and hands
// back to the script.
TEST_P(Scene, CreditRollPlaysToItsEnd) {
  harness::GameRun run(Game(GetParam(), [](const std::string& dir) {
    harness::WriteScript(dir, "script/roll.s", "  OP_SET_MODE 27\n  OP_SET_VAR 9, 1\n  OP_HALT 0, 0, 0\n");
  }));
  ASSERT_NO_FATAL_FAILURE(EnterScript("roll.s"));
  ASSERT_TRUE(run.RunUntilMode(MODE_STAFF_ROLL, 2000));
  const uint32_t start = run.Now();
  bool music = false;
  uint32_t lastStep = 0;
  uint8_t step = 0;
  ASSERT_TRUE(run.RunUntil(
      [&] {
        if (g_bgm && g_scrEngine->bgmName && std::strcmp(g_scrEngine->bgmName, "bgm05.ogg") == 0) music = true;
        if (g_staffRoll && g_staffRoll->step != step) {
          step = g_staffRoll->step;
          lastStep = run.Now();
        }
        return g_scrEngine->vars[9] == 1;
      },
      130000))
      << "roll step " << int(step) << " since " << (run.Now() - lastStep) << " ms";
  EXPECT_TRUE(music);
  EXPECT_GT(run.Now() - start, 86000u);
}

INSTANTIATE_TEST_SUITE_P(Demo, Scene, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Packed" : "Folders"; });

}  // namespace
