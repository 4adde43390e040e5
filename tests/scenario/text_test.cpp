/*
 * Checks the message text rules at two levels. The TextRules tests call free functions directly on
 * CP932 strings and need no engine: character classes, the parser for '#' commands and the sound
 * name conversion. TextCommandTest runs such commands through a live engine on the EngineTest
 * fixture and reads the results from shared globals such as g_app, g_se and cdib. Because that
 * state outlives a call, the loops over cases put it back before each run.
 */
#include <cstring>
#include <string>

#include "harness/engine_fixture.h"
#include "platform/cp932.h"
#include "scenario/scr_text.h"

namespace {

TEST(TextRules, NoLineStartCharactersAreExactlyTheTwentySeven) {
  const std::string set = plat::Utf8ToCp932("、。！）」』☆♪？ぁぃぅぇぉゃゅょっァィゥェォャュョッ");
  // 27 characters of two bytes each; a character that converted to one byte would shift every pair
  // after it.
  ASSERT_EQ(set.size(), 54u);
  int accepted = 0;
  for (int lead = 0x81; lead <= 0x84; ++lead) {
    for (int trail = 0x40; trail <= 0xFC; ++trail) {
      const char pair[3] = {static_cast<char>(lead), static_cast<char>(trail), 0};
      bool inSet = false;
      // Stepping by two keeps the comparison on character boundaries, so the trail byte of one
      // character and the lead byte of the next cannot pass for a match.
      for (size_t i = 0; i < set.size(); i += 2) inSet |= set[i] == pair[0] && set[i + 1] == pair[1];
      EXPECT_EQ(IsNoLineStartChar(pair), inSet) << std::hex << lead << " " << trail;
      accepted += IsNoLineStartChar(pair);
    }
  }
  // The count also guards the list itself: a character typed twice would keep the 54 bytes and
  // every comparison above right, but only 26 pairs would be accepted.
  EXPECT_EQ(accepted, 27);
}

TEST(TextRules, MarksAndLeadBytes) {
  EXPECT_TRUE(IsNewLineMark(plat::Utf8ToCp932("＄").c_str()));
  EXPECT_TRUE(IsPageBreakMark(plat::Utf8ToCp932("↓").c_str()));
  EXPECT_TRUE(IsSpeakerMark(plat::Utf8ToCp932("＃").c_str()));
  EXPECT_TRUE(IsGaijiMark(plat::Utf8ToCp932("∬").c_str()));
  EXPECT_FALSE(IsNewLineMark("$"));
  EXPECT_FALSE(IsNewLineMark("\x81"));  // a lone lead byte before the zero
  // The limit lies between 0x7F and 0x80. Strict CP932 starts no pair with 0x80 or 0xB1, but the
  // text code pairs both with the byte after them.
  EXPECT_TRUE(IsLeadByte("\x80"));
  EXPECT_TRUE(IsLeadByte("\xB1"));  // half-width katakana
  EXPECT_FALSE(IsLeadByte("\x7F"));
}

// The length runs from the opening '#' through the closing one, so "#f(3)[2]#rest" gives 9. Only
// the last digit in the parentheses counts, (13) giving 3, and a name stops at ':' although the
// length goes on. An unknown command covers just '#' and its letter; an unclosed one covers all
// the text left.
TEST(TextRules, ParsingInTextCommands) {
  struct Case {
    const char* text;
    int kind;
    int digit;
    int number;
    const char* name;
    int length;
    bool closed;
  } cases[] = {
      {"#s18#", TEXT_CMD_SIZE, 0, 18, "", 5, true},
      {"#f(3)[2]#rest", TEXT_CMD_FACE, 3, 2, "", 9, true},
      {"#f(13)[2]#", TEXT_CMD_FACE, 3, 2, "", 10, true},
      {"#b(2)door.wav#", TEXT_CMD_SE, 2, 0, "door.wav", 14, true},
      {"#v(1)min0001.wav#", TEXT_CMD_VOICE, 1, 0, "min0001.wav", 17, true},
      {"#b(1)a:b#", TEXT_CMD_SE, 1, 0, "a", 9, true},
      {"#q12#", TEXT_CMD_NONE, 0, 0, "", 2, false},
      {"xy", TEXT_CMD_NONE, 0, 0, "", 2, false},
      {"x", TEXT_CMD_NONE, 0, 0, "", 1, false},
      {"#", TEXT_CMD_NONE, 0, 0, "", 1, false},
      {"#s18", TEXT_CMD_SIZE, 0, 18, "", 4, false},
      {"#f(3)[", TEXT_CMD_FACE, 3, 0, "", 6, false},
      {"#b(", TEXT_CMD_SE, 0, 0, "", 3, false},
  };
  for (const Case& c : cases) {
    STextCommand t = ParseTextCommand(c.text);
    EXPECT_EQ(t.kind, c.kind) << c.text;
    EXPECT_EQ(t.length, c.length) << c.text;
    EXPECT_EQ(t.closed, c.closed) << c.text;
    // Without a command only kind, length and closed are specified, so the other fields are not
    // compared.
    if (c.kind == TEXT_CMD_NONE) continue;
    EXPECT_EQ(t.digit, c.digit) << c.text;
    EXPECT_EQ(t.number, c.number) << c.text;
    EXPECT_EQ(t.name, c.name) << c.text;
  }
  // Each place is a sprite in parentheses, a face in brackets and an x ended by ':', which may be
  // negative.
  STextCommand p = ParseTextCommand("#p(1)[2]300:(4)[0]-50:#");
  ASSERT_EQ(p.kind, TEXT_CMD_POS);
  EXPECT_TRUE(p.closed);
  EXPECT_EQ(p.length, 23);
  ASSERT_EQ(p.places.size(), 2u);
  EXPECT_EQ(p.places[0].sprite, 1);
  EXPECT_EQ(p.places[0].face, 2);
  EXPECT_EQ(p.places[0].x, 300);
  EXPECT_EQ(p.places[1].sprite, 4);
  EXPECT_EQ(p.places[1].x, -50);
  EXPECT_EQ(OggNameOf("door.wav"), "door.ogg");
  // The dot belongs to the directory, so it is not taken for an extension and ".ogg" is appended.
  EXPECT_EQ(OggNameOf("dir.x\\door"), "dir.x\\door.ogg");
}

class TextCommandTest : public EngineTest {
 protected:
  // The sound channels and the glyph font are globals that the base fixture does not release; left
  // alone, they would carry over into the next test.
  void TearDown() override {
    DeleteSeChannels();
    delete g_glyphFont;
    g_glyphFont = nullptr;
    EngineTest::TearDown();
  }
  // text points at the command itself and pos is only the offset the result counts from: "#s18#"
  // at 10 gives 10 + 5 = 15.
  int Run(const char* text, int pos = 10) { return e().DoTextCommand(text, pos); }
};

TEST_F(TextCommandTest, RunsEachCommand) {
  EXPECT_EQ(Run("#s18#"), 15);
  EXPECT_EQ(e().fontSize, 18);
  EXPECT_EQ(Run("#s0#"), 14);
  EXPECT_EQ(e().fontSize, 8);  // clamped before the renderer sees it
  EXPECT_EQ(Run("#s5000#"), 17);
  EXPECT_EQ(e().fontSize, 96);
  // A value other than the 96 left above and the 18 in the text, so either a stale or a wrongly
  // applied size would show.
  e().fontSize = 24;
  EXPECT_EQ(Run("#s18"), 14);  // no closing '#': nothing runs
  EXPECT_EQ(e().fontSize, 24);

  // Starts as the lower band only; a face change has to raise the top to 0 so that the picture
  // above the band is repainted too.
  g_app->repaintRect = RECT{0, 480, 800, 600};
  EXPECT_EQ(Run("#f(3)[2]#", 0), 9);
  EXPECT_EQ(g_app->spriteFace[3], 2);
  EXPECT_EQ(g_app->repaintRect.top, 0);
  EXPECT_EQ(Run("#f(13)[7]#", 0), 10);
  EXPECT_EQ(g_app->spriteFace[3], 7);

  EXPECT_EQ(Run("#b(2)door.wav#", 0), 14);
  EXPECT_STREQ(g_app->loopSeName, "door.ogg");
  EXPECT_NE(g_se[2], nullptr);
  EXPECT_EQ(Run("#q", 4), 6);

  // Set first because a voice that sounds moves the mode on from MODE_MESSAGE to MODE_VOICE.
  g_app->mode = MODE_MESSAGE;
  EXPECT_EQ(Run("#v(1)min0001.wav#", 0), 17);
  EXPECT_STREQ(e().textVoiceName, "min0001.ogg");
  EXPECT_EQ(e().voicePending, 1);
  EXPECT_EQ(g_app->mode, MODE_VOICE);
}

TEST_F(TextCommandTest, RepositionsSpritesFromTheBackup) {
  // With no backup picture the sprite stays unchanged, yet the full 13 bytes are consumed, so the
  // text goes on behind the command.
  EXPECT_EQ(Run("#p(1)[2]300:#", 0), 13);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0].text, "Not BackUp");
  EXPECT_EQ(Boxes()[0].caption, "error");
  EXPECT_EQ(g_app->spriteShown[1], 0);

  cdib[CDIB_BACKUP] = new CDib();
  cdib[CDIB_BACKUP]->Create(nullptr, 800, 600, 32);
  cdib[CDIB_BACKUP]->Fill(0x00112233, nullptr);
  cdib[CDIB_SCREEN] = new CDib();
  cdib[CDIB_SCREEN]->Create(nullptr, 800, 600, 32);
  g_spriteDib[4] = new CDib();
  g_spriteDib[4]->Create(nullptr, 100, 50, 32);
  g_spriteDib[4]->Fill(0xFF0000FF, nullptr);
  EXPECT_EQ(Run("#p(1)[2]300:(4)[0]200:#", 0), 23);
  EXPECT_EQ(g_app->spriteX[1], 300);
  EXPECT_EQ(g_app->spriteFace[1], 2);
  EXPECT_EQ(g_app->spriteShown[1], 1);  // no picture: recorded, not drawn
  EXPECT_EQ(g_app->spriteX[4], 200);
  // x is the sprite's centre: 200 - 100 / 2 = 150, so columns 150 to 249 are covered. The columns
  // on either side show the backup's colour, and the mask leaves the alpha byte out.
  EXPECT_EQ(cdib[CDIB_SCREEN]->GetPixel(149, 10) & 0xFFFFFF, 0x112233u);
  EXPECT_EQ(cdib[CDIB_SCREEN]->GetPixel(150, 10) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(cdib[CDIB_SCREEN]->GetPixel(249, 49) & 0xFFFFFF, 0x0000FFu);
  EXPECT_EQ(cdib[CDIB_SCREEN]->GetPixel(250, 10) & 0xFFFFFF, 0x112233u);
}

