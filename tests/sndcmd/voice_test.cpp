// Voice commands and the two voice steps: when a voice may sound, whose
// volume it takes, the backlog name, and how the waits end; then the
// commands a script may not give.
#include <cstring>

#include "harness/sndcmd_fixture.h"

namespace {

using VoiceCmdTest = SoundCmdTest;
using SoundRefuseTest = SoundCmdTest;

TEST_F(VoiceCmdTest, MaySoundOnlyWhenNeitherSkipNorTheSwitchHoldsItBack) {
  // skipAll decides which texts can be skipped: 0 the read ones, 1 unread ones too, and 2 none in
  // these cases. So {true, 2, true} plays although Ctrl is held over a read text, and skipMode 1
  // with skipAll 2 plays as well.
  struct Case {
    bool ctrl;
    int skipAll;
    bool read;
    int skipMode;
    int voiceOff;
    bool plays;
  } cases[] = {
      {false, 0, false, 0, 0, true},  {false, 0, true, 0, 0, true},
      {true, 0, false, 0, 0, true},   {true, 0, true, 0, 0, false},   // skip test A
      {true, 1, false, 0, 0, false},  {true, 2, true, 0, 0, true},    // A wants skipAll 0 or 1
      {false, 0, false, 0, 1, false},                                  // voices off
      {false, 0, false, 1, 0, true},  {false, 0, true, 1, 0, false},  // skip mode over read text
      {false, 1, false, 1, 0, false}, {false, 2, false, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "ctrl " << c.ctrl << " skipAll " << c.skipAll << " read " << c.read
                                    << " skipMode " << c.skipMode << " voiceOff " << c.voiceOff);
    SetCtrl(c.ctrl);
    g_config.skipAll = static_cast<uint8_t>(c.skipAll);
    SetRead(c.read);
    e().skipMode = static_cast<uint8_t>(c.skipMode);
    g_config.voiceOff = static_cast<uint8_t>(c.voiceOff);
    // The slot is emptied by hand, so that a voice left from the case before cannot pass for one
    // started by this case.
    delete g_voice[0];
    g_voice[0] = nullptr;
    Run("OP_VOICE 0, \"min0001.wav\"");
    EXPECT_EQ(Playing(g_voice[0]), c.plays);
    // The voice channel commands load under the same rule.
    Run("OP_VOICE_CH 4, \"rei0001\"");
    // This command loads without playing, so the rule shows in whether a channel exists, not in
    // whether it sounds.
    EXPECT_EQ(g_voice[4] != nullptr, c.plays);
    delete g_voice[4];
    g_voice[4] = nullptr;
  }
}

TEST_F(VoiceCmdTest, GroupSwitchesMuteByTheFilesOwnCode) {
  // Demo codes: main "min" 0, "rei" 1, "kas" 2; extra "mob" 0, "sys" 1; "zzz" none.
  struct Case {
    const char* file;
    int group1Off;
    int group2Off;
    int volume;  // -1: muted
  } cases[] = {
      {"min0001", 0, 0, 10},  {"rei0001", 0, 0, 11},  {"kas0001", 0, 1, 12},
      {"min0001", 1, 0, -1},  {"kas0001", 1, 1, -1},
      {"mob0001", 0, 0, 37},  {"sys0001", 0, 1, 37},  {"mob0001", 1, 0, -1},
      {"zzz0001", 1, 1, 37},  // in neither table: never muted, the last volume
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " g1 " << c.group1Off << " g2 " << c.group2Off);
    g_config.voiceGroup1Off = static_cast<uint8_t>(c.group1Off);
    g_config.voiceGroup2Off = static_cast<uint8_t>(c.group2Off);
    delete g_voice[0];
    g_voice[0] = nullptr;
    // No backlog yet and a stale backlog name: the code still comes from the file.
    std::strcpy(e().voiceName, "zzz9999.ogg");
    Run(std::string("OP_VOICE 0, \"") + c.file + "\"");
    if (c.volume < 0) {
      EXPECT_FALSE(Playing(g_voice[0]));
    } else {
      ASSERT_TRUE(Playing(g_voice[0]));
      EXPECT_EQ(Volume(g_voice[0]), PercentToHundredthsDb(c.volume));
    }
    // With backlogCount at 0 the command leaves the stale name as it was, whether the voice played
    // or was muted.
    EXPECT_STREQ(e().voiceName, "zzz9999.ogg");
  }
}

