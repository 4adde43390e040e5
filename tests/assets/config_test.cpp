#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "app/config_load.h"
#include "platform/hostfs.h"
#include "screens/cg_gallery.h"
#include "temp_game.h"

namespace {

std::string Image(const SConfigData& c) {
  return std::string(reinterpret_cast<const char*>(&c), sizeof c);
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::CreateDir("C:\\GAME\\save"));
    ResetConfig();
  }
  void TearDown() override { ResetConfig(); }
  std::string FileBytes() const { return game.Read("Game/save/Config.dat"); }
  TempGame game;
};

TEST_F(ConfigTest, FirstStartGivesDefaults) {
  g_config.textSpeed = 3;
  EXPECT_FALSE(LoadConfig());
  EXPECT_EQ(g_config.fullScreen, 0);
  EXPECT_EQ(g_config.textSpeed, 50);
  EXPECT_EQ(g_config.autoMode, 0);
  EXPECT_EQ(g_config.windowOpacity, 40);
  EXPECT_EQ(g_config.rightClickAction, 1);
  EXPECT_EQ(g_config.stopVoiceOnAdvance, 1);
  EXPECT_EQ(g_config.bgmVolume, 50);
  EXPECT_EQ(g_config.seVolume, 50);
  EXPECT_EQ(g_config.autoSpeed, 50);
  for (uint8_t v : g_config.voiceVolume) EXPECT_EQ(v, 50);
  // Everything else is zero.
  SConfigData zeroed = g_config;
  zeroed.textSpeed = zeroed.bgmVolume = zeroed.seVolume = zeroed.autoSpeed = 0;
  zeroed.rightClickAction = zeroed.stopVoiceOnAdvance = zeroed.windowOpacity = 0;
  std::memset(zeroed.voiceVolume, 0, sizeof zeroed.voiceVolume);
  EXPECT_EQ(Image(zeroed), std::string(sizeof zeroed, '\0'));
}

TEST_F(ConfigTest, SaveThenLoadGivesTheSameBlock) {
  g_config.fullScreen = 1;
  g_config.textSpeed = 77;
  g_config.voiceVolume[27] = 3;
  g_config.choiceTaken[99][3] = 1;
  g_config.persistFlags[7] = 0xAB;
  g_config.readFlags[0] = 1;
  g_config.readFlags[59999] = 1;
  g_config.debugReadFlags[279] = 1;
  SConfigData saved = g_config;
  ASSERT_TRUE(SaveConfig());
  EXPECT_TRUE(std::filesystem::exists(game.root() + "/save/Config.dat"));
  EXPECT_EQ(FileBytes(), Image(saved));
  ResetConfig();
  EXPECT_TRUE(LoadConfig());
  EXPECT_EQ(Image(g_config), Image(saved));
}

TEST_F(ConfigTest, ShortAndLongFiles) {
  // 100 bytes: the settings and the first choices come from the file, the
  // rest of the block keeps its defaults.
  std::string shortFile(100, '\x01');
  game.Write("Game/save/Config.dat", shortFile);
  EXPECT_TRUE(LoadConfig());
  EXPECT_EQ(g_config.textSpeed, 1);
  EXPECT_EQ(g_config.windowOpacity, 1);
  EXPECT_EQ(g_config.choiceTaken[0][0], 1);
  EXPECT_EQ(g_config.choiceTaken[11][3], 1);  // offset 99
  EXPECT_EQ(g_config.choiceTaken[12][0], 0);  // offset 100
  EXPECT_EQ(g_config.readFlags[0], 0);
  EXPECT_EQ(g_config.debugReadFlags[0], 0);

  // A longer file: the bytes after the block are ignored.
  std::string longFile(sizeof(SConfigData) + 500, '\x02');
  game.Write("Game/save/Config.dat", longFile);
  EXPECT_TRUE(LoadConfig());
  EXPECT_EQ(g_config.debugReadFlags[279], 2);
  EXPECT_EQ(g_config.readFlags[123], 2);
}

