/*
 * Tests how the global settings block g_config is saved to and loaded from save/Config.dat, a
 * plain image of the struct. The first tests cover defaults, the round trip, the byte layout, odd
 * file lengths, failed reads and clamping, mostly by writing a file by hand, loading it and
 * looking at g_config. The last two fork a child that saves under a file size limit or is killed
 * while saving, and the parent then inspects the file left behind. The fixture gives each test its
 * own TempGame and resets g_config on both sides, since the block outlives a single test.
 */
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
#include <vector>

#include "app/config_load.h"
#include "platform/hostfs.h"
#include "screens/cg_gallery.h"
#include "temp_game.h"

namespace {

// Compares the block as raw bytes, so one check covers every field. The layout test below shows
// that the fields follow each other without gaps, which leaves no padding to differ.
std::string Image(const SConfigData& c) {
  return std::string(reinterpret_cast<const char*>(&c), sizeof c);
}

class ConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The game's C:\GAME\save is the same folder that the tests reach as Game/save through
    // TempGame and as root() + "/save" on the host.
    ASSERT_TRUE(plat::CreateDir("C:\\GAME\\save"));
    ResetConfig();
  }
  void TearDown() override { ResetConfig(); }
  std::string FileBytes() const { return game.Read("Game/save/Config.dat"); }
  TempGame game;
};

TEST_F(ConfigTest, FirstStartGivesDefaults) {
  // Set away from its default of 50, so the test also shows that a load without a file overwrites
  // what was in memory.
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
  // Clears the fields whose defaults are not zero in a copy; whatever byte is still set afterwards
  // is an unexpected default.
  zeroed.textSpeed = zeroed.bgmVolume = zeroed.seVolume = zeroed.autoSpeed = 0;
  zeroed.rightClickAction = zeroed.stopVoiceOnAdvance = zeroed.windowOpacity = 0;
  std::memset(zeroed.voiceVolume, 0, sizeof zeroed.voiceVolume);
  EXPECT_EQ(Image(zeroed), std::string(sizeof zeroed, '\0'));
}

TEST_F(ConfigTest, SaveThenLoadGivesTheSameBlock) {
  g_config.fullScreen = 1;
  g_config.textSpeed = 77;
  // The array entries set here are mostly the last ones, such as voice 27 and choice 99/3, so a
  // block cut short on the way would show.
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
  // Wiped between save and load, so the values compared next can only have come from the file.
  ResetConfig();
  EXPECT_TRUE(LoadConfig());
  EXPECT_EQ(Image(g_config), Image(saved));
}