TEST_F(VoiceCmdTest, BacklogNameIsKeptOnceThereIsABacklogButNotForCaptions) {
  // The first operand makes the voice loop. The backlog is still empty, so no name is kept.
  Run("OP_VOICE 1, \"voice\\\\MIN0001.wav\"");
  EXPECT_EQ(e().voiceName[0], 0);
  EXPECT_TRUE(Looping(g_voice[0]));
  g_app->backlogCount = 3;
  // The folder goes and .wav becomes .ogg, but the case of the letters is kept.
  Run("OP_VOICE 0, \"voice\\\\MIN0001.wav\"");
  EXPECT_STREQ(e().voiceName, "MIN0001.ogg");
  Run("OP_VOICE_CH 2, \"rei0001\"");
  EXPECT_STREQ(e().voiceName, "rei0001.ogg");
  // The no-skip load does not touch the backlog name, so the one from OP_VOICE_CH stays.
  Run("OP_VOICE_CH_NOSKIP 3, \"kas0001\"");
  EXPECT_STREQ(e().voiceName, "rei0001.ogg");
  e().windowStyle = 2;
  // With window style 2 the voice plays as usual, but the name kept so far is emptied rather than
  // left standing for the wrong text.
  Run("OP_VOICE 0, \"min0001\"");
  EXPECT_EQ(e().voiceName[0], 0);
  EXPECT_TRUE(Playing(g_voice[0]));
}

TEST_F(VoiceCmdTest, LoadThenVolumePlaysWithTheCharactersVolume) {
  SetCtrl(true);
  SetRead(true);  // skipping: OP_VOICE_CH loads nothing, the no-skip form does
  Run("OP_VOICE_CH 6, \"min0001\"\nOP_VOICE_CH_NOSKIP 7, \"rei0001\"\nOP_VOICE_CH_NOSKIP 8, \"gone\"");
  EXPECT_EQ(g_voice[6], nullptr);
  ASSERT_NE(g_voice[7], nullptr);
  EXPECT_FALSE(Playing(g_voice[7]));
  EXPECT_EQ(g_voice[8], nullptr);  // a file that is not there leaves nothing to play
  // The second operand is the character. While skipping, the command is ignored but the loaded
  // channel stays, so the same command can play it once Ctrl is released.
  Run("OP_VOICE_VOLUME 7, 3");
  EXPECT_FALSE(Playing(g_voice[7]));  // the volume command follows the skip rule too
  SetCtrl(false);
  Run("OP_VOICE_VOLUME 7, 3");
  ASSERT_TRUE(Playing(g_voice[7]));
  EXPECT_FALSE(Looping(g_voice[7]));
  // 13 is 10 plus character 3. The file's own code, "rei", would have given 11, so here the
  // operand decides and not the file name.
  EXPECT_EQ(Volume(g_voice[7]), PercentToHundredthsDb(13));
}

TEST_F(VoiceCmdTest, VolumeCommandMutesByTheSameGroupsAsTheMessageVoice) {
  // The cases sit on the edges of the groups: 0 to 14 belong to group 1, 15 to 26 to group 2, and
  // 27 to neither, so it plays with both switched off.
  struct Case {
    int character;
    int group1Off;
    int group2Off;
    bool plays;
  } cases[] = {
      {0, 1, 0, false}, {1, 1, 0, false}, {14, 1, 0, false}, {15, 1, 0, true},
      {1, 0, 1, true},  {15, 0, 1, false}, {26, 0, 1, false}, {27, 1, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "character " << c.character << " g1 " << c.group1Off << " g2 "
                                    << c.group2Off);
    g_config.voiceGroup1Off = static_cast<uint8_t>(c.group1Off);
    g_config.voiceGroup2Off = static_cast<uint8_t>(c.group2Off);
    // The file is the same in each case, and its code "rei" is in group 1. {15, 1, 0} plays all
    // the same, because the character operand picks the group. Loading again also replaces the
    // channel the case before may have left playing.
    Run("OP_VOICE_CH_NOSKIP 9, \"rei0001\"\nOP_VOICE_VOLUME 9, " + std::to_string(c.character));
    EXPECT_EQ(Playing(g_voice[9]), c.plays);
  }
}