// A voice is silent when voices are off, or when Ctrl or skip mode is active and the text is read
// or skip-all is set.
TEST_F(TextCommandTest, VoiceSkipRules) {
  struct Case {
    int ctrl, skipAll, read, skipMode, voiceOff;
    bool sounds;
  } cases[] = {
      {0, 0, 0, 0, 0, true},  {0, 0, 1, 0, 0, true},   // plain reading, read or not
      {1, 0, 1, 0, 0, false},                          // Ctrl on a read text
      {1, 0, 0, 0, 0, true},                           // Ctrl on an unread text
      {1, 1, 0, 0, 0, false},                          // Ctrl with skip-all
      {0, 0, 0, 0, 1, false},                          // voices off
      {0, 1, 0, 1, 0, false},                          // skip mode with skip-all, unread
      {0, 0, 1, 1, 0, false},                          // skip mode on a read text
      {0, 0, 0, 1, 0, true},                           // skip mode on an unread text
  };
  e().readIndex = 77;
  for (const Case& c : cases) {
    g_mouseState->ctrlKey = static_cast<uint8_t>(c.ctrl);
    g_mouseState->leftButton = 1;
    g_config.skipAll = static_cast<uint8_t>(c.skipAll);
    g_config.readFlags[77] = static_cast<uint8_t>(c.read);
    g_config.voiceOff = static_cast<uint8_t>(c.voiceOff);
    e().skipMode = static_cast<uint8_t>(c.skipMode);
    e().voicePending = 0;
    // Any value but 0 will do, since a voice that sounds is recognised by the step going back to
    // 0.
    e().step = 3;
    g_app->mode = MODE_MESSAGE;
    Run("#v(0)rei0003.wav#");
    const std::string what = "ctrl " + std::to_string(c.ctrl) + " skipAll " + std::to_string(c.skipAll) +
                             " read " + std::to_string(c.read) + " skipMode " + std::to_string(c.skipMode) +
                             " off " + std::to_string(c.voiceOff);
    EXPECT_EQ(g_app->mode == MODE_VOICE, c.sounds) << what;
    EXPECT_EQ(e().voicePending == 1, c.sounds) << what;
    EXPECT_EQ(e().step == 0, c.sounds) << what;
    // The click is used up and the name recorded whether or not the voice sounds.
    EXPECT_EQ(g_mouseState->leftButton, 0) << what;
    EXPECT_STREQ(e().textVoiceName, "rei0003.ogg");
  }
}

