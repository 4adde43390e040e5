// Music and effect commands: the names a save keeps, when a track restarts,
// what plays while text is skipped, fades and the load-then-play pair.
#include <cstring>

#include "harness/sndcmd_fixture.h"

namespace {

using MusicTest = SoundCmdTest;
using EffectTest = SoundCmdTest;

// Mark tags the channel object itself. The address alone would not prove that a track kept
// running, because a new channel may be allocated where the old one was deleted.
TEST_F(MusicTest, PlayKeepsTheNameAndTheSameNameInAnotherCaseDoesNotRestart) {
  // The name loses its folder and its .wav becomes .ogg before it is recorded, so "bgm\bgm01.wav"
  // and "bgm01.ogg" count as the same track.
  ASSERT_EQ(Run("OP_BGM_PLAY 1, \"bgm\\\\bgm01.wav\""), MODE_IDLE);
  ASSERT_NE(g_bgm, nullptr);
  EXPECT_STREQ(g_app->bgmName, "bgm01.ogg");
  ASSERT_NE(e().bgmName, nullptr);
  EXPECT_STREQ(e().bgmName, "bgm01.ogg");
  EXPECT_EQ(e().bgmPlaying, 1);
  EXPECT_TRUE(Playing(g_bgm));
  EXPECT_TRUE(Looping(g_bgm));
  EXPECT_EQ(Volume(g_bgm), PercentToHundredthsDb(80));

  CBgmChannel* first = g_bgm;
  Mark(first);
  // The loop operand is 0 here, yet the track keeps looping: a name that matches apart from case
  // leaves the channel untouched. The record in g_app is still rewritten, and takes the new
  // spelling.
  Run("OP_BGM_PLAY 0, \"BGM01.ogg\"");
  EXPECT_EQ(g_bgm, first);
  EXPECT_TRUE(Marked(g_bgm));
  EXPECT_TRUE(Looping(g_bgm));
  EXPECT_STREQ(g_app->bgmName, "BGM01.ogg");

  // A name without an extension gets .ogg. This is a different track, so the old channel goes and
  // the loop operand of 0 now takes effect.
  Run("OP_BGM_PLAY 0, \"bgm02\"");
  ASSERT_NE(g_bgm, nullptr);
  EXPECT_FALSE(Marked(g_bgm));
  EXPECT_FALSE(Looping(g_bgm));
  EXPECT_STREQ(e().bgmName, "bgm02.ogg");
}

TEST_F(MusicTest, FadeOutLeavesASilentChannelAndTheSameNameThenStartsAgain) {
  // Both name records and bgmPlaying are cleared when the fade begins, not when it ends, so they
  // already read empty while the track can still be heard.
  Run("OP_BGM_PLAY 1, \"bgm01.ogg\"\nOP_BGM_FADE_OUT 500");
  ASSERT_NE(g_bgm, nullptr);
  EXPECT_TRUE(g_bgm->FadeRunning());
  EXPECT_EQ(e().bgmPlaying, 0);
  EXPECT_EQ(e().bgmName, nullptr);
  EXPECT_EQ(g_app->bgmName[0], 0);
  // 600 ms runs past the 500 ms fade, so its last tick has been handled before the volume is read.
  plat::AdvanceVirtualTime(600);
  EXPECT_TRUE(Playing(g_bgm));  // still going, at volume 0
  EXPECT_EQ(Volume(g_bgm), PercentToHundredthsDb(0));

  Mark(g_bgm);
  // With the names cleared by the fade-out, this name no longer counts as already playing. If it
  // did, the command would leave the silent channel alone and no music would come back.
  Run("OP_BGM_PLAY 1, \"bgm01.ogg\"");
  ASSERT_NE(g_bgm, nullptr);
  EXPECT_FALSE(Marked(g_bgm));
  EXPECT_TRUE(Playing(g_bgm));
  EXPECT_EQ(Volume(g_bgm), PercentToHundredthsDb(80));
  EXPECT_EQ(e().bgmPlaying, 1);
}

TEST_F(MusicTest, FadeOutWithTheMusicSwitchedOffAndSilentKeepsTheTrack) {
  Run("OP_BGM_PLAY 1, \"bgm01.ogg\"");
  g_config.bgmVolume = 0;
  g_config.bgmOff = 1;
  // With the volume at 0 and the switch off no fade starts, and the two records part: the engine's
  // bgmName and bgmPlaying stay, while the name in g_app is cleared.
  Run("OP_BGM_FADE_OUT 500");
  ASSERT_NE(g_bgm, nullptr);
  EXPECT_FALSE(g_bgm->FadeRunning());
  EXPECT_EQ(e().bgmPlaying, 1);
  EXPECT_STREQ(e().bgmName, "bgm01.ogg");
  EXPECT_EQ(g_app->bgmName[0], 0);  // a save made now records no music
}

TEST_F(MusicTest, StopDropsTheChannelAndBothNames) {
  Run("OP_BGM_PLAY 1, \"bgm01.ogg\"\nOP_BGM_FADE_OUT 2000");
  ASSERT_TRUE(g_bgm->FadeRunning());
  // The second track replaces a channel whose 2000 ms fade has hardly begun, so that fade's timer
  // has to go along with the channel.
  Run("OP_BGM_PLAY 1, \"bgm02.ogg\"\nOP_BGM_STOP");
  EXPECT_EQ(g_bgm, nullptr);
  EXPECT_EQ(e().bgmPlaying, 0);
  EXPECT_EQ(e().bgmName, nullptr);
  EXPECT_EQ(g_app->bgmName[0], 0);
  plat::AdvanceVirtualTime(3000);  // no fade tick reaches a deleted channel
}

TEST_F(MusicTest, FadeInRunsUnlessSkippingOrSilent) {
  // Example: with Ctrl held and skipAll 1, a read text starts the music at 80 at once, while an
  // unread one still gets its fade. Without Ctrl, skipAll and the read flag make no difference.
  struct Case {
    bool ctrl;
    int skipAll;
    bool read;
    int volume;
    bool fades;
  } cases[] = {
      {false, 0, false, 80, true},  {false, 1, true, 80, true},   // no Ctrl: always a fade
      {true, 0, false, 80, false},  {true, 0, true, 80, false},   // skip test B holds...
      {true, 1, true, 80, false},   {true, 1, false, 80, true},   // ...except unread with skipAll
      {false, 0, false, 0, false},                                 // nothing to fade to
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ctrl " << c.ctrl << " skipAll " << c.skipAll << " read " << c.read
                                    << " volume " << c.volume);
    SetCtrl(c.ctrl);
    g_config.skipAll = static_cast<uint8_t>(c.skipAll);
    SetRead(c.read);
    g_config.bgmVolume = static_cast<uint8_t>(c.volume);
    // The stop comes first because each case uses the same file. Without it the track would count
    // as already playing and the fade-in would leave it alone.
    Run("OP_BGM_STOP\nOP_BGM_FADE_IN 0, 1000, \"bgm01.ogg\"");
    ASSERT_NE(g_bgm, nullptr);
    EXPECT_EQ(g_bgm->FadeRunning(), c.fades);
    EXPECT_EQ(e().bgmPlaying, 1);
    EXPECT_STREQ(g_app->bgmName, "bgm01.ogg");
    EXPECT_TRUE(Playing(g_bgm));
    EXPECT_FALSE(Looping(g_bgm));
    if (c.fades) {
      EXPECT_EQ(g_bgmFadeTarget, c.volume);
      EXPECT_EQ(Volume(g_bgm), PercentToHundredthsDb(0));
      // 1100 ms covers the 1000 ms fade with room for its final tick.
      plat::AdvanceVirtualTime(1100);
      EXPECT_EQ(g_bgmVolume, c.volume);
    }
    // Faded or not, the music ends at the configured volume. In the last case that is 0: the
    // channel plays silently and is still recorded as playing.
    EXPECT_EQ(Volume(g_bgm), PercentToHundredthsDb(c.volume));
  }
}

