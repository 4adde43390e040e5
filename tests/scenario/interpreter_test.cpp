#include <algorithm>
#include <cstring>

#include "harness/engine_fixture.h"
#include "scenario/scr_opcodes.h"

namespace {

using InterpreterTest = EngineTest;

TEST_F(InterpreterTest, EachInlineCommandTakesOneTick) {
  // OP_SET_VAR takes 8 bytes, so after one tick the script position is 8 and the add has not run
  // yet: variable 1 is still 10, and becomes 15 on the second tick.
  Start(
      "OP_SET_VAR 1, 10\n"
      "OP_ADD_VAR 1, 5\n"
      "OP_SET_WEATHER 1\n"
      "OP_SET_SAVED_BYTE 9\n"
      "OP_END\n");
  ASSERT_TRUE(Tick());
  EXPECT_EQ(e().vars[1], 10);
  EXPECT_EQ(PcOffset(), 8);
  ASSERT_TRUE(Tick());
  EXPECT_EQ(e().vars[1], 15);
  EXPECT_EQ(RunScript(), 3);  // weather, saved byte, end
  EXPECT_EQ(e().weatherOn, 1);
  EXPECT_EQ(e().savedByte, 9);
  EXPECT_EQ(g_app->mode, MODE_TITLE);
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(InterpreterTest, AJumpToItselfSpinsOneTickAtATime) {
  // The jump stands at offset 8, behind the 8 bytes of OP_SET_VAR. Because a tick runs one command
  // and returns, the endless loop cannot hang the frame; 50 ticks later the position is the same
  // and the mode is still MODE_SCRIPT.
  Start("OP_SET_VAR 0, 1\nself: OP_JUMP self\nOP_END\n");
  for (int i = 0; i < 50; ++i) ASSERT_TRUE(Tick());
  EXPECT_EQ(g_app->mode, MODE_SCRIPT);
  EXPECT_EQ(PcOffset(), 8);
}

TEST_F(InterpreterTest, VariablesAndComparisons) {
  struct Case {
    const char* src;     // ends with var 0 = 1 when the jump was taken
    int var;
    int32_t want;
  } cases[] = {
      {"OP_SET_VAR 7, 2147483647\nOP_ADD_VAR 7, 1\nOP_END", 7, INT32_MIN},
      {"OP_SET_VAR 7, -5\nOP_ADD_VAR 7, 0xFFFFFFFF\nOP_END", 7, -6},
      {"OP_SET_VAR 255, -1\nOP_END", 255, -1},
      {"OP_SET_VAR 3, -1\nOP_JUMP_IF_LT 3, 0, yes\nOP_END\nyes: OP_SET_VAR 0, 1\nOP_END", 0, 1},
      {"OP_SET_VAR 3, -1\nOP_JUMP_IF_GT 3, 0, yes\nOP_END\nyes: OP_SET_VAR 0, 1\nOP_END", 0, 0},
      {"OP_SET_VAR 3, 4\nOP_JUMP_IF_EQ 3, 4, yes\nOP_END\nyes: OP_SET_VAR 0, 1\nOP_END", 0, 1},
      {"OP_SET_VAR 3, 4\nOP_JUMP_IF_NE 3, 4, yes\nOP_END\nyes: OP_SET_VAR 0, 1\nOP_END", 0, 0},
      {"OP_SET_VAR 3, 4\nOP_JUMP_IF_GE 3, 4, yes\nOP_END\nyes: OP_SET_VAR 0, 1\nOP_END", 0, 1},
      {"OP_SET_VAR 3, 5\nOP_JUMP_IF_LE 3, 4, yes\nOP_END\nyes: OP_SET_VAR 0, 1\nOP_END", 0, 0},
      // The compare reads its variable at offset 4; bytes 2 and 3 mean nothing.
      {"OP_SET_VAR 3, 9\n.bytes 0x06 16 0x05 0x00  3 0 0 0  9 0 0 0  32 0 0 0\nOP_END\nOP_END\n"
       "OP_SET_VAR 0, 1\nOP_END",
       0, 1},
      // Set and add read theirs at offset 2 as unsigned 16 bits.
      {".bytes 0x04 8 0x05 0x00 7 0 0 0\nOP_END", 5, 7},
      {".bytes 0x04 8 0x02 0x01 7 0 0 0\nOP_END", 258, 7},
  };
  for (const Case& c : cases) {
    std::string src = c.src;
    std::memset(e().vars, 0, sizeof e().vars);
    Start(src);
    RunScript();
    if (c.var < kScrVarCount) {
      EXPECT_EQ(e().vars[c.var], c.want) << c.src;
      EXPECT_EQ(g_app->mode, MODE_TITLE) << c.src;
    } else {
      // Index 258 is outside the 256 variables: skipped, nothing written.
      EXPECT_EQ(g_app->mode, MODE_TITLE) << c.src;
      EXPECT_TRUE(Boxes().empty());
    }
  }
}

TEST_F(InterpreterTest, SmallSettersAndHandOvers) {
  // Starts from a value other than 0 and 3, so that keeping the day can be told apart from setting
  // it. The operand 255 read as a signed byte is -1.
  e().day = 4;
  Start("OP_SET_DAY 255\nOP_END");
  RunScript();
  EXPECT_EQ(e().day, 4);  // -1 keeps the day
  Start("OP_SET_DAY 0\nOP_END");
  RunScript();
  EXPECT_EQ(e().day, 0);
  Start("OP_SET_DAY 3\nOP_END");
  RunScript();
  EXPECT_EQ(e().day, 3);

  // No OP_END is needed here: the command itself leaves MODE_SCRIPT, and that ends RunScript. The
  // colour has its top bit set, so it must come through as a full unsigned 32-bit value.
  Start("OP_TINT 2, 700, 0x80102030\n");
  RunScript();
  EXPECT_EQ(e().tintColour, 0x80102030u);
  EXPECT_EQ(e().currentLayer, 2);
  EXPECT_EQ(e().effectParam, 700);
  EXPECT_EQ(g_app->mode, MODE_TINT);

  // The operands all differ and two are negative, so a field filled from the wrong operand, or one
  // that loses its sign, shows up.
  Start("OP_SCROLL 3, 1, 2, -10, 20, 30, -40, 1500\n");
  RunScript();
  EXPECT_EQ(g_app->mode, MODE_SCROLL);
  EXPECT_EQ(e().currentLayer, 3);
  EXPECT_EQ(e().effectNumber, 1);
  EXPECT_EQ(e().scrollFade, 2);
  EXPECT_EQ(e().scrollFromX, -10);
  EXPECT_EQ(e().scrollToY, -40);
  EXPECT_EQ(e().effectTime, 1500);

  // 19 and 7 are the highest indexes accepted; MalformedScriptsAreRefusedAndHold shows 20 and 8
  // being refused. The conditional jump then reads back the flag set just before it.
  Start("OP_UNLOCK_SCENE 19\nOP_SET_PERSIST_FLAG 7\nOP_JUMP_IF_PERSIST_FLAG 7, yes\nOP_END\n"
        "yes: OP_SET_VAR 0, 1\nOP_END");
  RunScript();
  EXPECT_EQ(g_config.sceneUnlocked[19], 1);
  EXPECT_EQ(g_config.persistFlags[7], 1);
  EXPECT_EQ(e().vars[0], 1);
}

// The mode each hand-over command writes; every other defined opcode moves on.
uint8_t HandOverMode(uint8_t op) {
  switch (op) {
    case OP_MESSAGE: return MODE_MESSAGE;
    case OP_END: return MODE_SCENE_REPLAY;  // the test runs as a scene replay
    case OP_WAIT: return MODE_WAIT;
    case OP_TRANSITION: return MODE_TRANSITION;
    case OP_SCREEN_EFFECT: return MODE_SCREEN_EFFECT;
    case OP_SCROLL: return MODE_SCROLL;
    case OP_CHOICE: return MODE_CHOICE;
    case OP_VOICE_WAIT: return MODE_WAIT_SOUND;
    case OP_VOICE_STOP: return MODE_STOP_SOUND;
    case OP_EYE_CATCH: return MODE_EYE_CATCH;
    case OP_MESSAGE_HIDDEN: return MODE_MESSAGE_HIDDEN;
    case OP_TINT: return MODE_TINT;
    case OP_WAIT_MOTION: return MODE_WAIT_MOTION;
    case OP_HALT: return MODE_IDLE;
    case OP_CROSSFADE_SAVED: return MODE_CROSSFADE_FROM_SAVED;
    case OP_CURTAIN_CARD: return MODE_CURTAIN_CARD;
    case OP_WAIT_CLICK: return MODE_WAIT_CLICK;
    case OP_DAY_DISPLAY: return MODE_DAY_DISPLAY;
    case OP_MAP_MOVE: return MODE_MAP_MOVE;
    case OP_INVESTIGATE: return MODE_INVESTIGATE;
    case OP_INFERENCE: return MODE_INFERENCE;
    case OP_INFERENCE_INTRO: return MODE_INFERENCE_INTRO;
    default: return 0xFF;  // handler: whatever its own work says
  }
}

TEST_F(InterpreterTest, EveryDefinedOpcodeRunsAndMovesOn) {
  e().sceneReplay = 1;  // keeps OP_LOAD_SCRIPT in the file and OP_SET_MODE in the script
  int defined = 0;
  // Walks the whole opcode range and builds a command from the table entry alone, so a newly
  // defined opcode is tried without a new case here.
  for (int op = 0; op < kScrOpcodeCount; ++op) {
    const SScrOpcodeInfo* info = FindScrOpcode(static_cast<uint8_t>(op));
    if (!info) continue;
    ++defined;
    // The command with operands of 1 (an empty text, jumps to the next
    // command), then an end.
    std::string line = info->name;
    std::string layout = info->operands;
    // The layout is a space-separated list, and the first letter of an entry picks the operand:
    // 's' an empty text, 't' the label, others 1. A layout "x s t" would append 1, "" and after.
    // At the last entry find returns npos, end becomes the size, and p = size + 1 ends the loop.
    for (size_t p = 0; p < layout.size();) {
      size_t end = layout.find(' ', p);
      if (end == std::string::npos) end = layout.size();
      line += layout[p] == 's' ? " \"\"" : layout[p] == 't' ? " after" : " 1";
      p = end + 1;
    }
    scrasm::AsmOutput out;
    Start(Assemble(line + "\nafter: OP_END\n", &out));
    g_app->mode = MODE_SCRIPT;
    // Runs exactly one command. A conditional jump ends at the label whether or not it is taken,
    // since its target is also the next command, so the position check below holds for both
    // outcomes.
    e().StepScript();
    EXPECT_TRUE(Boxes().empty()) << info->name << ": " << (Boxes().empty() ? "" : Boxes()[0].text);
    Boxes().clear();
    EXPECT_EQ(PcOffset(), out.labels["after"]) << info->name;
    uint8_t want = HandOverMode(static_cast<uint8_t>(op));
    // 0xFF means HandOverMode has no expectation for this opcode, so the mode is left unchecked.
    if (want != 0xFF) {
      EXPECT_EQ(g_app->mode, want) << info->name;
    }
    // HandOverMode returns 0xFF for this opcode, so its result during a scene replay, staying in
    // the script, is checked separately.
    if (op == OP_SET_MODE) {
      EXPECT_EQ(g_app->mode, MODE_SCRIPT);
    }
  }
  // Guards the table itself: a lost entry would otherwise just be skipped by the loop. Adding an
  // opcode means raising this number.
  EXPECT_EQ(defined, 111);
}

TEST_F(InterpreterTest, UndefinedOpcodesShowTheBoxOnceAndHold) {
  for (uint8_t op : {0x1f, 0x20, 0x71, 0xff}) {
    Start("OP_NOP_98\n.bytes " + std::to_string(op) + " 4 0 0\nOP_END\n");
    ASSERT_TRUE(Tick());
    ASSERT_TRUE(Tick());
    EXPECT_EQ(g_app->mode, MODE_IDLE);
    EXPECT_FALSE(Tick());  // held: the script does not move and no box follows
    EXPECT_EQ(PcOffset(), 4);
    ASSERT_EQ(Boxes().size(), 1u);
    char want[64];
    std::snprintf(want, sizeof want, "Not Found ScrNo\n[%8d][%#08x]", op, 4);
    EXPECT_EQ(Boxes()[0].text, want);
    EXPECT_EQ(Boxes()[0].caption, "Erorr");
    Boxes().clear();
  }
}

// A pc off either end of the script is refused without reading there: the
// box names no opcode, only where the pc stood.
TEST_F(InterpreterTest, APcOffTheScriptIsRefusedWithoutReadingThere) {
  for (long off : {-3L, 9L, 12L, 4096L}) {
    Start("OP_NOP_98\nOP_END\n");
    ASSERT_EQ(e().scriptLength, 8);
    e().pc = e().scriptBase + off;
    ASSERT_TRUE(Tick());
    EXPECT_EQ(g_app->mode, MODE_IDLE) << off;
    ASSERT_EQ(Boxes().size(), 1u) << off;
    char want[64];
    std::snprintf(want, sizeof want, "Script Overrun\n[%8d][%#08lx]", -1, static_cast<unsigned long>(off));
    EXPECT_EQ(Boxes()[0].text, want);
    Boxes().clear();
  }
}

TEST_F(InterpreterTest, SceneReplayVariants) {
  Start("OP_END");
  RunScript();
  EXPECT_EQ(g_app->mode, MODE_TITLE);
  e().sceneReplay = 1;
  Start("OP_END");
  RunScript();
  EXPECT_EQ(g_app->mode, MODE_SCENE_REPLAY);
  EXPECT_EQ(e().sceneReplay, 1);

  // Outside a replay, operand 24 becomes the mode and the script is left. In a replay the same
  // command is passed over, which is why RunScript counts two ticks, the command and the end.
  e().sceneReplay = 0;
  Start("OP_SET_MODE 24\n");
  RunScript();
  EXPECT_EQ(g_app->mode, MODE_OPENING_MOVIE);
  e().sceneReplay = 1;
  Start("OP_SET_MODE 24\nOP_END\n");
  EXPECT_EQ(RunScript(), 2);
  EXPECT_EQ(g_app->mode, MODE_SCENE_REPLAY);

  // A replay releases the pictures but stays in its file.
  for (int slot = 2; slot <= 9; ++slot) {
    // Fills each slot so that the null checks below prove a release; slots that were empty from
    // the start would pass as well.
    cdib[slot] = new CDib();
    cdib[slot]->Create(nullptr, 4, 4, 32);
  }
  std::strcpy(g_app->pictureName[3], "bg01.bmp");
  std::strcpy(g_app->spriteName[2], "ch01.bmp");
  g_app->spriteShown[2] = 1;
  g_app->spriteX[2] = 300;
  // No file other.s is written in this test. Variable 5 becoming 1 shows that the command after
  // the load still ran in the current script.
  Start("OP_LOAD_SCRIPT \"other.s\"\nOP_SET_VAR 5, 1\nOP_END\n");
  RunScript();
  EXPECT_EQ(e().vars[5], 1);
  for (int slot = 2; slot <= 9; ++slot) EXPECT_EQ(cdib[slot], nullptr);
  EXPECT_EQ(g_app->pictureName[3][0], 0);
  EXPECT_EQ(g_app->spriteName[2][0], 0);
  EXPECT_EQ(g_app->spriteShown[2], 0);
  EXPECT_EQ(g_app->spriteX[2], 0);
}

TEST_F(InterpreterTest, LoadScriptReadsTheStoredFileAndFollowsIt) {
  WriteScript("next.s", Assemble("OP_SET_VAR 2, 22\nOP_END\n"));
  // Stored as START.s but requested as start.s, so the lookup must not depend on case, while
  // scriptName keeps the spelling that was asked for.
  WriteScript("START.s", Assemble("OP_SET_VAR 1, 11\nOP_LOAD_SCRIPT \"next.s\"\nOP_END\n"));
  ASSERT_NE(e().LoadScript("start.s"), nullptr);
  EXPECT_STREQ(g_app->scriptName, "start.s");
  g_app->mode = MODE_SCRIPT;
  // One run covers both files: loading a script leaves the mode at MODE_SCRIPT, and execution goes
  // on at the start of the new file, where the resume point is set too.
  RunScript();
  EXPECT_EQ(e().vars[1], 11);
  EXPECT_EQ(e().vars[2], 22);
  EXPECT_EQ(g_app->mode, MODE_TITLE);
  EXPECT_STREQ(g_app->scriptName, "next.s");
  EXPECT_EQ(e().resumePos, e().scriptBase);

  // The save restorer hands over the App's own record.
  ASSERT_NE(e().LoadScript(g_app->scriptName), nullptr);
  EXPECT_STREQ(g_app->scriptName, "next.s");
  EXPECT_TRUE(Boxes().empty());
}

TEST_F(InterpreterTest, AScriptThatCannotBeReadIsReportedAndDoesNotRun) {
  EXPECT_EQ(e().LoadScript("missing.s"), nullptr);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].caption, "Erorr");
  EXPECT_NE(Boxes()[0].text.find("missing.s"), std::string::npos);
  WriteScript("empty.s", {});
  EXPECT_EQ(e().LoadScript("empty.s"), nullptr);
  EXPECT_EQ(Boxes().size(), 2u);
  // Forces script mode with nothing loaded. The step must notice the null position and go idle
  // instead of reading a command through it.
  g_app->mode = MODE_SCRIPT;
  e().StepScript();
  EXPECT_EQ(g_app->mode, MODE_IDLE);
  EXPECT_EQ(e().pc, nullptr);
}