// Effects differ from voices: on an unread text Ctrl with skip-all lets them play, and skip mode
// does not silence them. The last two columns are also in the other order than in the voice table.
TEST_F(TextCommandTest, SoundEffectSkipRules) {
  struct Case {
    int ctrl, skipAll, read, seOff, skipMode;
    bool plays;
  } cases[] = {
      {0, 0, 0, 0, 0, true},
      {1, 0, 0, 0, 0, false}, {1, 0, 1, 0, 0, false},  // Ctrl without skip-all: never
      {1, 1, 0, 0, 0, true},  {1, 1, 1, 0, 0, false},  // Ctrl with skip-all: unread only
      {0, 0, 0, 1, 0, false},                          // effects off
      {0, 0, 1, 0, 1, true},                           // skip mode alone does not stop it
  };
  e().readIndex = 5;
  for (const Case& c : cases) {
    // The channel's existence is the sign that the effect played, so one left by the previous case
    // would count as a false hit.
    delete g_se[3];
    g_se[3] = nullptr;
    g_app->loopSeName[0] = 0;
    g_mouseState->ctrlKey = static_cast<uint8_t>(c.ctrl);
    g_config.skipAll = static_cast<uint8_t>(c.skipAll);
    g_config.readFlags[5] = static_cast<uint8_t>(c.read);
    g_config.seOff = static_cast<uint8_t>(c.seOff);
    e().skipMode = static_cast<uint8_t>(c.skipMode);
    Run("#b(3)bell.wav#");
    EXPECT_EQ(g_se[3] != nullptr, c.plays) << c.ctrl << c.skipAll << c.read << c.seOff << c.skipMode;
    EXPECT_EQ(g_app->loopSeName[0], 0);  // only channel 2 records its name
  }
}

