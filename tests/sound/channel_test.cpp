// Sound channels on the headless device: loading by class folder, volumes,
// fades on the virtual clock, failures the player sees, and what a listener
// would hear of a short mix.
#include <gtest/gtest.h>

#include <random>
#include <thread>

#include "assets/paths.h"
#include "sound/sound.h"
#include "sound_fixtures.h"

namespace {

HWND FakeWindow() { return reinterpret_cast<HWND>(0x1000); }

TEST(SoundVolume, PercentToHundredthsOfDecibel) {
  struct Case {
    int percent;
    long mb;
  } cases[] = {{100, 0}, {50, -602}, {25, -1204}, {10, -2000}, {1, -4000}, {0, -10000},
               {99, -8}, {-5, -10000}};
  for (const Case& c : cases) EXPECT_EQ(PercentToHundredthsDb(c.percent), c.mb) << c.percent;
}

class ChannelTest : public soundtest::GameDirTest {
 protected:
  void SetUp() override {
    GameDirTest::SetUp();
    g_soundDevice.Release();
    plat::UseVirtualClock(true);
    plat::SetVirtualTime(1000);
    ASSERT_TRUE(InitDirectSound(FakeWindow()));
    for (int kind : {PATH_BGM, PATH_SE, PATH_VOICE}) CPathTable::SetPath(kind, "C:\\GAME");
    g_bgmVolume = 50;
    g_bgmFadeTarget = 50;
    g_seVolume = 50;
    g_seFadeTarget = 50;
    g_voiceVolume = 50;
    tone_ = oggenc::Tone(441, 44100 / 2, 44100, 2, 0.5);  // 100 samples a period
    Put("bgm/tone.ogg", soundtest::EncodeOrDie(tone_));
    Put("voice/hello.ogg", soundtest::EncodeOrDie(oggenc::Chirp(300, 900, 22050, 22050, 1)));
    Put("se.dat", soundtest::MakeArchive(
                      {{"click.ogg", soundtest::EncodeOrDie(oggenc::Noise(4410, 44100, 2, 0.2))}}));
  }
  void TearDown() override {
    DeleteAll();
    g_bgmEnabled = 1;
    g_seEnabled = 1;
    g_voiceEnabled = 1;
    plat::SetHeadlessAudioKeep(false);
    g_soundDevice.Release();
    plat::UseVirtualClock(false);
    GameDirTest::TearDown();
  }
  static void DeleteAll() {
    if (g_bgm) g_bgm->StopFade();
    delete g_bgm;
    g_bgm = nullptr;
    for (CSeChannel*& c : g_se) {
      if (c) c->StopFade();
      delete c;
      c = nullptr;
    }
    for (CVoiceChannel*& c : g_voice) {
      delete c;
      c = nullptr;
    }
  }
  // A fresh device whose mixing and fade ticks run on the timer thread.
  static void ReopenOnTheRealClock() {
    DeleteAll();
    g_soundDevice.Release();
    plat::UseVirtualClock(false);
    ASSERT_TRUE(InitDirectSound(FakeWindow()));
  }
  static long StreamVolume(CSoundChannel* c) {
    long v = 1;
    EXPECT_TRUE(c->Stream()->GetVolume(&v));
    return v;
  }
  // Music by the calling protocol: new channel, load, prepare, volume, play.
  static CBgmChannel* StartMusic(const char* name, int volume, bool loop) {
    g_bgm = new CBgmChannel;
    EXPECT_TRUE(g_bgm->Load(FakeWindow(), name));
    g_bgm->Prepare();
    g_bgm->SetVolume(volume);
    EXPECT_TRUE(g_bgm->Play(loop));
    return g_bgm;
  }
  oggenc::Pcm tone_;
};

TEST_F(ChannelTest, LoadsFromTheClassFolderDroppingAnyFolderInTheName) {
  CBgmChannel bgm;
  EXPECT_TRUE(bgm.Load(FakeWindow(), "elsewhere\\TONE.ogg"));
  EXPECT_FALSE(bgm.Load(FakeWindow(), "tone.ogg"));  // one sound per channel
  CSeChannel se;
  EXPECT_TRUE(se.Load("click.ogg"));  // from the archive standing for se
  CVoiceChannel voice;
  CSoundChannel* base = &voice;
  EXPECT_TRUE(static_cast<CVoiceChannel*>(base)->Load("hello.ogg"));
  CSeChannel wrong;
  EXPECT_FALSE(wrong.Load("hello.ogg"));  // not in the effect folder
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

TEST_F(ChannelTest, MissingFileFailsSilentlyAndReportsStopped) {
  CVoiceChannel voice;
  EXPECT_FALSE(voice.Load("nobody.ogg"));
  EXPECT_TRUE(voice.Prepare());
  voice.SetVolume(80);
  EXPECT_FALSE(voice.Play(false));
  EXPECT_TRUE(voice.IsStopped());
  EXPECT_TRUE(voice.Stop());
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

TEST_F(ChannelTest, VoicePlaysOnceThenReportsStopped) {
  g_voice[0] = new CVoiceChannel;
  ASSERT_TRUE(g_voice[0]->Load("hello.ogg"));
  g_voice[0]->SetVolume(70);
  EXPECT_EQ(g_voiceVolume, 70);
  EXPECT_EQ(StreamVolume(g_voice[0]), PercentToHundredthsDb(70));
  ASSERT_TRUE(g_voice[0]->Play(false));
  EXPECT_FALSE(g_voice[0]->IsStopped());
  plat::AdvanceVirtualTime(900);
  EXPECT_FALSE(g_voice[0]->IsStopped());  // one second of sound
  // Stopped at the boundary after its last segment: 6 segments of 3/16 s.
  plat::AdvanceVirtualTime(400);
  EXPECT_TRUE(g_voice[0]->IsStopped());
}

TEST_F(ChannelTest, VolumeAboveOneHundredIsRefusedByTheStream) {
  CBgmChannel* bgm = StartMusic("tone.ogg", 40, true);
  EXPECT_EQ(StreamVolume(bgm), PercentToHundredthsDb(40));
  bgm->SetVolume(120);
  EXPECT_EQ(StreamVolume(bgm), PercentToHundredthsDb(40));
  EXPECT_EQ(g_bgmVolume, 120);
  bgm->SetVolume(0);
  EXPECT_EQ(StreamVolume(bgm), -10000);
  // The next track starts at the class volume.
  DeleteAll();
  g_bgm = new CBgmChannel;
  ASSERT_TRUE(g_bgm->Load(FakeWindow(), "tone.ogg"));
  ASSERT_TRUE(g_bgm->Play(true));
  EXPECT_EQ(StreamVolume(g_bgm), -10000);
  CBgmChannel::SetDefaultVolume(30);
  CSeChannel::SetDefaultVolume(31);
  CVoiceChannel::SetDefaultVolume(32);
  EXPECT_EQ(g_bgmVolume, 30);
  EXPECT_EQ(g_seVolume, 31);
  EXPECT_EQ(g_voiceVolume, 32);
  EXPECT_EQ(StreamVolume(g_bgm), -10000);  // no channel touched
}

TEST_F(ChannelTest, FadeInRisesToItsTargetAndStopsItsTimer) {
  g_bgm = new CBgmChannel;
  ASSERT_TRUE(g_bgm->Load(FakeWindow(), "tone.ogg"));
  g_bgmFadeTarget = 50;
  g_bgm->SetVolume(0);
  EXPECT_EQ(g_bgm->FadeIn(2000), 0);
  ASSERT_TRUE(g_bgm->Play(true));
  EXPECT_EQ(StreamVolume(g_bgm), -10000);
  struct Step {
    uint32_t at;  // ms since the fade began
    int level;
  } steps[] = {{20, 0}, {40, 1}, {500, 12}, {1000, 25}, {1500, 37}, {1980, 49}, {2000, 50}};
  uint32_t now = 0;
  for (const Step& s : steps) {
    plat::AdvanceVirtualTime(s.at - now);
    now = s.at;
    EXPECT_EQ(StreamVolume(g_bgm), PercentToHundredthsDb(s.level)) << s.at;
  }
  EXPECT_TRUE(g_bgm->FadeRunning());
  plat::AdvanceVirtualTime(60);
  EXPECT_EQ(g_bgmVolume, 50);
  EXPECT_FALSE(g_bgm->FadeRunning());
  EXPECT_EQ(StreamVolume(g_bgm), -602);
}

TEST_F(ChannelTest, FadeOutEndsSilentStillPlayingWithTheClassVolumeKept) {
  CBgmChannel* bgm = StartMusic("tone.ogg", 80, true);
  EXPECT_EQ(bgm->FadeOut(1000), 0);
  plat::AdvanceVirtualTime(500);
  EXPECT_EQ(StreamVolume(bgm), PercentToHundredthsDb(40));
  plat::AdvanceVirtualTime(550);
  EXPECT_EQ(StreamVolume(bgm), -10000);
  EXPECT_FALSE(bgm->FadeRunning());
  EXPECT_EQ(g_bgmVolume, 80);
  EXPECT_TRUE(bgm->Stream()->IsPlaying());
}

TEST_F(ChannelTest, ShortAndZeroFadesComplete) {
  g_se[1] = new CSeChannel;
  ASSERT_TRUE(g_se[1]->Load("click.ogg"));
  g_se[1]->SetVolume(60);
  ASSERT_TRUE(g_se[1]->Play(true));
  // Zero: ends at its first step; the timer goes at its next tick.
  EXPECT_EQ(g_se[1]->FadeOut(0), 0);
  EXPECT_EQ(StreamVolume(g_se[1]), -10000);
  plat::AdvanceVirtualTime(1);
  EXPECT_FALSE(g_se[1]->FadeRunning());
  g_seFadeTarget = 60;
  EXPECT_EQ(g_se[1]->FadeIn(0), 0);
  EXPECT_EQ(StreamVolume(g_se[1]), PercentToHundredthsDb(60));
  // 50 ms: a 1 ms period.
  EXPECT_EQ(g_se[1]->FadeOut(50), 0);
  plat::AdvanceVirtualTime(25);
  EXPECT_EQ(StreamVolume(g_se[1]), PercentToHundredthsDb(30));
  plat::AdvanceVirtualTime(30);
  EXPECT_EQ(StreamVolume(g_se[1]), -10000);
  EXPECT_FALSE(g_se[1]->FadeRunning());
  // A target of 0 ends too, once its time is over.
  g_seFadeTarget = 0;
  EXPECT_EQ(g_se[1]->FadeIn(100), 0);
  plat::AdvanceVirtualTime(120);
  EXPECT_FALSE(g_se[1]->FadeRunning());
  EXPECT_EQ(g_seVolume, 0);
}

TEST_F(ChannelTest, ANewFadeReplacesTheOldTimer) {
  CBgmChannel* bgm = StartMusic("tone.ogg", 100, true);
  g_bgmFadeTarget = 100;
  ASSERT_EQ(bgm->FadeOut(1000), 0);
  plat::AdvanceVirtualTime(300);
  EXPECT_EQ(StreamVolume(bgm), PercentToHundredthsDb(70));
  ASSERT_EQ(bgm->FadeIn(400), 0);  // a 4 ms period against the old 10 ms
  for (uint32_t t = 4; t <= 396; t += 4) {
    plat::AdvanceVirtualTime(4);
    ASSERT_EQ(StreamVolume(bgm), PercentToHundredthsDb(int(t * 100 / 400))) << t;
  }
}

TEST_F(ChannelTest, AMutedClassPlaysAndFadesNothingUntilUnmuted) {
  struct Kind {
    const char* name;
    void (*mute)(bool);
    CSoundChannel* (*make)();
    bool (*play)(CSoundChannel*);
    int (*fade)(CSoundChannel*);  // -2: the class has no fades
  } kinds[] = {
      {"music", CBgmChannel::SetMute,
       [] { auto* c = new CBgmChannel; EXPECT_TRUE(c->Load(FakeWindow(), "tone.ogg")); return static_cast<CSoundChannel*>(c); },
       [](CSoundChannel* c) { return static_cast<CBgmChannel*>(c)->Play(true); },
       [](CSoundChannel* c) { return static_cast<CBgmChannel*>(c)->FadeOut(500); }},
      {"effect", CSeChannel::SetMute,
       [] { auto* c = new CSeChannel; EXPECT_TRUE(c->Load("click.ogg")); return static_cast<CSoundChannel*>(c); },
       [](CSoundChannel* c) { return static_cast<CSeChannel*>(c)->Play(true); },
       [](CSoundChannel* c) { return static_cast<CSeChannel*>(c)->FadeIn(500); }},
      {"voice", CVoiceChannel::SetMute,
       [] { auto* c = new CVoiceChannel; EXPECT_TRUE(c->Load("hello.ogg")); return static_cast<CSoundChannel*>(c); },
       [](CSoundChannel* c) { return static_cast<CVoiceChannel*>(c)->Play(false); },
       [](CSoundChannel*) { return -2; }},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    k.mute(true);
    CSoundChannel* c = k.make();
    EXPECT_TRUE(k.play(c));  // reported as done, nothing started
    EXPECT_FALSE(c->Stream()->IsPlaying());
    const int fade = k.fade(c);
    if (fade != -2) {
      EXPECT_EQ(fade, -1);
      EXPECT_FALSE(static_cast<CFadingChannel*>(c)->FadeRunning());
      EXPECT_EQ(static_cast<CFadingChannel*>(c)->RestartFade(20), -1);
    }
    k.mute(false);
    EXPECT_TRUE(k.play(c));
    EXPECT_TRUE(c->Stream()->IsPlaying());
    if (fade != -2) {
      EXPECT_EQ(k.fade(c), 0);
      static_cast<CFadingChannel*>(c)->StopFade();
    }
    delete c;
  }
  EXPECT_EQ(g_bgmEnabled, 1);
  EXPECT_EQ(g_seEnabled, 1);
  EXPECT_EQ(g_voiceEnabled, 1);
}

TEST_F(ChannelTest, ARestartedFadeKeepsItsCourseOnANewTimer) {
  CBgmChannel* bgm = StartMusic("tone.ogg", 100, true);
  EXPECT_EQ(bgm->RestartFade(20), -1);  // no fade in progress
  EXPECT_FALSE(bgm->FadeRunning());
  ASSERT_EQ(bgm->FadeOut(1000), 0);
  plat::AdvanceVirtualTime(300);
  EXPECT_EQ(StreamVolume(bgm), PercentToHundredthsDb(70));
  // The fade is stopped and started again: its clock is the original one.
  bgm->StopFade();
  plat::AdvanceVirtualTime(200);
  EXPECT_EQ(StreamVolume(bgm), PercentToHundredthsDb(70));
  ASSERT_EQ(bgm->RestartFade(20), 0);
  EXPECT_TRUE(bgm->FadeRunning());
  plat::AdvanceVirtualTime(10);
  EXPECT_EQ(StreamVolume(bgm), PercentToHundredthsDb(49));
  plat::AdvanceVirtualTime(200);
  EXPECT_EQ(StreamVolume(bgm), PercentToHundredthsDb(29));
  plat::AdvanceVirtualTime(520);
  EXPECT_EQ(StreamVolume(bgm), -10000);
  EXPECT_FALSE(bgm->FadeRunning());
  EXPECT_EQ(bgm->RestartFade(20), -1);  // it ended
  EXPECT_EQ(g_bgmVolume, 100);
}

TEST_F(ChannelTest, DeletingAChannelStopsItsFade) {
  for (int i = 0; i < 3; ++i) {
    g_se[i] = new CSeChannel;
    ASSERT_TRUE(g_se[i]->Load("click.ogg"));
    g_se[i]->Play(true);
    ASSERT_EQ(g_se[i]->FadeOut(1000), 0);
  }
  plat::AdvanceVirtualTime(100);
  // One by the protocol, the others without it: no tick may reach them.
  g_se[0]->StopFade();
  delete g_se[0];
  delete g_se[1];
  delete g_se[2];
  g_se[0] = g_se[1] = g_se[2] = nullptr;
  plat::AdvanceVirtualTime(2000);
}

// The same on the real clock, where a tick can be running on the timer
// thread while the channel is torn down: a 100 ms fade (a 1 ms period) and a
// delete without stopping it 0.2 to 1.7 ms later. Run under ThreadSanitizer.
TEST_F(ChannelTest, DeletingDuringARunningTickIsSafe) {
  ASSERT_NO_FATAL_FAILURE(ReopenOnTheRealClock());
  std::mt19937 rng(11);
  for (int round = 0; round < 300; ++round) {
    CFadingChannel* c;
    if (round % 2) {
      auto* se = new CSeChannel;
      se->Load("click.ogg");
      c = se;
    } else {
      auto* bgm = new CBgmChannel;
      bgm->Load(FakeWindow(), "tone.ogg");
      c = bgm;
    }
    if (round % 3) c->FadeIn(100);
    else c->FadeOut(100);
    std::this_thread::sleep_for(std::chrono::microseconds(200 + rng() % 1500));
    delete c;
  }
}

TEST_F(ChannelTest, NoBufferForAnOpenedFileIsReportedWithItsPath) {
  Put("se/surround.ogg", soundtest::EncodeOrDie(oggenc::Tone(440, 4410, 44100, 3)));
  CSeChannel se;
  EXPECT_FALSE(se.Load("surround.ogg"));
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_EQ(plat::RecordedBoxes()[0].text,
            "\"C:\\GAME\\se\\surround.ogg\"\x82\xCC" "SoundBuffer\x82\xF0\x8D\xEC\x82\xEA\x82\xC8\x82\xA9\x82\xC1\x82\xBD");
  EXPECT_EQ(plat::RecordedBoxes()[0].caption, "Error:OggOpen");
  EXPECT_TRUE(se.IsStopped());
  EXPECT_FALSE(se.Start(0));
}

TEST_F(ChannelTest, WithoutADeviceTheGameRunsSilent) {
  g_soundDevice.Release();
  EXPECT_FALSE(InitDirectSound(nullptr));
  plat::SetHeadlessAudioFails(true);
  EXPECT_FALSE(InitDirectSound(FakeWindow()));
  ASSERT_EQ(plat::RecordedBoxes().size(), 1u);
  EXPECT_EQ(plat::RecordedBoxes()[0].text, "DirectSound\x8F\x89\x8A\xFA\x89\xBB\x8E\xB8\x94\x73");
  EXPECT_EQ(plat::RecordedBoxes()[0].caption, "error");
  CVoiceChannel voice;
  EXPECT_FALSE(voice.Load("hello.ogg"));
  EXPECT_TRUE(voice.Decoder()->IsOpen());
  EXPECT_FALSE(voice.Play(false));
  EXPECT_TRUE(voice.IsStopped());
  CBgmChannel bgm;
  EXPECT_FALSE(bgm.Load(FakeWindow(), "tone.ogg"));
  EXPECT_EQ(bgm.FadeIn(100), 0);
  plat::AdvanceVirtualTime(200);
  EXPECT_FALSE(bgm.FadeRunning());
  EXPECT_EQ(plat::RecordedBoxes().size(), 1u);
  // A later start finds the device (the frame creates it once).
  EXPECT_TRUE(InitDirectSound(FakeWindow()));
  EXPECT_EQ(plat::RecordedBoxes().size(), 1u);
}

// Writes interleaved stereo as a 16-bit WAV file.
void WriteWav(const std::string& path, const std::vector<int16_t>& pcm) {
  std::vector<uint8_t> w(44 + pcm.size() * 2);
  auto put32 = [&](size_t at, uint32_t v) { std::memcpy(&w[at], &v, 4); };
  auto put16 = [&](size_t at, uint16_t v) { std::memcpy(&w[at], &v, 2); };
  std::memcpy(&w[0], "RIFF", 4);
  put32(4, uint32_t(w.size() - 8));
  std::memcpy(&w[8], "WAVEfmt ", 8);
  put32(16, 16);
  put16(20, 1);
  put16(22, 2);
  put32(24, 44100);
  put32(28, 44100 * 4);
  put16(32, 4);
  put16(34, 16);
  std::memcpy(&w[36], "data", 4);
  put32(40, uint32_t(pcm.size() * 2));
  std::memcpy(&w[44], pcm.data(), pcm.size() * 2);
  soundtest::WriteBytes(path, w);
}

// Music at 50 %, an effect on top, then a fade-out, rendered and measured
// as a listener would: levels in windows of the mixed output.
TEST_F(ChannelTest, AShortMixSoundsAsItShould) {
  plat::SetHeadlessAudioKeep(true);
  plat::TakeHeadlessAudio();
  StartMusic("tone.ogg", 50, true);  // tone peak 0.5 full scale
  plat::AdvanceVirtualTime(1000);
  g_se[1] = new CSeChannel;
  ASSERT_TRUE(g_se[1]->Load("click.ogg"));  // 0.1 s of noise
  g_se[1]->SetVolume(100);
  ASSERT_TRUE(g_se[1]->Play(false));
  plat::AdvanceVirtualTime(1000);
  ASSERT_EQ(g_bgm->FadeOut(1000), 0);
  plat::AdvanceVirtualTime(1200);
  const std::vector<int16_t> out = plat::TakeHeadlessAudio();
  ASSERT_EQ(out.size(), size_t(3.2 * 44100) * 2);
  const char* dir = std::getenv("KORV_BINARY_DIR");
  // Kept for a person to listen to.
  WriteWav(std::string(dir ? dir : "/tmp") + "/korv_sound_mix.wav", out);

  // The tone alone at 50 % has a peak of 0.25 and an RMS of 0.25 / sqrt(2);
  // uniform noise of peak 0.2 adds an RMS of 0.2 / sqrt(3) on top.
  const double toneRms = 0.25 / std::sqrt(2.0);
  const double withNoise = std::sqrt(toneRms * toneRms + 0.04 / 3);
  struct Window {
    const char* what;
    double from, to;  // seconds
    double rms, peak, tolerance;
  } windows[] = {
      {"music alone", 0.1, 0.9, toneRms, 0.25, 0.01},
      {"music and effect", 1.0, 1.09, withNoise, 0.45, 0.01},
      {"music again", 1.2, 1.9, toneRms, 0.25, 0.01},
      {"half-way down", 2.45, 2.55, toneRms / 2, 0.125, 0.02},
      {"faded out", 3.05, 3.2, 0.0, 0.0, 0.0005},
  };
  for (const Window& w : windows) {
    for (int ch = 0; ch < 2; ++ch) {
      const soundtest::Level l =
          soundtest::Measure(out, size_t(w.from * 44100), size_t(w.to * 44100), ch);
      std::printf("%-18s ch%d rms %.4f peak %.4f\n", w.what, ch, l.rms, l.peak);
      EXPECT_NEAR(l.rms, w.rms, w.tolerance) << w.what;
      // Peaks of noise vary; only the clean windows pin them down.
      if (w.peak < 0.3) EXPECT_NEAR(l.peak, w.peak, 2 * w.tolerance) << w.what;
      else EXPECT_GT(l.peak, w.peak) << w.what;
    }
  }
}

// Fades, starts and deletes from the main thread while the clock's thread
// mixes and ticks fades and the feeders refill: run under ThreadSanitizer.
TEST_F(ChannelTest, ManyChannelsComeAndGoDuringFades) {
  ASSERT_NO_FATAL_FAILURE(ReopenOnTheRealClock());
  std::mt19937 rng(7);
  for (int round = 0; round < 40; ++round) {
    const int slot = int(rng() % kSeChannels);
    if (g_se[slot]) {
      g_se[slot]->StopFade();
      g_se[slot]->Stop();
      delete g_se[slot];
    }
    g_se[slot] = new CSeChannel;
    g_se[slot]->Load("click.ogg");
    g_se[slot]->Prepare();
    g_se[slot]->SetVolume(int(rng() % 101));
    g_se[slot]->Play(rng() % 2 == 0);
    if (rng() % 2) g_se[slot]->FadeOut(rng() % 200);
    else g_se[slot]->FadeIn(rng() % 200);
    const int v = int(rng() % kVoiceChannels);
    delete g_voice[v];  // voices are deleted without a fade to stop
    g_voice[v] = new CVoiceChannel;
    g_voice[v]->Load("hello.ogg");
    g_voice[v]->Play(false);
    if (round % 8 == 0) {
      if (g_bgm) g_bgm->StopFade();
      delete g_bgm;
      g_bgm = new CBgmChannel;
      g_bgm->Load(FakeWindow(), "tone.ogg");
      g_bgm->FadeIn(100);
      g_bgm->Play(true);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(rng() % 15));
  }
  DeleteAll();
  EXPECT_TRUE(plat::RecordedBoxes().empty());
}

}  // namespace