TEST_F(VoiceCmdTest, WaitEndsWithTheVoiceAndClearsEveryVoiceChannel) {
  // Channel 11 is loaded but not started. It is there to show that the wait on channel 2 clears
  // other channels as well.
  Run("OP_VOICE_CH_NOSKIP 2, \"min0001\"\nOP_VOICE_VOLUME 2, 0\nOP_VOICE_CH_NOSKIP 11, \"rei0001\"");
  ASSERT_TRUE(Playing(g_voice[2]));
  Start("OP_VOICE_WAIT 2\nOP_HALT 0, 0, 0\n");
  RunScript();
  ASSERT_EQ(g_app->mode, MODE_WAIT_SOUND);
  EXPECT_EQ(e().voiceChannelArg, 2);
  // 20 steps of 20 ms make 400 ms, which is still within the voice.
  for (int i = 0; i < 20; ++i) {
    e().StepWaitSound();
    plat::AdvanceVirtualTime(20);
  }
  EXPECT_EQ(g_app->mode, MODE_WAIT_SOUND);  // the voice still plays
  plat::AdvanceVirtualTime(1500);
  // Once the voice has ended, the wait needs two more steps: after the first the mode is
  // unchanged, and the second clears the channels, resets step and voiceChannelArg and returns to
  // the script.
  e().StepWaitSound();
  EXPECT_EQ(g_app->mode, MODE_WAIT_SOUND);
  e().StepWaitSound();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(e().step, 0);
  EXPECT_EQ(e().voiceChannelArg, 0);
  for (CVoiceChannel* v : g_voice) EXPECT_EQ(v, nullptr);
  RunScript();
  EXPECT_EQ(g_app->mode, MODE_IDLE);  // on past the wait
}

