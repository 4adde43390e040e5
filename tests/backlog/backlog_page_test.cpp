// How the backlog lays out one page: speakers and choices centred, the text
// wrapped by its byte count with the no-line-start rule, marks passed over,
// size commands for the rest of an entry, ruby, custom glyphs, and long or
// damaged entries drawn without leaving the surface.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "backlog_run.h"
#include "demo_window/window_art.h"
#include "platform/cp932.h"

namespace {

using bltest::BacklogRun;
using bltest::FindInk;
using bltest::SInk;

std::string J(const char* utf8) { return plat::Utf8ToCp932(utf8); }
std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// Draws entries 0..3 (texts, speakers) with the open screen onto a black
// surface.
class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run = std::make_unique<BacklogRun>();
    page.Create(nullptr, 800, 600, 32);
  }
  void TearDown() override {
    if (BacklogRun::Screen()) run->CloseByRightClick();
    run.reset();
  }
  // Entries as given (up to four), then the page drawn from entry 0.
  void Draw(const std::vector<std::pair<std::string, std::string>>& entries) {
    if (!BacklogRun::Screen()) {
      BacklogRun::ClearBacklog();
      g_app->backlogCount = 4;
      ASSERT_TRUE(run->Open());
    }
    for (int i = 0; i < 4; ++i) {
      std::memset(g_app->backlogText[i], 0, 256);
      std::memset(g_app->backlogSpeaker[i], 0, 256);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
      std::memcpy(g_app->backlogText[i], entries[i].first.data(), std::min<size_t>(entries[i].first.size(), 256));
      std::memcpy(g_app->backlogSpeaker[i], entries[i].second.data(), std::min<size_t>(entries[i].second.size(), 256));
    }
    page.FillRect(0, 0, 800, 600, 0);
    BacklogRun::Screen()->DrawPage(&page, 0);
  }
  // Ink of line n (0-based) of row k's text.
  SInk Line(int k, int n) { return FindInk(&page, 0, 150 * k + 42 + 34 * n, 800, 30); }

  std::unique_ptr<BacklogRun> run;
  CDib page;
};

TEST_F(PageTest, TextWrapsByItsByteCountAndKeepsANoLineStartCharacterOnTheLine) {
  const std::string a = J("あ");
  struct Case {
    const char* what;
    std::string text;
    int line2Chars;  // full-width characters on the second line, -1 none
    bool line1Longer;  // the first line holds one character more than 23
  } cases[] = {
      {"23 full-width fill a line", Repeat(a, 23), -1, false},
      {"the 24th starts the next", Repeat(a, 30), 7, false},
      {"a closing mark stays on the line", Repeat(a, 23) + J("。"), -1, true},
      {"an ordinary character does not", Repeat(a, 23) + J("い"), 1, false},
      {"line-break marks are passed over", a + J("＄") + a + J("＄"), -1, false},
  };
  SInk full;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Draw({{c.text, ""}});
    const SInk first = Line(0, 0), second = Line(0, 1);
    if (c.text == Repeat(a, 23)) full = first;
    if (c.line2Chars < 0) {
      EXPECT_EQ(second.count, 0);
    } else {
      EXPECT_GT(second.Width(), 24 * c.line2Chars - 8);
      EXPECT_LE(second.Width(), 24 * c.line2Chars);
      EXPECT_LT(second.left, 108);
    }
    if (c.line1Longer) {
      EXPECT_GT(first.right, full.right);
    } else if (full.count && c.text.size() >= 46) {
      EXPECT_EQ(first.right, full.right);
    }
  }
  // Single bytes count one each: 52 fit, the 53rd wraps.
  Draw({{std::string(52, 'H'), ""}});
  EXPECT_EQ(Line(0, 1).count, 0);
  Draw({{std::string(53, 'H'), ""}});
  EXPECT_GT(Line(0, 1).count, 0);
  // The short line above: four characters drawn on one line.
  Draw({{a + J("＄") + a + J("↓") + a + a, ""}});
  EXPECT_GT(Line(0, 0).Width(), 24 * 4 - 8);
  EXPECT_LE(Line(0, 0).Width(), 24 * 4);
}

TEST_F(PageTest, ASizeCommandHoldsForTheRestOfItsEntryOnly) {
  const std::string text = J("日日");
  Draw({{"#s30#" + text, ""}, {text, ""}});
  const SInk big = FindInk(&page, 0, 40, 800, 40), plain = FindInk(&page, 0, 190, 800, 40);
  ASSERT_GT(big.count, 0);
  ASSERT_GT(plain.count, 0);
  EXPECT_GT(big.Height(), plain.Height() + 3);
  EXPECT_GT(big.Width(), plain.Width() + 6);
  // Other commands and their arguments are passed over, not drawn.
  Draw({{"#v(0)min0001#" + text + "#b(1)door.wav##p(0)[1]400:#", ""}, {text, ""}});
  EXPECT_EQ(FindInk(&page, 0, 40, 800, 40).Width(), plain.Width());
  EXPECT_EQ(FindInk(&page, 0, 40, 800, 40).left, plain.left);
}

