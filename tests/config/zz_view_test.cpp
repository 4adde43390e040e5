/*
 * Drives the game into config mode over four generated bitmaps, saves frames once the screen
 * reaches state 3, then clicks to reach state 12 and saves a second set. The test's own asserts
 * cover only the two states, not the look of the frames.
 */
#include <gtest/gtest.h>
#include "app/app.h"
#include "app/config.h"
#include "demo/bmp_file.h"
#include "demo/pictures.h"
#include "gfx/dib.h"
#include "harness/harness.h"
#include "scenario/scr_engine.h"
#include "screens/config_screen.h"
#include "screens/screens.h"
namespace {
void W(const std::string& dir, const std::string& rel, const char* maker) {
  demo::Picture p = demo::MakePicture(maker, {});
  demo::WriteBmp(dir + "/" + rel, *p.dib, p.bits);
}
TEST(ZzView, Frames) {
  harness::Options o;
  o.setup = [](const std::string& dir) {
    W(dir, "system/config_base.bmp", "config_base");
    W(dir, "system/config_p.bmp", "config_sheet");
    W(dir, "system/chara_v_base01.bmp", "voice_base");
    W(dir, "system/chara_v_parts.bmp", "voice_sheet");
  };
  harness::GameRun run(o);
  g_app->mode = MODE_CONFIG;
  run.MoveTo(200, 176);
  // The pointer is tested first because polling may begin before the screen object exists.
  ASSERT_TRUE(run.RunUntil([] { return g_configScreen && g_configScreen->state == 3; }, 3000));
  run.RunFor(100);
  run.SaveFrames("/tmp/cfgview-main");
  run.Click(500, 466);
  ASSERT_TRUE(run.RunUntil([] { return g_configScreen && g_configScreen->state == 12; }, 3000));
  run.MoveTo(500, 120);
  run.RunFor(100);
  run.SaveFrames("/tmp/cfgview-voice");
}
}