TEST_F(MusicTest, FadeInWhileSkippingStartsAtOnceAndLoopsOnlyWhenAsked) {
  SetCtrl(true);
  SetRead(true);
  // No time is advanced after this command, so the full volume below must have been set by the
  // command itself and not by ticks of the 3000 ms fade.
  Run("OP_BGM_FADE_IN 1, 3000, \"bgm01.ogg\"");
  ASSERT_NE(g_bgm, nullptr);
  EXPECT_FALSE(g_bgm->FadeRunning());
  EXPECT_TRUE(Looping(g_bgm));
  EXPECT_EQ(Volume(g_bgm), PercentToHundredthsDb(80));
}

TEST_F(MusicTest, FadeInOfTheTrackAlreadyPlayingLeavesItAlone) {
  Run("OP_BGM_PLAY 1, \"bgm01.ogg\"");
  CBgmChannel* first = g_bgm;
  Mark(first);
  // Neither the loop operand of 0 nor the 1000 ms duration is applied, since the name matches the
  // running track apart from case.
  Run("OP_BGM_FADE_IN 0, 1000, \"Bgm01.ogg\"");
  EXPECT_EQ(g_bgm, first);
  EXPECT_TRUE(Marked(g_bgm));
  EXPECT_FALSE(g_bgm->FadeRunning());
  EXPECT_TRUE(Looping(g_bgm));
}

