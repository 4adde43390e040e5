// The music room and the scene replay list, run in the real program on the
// headless harness with the demo title's extras art and tracks of known
// lengths (the length of the music playing names the track).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/screens.h"
#include "assets/config.h"
#include "content/extras_content.h"
#include "gfx/dib.h"
#include "harness/demo_run.h"
#include "scenario/scr_engine.h"
#include "screens/music_room.h"
#include "screens/scene_replay.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"
#include "state/modes.h"

namespace {

using harness::kParked;

// Track t (0..4) of the room lasts kTrackMs[t]; the clicks differ as well.
constexpr int kTrackMs[5] = {1000, 1200, 1400, 1600, 1800};
constexpr int kClickMs = 100, kBackClickMs = 150, kSceneClickMs = 200;

using harness::DibChecksum;
using harness::ExpectSlots;
using harness::WritePicture;
using harness::WriteScript;
using harness::WriteTone;

// Gives each game directory the art, tracks, clicks and one replay script that the tests rely on.
// Both content tables leave index 0 empty, so track t of the room is g_musicTracks[t + 1] and
// scene 0 is g_replayScripts[1]. That script holds nothing but its end, so a replayed scene
// returns at once.
void WriteExtras(const std::string& dir) {
  ASSERT_NO_FATAL_FAILURE(harness::WriteFlatWindowArt(dir));
  std::filesystem::create_directories(dir + "/system");
  WritePicture(dir, "system/music_base.bmp", "music_base");
  WritePicture(dir, "system/music_p.bmp", "music_sheet");
  WritePicture(dir, "system/music_p2.bmp", "music_rows");
  WritePicture(dir, "system/music_p3.bmp", "music_rows");
  WritePicture(dir, "system/scene_base.bmp", "scene_base");
  WritePicture(dir, "system/scene_p.bmp", "scene_sheet");
  WritePicture(dir, "system/sam_scene01.bmp", "scene_thumbs");
  for (int t = 0; t < 5; ++t) WriteTone(dir, std::string("bgm/") + g_musicTracks[t + 1], kTrackMs[t]);
  WriteTone(dir, "se/sys_a002.ogg", kClickMs);
  WriteTone(dir, "se/sys_010.ogg", kBackClickMs);
  WriteTone(dir, "se/sys_g004.ogg", kSceneClickMs);
  WriteScript(dir, std::string("script/") + g_replayScripts[1], "OP_END\n");
}

harness::Options ExtrasFixture() {
  harness::Options o;
  o.setup = WriteExtras;
  return o;
}

// Length in ms of what a channel plays, -1 without one.
int LengthMs(CSoundChannel* c) { return c ? static_cast<int>(std::lround(c->GetTotalTime() * 1000)) : -1; }

// Called before an action whose sound is tested. With the slot empty, a null g_se[0] afterwards
// proves that nothing was played, and a length can only come from the new click.
void DropClick() {
  if (!g_se[0]) return;
  g_se[0]->Stop();
  delete g_se[0];
  g_se[0] = nullptr;
}

// Whether the back buffer shows the clean page (cdib[3]) in a rectangle.
bool ShowsClean(int x, int y, int w, int h) {
  return DibChecksum(cdib[CDIB_BACK_BUFFER], x, y, w, h) == DibChecksum(cdib[3], x, y, w, h);
}

struct SPoint {
  int x, y;
};
// Centres of the five rows, which are 68 high and start 76 apart from y = 77: the first is 77 + 34
// = 111 and the second 111 + 76 = 187.
constexpr SPoint kRow[5] = {{400, 111}, {400, 187}, {400, 263}, {400, 339}, {400, 415}};
constexpr SPoint kPrev = {277, 488}, kPlayStop = {400, 488}, kNext = {523, 488};
constexpr SPoint kGalleryButton = {66, 546}, kSceneButton = {196, 546}, kMusicButton = {335, 546},
                 kBackButton = {757, 578};
constexpr SPoint kNowhere = {790, 10};
SPoint SceneCell(int i) { return {130 + 180 * (i % 4), 137 + 151 * (i / 4)}; }

// A running game parked outside any screen, with the settings and unlocked scenes put into a known
// state. A test first changes what it needs, then calls Open. The changes must come after
// construction, because the constructor writes these globals itself.
class ExtrasRun : public harness::GameRun {
 public:
  ExtrasRun() : harness::GameRun(ExtrasFixture()) {
    g_config.bgmOff = 0;
    g_config.bgmVolume = 80;
    g_config.seVolume = 80;
    g_config.noTransitions = 0;
    std::memset(g_config.sceneUnlocked, 0, sizeof g_config.sceneUnlocked);
    g_scrEngine->noTransitions = 1;  // most tests want each page at once
    g_scrEngine->sceneReplay = 1;    // as the title's extras entry leaves it
    g_scrEngine->openedFromGame = 0;
    g_app->mode = kParked;
    MoveTo(kNowhere.x, kNowhere.y);
  }

