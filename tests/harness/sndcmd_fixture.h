// Script sound commands on the headless sound device: a game directory with
// a few short Ogg files, and helpers that run one script and look at the
// channels it left.
#pragma once
#include <filesystem>
#include <string>

#include "assets/paths.h"
#include "harness/engine_fixture.h"
#include "oggenc/oggenc.h"
#include "sound/sound.h"

class SoundCmdTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    g_soundDevice.Release();
    ASSERT_TRUE(InitDirectSound(reinterpret_cast<HWND>(0x1000)));
    for (int kind : {PATH_BGM, PATH_SE, PATH_VOICE}) CPathTable::SetPath(kind, "C:\\GAME");
    const oggenc::Pcm half = oggenc::Tone(440, 11025, 22050, 1, 0.5);    // 0.5 s
    const oggenc::Pcm second = oggenc::Chirp(300, 900, 22050, 22050, 1);  // 1 s
    Encode(half, "bgm/bgm01.ogg");
    Encode(half, "bgm/bgm02.ogg");
    Encode(half, "se/hit.ogg");
    Encode(half, "se/rain.ogg");
    for (const char* v : {"min0001", "rei0001", "kas0001", "mob0001", "sys0001", "zzz0001"})
      Encode(second, std::string("voice/") + v + ".ogg");
    plat::ForgetDirectoryListings();
    g_bgmVolume = g_bgmFadeTarget = 50;
    g_seVolume = g_seFadeTarget = 50;
    g_voiceVolume = 50;
    g_config.bgmVolume = 80;
    g_config.seVolume = 70;
    for (int i = 0; i < 28; ++i) g_config.voiceVolume[i] = static_cast<uint8_t>(10 + i);
    e().readIndex = 5;
  }

  void TearDown() override {
    if (g_bgm) g_bgm->StopFade();
    delete g_bgm;
    g_bgm = nullptr;
    for (CSeChannel*& s : g_se) {
      if (s) s->StopFade();
      delete s;
      s = nullptr;
    }
    DeleteVoiceChannels();
    g_soundDevice.Release();
    EngineTest::TearDown();
  }

  void Encode(const oggenc::Pcm& pcm, const std::string& rel) {
    const std::filesystem::path p = std::filesystem::path(dir_) / rel;
    std::filesystem::create_directories(p.parent_path());
    ASSERT_TRUE(oggenc::EncodeFile(pcm, p.string())) << rel;
  }

  // Runs the commands, then holds; the mode they left.
  int Run(const std::string& commands) {
    Start(commands + "\nOP_HALT 0, 0, 0\n");
    RunScript();
    return g_app->mode;
  }

  void SetRead(bool read) { g_config.readFlags[e().readIndex] = read ? 1 : 0; }
  void SetCtrl(bool held) { g_mouseState->ctrlKey = held ? 1 : 0; }

  static long Volume(CSoundChannel* c) {
    long v = 1;
    if (!c || !c->Stream() || !c->Stream()->GetVolume(&v)) return 1;
    return v;
  }
  static bool Playing(CSoundChannel* c) { return c && c->Stream() && c->Stream()->IsPlaying(); }
  static bool Looping(CSoundChannel* c) { return c && c->Decoder()->GetLoopCount() == -1; }
  // Marks a playing channel so that a later look shows whether a command
  // restarted it (a new channel gets its volume from the settings).
  static void Mark(CSoundChannel* c) { c->Stream()->SetVolume(-1234); }
  static bool Marked(CSoundChannel* c) { return Volume(c) == -1234; }
};