// Where the script cannot go on (a command it cannot read, a jump outside
// it, a script that cannot be loaded) it is refused with a box and held.
TEST_F(InterpreterTest, UnreadableScriptsAreRefusedAndHold) {
  const std::string longName(200, 'a');
  struct Case {
    std::string src;
    long at;          // where the refused command starts
    bool end = true;  // an OP_END follows
  } cases[] = {
      {".bytes 0x01 0 0 0", 0},                      // L = 0 would run forever
      {".bytes 0x01 2 0 0", 0},                      // L below 4
      {"OP_NOP_98\n.bytes 0x0d", 4, false},                    // a lone opcode byte
      {".bytes 0x0d 8 0 0 4 0", 0, false},                  // fixed part past the end
      {".bytes 0x00 4 0 9 0x41 0", 0, false},               // text past the end
      {".bytes 0x0d 8 0 0 0xfc 0xff 0xff 0xff", 0},  // jump before the file
      {"OP_JUMP 12", 0},                             // jump to the end
      {"OP_JUMP 100000", 0},
      {"OP_SET_VAR 0, 0\nOP_JUMP_IF_EQ 0, 0, 5000", 8},
      {"OP_LOAD_SCRIPT \"" + longName + "\"", 0},
  };
  for (const Case& c : cases) {
    Start(c.src + (c.end ? "\nOP_END\n" : "\n"));
    if (c.at > 0) {
      while (PcOffset() < c.at && Tick()) {
      }
    }
    ASSERT_TRUE(Tick()) << c.src;
    EXPECT_EQ(g_app->mode, MODE_IDLE) << c.src;
    EXPECT_EQ(PcOffset(), c.at) << c.src;
    ASSERT_EQ(Boxes().size(), 1u) << c.src;
    EXPECT_EQ(Boxes()[0].caption, "Erorr");
    EXPECT_FALSE(Tick());  // held
    Boxes().clear();
  }
}

