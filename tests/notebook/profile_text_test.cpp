// Where the profile text's characters go: wrapping, paragraph breaks, the
// end of the profile area and texts that end in the middle of a pair.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "screens/note_screen.h"

namespace {

using Pen = std::pair<int, int>;

int Record(void* context, int x, int y, const char*) {
  static_cast<std::vector<Pen>*>(context)->push_back({x, y});
  return 18;
}

std::string Glyphs(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "\x82\xA0";
  return s;
}

std::vector<Pen> Walk(const std::string& text) {
  std::vector<Pen> pens;
  WalkProfileText(text.data(), text.size(), Record, &pens);
  return pens;
}

const std::string kBreak = "\r\n";

struct SCase {
  const char* what;
  std::string text;
  size_t count;
  size_t index;  // the character whose pen is checked
  Pen pen;
};

TEST(ProfileText, PensOfTable) {
  const SCase cases[] = {
      {"first character", Glyphs(2), 2, 0, {436, 297}},
      {"advance", Glyphs(2), 2, 1, {454, 297}},
      {"paragraph", Glyphs(2) + kBreak + Glyphs(1), 3, 2, {436, 318}},
      {"wrap past 767", Glyphs(20), 20, 19, {436, 318}},
      {"last of a full line", Glyphs(19), 19, 18, {760, 297}},
      {"full line then break", Glyphs(19) + kBreak + Glyphs(1), 20, 19, {436, 318}},
      {"two full lines then break", Glyphs(38) + kBreak + Glyphs(1), 39, 38, {436, 339}},
      {"double break", Glyphs(1) + kBreak + kBreak + Glyphs(1), 2, 1, {436, 318}},
      {"leading breaks", kBreak + kBreak + Glyphs(1), 1, 0, {436, 297}},
  };
  for (const SCase& c : cases) {
    const std::vector<Pen> pens = Walk(c.text);
    ASSERT_EQ(pens.size(), c.count) << c.what;
    EXPECT_EQ(pens[c.index], c.pen) << c.what;
  }
}

TEST(ProfileText, StopsAtTheEndOfTheText) {
  const std::string odd = Glyphs(2) + "\x82";
  EXPECT_EQ(Walk(odd).size(), 2u);
  const std::string cut = Glyphs(1) + std::string("\x82\0\x82\xA0", 4);
  EXPECT_EQ(Walk(cut).size(), 1u);
  EXPECT_EQ(WalkProfileText(nullptr, 10, Record, nullptr), 0);
  // A heap copy of exactly the odd length: no byte past it is read.
  std::vector<char> heap(odd.begin(), odd.end());
  std::vector<Pen> pens;
  EXPECT_EQ(WalkProfileText(heap.data(), heap.size(), Record, &pens), 2);
}

TEST(ProfileText, StopsAtTheBottomOfTheArea) {
  // Eleven lines of 19 fit between y 297 and the area's bottom at 525.
  const std::vector<Pen> pens = Walk(Glyphs(19 * 14));
  ASSERT_EQ(pens.size(), 19u * 11u);
  EXPECT_EQ(pens.back(), Pen(760, 297 + 21 * 10));
}

}  // namespace