TEST_F(PageTest, RubyIsDrawnSmallAboveItsBaseAndNotForAWrappedBase) {
  const std::string base = J("霧");
  Draw({{"<" + base + "<" + J("きり") + ">" + J("の街"), ""}, {base + J("の街"), ""}});
  // The reading: above the line, within the row.
  const SInk reading = FindInk(&page, 90, 28, 200, 13);
  const SInk none = FindInk(&page, 90, 150 + 28, 200, 13);
  EXPECT_GT(reading.count, 0);
  EXPECT_EQ(none.count, 0);
  EXPECT_LT(reading.Height(), 14);
  // The text after the ruby is back at 24 even after a size command.
  Draw({{"#s30#<" + base + "<" + J("きり") + ">" + J("の街"), ""}, {"#s30#" + base + J("の街"), ""}});
  EXPECT_LT(Line(0, 0).right, FindInk(&page, 0, 190, 800, 40).right);
  // A base that wraps onto the next line gets no reading.
  Draw({{Repeat(J("あ"), 22) + "<" + J("霧霧") + "<" + J("きり") + ">", ""}});
  EXPECT_EQ(FindInk(&page, 0, 28, 800, 13).count, 0);
}

TEST_F(PageTest, SpeakersAndTakenChoicesAreCentred) {
  // Speakers about x 68 in 10 px per character pair, at y 10: the name four
  // pairs longer starts 40 px further left.
  int lefts[2] = {};
  const char* names[2] = {"ミナ", "ミナミナミナ"};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(names[i]);
    const std::string n = J(names[i]);
    Draw({{"", n}});
    const SInk ink = FindInk(&page, 0, 0, 800, 40);
    const int first = 68 - ((static_cast<int>(n.size()) - 2) / 2) * 10 - 8;
    EXPECT_GE(ink.left, first);
    EXPECT_LT(ink.left, first + 12);
    EXPECT_GE(ink.top, 10);
    lefts[i] = ink.left - first;
  }
  EXPECT_EQ(lefts[0], lefts[1]) << "the same first character lands the same way in its cell";
  // A taken choice about x 378 in 13 px per pair at y 66, in its own colour.
  const std::string choice = J("※　駅前の通りを歩く　※");
  Draw({{choice, ""}});
  auto purple = [](uint32_t p) { return (p >> 16 & 0xFF) >= 0xC0 && (p >> 8 & 0xFF) < 0x40 && (p & 0xFF) >= 0xC0; };
  const SInk ink = FindInk(&page, 0, 0, 800, 150, purple);
  const int first = 378 - ((static_cast<int>(choice.size()) - 2) / 2) * 13 - 8;
  ASSERT_GT(ink.count, 0);
  EXPECT_GE(ink.left, first);
  EXPECT_LT(ink.left, first + 24);
  EXPECT_GE(ink.top, 66);
  EXPECT_EQ(FindInk(&page, 0, 0, 800, 150).count, 0) << "no white text";
}

TEST_F(PageTest, ACustomGlyphFollowsItsCharacterAndPushesThePen) {
  Draw({{J("あ") + J("∬") + "05" + J("い"), ""}, {J("あい"), ""}});
  // Cell 5's square (2..22 of the cell) lands 6 px left of the pen after
  // the first character, 2 px below the line's top.
  int hits = 0;
  for (int y = 46; y < 60; ++y)
    for (int x = 128; x < 146; ++x) hits += bltest::Is(page.GetPixel(x, y), demo_window::GaijiColour(5));
  EXPECT_GT(hits, 100);
  // The second character moves 26 px further right.
  const SInk withGlyph = FindInk(&page, 0, 40, 800, 40), without = FindInk(&page, 0, 190, 800, 40);
  ASSERT_GT(without.count, 0);
  EXPECT_EQ(withGlyph.right - without.right, 26);
  // Without two digits the mark is an ordinary character: only white ink.
  Draw({{J("あ") + J("∬") + "x5", ""}});
  int coloured = 0;
  for (int y = 40; y < 80; ++y)
    for (int x = 100; x < 200; ++x) {
      const uint32_t p = page.GetPixel(x, y);
      coloured += (p & 0xFF) != (p >> 8 & 0xFF) || (p & 0xFF) != (p >> 16 & 0xFF);
    }
  EXPECT_EQ(coloured, 0);
}

TEST_F(PageTest, LongLargeAndUnterminatedEntriesStayInsideTheSurface) {
  // The last row reaches below the screen: the glyphs are cut at its edge.
  std::string huge = "#s96#" + Repeat(J("漢"), 125);
  std::string wide = Repeat("W", 255);
  std::string unterminated(256, 'M');
  Draw({{wide, J("ミナ")}, {unterminated, unterminated}, {huge, ""}, {huge, ""}});
  EXPECT_GT(FindInk(&page, 0, 450, 800, 150).count, 0);
  EXPECT_GT(FindInk(&page, 0, 150, 800, 150).count, 0);
}

}  // namespace