// A command that cannot be carried out as written but leaves the script
// readable is skipped: one line on stderr names the script, the offset, the
// command and the value, no box, nothing written, and the script goes on.
TEST_F(InterpreterTest, OutOfRangeOperandsAreSkippedWithOneLine) {
  std::strcpy(g_app->scriptName, "case.s");
  struct Case {
    std::string src;
    const char* line;  // what the line on stderr holds
  } cases[] = {
      {"OP_SET_VAR 300, 1", "case.s: offset 8: OP_SET_VAR: Bad Variable 300: skipped"},
      {"OP_JUMP_IF_EQ 256, 0, 0", "OP_JUMP_IF_EQ: Bad Variable 256"},
      {"OP_JUMP_IF_EQ -1, 0, 0", "OP_JUMP_IF_EQ: Bad Variable -1"},
      {"OP_SET_READ_INDEX 60000", "OP_SET_READ_INDEX: Bad Read Index 60000"},
      {"OP_SET_READ_INDEX -1", "Bad Read Index -1"},
      {"OP_UNLOCK_SCENE 20", "OP_UNLOCK_SCENE: Bad Scene Number 20"},
      {"OP_SET_PERSIST_FLAG 8", "Bad Flag Number 8"},
      {"OP_SET_PERSIST_FLAG 255", "Bad Flag Number -1"},
      {"OP_JUMP_IF_PERSIST_FLAG 8, 0", "OP_JUMP_IF_PERSIST_FLAG: Bad Flag Number 8"},
      {"OP_JUMP_IF_CLICKED 20, 0, 0", "Bad Hotspot Number 20"},
      {"OP_JUMP_IF_CLICKED -1, 0, 0", "Bad Hotspot Number -1"},
      {"OP_COPY_RECT 67, 0, 0, 1, 0, 0, 8, 8", "OP_COPY_RECT: Bad Slot Number 67"},
      {"OP_COPY_RECT 0, 0, 0, 200, 0, 0, 8, 8", "Bad Slot Number 200"},
      {"OP_CREATE_SLOT 67, 8, 8", "OP_CREATE_SLOT: Bad Slot Number 67"},
      {"OP_CREATE_SLOT 12, -8, 8", "Bad Slot Size -8"},
      {"OP_CREATE_SLOT 12, 8, 0", "Bad Slot Size 0"},
      {"OP_LAYER_START 10", "OP_LAYER_START: Bad Layer Number 10"},
      {"OP_LAYER_PULSE_PHASE 10, 0, 0", "OP_LAYER_PULSE_PHASE: Bad Layer Number 10"},
  };
  for (const Case& c : cases) {
    Start("OP_SET_VAR 9, 0\n" + c.src + "\nOP_SET_VAR 9, 1\nOP_END\n");
    ASSERT_TRUE(Tick());
    testing::internal::CaptureStderr();
    ASSERT_TRUE(Tick()) << c.src;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(g_app->mode, MODE_SCRIPT) << c.src;
    EXPECT_NE(err.find(c.line), std::string::npos) << c.src << "\n" << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    RunScript();
    EXPECT_EQ(g_app->mode, MODE_TITLE) << c.src;
    EXPECT_EQ(e().vars[9], 1) << c.src;  // went on after it
    EXPECT_TRUE(Boxes().empty()) << c.src;
    Boxes().clear();
  }
  EXPECT_EQ(cdib[12], nullptr);
  EXPECT_TRUE(g_config.sceneUnlocked[0] == 0 && g_config.persistFlags[0] == 0);
}