TEST_F(VoiceCmdTest, WaitAndStopTakeThreeAndTwoTicks) {
  struct Case {
    const char* command;
    bool ctrl;
    int ticks;
  } cases[] = {
      {"OP_VOICE_WAIT 5", false, 3},  // nothing in the channel
      {"OP_VOICE_WAIT 2", true, 3},   // playing, but Ctrl is held
      {"OP_VOICE_STOP 2", false, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Ctrl may still be held from the case before, and OP_VOICE_VOLUME follows the skip rule, so
    // it is released before the voice is set up.
    SetCtrl(false);
    Run("OP_VOICE_CH_NOSKIP 2, \"min0001\"\nOP_VOICE_VOLUME 2, 0\nOP_VOICE_CH_NOSKIP 3, \"rei0001\"");
    ASSERT_TRUE(Playing(g_voice[2]));
    SetCtrl(c.ctrl);
    Start(std::string(c.command) + "\nOP_HALT 0, 0, 0\n");
    RunScript();
    // The mode the script stopped in tells a wait from a stop and so picks the step function to
    // call below.
    const bool wait = g_app->mode == MODE_WAIT_SOUND;
    int ticks = 0;
    // The clock stands still in this loop, so a voice that was playing has not run out: the wait
    // on channel 2 ends because of Ctrl. The limit of 10 turns a wait that never ends into a
    // failed count instead of a hang.
    while (g_app->mode != MODE_SCRIPT && ticks < 10) {
      ++ticks;
      wait ? e().StepWaitSound() : e().StepStopSound();
    }
    EXPECT_EQ(ticks, c.ticks);
    EXPECT_EQ(g_voice[2], nullptr);
    EXPECT_EQ(g_voice[3] == nullptr, wait);  // a wait clears them all, a stop only its own
    // A stop on channel 2 leaves channel 3 loaded, so it is removed here before the next case.
    // After a wait it is already null, and deleting null does nothing.
    delete g_voice[3];
    g_voice[3] = nullptr;
  }
}

TEST_F(SoundRefuseTest, OutOfRangeOperandsAreSkipped) {
  // Voice names are recorded only when there is a backlog. Without this line voiceName would stay
  // empty anyway, and checking it below would prove nothing.
  g_app->backlogCount = 1;
  const std::string longName(140, 'a');
  // With .ogg added this makes 256 characters before the closing zero. Voice names are refused at
  // a greater length than the music and loop names, which are tested with 140.
  const std::string longVoice(252, 'a');
  // 28 is the first character number past the range, as 27 is accepted by the volume test above.
  const char* commands[] = {
      "OP_SE_PLAY 9, 0, \"hit.ogg\"", "OP_SE_STOP 9",           "OP_SE_FADE_OUT 200, 100",
      "OP_SE_FADE_IN 9, 1, 100, \"rain.ogg\"", "OP_SE_PLAY_NOSKIP 9, \"hit.ogg\"", "OP_SE_VOLUME 255, 1",
      "OP_VOICE_CH 20, \"min0001\"", "OP_VOICE_CH_NOSKIP 20, \"min0001\"", "OP_VOICE_VOLUME 20, 0",
      "OP_VOICE_VOLUME 0, 28",
  };
  std::vector<std::string> all(std::begin(commands), std::end(commands));
  all.push_back("OP_BGM_PLAY 1, \"" + longName + "\"");
  all.push_back("OP_BGM_FADE_IN 1, 100, \"" + longName + "\"");
  // The loop operand of 1 matters: a looping effect's name is recorded, so its length is checked.
  // The same name with loop 0 is accepted at the end of this test.
  all.push_back("OP_SE_PLAY 0, 1, \"" + longName + "\"");
  all.push_back("OP_SE_FADE_IN 0, 1, 100, \"" + longName + "\"");
  all.push_back("OP_VOICE 0, \"" + longVoice + "\"");
  all.push_back("OP_VOICE_CH 0, \"" + longVoice + "\"");
  for (const std::string& command : all) {
    SCOPED_TRACE(command);
    Start(command + "\nOP_HALT 0, 0, 0\n");
    RunSkipped(0, "Bad ");
    // The records are checked after each command, because a refused one must not have written part
    // of its name before it was turned down.
    EXPECT_EQ(g_app->bgmName[0], 0);
    EXPECT_EQ(g_app->loopSeName[0], 0);
    EXPECT_EQ(e().voiceName[0], 0);
    EXPECT_EQ(e().bgmName, nullptr);
  }
  for (CSeChannel* s : g_se) EXPECT_EQ(s, nullptr);
  for (CVoiceChannel* v : g_voice) EXPECT_EQ(v, nullptr);
  EXPECT_EQ(g_bgm, nullptr);

  // A long name that no record takes is fine: a one-shot effect.
  Boxes().clear();
  EXPECT_EQ(Run("OP_SE_PLAY 0, 0, \"" + longName + "\""), MODE_IDLE);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_NE(PcOffset(), 0);
}

TEST_F(SoundRefuseTest, WaitAndStopOnAChannelPastTheTableEndAtOnce) {
  // A voice is left playing on a valid channel, so that a stop reaching the wrong slot would show.
  Run("OP_VOICE_CH_NOSKIP 2, \"min0001\"\nOP_VOICE_VOLUME 2, 0");
  ASSERT_TRUE(Playing(g_voice[2]));
  Start("OP_VOICE_STOP 200\nOP_HALT 0, 0, 0\n");
  RunScript();
  // Unlike the commands refused above, a stop or wait on such a channel still enters its mode. It
  // then ends in the usual number of steps, two for a stop and three for a wait, so the script
  // goes on.
  e().StepStopSound();
  e().StepStopSound();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_TRUE(Playing(g_voice[2]));  // untouched
  Start("OP_VOICE_WAIT 20\nOP_HALT 0, 0, 0\n");
  RunScript();
  for (int i = 0; i < 3; ++i) e().StepWaitSound();
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(e().voiceChannelArg, 0);
}

}  // namespace