TEST_F(TextCommandTest, RubyIsCentredOverItsBaseAndResetsTheSize) {
  g_glyphFont = new CGlyphFont(nullptr);
  CDib layer;
  layer.Create(nullptr, 300, 100, 32);
  layer.Fill(0, nullptr);
  Run("#s18#");
  EXPECT_EQ(g_glyphFont->cellHeight, 18);
  const std::string reading = "<" + plat::Utf8ToCp932("じ") + ">tail";
  e().rubyStartX = 100;
  e().rubyEndX = 148;
  e().rubyY = 40;
  // The reading takes 1 + 2 + 1 = 4 bytes, so the position moves from 20 to 24 and "tail" is left
  // for the caller.
  EXPECT_EQ(e().DrawRuby(&layer, reading.c_str(), 20), 24);
  EXPECT_EQ(g_glyphFont->cellHeight, 24);
  // Centred: 100 + 24 - (2 / 2) * 6 = 118, 12 pixels high from y 42.
  int inside = 0, outside = 0;
  // The accepted box is the 12-pixel cell with 2 pixels of slack on each side: x 116 to 131, y 40
  // to 55.
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x) {
      if (layer.GetPixel(x, y) == 0) continue;
      (x >= 116 && x < 132 && y >= 40 && y < 56 ? inside : outside)++;
    }
  // Needed beside the next check, which a layer with nothing drawn would pass as well.
  EXPECT_GT(inside, 0);
  EXPECT_EQ(outside, 0);

  // A base that wrapped to the next line gets no reading.
  layer.Fill(0, nullptr);
  // The end now lies left of the start at 100, which is how a wrapped base shows; the reading is
  // still consumed.
  e().rubyEndX = 20;
  EXPECT_EQ(e().DrawRuby(&layer, reading.c_str(), 0), 4);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 300; ++x) ASSERT_EQ(layer.GetPixel(x, y), 0u);
  // A reading without its '>' ends at the end of the text.
  EXPECT_EQ(e().DrawRuby(&layer, "<abc", 0), 4);
}

}  // namespace