  // Also stops when the screen has left the mode by itself, so true does not prove that the screen
  // is taking input; tests that depend on it look at the mode or the state as well.
  bool Open(uint8_t mode) {
    g_app->mode = mode;
    return RunUntil([mode] { return g_app->mode != mode || InputState(mode); }, 3000);
  }
  // State 2 is where both screens take input. The pointer is tested first because a screen object
  // may not exist yet while its mode is starting.
  static bool InputState(uint8_t mode) {
    if (mode == MODE_MUSIC_ROOM) return g_musicRoom && g_musicRoom->state == 2;
    if (mode == MODE_SCENE_REPLAY) return g_sceneReplay && g_sceneReplay->state == 2;
    return false;
  }
  void ClickAt(SPoint p) { ClickAndRun(p.x, p.y); }
  void Hover(SPoint p) { MoveAndRun(p.x, p.y, 30); }
  bool UntilModeIsNot(uint8_t mode, uint32_t maxMs = 3000) {
    return RunUntil([mode] { return g_app->mode != mode; }, maxMs);
  }
};

// --- content and art ----------------------------------------------------------

TEST(ExtrasContent, TheRoomsFirstTrackIsTheExtrasTrackAndEveryTrackIsNamed) {
  // The room opens on track 0 shown as playing: only true when it is the
  // music the extras screens start.
  EXPECT_EQ(g_musicTracks[0], nullptr);
  ASSERT_NE(g_musicTracks[1], nullptr);
  EXPECT_STREQ(g_musicTracks[1], "bgm01.ogg");
  for (int t = 1; t <= CMusicRoom::kTracks; ++t) EXPECT_TRUE(g_musicTracks[t] && *g_musicTracks[t]) << t;
  EXPECT_EQ(g_replayScripts[0], nullptr);
}

// The sizes follow from the layout. Five rows of 68 at a spacing of 76 need 4 * 76 + 68 = 372
// lines, and the thumbnails of 152 by 114 fill a sheet of four by three: 608 by 342.
TEST(ExtrasArt, SheetsCoverTheRegionsTheScreensCut) {
  harness::ExpectSheets({{"music_base", 800, 600, 24},
                         {"music_sheet", 730, 95, 32},
                         {"music_rows", 515, 372, 32},
                         {"scene_base", 800, 600, 24},
                         {"scene_sheet", 735, 144, 32},
                         {"scene_thumbs", 608, 342, 24}},
                        harness::SheetSize::kExact);
}

// --- extras music ---------------------------------------------------------------

TEST(ExtrasMusic, StartsTheExtrasTrackUnlessItIsAlreadyTheMusic) {
  // The name is compared without regard to case, and a match leaves both name and channel
  // untouched, hence no channel in the BGM01.OGG case. With the music off, the old track still
  // goes and the new name is still recorded, but no channel is made.
  ExtrasRun run;
  struct Case {
    const char* name;  // bgmName before
    bool titleMusicPlaying;
    uint8_t bgmOff;
    int expectLength;  // -1: no channel
    const char* expectName;
  } cases[] = {
      {nullptr, false, 0, kTrackMs[0], "bgm01.ogg"},
      {nullptr, false, 1, -1, "bgm01.ogg"},
      {"bgm14a.ogg", true, 0, kTrackMs[0], "bgm01.ogg"},
      {"bgm14a.ogg", true, 1, -1, "bgm01.ogg"},
      {"BGM01.OGG", false, 0, -1, "BGM01.OGG"},  // already current: left alone
      {nullptr, false, 2, kTrackMs[0], "bgm01.ogg"},  // only 1 switches the music off
  };
  for (const Case& c : cases) {
    RoomStopMusic();
    // The engine owns this string as malloc memory, so the old one is freed and the new one made
    // with strdup.
    std::free(g_scrEngine->bgmName);
    g_scrEngine->bgmName = c.name ? strdup(c.name) : nullptr;
    if (c.titleMusicPlaying) {
      g_bgm = new CBgmChannel();
      g_bgm->Load(nullptr, "bgm14a.ogg");
      g_bgm->Prepare();
      g_bgm->Play(true);
    }
    g_config.bgmOff = c.bgmOff;
    StartExtrasMusic(nullptr);
    EXPECT_EQ(LengthMs(g_bgm), c.expectLength) << (c.name ? c.name : "null") << " off " << int(c.bgmOff);
    ASSERT_NE(g_scrEngine->bgmName, nullptr);
    EXPECT_STREQ(g_scrEngine->bgmName, c.expectName);
  }
  g_config.bgmOff = 0;
}

// --- music room -----------------------------------------------------------------

TEST(MusicRoom, OpensOnTheExtrasTrackAndTheOtherExtrasKeepItPlaying) {
  ExtrasRun run;
  ASSERT_TRUE(run.Open(MODE_MUSIC_ROOM));
  EXPECT_EQ(g_musicRoom->track, 0);
  EXPECT_EQ(g_musicRoom->playing, 1);
  EXPECT_EQ(LengthMs(g_bgm), kTrackMs[0]);
  ASSERT_NE(g_scrEngine->bgmName, nullptr);
  EXPECT_STREQ(g_scrEngine->bgmName, "bgm01.ogg");
  ASSERT_TRUE(run.RunFor(600));
  // The later checks compare against this position to prove that the track was not started again.
  // They hold only until the 1000 ms track comes round to its beginning, so the page changes in
  // between have to be short.
  const double pos = g_bgm->GetTimePosition();
  EXPECT_GT(pos, 0.2);

  // To the scene list and back: the music plays on.
  run.ClickAt(kSceneButton);
  ASSERT_TRUE(run.RunUntil([] { return g_sceneReplay && g_sceneReplay->state == 2; }, 2000));
  EXPECT_EQ(LengthMs(g_bgm), kTrackMs[0]);
  EXPECT_GE(g_bgm->GetTimePosition(), pos);
  ExpectSlots(1, 4, true);
  run.ClickAt(kMusicButton);
  ASSERT_TRUE(run.RunUntil([] { return g_musicRoom && g_musicRoom->state == 2; }, 2000));
  EXPECT_GE(g_bgm->GetTimePosition(), pos);

  // The room's own button never reacts.
  DropClick();
  run.ClickAt(kMusicButton);
  run.RunFor(100);
  EXPECT_EQ(g_app->mode, MODE_MUSIC_ROOM);
  EXPECT_EQ(g_se[0], nullptr);

  // The gallery button switches at once and leaves the slots to it.
  run.Click(kGalleryButton.x, kGalleryButton.y);
  ASSERT_TRUE(run.UntilModeIsNot(MODE_MUSIC_ROOM, 200));
  EXPECT_EQ(g_app->mode, MODE_CG_GALLERY);
  EXPECT_EQ(LengthMs(g_se[0]), kClickMs);
  ExpectSlots(1, 5, true);
}

// From track 0 previous goes to 4, and from 4 next goes to 0. While playing, the new track itself
// is the answer to the click and no click sound is made; while stopped, only the mark moves and
// the click sounds.
TEST(MusicRoom, PreviousAndNextWrapAndStartTheTrackOnlyWhilePlaying) {
  ExtrasRun run;
  ASSERT_TRUE(run.Open(MODE_MUSIC_ROOM));
  struct Case {
    int8_t from;
    bool playing;
    SPoint button;
    int8_t to;
  } cases[] = {
      {0, true, kPrev, 4}, {4, true, kNext, 0}, {2, true, kNext, 3},
      {0, false, kPrev, 4}, {4, false, kNext, 0}, {3, false, kPrev, 2},
  };
  for (const Case& c : cases) {
    const int step = c.button.x == kPrev.x ? -1 : 1;
    g_musicRoom->track = c.from;
    g_musicRoom->playing = c.playing ? 1 : 0;
    // Track 0 is put on even for the stopped cases, although the room then claims to be silent. A
    // button that touched the music there would change the length found afterwards.
    RoomPlayMusic(g_musicTracks[1]);  // known music before the click
    DropClick();
    run.ClickAt(c.button);
    run.Hover(kNowhere);
    EXPECT_EQ(g_musicRoom->track, c.to) << int(c.from) << " " << step;
    if (c.playing) {
      EXPECT_EQ(LengthMs(g_bgm), kTrackMs[c.to]) << int(c.from) << " " << step;
      EXPECT_EQ(g_se[0], nullptr) << "no click sound while playing";
    } else {
      EXPECT_EQ(LengthMs(g_bgm), kTrackMs[0]) << "the music is left alone while stopped";
      EXPECT_EQ(LengthMs(g_se[0]), kClickMs);
    }
  }
}

TEST(MusicRoom, PlayStopTogglesAndARowPlaysFromItsStart) {
  ExtrasRun run;
  ASSERT_TRUE(run.Open(MODE_MUSIC_ROOM));
  // Stopping removes the channel and the recorded name together, while the room keeps its track
  // number. That is why the row stays marked and a later play can resume with the same track.
  run.ClickAt(kPlayStop);
  EXPECT_EQ(g_musicRoom->playing, 0);
  EXPECT_EQ(g_bgm, nullptr);
  EXPECT_EQ(g_scrEngine->bgmName, nullptr);
  EXPECT_EQ(LengthMs(g_se[0]), kClickMs);
  // Stopped, the current row shows the stopped highlight, not the playing one.
  EXPECT_FALSE(ShowsClean(143, 77, 515, 68));

  // A row while stopped: it plays, and the play/stop button takes its
  // playing look (the clean page) again.
  run.Hover(kNowhere);
  EXPECT_FALSE(ShowsClean(347, 469, 106, 39)) << "the plain play button while stopped";
  run.ClickAt(kRow[2]);
  EXPECT_EQ(g_musicRoom->playing, 1);
  EXPECT_EQ(g_musicRoom->track, 2);
  EXPECT_EQ(LengthMs(g_bgm), kTrackMs[2]);
  ASSERT_NE(g_scrEngine->bgmName, nullptr);
  EXPECT_STREQ(g_scrEngine->bgmName, g_musicTracks[3]);
  EXPECT_TRUE(ShowsClean(347, 469, 106, 39));
  // The area of 144 lines from y = 77 spans rows 0 and 1 with the gap of 8 between them. It ends
  // at 221, short of row 2 at 229, which is now marked and would not match the clean page.
  EXPECT_TRUE(ShowsClean(143, 77, 515, 68 * 2 + 8)) << "the old current row is cleared";

  ASSERT_TRUE(run.RunFor(400));
  EXPECT_GT(g_bgm->GetTimePosition(), 0.25);
  // The track has run for more than 0.25 s, so a position under 0.2 s right after the click can
  // only mean a fresh start.
  run.ClickAt(kRow[2]);
  EXPECT_LT(g_bgm->GetTimePosition(), 0.2) << "the current track starts again";

  // Play/stop from stopped plays the current track.
  run.ClickAt(kPlayStop);
  run.ClickAt(kPlayStop);
  EXPECT_EQ(g_musicRoom->playing, 1);
  EXPECT_EQ(LengthMs(g_bgm), kTrackMs[2]);
}

TEST(MusicRoom, WithMusicOffTheMarksMoveButNothingPlays) {
  ExtrasRun run;
  // Set after construction, which turns the music on, and before Open, which starts the extras
  // track. The room still records the name and moves its marks as if it were playing.
  g_config.bgmOff = 1;
  ASSERT_TRUE(run.Open(MODE_MUSIC_ROOM));
  EXPECT_EQ(g_bgm, nullptr);
  ASSERT_NE(g_scrEngine->bgmName, nullptr);
  EXPECT_STREQ(g_scrEngine->bgmName, "bgm01.ogg");
  run.ClickAt(kRow[1]);
  EXPECT_EQ(g_musicRoom->track, 1);
  EXPECT_EQ(g_musicRoom->playing, 1);
  run.ClickAt(kPlayStop);
  EXPECT_EQ(g_musicRoom->playing, 0);
  run.ClickAt(kNext);
  EXPECT_EQ(g_musicRoom->track, 2);
  EXPECT_EQ(g_bgm, nullptr);
  // With the music off neither the row nor the stop button changes the recorded name, so it is
  // still the one written when the room opened.
  EXPECT_STREQ(g_scrEngine->bgmName, "bgm01.ogg");
  g_config.bgmOff = 0;
}

TEST(MusicRoom, HoverHighlightsOtherRowsAndRestoresThemFromTheCleanPage) {
  ExtrasRun run;
  ASSERT_TRUE(run.Open(MODE_MUSIC_ROOM));
  const int rowY[5] = {77, 153, 229, 305, 381};
  EXPECT_FALSE(ShowsClean(143, rowY[0], 515, 68)) << "the current track is marked";
  for (int k = 1; k < 5; ++k) EXPECT_TRUE(ShowsClean(143, rowY[k], 515, 68)) << k;
  // Kept for comparison: pointing at the current row must leave its mark exactly as it was,
  // without a hover look drawn on top.
  const uint64_t current = DibChecksum(cdib[CDIB_BACK_BUFFER], 143, rowY[0], 515, 68);

  run.Hover(kRow[3]);
  // The row is counted from 1 here, so that 0 can mean none; kRow[3] gives 4. The bottom buttons
  // count the same way.
  EXPECT_EQ(g_musicRoom->row, 4);
  EXPECT_FALSE(ShowsClean(143, rowY[3], 515, 68));
  run.Hover(kRow[0]);  // the current track keeps its own mark
  EXPECT_TRUE(ShowsClean(143, rowY[3], 515, 68));
  EXPECT_EQ(DibChecksum(cdib[CDIB_BACK_BUFFER], 143, rowY[0], 515, 68), current);
  run.Hover(kBackButton);
  EXPECT_EQ(g_musicRoom->bottomButton, 4);
  EXPECT_FALSE(ShowsClean(726, 564, 62, 29));
  run.Hover(kNext);
  EXPECT_TRUE(ShowsClean(726, 564, 62, 29));
  EXPECT_FALSE(ShowsClean(470, 469, 106, 39));
  run.Hover(kNowhere);
  EXPECT_TRUE(ShowsClean(470, 469, 106, 39));
}

// Both ways out take 500 to 600 ms but go through different states: 3 for the right click and 5
// for the back button. The check at 420 ms catches the room while it is still waiting. Only the
// back button makes a sound.
TEST(MusicRoom, RightClickHoldsHalfASecondAndBackPulsesThenBothLeaveToTheTitle) {
  for (bool back : {false, true}) {
    ExtrasRun run;
    // The fixture switches transitions off, which would remove the very delay measured here.
    g_scrEngine->noTransitions = 0;
    ASSERT_TRUE(run.Open(MODE_MUSIC_ROOM));
    DropClick();
    if (back)
      run.Click(kBackButton.x, kBackButton.y);
    else
      run.RightClick(300, 300);
    const uint32_t at = run.Now();
    ASSERT_TRUE(run.RunFor(420));
    EXPECT_EQ(g_app->mode, MODE_MUSIC_ROOM) << back;
    EXPECT_EQ(g_musicRoom->state, back ? 5 : 3);
    ASSERT_TRUE(run.UntilModeIsNot(MODE_MUSIC_ROOM));
    EXPECT_GE(run.Now() - at, 500u);
    EXPECT_LT(run.Now() - at, 600u);
    EXPECT_EQ(g_app->mode, MODE_TITLE);
    ExpectSlots(1, 6, false);
    EXPECT_EQ(LengthMs(g_bgm), kTrackMs[0]) << "leaving does not stop the music";
    EXPECT_EQ(LengthMs(g_se[0]), back ? kBackClickMs : -1);
  }
}

// --- scene replay ---------------------------------------------------------------

TEST(SceneReplay, OnlyUnlockedScenesWithAScriptShowAndReact) {
  // A scene needs both its unlock flag and an entry in the script table. There are eleven scenes,
  // 0 to 10, so 11 and -1 test that numbers outside the range are refused and not used as an
  // index.
  ExtrasRun run;
  g_config.sceneUnlocked[0] = 1;
  g_config.sceneUnlocked[3] = 1;  // unlocked, but the demo has no script for it
  EXPECT_TRUE(CSceneReplay::ScenePlayable(0));
  EXPECT_FALSE(CSceneReplay::ScenePlayable(1));
  EXPECT_FALSE(CSceneReplay::ScenePlayable(3));
  EXPECT_FALSE(CSceneReplay::ScenePlayable(11));
  EXPECT_FALSE(CSceneReplay::ScenePlayable(-1));
  ASSERT_TRUE(run.Open(MODE_SCENE_REPLAY));

  CDib base;
  ASSERT_TRUE(base.LoadFile(nullptr, "system\\scene_base.bmp"));
  // Looks at the clean page in cdib[3], not at the back buffer, because the thumbnails are drawn
  // into that page when the list is built. A cell equal to the bare base picture therefore has no
  // thumbnail.
  auto cellShowsBase = [&](int i) {
    const RECT& r = g_sceneReplay->cellRect[i];
    return DibChecksum(cdib[3], r.left, r.top, 152, 114) == DibChecksum(&base, r.left, r.top, 152, 114);
  };
  EXPECT_FALSE(cellShowsBase(0));
  for (int i = 1; i < 11; ++i) EXPECT_TRUE(cellShowsBase(i)) << i;

  run.Hover(SceneCell(3));
  EXPECT_EQ(g_sceneReplay->cell, 0);
  run.Hover(SceneCell(0));
  EXPECT_EQ(g_sceneReplay->cell, 1);
  // The frame reaches 4 pixels beyond the 152 by 114 thumbnail on each side, which gives 160 by
  // 122 starting at (50, 76). Moving off must bring back this whole area, not just the thumbnail.
  EXPECT_FALSE(ShowsClean(50, 76, 160, 122)) << "the frame";
  run.Hover(kNowhere);
  EXPECT_TRUE(ShowsClean(50, 76, 160, 122));

  run.ClickAt(SceneCell(3));
  EXPECT_EQ(g_sceneReplay->state, 2);
  EXPECT_EQ(g_app->mode, MODE_SCENE_REPLAY);
}

TEST(SceneReplay, WithNothingUnlockedTheBottomButtonsStillWork) {
  ExtrasRun run;
  ASSERT_TRUE(run.Open(MODE_SCENE_REPLAY));
  for (int i = 0; i < 11; ++i) {
    run.Hover(SceneCell(i));
    EXPECT_EQ(g_sceneReplay->cell, 0) << i;
  }
  run.ClickAt(kSceneButton);  // its own button
  EXPECT_EQ(g_app->mode, MODE_SCENE_REPLAY);
  run.Click(kMusicButton.x, kMusicButton.y);
  ASSERT_TRUE(run.UntilModeIsNot(MODE_SCENE_REPLAY, 200));
  EXPECT_EQ(g_app->mode, MODE_MUSIC_ROOM);
  EXPECT_EQ(LengthMs(g_se[0]), kClickMs);
}

// A replayed scene can end in the middle of anything, so the list must not trust the engine's
// state. Each field is given a value it would not have after a reset, and building the list has to
// clear them all.
TEST(SceneReplay, BuildReadiesTheEngineAndSilencesTheLastScenesEffects) {
  ExtrasRun run;
  CScrEngine* e = g_scrEngine;
  e->windowStyle = 2;
  std::free(e->speakerName);
  e->speakerName = strdup("x");
  e->step = 5;
  e->autoMode = 1;
  e->skipMode = 1;
  e->hoveredButton = 3;
  e->prevHoveredButton = 4;
  // A looping effect a replayed scene left behind.
  g_se[2] = new CSeChannel();
  g_se[2]->Load("sys_a002.ogg");
  g_se[2]->Prepare();
  g_se[2]->Play(true);
  // The name of the looping effect is kept apart from its channel. Both must go: a name left
  // behind would still claim that a loop is running.
  std::strcpy(g_app->loopSeName, "sys_a002.ogg");
  ASSERT_TRUE(run.Open(MODE_SCENE_REPLAY));
  EXPECT_EQ(e->windowStyle, 0);
  EXPECT_EQ(e->speakerName, nullptr);
  EXPECT_EQ(e->step, 0);
  EXPECT_EQ(e->autoMode, 0);
  EXPECT_EQ(e->skipMode, 0);
  EXPECT_EQ(e->hoveredButton, 0);
  EXPECT_EQ(e->prevHoveredButton, 0);
  EXPECT_EQ(g_se[2], nullptr);
  EXPECT_EQ(g_app->loopSeName[0], 0);
  EXPECT_EQ(LengthMs(g_bgm), kTrackMs[0]);
}

TEST(SceneReplay, AClickFadesToBlackRunsTheSceneAndItsEndReturnsToTheList) {
  ExtrasRun run;
  g_scrEngine->noTransitions = 0;
  g_config.sceneUnlocked[0] = 1;
  ASSERT_TRUE(run.Open(MODE_SCENE_REPLAY));
  run.Click(SceneCell(0).x, SceneCell(0).y);
  // Time is taken right after a plain Click, so the limits of 500 and 600 ms measure the fade
  // itself.
  const uint32_t at = run.Now();
  ASSERT_TRUE(run.RunFor(100));
  EXPECT_EQ(g_sceneReplay->state, 3);
  EXPECT_EQ(LengthMs(g_se[0]), kSceneClickMs);
  ASSERT_TRUE(run.RunUntilMode(MODE_SCRIPT, 2000));
  EXPECT_GE(run.Now() - at, 500u);
  EXPECT_LT(run.Now() - at, 600u);
  // The channel and the name are both gone before the scene starts. The empty name matters on the
  // way back, since the extras music starts only when its name is not already the recorded one.
  EXPECT_EQ(g_bgm, nullptr);
  EXPECT_EQ(g_scrEngine->bgmName, nullptr);
  EXPECT_STREQ(g_app->scriptName, g_replayScripts[1]);
  // Samples a grid of points over the whole screen to show that the fade has ended in full black
  // before the script takes over.
  for (int y = 0; y < 600; y += 37)
    for (int x = 0; x < 800; x += 41) ASSERT_EQ(run.BackPixel(x, y), 0u) << x << "," << y;

  // The scene's end leads back; the list builds again with the extras music.
  ASSERT_TRUE(run.RunUntil([] { return g_sceneReplay && g_sceneReplay->state == 2; }, 3000));
  EXPECT_EQ(LengthMs(g_bgm), kTrackMs[0]);
  EXPECT_TRUE(run.Boxes().empty());
}

TEST(SceneReplay, QuittingAReplayedSceneAtItsMessageReturnsToASilentList) {
  ExtrasRun run;
  g_config.sceneUnlocked[0] = 1;
  g_config.rightClickAction = 0;
  g_config.textSpeed = 100;
  // Replaces the script that ends at once with one that starts a looping effect and then stops at
  // a message, so that there is a point at which the scene can be quit.
  WriteScript(run.GameDir(), std::string("script/") + g_replayScripts[1],
              "OP_SE_PLAY 1, 1, \"sys_a002.ogg\"\n"
              "OP_MESSAGE \"\xE3\x81\x82\xE3\x81\x84\"\n"
              "OP_END\n");
  ASSERT_TRUE(run.Open(MODE_SCENE_REPLAY));
  run.ClickAt(SceneCell(0));
  ASSERT_TRUE(run.RunUntil([] { return g_app->mode == MODE_MESSAGE && g_scrEngine->step >= 2; }, 3000));
  ASSERT_NE(g_se[2], nullptr) << "the scene's looping effect";
  // The answer is set before the right click, because the click brings up a question that has to
  // be confirmed for the scene to end.
  run.AnswerAll(plat::kIdOk);
  run.RightClick(400, 300);
  ASSERT_TRUE(run.RunUntil([] { return g_sceneReplay && g_sceneReplay->state == 2; }, 3000));
  ASSERT_EQ(run.Boxes().size(), 1u);
  EXPECT_EQ(run.Boxes()[0].caption, "Korvanse");
  // The scene was quit and did not reach its own end, so the loop is still there when the list is
  // built. The list has to remove the channel and the name, and then start the extras music.
  EXPECT_EQ(g_se[2], nullptr);
  EXPECT_EQ(g_app->loopSeName[0], 0);
  EXPECT_EQ(LengthMs(g_bgm), kTrackMs[0]);
}

TEST(SceneReplay, AScriptThatDoesNotLoadBringsTheListBack) {
  ExtrasRun run;
  g_config.sceneUnlocked[0] = 1;
  // Whether a scene can be chosen depends on the unlock flag and the script table, not on the
  // file. The cell therefore still takes the click, and the failure comes when the script is
  // loaded: one message box, then the list again.
  std::filesystem::remove(run.GameDir() + "/script/" + g_replayScripts[1]);
  ASSERT_TRUE(run.Open(MODE_SCENE_REPLAY));
  run.ClickAt(SceneCell(0));
  ASSERT_TRUE(run.RunUntil([] { return g_sceneReplay && g_sceneReplay->state == 2; }, 3000));
  EXPECT_EQ(g_app->mode, MODE_SCENE_REPLAY);
  EXPECT_EQ(run.Boxes().size(), 1u);
}

// Unlike the music room, this list has no delay on a right click: it is gone within 40 ms even
// with transitions on. The back button still takes its half second. Each part has its own block so
// that the first game is shut down before the second starts.
TEST(SceneReplay, RightClickLeavesAtOnceAndBackPulsesFirst) {
  {
    ExtrasRun run;
    g_scrEngine->noTransitions = 0;
    ASSERT_TRUE(run.Open(MODE_SCENE_REPLAY));
    run.RightClick(300, 300);
    const uint32_t at = run.Now();
    ASSERT_TRUE(run.UntilModeIsNot(MODE_SCENE_REPLAY));
    EXPECT_LT(run.Now() - at, 40u);
    EXPECT_EQ(g_app->mode, MODE_TITLE);
    ExpectSlots(1, 6, false);
  }
  {
    ExtrasRun run;
    g_scrEngine->noTransitions = 0;
    ASSERT_TRUE(run.Open(MODE_SCENE_REPLAY));
    run.Click(kBackButton.x, kBackButton.y);
    const uint32_t at = run.Now();
    ASSERT_TRUE(run.UntilModeIsNot(MODE_SCENE_REPLAY));
    EXPECT_GE(run.Now() - at, 500u);
    EXPECT_LT(run.Now() - at, 600u);
    EXPECT_EQ(g_app->mode, MODE_TITLE);
    EXPECT_EQ(LengthMs(g_se[0]), kBackClickMs);
    ExpectSlots(1, 6, false);
  }
}

}  // namespace