TEST_F(ConfigTest, OutOfRangeSettingsAreClamped) {
  SConfigData c{};
  std::memset(&c, 0xFF, sizeof c);
  c.bgmVolume = 100;  // in range stays
  c.seVolume = 0;
  game.Write("Game/save/Config.dat", Image(c));
  ASSERT_TRUE(LoadConfig());
  struct Case {
    const char* field;
    int value, expected;
  } cases[] = {
      {"textSpeed", g_config.textSpeed, 100},
      {"bgmVolume", g_config.bgmVolume, 100},
      {"seVolume", g_config.seVolume, 0},
      {"voiceVolume[0]", g_config.voiceVolume[0], 100},
      {"voiceVolume[27]", g_config.voiceVolume[27], 100},
      {"autoSpeed", g_config.autoSpeed, 100},
      {"rightClickAction", g_config.rightClickAction, 2},
      {"windowOpacity", g_config.windowOpacity, 100},
      {"savePage", g_config.savePage, 5},
      {"loadPage", g_config.loadPage, 5},
      {"cgPage", g_config.cgPage, 0},
      // Flags and flag areas are taken as they come.
      {"fullScreen", g_config.fullScreen, 0xFF},
      {"persistByte", g_config.persistByte, 0xFF},
      {"readFlags[5]", g_config.readFlags[5], 0xFF},
  };
  for (const Case& k : cases) EXPECT_EQ(k.value, k.expected) << k.field;
}

TEST_F(ConfigTest, AStoredGalleryPageLoadsAsTheGalleryReadsIt) {
  struct Case {
    uint8_t stored, loaded;
  } cases[] = {{0, 0}, {1, 1}, {2, 0}, {5, 0}, {0xFF, 0}};
  for (const Case& k : cases) {
    SConfigData c = DefaultConfig();
    c.cgPage = k.stored;
    game.Write("Game/save/Config.dat", Image(c));
    ASSERT_TRUE(LoadConfig());
    EXPECT_EQ(g_config.cgPage, k.loaded) << int(k.stored);
    EXPECT_EQ(CCgGallery::PageFromConfig(k.stored), k.loaded) << int(k.stored);
  }
}

// Runs fn in a child process and returns its exit status (or the signal).
template <typename Fn>
int InChild(Fn fn, int killAfterMs = -1) {
  fflush(nullptr);
  pid_t pid = fork();
  if (pid == 0) _exit(fn());
  if (killAfterMs >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

TEST_F(ConfigTest, FailedWriteKeepsTheOldFile) {
  g_config.textSpeed = 11;
  ASSERT_TRUE(SaveConfig());
  std::string old = FileBytes();
  int status = InChild([] {
    // Files may not grow past 1 KB: the temporary file's write fails.
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    g_config.textSpeed = 22;
    return SaveConfig() ? 1 : 0;
  });
  EXPECT_EQ(status, 0) << "SaveConfig reported success";
  EXPECT_EQ(FileBytes(), old);
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(game.root() + "/save")) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "a temporary file was left";
}

TEST_F(ConfigTest, KillDuringSaveLeavesOneWholeVersion) {
  std::memset(g_config.readFlags, 'A', sizeof g_config.readFlags);
  ASSERT_TRUE(SaveConfig());
  const std::string a = FileBytes();
  std::memset(g_config.readFlags, 'B', sizeof g_config.readFlags);
  const std::string b = Image(g_config);
  for (int delay : {5, 20, 45}) {
    int status = InChild(
        [] {
          for (int i = 0;; ++i) {
            std::memset(g_config.readFlags, i % 2 ? 'A' : 'B', sizeof g_config.readFlags);
            SaveConfig();
          }
          return 0;
        },
        delay);
    EXPECT_EQ(status, 1000 + SIGKILL);
    std::string now = FileBytes();
    EXPECT_TRUE(now == a || now == b) << "after " << delay << " ms: " << now.size() << " bytes";
  }
}

}  // namespace