// The file's layout, from its own table of offsets rather than the struct:
// a file with its own value at the first and the last byte of every field
// loads into the fields of those names and saves back byte for byte.
TEST_F(ConfigTest, EveryFieldSitsAtItsOffsetInTheFile) {
  struct Field {
    const char* name;
    size_t offset, size;
    // Points into the global block itself, which keeps its address, so the table built before
    // LoadConfig reads the loaded values afterwards.
    const uint8_t* first;  // the field in g_config
    uint8_t value;         // at its first byte; value + 50 at its last
  };
  const SConfigData& c = g_config;
  // The paged and three-way settings take values inside their ranges, the
  // rest values no other field has.
  const Field fields[] = {
      {"fullScreen", 0x00, 1, &c.fullScreen, 10},
      {"textSpeed", 0x01, 1, &c.textSpeed, 11},
      {"skipAll", 0x02, 1, &c.skipAll, 12},
      {"spareOption1", 0x03, 1, &c.spareOption1, 13},
      {"bgmVolume", 0x04, 1, &c.bgmVolume, 14},
      {"seVolume", 0x05, 1, &c.seVolume, 15},
      {"voiceGroup2Off", 0x06, 1, &c.voiceGroup2Off, 16},
      {"voiceGroup1Off", 0x07, 1, &c.voiceGroup1Off, 17},
      {"voiceVolume", 0x08, 28, c.voiceVolume, 18},
      {"persistByte", 0x24, 1, &c.persistByte, 19},
      {"noTransitions", 0x25, 1, &c.noTransitions, 20},
      {"spareOption2", 0x26, 1, &c.spareOption2, 21},
      {"noScreenEffects", 0x27, 1, &c.noScreenEffects, 22},
      {"bgmOff", 0x28, 1, &c.bgmOff, 23},
      {"seOff", 0x29, 1, &c.seOff, 24},
      {"voiceOff", 0x2a, 1, &c.voiceOff, 25},
      {"cursorToButtons", 0x2b, 1, &c.cursorToButtons, 26},
      {"autoSpeed", 0x2c, 1, &c.autoSpeed, 27},
      {"autoMode", 0x2d, 1, &c.autoMode, 28},
      {"rightClickAction", 0x2e, 1, &c.rightClickAction, 2},
      {"stopVoiceOnAdvance", 0x2f, 1, &c.stopVoiceOnAdvance, 29},
      {"windowOpacity", 0x30, 1, &c.windowOpacity, 30},
      {"savePage", 0x31, 1, &c.savePage, 3},
      {"loadPage", 0x32, 1, &c.loadPage, 4},
      {"cgPage", 0x33, 1, &c.cgPage, 1},
      {"choiceTaken", 0x34, 400, &c.choiceTaken[0][0], 31},
      {"sceneUnlocked", 0x1c4, 20, c.sceneUnlocked, 32},
      {"persistFlags", 0x1d8, 8, c.persistFlags, 33},
      {"reserved", 0x1e0, 2, c.reserved, 34},
      {"cgSeen", 0x1e2, 192, &c.cgSeen[0][0], 35},
      {"readFlags", 0x2a2, 60000, c.readFlags, 36},
      {"debugReadFlags", 0xed02, 280, c.debugReadFlags, 37},
  };
  // The last field starts at 0xed02 = 60674 and is 280 bytes long, which gives 60954.
  constexpr size_t kFileSize = 60954;
  std::string file(kFileSize, '\0');
  size_t next = 0;
  for (const Field& f : fields) {
    // Guards the table itself: a gap or overlap between two rows fails here. For example,
    // voiceVolume at 0x08 with 28 bytes must be followed by a field at 0x24.
    ASSERT_EQ(f.offset, next) << f.name << ": the fields follow each other";
    file[f.offset] = static_cast<char>(f.value);
    // The values must survive clamping, or the file would not save back unchanged: voiceVolume
    // gets 18 and 68, both within its limit of 100.
    if (f.size > 1) file[f.offset + f.size - 1] = static_cast<char>(f.value + 50);
    next = f.offset + f.size;
  }
  ASSERT_EQ(next, kFileSize);
  game.Write("Game/save/Config.dat", file);
  ASSERT_TRUE(LoadConfig());
  for (const Field& f : fields) {
    EXPECT_EQ(f.first[0], f.value) << f.name;
    if (f.size > 1) {
      EXPECT_EQ(f.first[f.size - 1], f.value + 50) << f.name;
    }
  }
  ASSERT_TRUE(SaveConfig());
  // Comparing inside EXPECT_TRUE keeps a failure from printing two strings of about 60 KB.
  EXPECT_TRUE(FileBytes() == file) << "the block saves back as it was read";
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
  // Choices start at offset 0x34 = 52 with four bytes a row, so this one is at 52 + 11 * 4 + 3 =
  // 99, the last byte in the file.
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

// A read that fails, part-way or at once, leaves the defaults, never the
// bytes it got.
TEST_F(ConfigTest, AFailedReadStartsFromTheDefaults) {
  const SConfigData defaults = DefaultConfig();
  std::vector<uint8_t> partial(200, 0xEE);
  // The final false marks the read as failed, so even the 200 bytes that did arrive must be
  // dropped.
  ApplyConfigBytes(partial.data(), partial.size(), false);
  EXPECT_EQ(Image(g_config), Image(defaults));
  // A settings file that cannot be read (a folder in its place).
  std::filesystem::create_directories(game.root() + "/save/Config.dat");
  // The folder was made through std::filesystem, behind the platform layer's back, so its
  // remembered listings have to go before the path is looked up.
  plat::ForgetDirectoryListings();
  // Dirties the block first; otherwise defaults left over from the step above would pass the check
  // below.
  g_config.textSpeed = 0xEE;
  g_config.readFlags[7] = 1;
  EXPECT_FALSE(ReadConfigFile());
  EXPECT_EQ(Image(g_config), Image(defaults));
}

TEST_F(ConfigTest, OutOfRangeSettingsAreClamped) {
  SConfigData c{};
  // Every byte is 0xFF, so each limited field is over its range unless it is set again below.
  std::memset(&c, 0xFF, sizeof c);
  c.bgmVolume = 100;  // in range stays
  c.seVolume = 0;
  game.Write("Game/save/Config.dat", Image(c));
  ASSERT_TRUE(LoadConfig());
  // The table copies the values out of g_config as it is built, so it has to come after
  // LoadConfig.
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

// Only pages 0 and 1 are kept; anything else becomes 0 rather than the nearest page. The loader
// and PageFromConfig each apply this rule and have to agree.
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
  // Flushed before the fork, or output still buffered would exist in both processes and could be
  // printed twice.
  fflush(nullptr);
  pid_t pid = fork();
  // The child leaves through _exit, so it never returns into the test runner and runs no exit
  // handlers.
  if (pid == 0) _exit(fn());
  if (killAfterMs >= 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(killAfterMs));
    kill(pid, SIGKILL);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // An exit status is at most 255, so adding 1000 keeps a signal apart from it: SIGKILL (9) comes
  // back as 1009.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
}

TEST_F(ConfigTest, FailedWriteKeepsTheOldFile) {
  g_config.textSpeed = 11;
  ASSERT_TRUE(SaveConfig());
  std::string old = FileBytes();
  int status = InChild([] {
    // Files may not grow past 1 KB: the temporary file's write fails.
    signal(SIGXFSZ, SIG_IGN);
    // With SIGXFSZ ignored, a write past this limit returns an error instead of killing the child,
    // which lets SaveConfig report the failure.
    rlimit limit{1024, 1024};
    setrlimit(RLIMIT_FSIZE, &limit);
    // Changes only the child's copy of g_config; the file is the one thing the two processes share
    // here.
    g_config.textSpeed = 22;
    return SaveConfig() ? 1 : 0;
  });
  EXPECT_EQ(status, 0) << "SaveConfig reported success";
  EXPECT_EQ(FileBytes(), old);
  // Counts the regular files left in the folder; Config.dat alone makes 1.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(game.root() + "/save")) files += e.is_regular_file();
  EXPECT_EQ(files, 1) << "a temporary file was left";
}

TEST_F(ConfigTest, KillDuringSaveLeavesOneWholeVersion) {
  // The two versions differ in all 60000 read flags, so a file mixing old and new data, or cut
  // short, equals neither.
  std::memset(g_config.readFlags, 'A', sizeof g_config.readFlags);
  ASSERT_TRUE(SaveConfig());
  const std::string a = FileBytes();
  std::memset(g_config.readFlags, 'B', sizeof g_config.readFlags);
  // Never saved by the parent: it is built in memory as the file a completed child save would
  // leave.
  const std::string b = Image(g_config);
  // Several delays let the kill land at different moments of the save loop.
  for (int delay : {5, 20, 45}) {
    int status = InChild(
        [] {
          for (int i = 0;; ++i) {
            std::memset(g_config.readFlags, i % 2 ? 'A' : 'B', sizeof g_config.readFlags);
            SaveConfig();
          }
          // Never reached, but it gives the lambda the int result that InChild passes to _exit.
          return 0;
        },
        delay);
    // Shows that the child was still in its loop when the signal came and had not ended by itself.
    EXPECT_EQ(status, 1000 + SIGKILL);
    std::string now = FileBytes();
    EXPECT_TRUE(now == a || now == b) << "after " << delay << " ms: " << now.size() << " bytes";
  }
}

}  // namespace