TEST_F(EffectTest, PlayWhileSkippingStartsOnlyTheLoopOfChannelOne) {
  struct Case {
    int channel;
    int loop;
    bool skipping;
    bool plays;
  } cases[] = {
      {0, 0, false, true}, {1, 1, false, true}, {4, 1, false, true},
      {0, 0, true, false}, {1, 0, true, false}, {2, 1, true, false},
      {1, 1, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "channel " << c.channel << " loop " << c.loop << " skipping " << c.skipping);
    SetCtrl(c.skipping);
    SetRead(true);
    // The records and the channel are reset for each case, so that what is checked below comes
    // from this case's command and not from an earlier one.
    std::memset(g_app->loopSeName, 0, sizeof g_app->loopSeName);
    e().sePlaying = 0;
    // Script channel n lives in g_se[n + 1], so channel 0 is g_se[1]. The slot is held by
    // reference because the commands replace the pointer; a copy would still point at a deleted
    // channel.
    CSeChannel*& slot = g_se[c.channel + 1];
    Run("OP_SE_STOP " + std::to_string(c.channel));
    Run("OP_SE_PLAY " + std::to_string(c.channel) + ", " + std::to_string(c.loop) + ", \"hit.wav\"");
    EXPECT_EQ(Playing(slot), c.plays);
    if (c.plays) {
      EXPECT_EQ(Looping(slot), c.loop == 1);
      EXPECT_EQ(Volume(slot), PercentToHundredthsDb(70));
    }
    // The records follow the command whether or not it sounded.
    EXPECT_STREQ(g_app->loopSeName, c.loop == 1 ? "hit.ogg" : "");
    // sePlaying follows the channel number, not the loop: {1, 0, true} makes no sound and does not
    // loop, yet sets it to 1. The loop name follows the loop operand on any channel, so {2, 1,
    // true} records "hit.ogg".
    EXPECT_EQ(e().sePlaying, c.channel == 1 ? 1 : 0);
  }
  EXPECT_EQ(g_se[0], nullptr);  // the click channel is never the script's
}

TEST_F(EffectTest, StopAndFadeOutClearTheRecordsTheyShould) {
  // Channel 1 holds the rain loop in g_se[2] and channel 3 the hit in g_se[4]. After the three
  // commands sePlaying is 0 although the rain is still going.
  Run("OP_SE_PLAY 1, 1, \"rain.ogg\"\nOP_SE_PLAY 3, 0, \"hit.ogg\"\nOP_SE_STOP 3");
  EXPECT_EQ(g_se[4], nullptr);
  EXPECT_STREQ(g_app->loopSeName, "rain.ogg");  // only channel 1's stop clears it
  EXPECT_EQ(e().sePlaying, 0);

  Run("OP_SE_PLAY 3, 0, \"hit.ogg\"\nOP_SE_FADE_OUT 3, 300");
  EXPECT_EQ(g_app->loopSeName[0], 0);  // any channel's fade-out clears it
  ASSERT_NE(g_se[4], nullptr);
  EXPECT_TRUE(g_se[4]->FadeRunning());
  // The fade-out on channel 3 emptied the loop name, but the rain it named still plays on channel
  // 1: the record does not tell what can be heard.
  EXPECT_TRUE(Playing(g_se[2]));

  Run("OP_SE_STOP 1");
  EXPECT_EQ(g_se[2], nullptr);
  EXPECT_EQ(g_app->loopSeName[0], 0);
}

