// The voice step of a message on the engine alone: an in-text voice that
// auto mode waits for, and a click that cuts the previous voice short.
#include <filesystem>
#include <string>

#include "assets/paths.h"
#include "harness/engine_fixture.h"
#include "oggenc/oggenc.h"
#include "sound/sound.h"

namespace {

// Gives each test a sound device, a one-second voice file and blank 800x600 screen and back
// buffers, so the voice step can run with no real window.
class VoiceStepTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // A device left from an earlier test must go first, so that this test starts on its own.
    g_soundDevice.Release();
    ASSERT_TRUE(InitDirectSound(reinterpret_cast<HWND>(0x1000)));
    std::filesystem::create_directories(dir_ + "/voice");
    // One second of sound.
    ASSERT_TRUE(oggenc::EncodeFile(oggenc::Chirp(300, 900, 22050, 22050, 1), dir_ + "/voice/min0001.ogg"));
    // The voice file was written just now, and a listing cached earlier would not show it.
    plat::ForgetDirectoryListings();
    CPathTable::SetPath(PATH_VOICE, "C:\\GAME");
    g_voiceVolume = 80;
    for (int slot : {CDIB_SCREEN, CDIB_BACK_BUFFER}) {
      cdib[slot] = new CDib();
      cdib[slot]->Create(nullptr, 800, 600, 32);
    }
    g_config.textSpeed = 100;
  }
  void TearDown() override {
    // The channels go before the device they play on.
    DeleteChannels();
    g_soundDevice.Release();
    EngineTest::TearDown();
  }
};

TEST_F(VoiceStepTest, AnInTextVoicePlaysAndAutoModeWaitsForIt) {
  e().autoMode = 1;
  g_config.autoSpeed = 100;
  Start("OP_MESSAGE \"ab#v(0)min0001.wav#cd\"\nOP_HALT 0, 0, 0\n");
  bool sawVoice = false;
  int n = 0;
  while (!(g_app->mode == MODE_MESSAGE && e().step == 3) && n++ < 200) {
    g_app->Tick();
    // Sampled after every tick, since the voice mode has already passed when the loop ends.
    sawVoice |= g_app->mode == MODE_VOICE;
  }
  ASSERT_TRUE(sawVoice);
  // The whole string is consumed: 2 + 5 for the tag + 11 for the name + 1 + 2 = 21.
  EXPECT_EQ(e().textPos, 21);
  ASSERT_NE(g_voice[0], nullptr);
  EXPECT_FALSE(g_voice[0]->IsStopped());
  const uint32_t started = plat::TimeMs();
  while (g_app->mode == MODE_MESSAGE && n++ < 2000) g_app->Tick();
  const uint32_t waited = plat::TimeMs() - started;
  g_app->Tick();
  EXPECT_EQ(g_app->mode, MODE_IDLE);
  // The lower bound is under 1000 because the voice started some ticks before the timing did.
  EXPECT_GT(waited, 800u);   // the voice is about a second long
  EXPECT_LT(waited, 2000u);
  EXPECT_EQ(g_voice[0], nullptr);
}

TEST_F(VoiceStepTest, AClickCutsThePreviousVoiceShort) {
  g_voice[0] = new CVoiceChannel();
  ASSERT_TRUE(g_voice[0]->Load("min0001.ogg"));
  ASSERT_TRUE(g_voice[0]->Play(false));
  std::strcpy(e().textVoiceName, "min0001.ogg");
  e().step = 0;
  // Enters the voice step directly, with the same file both playing and requested.
  g_app->mode = MODE_VOICE;
  e().StepVoice();
  EXPECT_EQ(e().step, 0);  // the old voice still plays
  g_mouseState->leftButton = 1;
  e().StepVoice();
  EXPECT_EQ(e().step, 1);
  // The click is used up here, so later steps do not see it again.
  EXPECT_EQ(g_mouseState->leftButton, 0);
  e().StepVoice();
  ASSERT_NE(g_voice[0], nullptr);
  EXPECT_FALSE(g_voice[0]->IsStopped());
  e().StepVoice();
  EXPECT_EQ(g_app->mode, MODE_MESSAGE);
  EXPECT_EQ(e().step, 2);
}

}  // namespace