// Random bytes, run as a script: every command is either run or refused,
// and nothing reads or writes outside the script or the tables.
TEST_F(InterpreterTest, RandomBytesNeverEscapeTheScript) {
  // A fixed seed gives the same 300 scripts on each run, so a failure can be repeated. The
  // generator returns bits 16 to 23, because the low bits of such a generator repeat after short
  // periods.
  uint32_t seed = 12345;
  auto next = [&]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (int round = 0; round < 300; ++round) {
    // Between 8 and 127 bytes, mostly not a multiple of 4, so commands are often cut off by the
    // end.
    std::vector<uint8_t> bytes(8 + next() % 120);
    for (size_t i = 0; i < bytes.size(); ++i) {
      uint8_t b = next();
      // Mostly plausible opcodes and lengths, so that runs get past the first command.
      if (i % 4 == 0) b = b % 0x72;
      // Lengths become multiples of 4 from 4 to 32; a random 255, for example, gives 4 * (1 + 7) =
      // 32.
      if (i % 4 == 1) b = static_cast<uint8_t>(4 * (1 + b % 8));
      bytes[i] = b;
    }
    // Replaces these two opcodes at unaligned offsets too, since a jump can make a command start
    // on any byte.
    for (size_t i = 0; i + 1 < bytes.size(); ++i)
      if (bytes[i] == OP_LOAD_SCRIPT || bytes[i] == OP_SET_PERSIST_BYTE) bytes[i] = OP_NOP_98;
    Start(bytes);
    for (int tick = 0; tick < 60; ++tick) {
      // No other mode's step runs here, so a hand-over is undone to let the script continue.
      // MODE_IDLE is kept, as it means the script was refused and the round is over.
      if (g_app->mode != MODE_SCRIPT && g_app->mode != MODE_IDLE) g_app->mode = MODE_SCRIPT;
      // An undefined opcode shows its box again on each step without moving, so the box count ends
      // such a round early.
      if (g_app->mode == MODE_IDLE || Boxes().size() > 3) break;
      e().StepScript();
      if (e().pc) {
        ASSERT_GE(e().pc, e().scriptBase);
        // The end itself is allowed: after the last command the position is one past the last
        // byte, and it is the next step that has to refuse it.
        ASSERT_LE(e().pc, e().scriptBase + e().scriptLength);
      }
    }
    Boxes().clear();
  }
}

// A script may copy from a slot before drawing to it, so each of the 16 x 8 pixels has to be a
// defined zero.
TEST_F(InterpreterTest, CreatedSlotsStartZeroed) {
  Start("OP_CREATE_SLOT 12, 16, 8\nOP_END\n");
  RunScript();
  ASSERT_NE(cdib[12], nullptr);
  EXPECT_EQ(cdib[12]->GetWidth(), 16);
  EXPECT_EQ(cdib[12]->GetHeight(), 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(cdib[12]->GetPixel(x, y), 0u);
}

}  // namespace
