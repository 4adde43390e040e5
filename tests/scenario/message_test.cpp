#include <cstring>
#include <string>

#include "harness/engine_fixture.h"

namespace {

class MessageTest : public EngineTest {
 protected:
  // The message step on the text on screen as far as its backlog count (a
  // speaker-name text goes back to the script uncounted), then the advance.
  static void CountShownText() {
    for (int n = 0; n < 4 && g_app->mode == MODE_MESSAGE && e().step < 2; ++n) e().StepMessage(e().messageText);
    if (g_app->mode == MODE_MESSAGE) e().AdvanceMessage(false, false);
  }
};

TEST_F(MessageTest, CopiesTheTextAndSetsTheResumePoint) {
  scrasm::AsmOutput out;
  Start(Assemble("OP_MESSAGE \"\xE3\x81\x82#s18#\xE3\x81\x84\"\nafter: OP_END\n", &out));
  RunScript();
  EXPECT_EQ(g_app->mode, MODE_MESSAGE);
  EXPECT_STREQ(e().messageText, "\x82\xA0#s18#\x82\xA2");
  EXPECT_STREQ(e().messageCopy, "\x82\xA0#s18#\x82\xA2");
  EXPECT_STREQ(e().captionText, "\x82\xA0\x82\xA2");
  EXPECT_EQ(e().resumePos - e().scriptBase, out.labels["after"]);
  EXPECT_EQ(PcOffset(), out.labels["after"]);
  EXPECT_STREQ(g_app->backlogText[0], e().messageText);
  EXPECT_EQ(g_app->backlogCount, 0);  // counted by the message step
}

TEST_F(MessageTest, RubyReadingsLeaveTheCaptionButNotTheHiddenOne) {
  // あ<字<じ>い<木<き>
  const std::string text = "\xE3\x81\x82<\xE5\xAD\x97<\xE3\x81\x98>\xE3\x81\x84<\xE6\x9C\xA8<\xE3\x81\x8D>";
  Start("OP_MESSAGE \"" + text + "\"\n");
  RunScript();
  EXPECT_STREQ(e().captionText, "\x82\xA0\x8E\x9A\x82\xA2\x96\xD8");
  EXPECT_STREQ(e().messageCopy, e().messageText);

  e().resumePos = nullptr;
  Start("OP_MESSAGE_HIDDEN 3, 4, \"" + text + "x1\"\n");
  char* resume = e().resumePos;
  RunScript();
  EXPECT_EQ(g_app->mode, MODE_MESSAGE_HIDDEN);
  EXPECT_STREQ(e().captionText, "\x82\xA0\x8E\x9A\x82\xB6\x82\xA2\x96\xD8\x82\xAB");
  EXPECT_STREQ(e().messageCopy, e().captionText);
  EXPECT_EQ(e().resumePos, resume);  // the hidden form keeps the resume point
  EXPECT_EQ(e().hiddenValue1, 3);
  EXPECT_EQ(e().hiddenValue2, 4);
}

TEST_F(MessageTest, CaptionScanStopsAtTheEndOfTheText) {
  struct Case {
    std::string src;
    std::string caption;
  } cases[] = {
      // A half-width katakana byte pairs with the byte after it.
      {"OP_MESSAGE \"a\\xB1Xb\"", "\xB1X"},
      // A lead byte right before the zero is dropped, not paired with it.
      {"OP_MESSAGE \"\xE3\x81\x82\\x82\"", "\x82\xA0"},
      // A text stored without its zero byte ends at its length.
      {".bytes 0x00 4 0 4 0x82 0xA0 0x82 0xA2\n.bytes 0x82 0xA4 0 0", "\x82\xA0\x82\xA2"},
      // An unclosed ruby reading runs to the end.
      {"OP_MESSAGE \"\xE3\x81\x82<\xE5\xAD\x97<\xE3\x81\x98\"", "\x82\xA0\x8E\x9A"},
  };
  for (const Case& c : cases) {
    Start(c.src + "\n");
    RunScript();
    EXPECT_EQ(std::string(e().captionText), c.caption) << c.src;
  }
  // 127 double-byte characters fill the caption to 254 bytes; the rest is cut.
  std::string longText;
  for (int i = 0; i < 127; ++i) longText += "\xE3\x81\x82";
  Start("OP_MESSAGE \"" + longText + "\"\n");
  RunScript();
  EXPECT_EQ(std::strlen(e().captionText), 254u);
}

TEST_F(MessageTest, SpeakerVoiceAndStyle) {
  // "＃ミナ" names the speaker; its entry is overwritten by the spoken text.
  Start("OP_MESSAGE \"\xEF\xBC\x83\xE3\x83\x9F\xE3\x83\x8A\"\nOP_MESSAGE \"hello\"\nOP_END\n");
  RunScript();
  CountShownText();  // the step takes the name
  std::strcpy(e().voiceName, "min0001.ogg");
  RunScript();
  CountShownText();
  EXPECT_EQ(g_app->backlogCount, 1);
  EXPECT_STREQ(g_app->backlogText[0], "hello");
  EXPECT_STREQ(g_app->backlogSpeaker[0], "\x83\x7E\x83\x69");
  EXPECT_STREQ(g_app->backlogVoice[0], "min0001.ogg");
  EXPECT_EQ(e().voiceName[0], 0);

  // The caption style shows the text but keeps it out of the backlog, and
  // leaves the voice name alone.
  e().windowStyle = 2;
  std::strcpy(e().voiceName, "rei0002.ogg");
  Start("OP_MESSAGE \"bar\"\n");
  RunScript();
  EXPECT_STREQ(e().messageText, "bar");
  EXPECT_STREQ(g_app->backlogText[1], "");
  EXPECT_STREQ(e().voiceName, "rei0002.ogg");

  // The hidden message enters the backlog in every style.
  Start("OP_MESSAGE_HIDDEN 0, 0, \"baz\"\n");
  RunScript();
  EXPECT_STREQ(g_app->backlogText[1], "baz");
  EXPECT_STREQ(g_app->backlogVoice[1], "rei0002.ogg");
  EXPECT_EQ(e().voiceName[0], 0);
}

TEST_F(MessageTest, TheBacklogKeepsTheNewest250) {
  std::string src;
  for (int i = 0; i < 260; ++i) src += "OP_MESSAGE \"m" + std::to_string(i) + "\"\n";
  Start(src + "OP_END\n");
  for (int i = 0; i < 260; ++i) {
    RunScript();
    ASSERT_EQ(g_app->mode, MODE_MESSAGE);
    CountShownText();
    ASSERT_LE(g_app->backlogCount, 250);
    if (i == 249) {
      EXPECT_STREQ(g_app->backlogText[249], "m249");
      EXPECT_STREQ(g_app->backlogText[0], "m0");
    }
  }
  EXPECT_EQ(g_app->backlogCount, 250);
  EXPECT_STREQ(g_app->backlogText[249], "m259");
  EXPECT_STREQ(g_app->backlogText[0], "m10");
  EXPECT_EQ(g_app->backlogText[250][0], 0);  // rows past 250 are never used
}

}  // namespace