TEST_F(EffectTest, FadeInOnlyForALoopAndAtOnceWhenSkipped) {
  // The operands are channel, loop, duration and name. With loop 0 the command does nothing: no
  // channel is made and no record changes.
  Run("OP_SE_FADE_IN 2, 0, 1000, \"rain.ogg\"");
  EXPECT_EQ(g_se[3], nullptr);
  EXPECT_EQ(g_app->loopSeName[0], 0);
  EXPECT_EQ(e().sePlaying, 0);

  Run("OP_SE_FADE_IN 2, 1, 1000, \"rain.ogg\"");
  ASSERT_NE(g_se[3], nullptr);
  EXPECT_TRUE(g_se[3]->FadeRunning());
  EXPECT_TRUE(Playing(g_se[3]));
  EXPECT_TRUE(Looping(g_se[3]));
  EXPECT_EQ(g_seFadeTarget, 70);
  EXPECT_STREQ(g_app->loopSeName, "rain.ogg");
  EXPECT_EQ(e().sePlaying, 1);
  plat::AdvanceVirtualTime(1100);
  EXPECT_EQ(Volume(g_se[3]), PercentToHundredthsDb(70));

  // Skip test A: Ctrl over a read text.
  SetCtrl(true);
  SetRead(true);
  // Channel 2 still holds the rain from above. The new effect takes its place and starts at 70
  // without a fade.
  Run("OP_SE_FADE_IN 2, 1, 1000, \"hit.ogg\"");
  ASSERT_NE(g_se[3], nullptr);
  EXPECT_FALSE(g_se[3]->FadeRunning());
  EXPECT_EQ(Volume(g_se[3]), PercentToHundredthsDb(70));
}

TEST_F(EffectTest, LoadOnlyThenVolumePlays) {
  // A load that fails leaves the slot null, and the volume command has to accept that.
  Run("OP_SE_PLAY_NOSKIP 5, \"nothere.ogg\"");
  EXPECT_EQ(g_se[6], nullptr);  // nothing left for the volume command
  Run("OP_SE_VOLUME 5, 1");
  EXPECT_EQ(g_se[6], nullptr);

  SetCtrl(true);  // not a skip matter
  Run("OP_SE_PLAY_NOSKIP 5, \"hit.ogg\"");
  ASSERT_NE(g_se[6], nullptr);
  EXPECT_FALSE(Playing(g_se[6]));
  // The load-only command leaves a silent channel in the slot; this one starts it, looping and at
  // the effect volume of 70.
  Run("OP_SE_VOLUME 5, 1");
  EXPECT_TRUE(Playing(g_se[6]));
  EXPECT_TRUE(Looping(g_se[6]));
  EXPECT_EQ(Volume(g_se[6]), PercentToHundredthsDb(70));
}

}  // namespace

namespace {

// A negative duration ends the fade at once, as every timed command does,
// instead of reading as a fade of 49 days.
TEST_F(MusicTest, ANegativeFadeEndsAtOnce) {
  struct Case {
    const char* src;
    // A function rather than a pointer, because the channel does not exist until the case's script
    // has run. The lambdas capture nothing, so they convert to plain function pointers.
    CSoundChannel* (*channel)();
    int percent;  // the volume at once
  } cases[] = {
      {"OP_BGM_PLAY 1, \"bgm01.ogg\"\nOP_BGM_FADE_OUT -5", [] { return static_cast<CSoundChannel*>(g_bgm); }, 0},
      {"OP_SE_PLAY 0, 1, \"rain.ogg\"\nOP_SE_FADE_OUT 0, -5", [] { return static_cast<CSoundChannel*>(g_se[1]); },
       0},
      {"OP_BGM_STOP\nOP_BGM_FADE_IN 1, -5, \"bgm02.ogg\"", [] { return static_cast<CSoundChannel*>(g_bgm); }, 80},
      {"OP_SE_FADE_IN 0, 1, -5, \"rain.ogg\"", [] { return static_cast<CSoundChannel*>(g_se[1]); }, 70},
  };
  // The cases share their state and their order matters. The third stops the music the first left
  // silent, and the fourth fades in on the channel the second faded out.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.src);
    Run(c.src);
    ASSERT_NE(c.channel(), nullptr);
    EXPECT_EQ(Volume(c.channel()), PercentToHundredthsDb(c.percent));
    plat::AdvanceVirtualTime(100);  // its timer ends with it
    // The level is read again after 100 ms because a leftover tick could still move it.
    EXPECT_EQ(Volume(c.channel()), PercentToHundredthsDb(c.percent));
  }
}

}  // namespace
