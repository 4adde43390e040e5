/*
 * Runs the game in the harness with the demo art and saves frames of a message in window styles 0,
 * 1 and 2, for looking at rather than comparing. Each style repeats one path: assemble a short
 * script, hand it to the engine, restart script mode at step 0, run until the message reaches step
 * 3, then save. The styles share one engine and its global pictures and font, so each part first
 * changes what the one before left behind. The test's own assertions cover only writing the art
 * and assembling the scripts.
 */
#include "message_run.h"
#include "gfx/glyph_font.h"
#include "gfx/blt.h"
#include <cstdio>
TEST(Look, Styles) {
  harness::Options o;
  o.setup = [](const std::string& dir) {
    std::string error;
    ASSERT_TRUE(demo_window::WriteWindowArt(dir, demo_window::Look::kDemo, &error)) << error;
  };
  harness::GameRun run(o);
  g_config.textSpeed = 100; g_config.windowOpacity = 30; g_config.skipAll = 1;
  for (int slot : {CDIB_SCREEN, CDIB_BACK_BUFFER}) {
    CDib* d = cdib[slot];
    // An opaque gradient, red growing to the right and green downwards over a fixed blue, so
    // see-through parts of the window show up. The pixel at (400, 300) gets red 127 and green 100,
    // that is 0xFF7F6460.
    for (int y = 0; y < 600; ++y) for (int x = 0; x < 800; ++x) d->SetPixel(x, y, 0xFF000000 | ((x * 255 / 800) << 16) | ((y * 200 / 600) << 8) | 0x60);
  }
  CScrEngine& e = *g_scrEngine;
  e.day = 3; e.backgroundShown = 1; e.backgroundIndex = 12; e.platesOn = 1;
  scrasm::AsmOutput out;
  ASSERT_TRUE(scrasm::Assemble("OP_MESSAGE \"＃ミナ\"\nOP_MESSAGE \"ようこそ、<霧<きり>の<街<まち>へ。＄ここでは声と文字が一緒に流れます。∬03\"\nOP_HALT 0,0,0\n", out)) << out.error;
  e.SetScript(out.bytes.data(), out.bytes.size(), false);
  g_app->mode = MODE_SCRIPT; e.step = 0;
  run.RunUntil([] { return g_app->mode == MODE_MESSAGE && g_scrEngine->step == 3; }, 3000);
  run.MoveTo(760, 518);
  run.RunFor(500);
  run.SaveFrames("look-style0");
  run.Click(760, 470);
  run.RunFor(800);
  run.SaveFrames("look-style0-skip");
  // vertical
  e.skipMode = 0; e.buttonActive = 0; e.pressedButton = 0; e.buttonStep = 0;
  // Goes through the addresses of the globals, so that they point at the fresh 800 by 600 pictures
  // once the old ones are deleted.
  for (CDib** d : {&g_dibWindowText, &g_dibWindowW}) { delete *d; *d = new CDib(); (*d)->Create(nullptr, 800, 600, 32); }
  g_dibWindowP->LoadFile(nullptr, "system\\window2_p.bmp");
  CDib veil; veil.LoadFile(nullptr, "system\\window2.bmp");
  BltRectAlphaLevel(cdib[CDIB_SCREEN], 0, 0, &veil, 0, 0, 800, 600, 200);
  g_glyphFont->SetFont(22, 1);
  e.windowStyle = 1; e.penX = 720;
  ASSERT_TRUE(scrasm::Assemble("OP_MESSAGE \"夜の公園は静かで、<縦書<たてが>きの文字がよく似合う。＄一行ずつ、右から左へ。\"\nOP_HALT 0,0,0\n", out)) << out.error;
  e.SetScript(out.bytes.data(), out.bytes.size(), false);
  g_app->mode = MODE_SCRIPT; e.step = 0;
  run.MoveTo(766, 480);
  run.RunUntil([] { return g_app->mode == MODE_MESSAGE && g_scrEngine->step == 3; }, 3000);
  run.RunFor(300);
  run.SaveFrames("look-style1");
  run.Click(400, 300);
  run.RunFor(100);
  // caption
  g_glyphFont->SetFont(24, 0);
  g_dibClickWait->LoadFile(nullptr, "system\\click_wait03.bmp");
  e.windowStyle = 2;
  ASSERT_TRUE(scrasm::Assemble("OP_MESSAGE \"――それは、三日目の朝のことだった。<霧<きり>はまだ晴れず、＄街はしずかに目を覚ましはじめていた。\"\nOP_HALT 0,0,0\n", out)) << out.error;
  e.SetScript(out.bytes.data(), out.bytes.size(), false);
  g_app->mode = MODE_SCRIPT; e.step = 0;
  run.RunUntil([] { return g_app->mode == MODE_MESSAGE && g_scrEngine->step == 3; }, 3000);
  run.RunFor(300);
  run.SaveFrames("look-style2");
}
