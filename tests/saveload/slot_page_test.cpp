// The slot page shared by the save and load screens: file numbering, the
// slot caption's cut, the date and day pieces, the hit tests and the page
// byte from the settings.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/config.h"
#include "screens/load_screen.h"
#include "screens/save_record.h"
#include "screens/save_screen.h"
#include "screens/slot_page.h"

namespace {

TEST(SlotPage, SlotsNumberTheirFilesPageByPage) {
  struct Case {
    int page, slot, number;
  } cases[] = {
      {0, 1, 0}, {0, 10, 9}, {1, 1, 10}, {5, 10, 59}, {3, 4, 33},
      {6, 1, -1}, {-1, 1, -1}, {0, 0, -1}, {0, 11, -1},
  };
  // The number is page * 10 + slot - 1 with pages from 0 and slots from 1, so page 3, slot 4 is
  // file 33. A page outside 0 to 5 or a slot outside 1 to 10 gives -1.
  for (const Case& c : cases)
    EXPECT_EQ(CSlotPage::SlotFileNumber(c.page, c.slot), c.number) << c.page << "/" << c.slot;
}

// Places the text in a zero-filled field of the given size and returns the byte offsets at which
// its characters start. A text as long as the field leaves no terminator, which tests the size
// limit.
std::vector<int> Starts(const std::string& text, int size = 256) {
  std::vector<char> field(static_cast<size_t>(size), 0);
  std::memcpy(field.data(), text.data(), std::min<size_t>(text.size(), field.size()));
  int starts[64];
  const int n = CSlotPage::CaptionCharStarts(field.data(), size, starts, 64);
  return std::vector<int>(starts, starts + n);
}

// The end value is included: Range(0, 28, 2) gives the 15 even offsets from 0 to 28.
std::vector<int> Range(int from, int to, int step) {
  std::vector<int> v;
  for (int i = from; i <= to; i += step) v.push_back(i);
  return v;
}

TEST(SlotPage, CaptionSkipsTheBreakMarksAndStopsAfterTheCharacterAtByte28) {
  const std::string kana = "\x82\xa0";  // one double-byte character
  std::string doubles;
  for (int i = 0; i < 20; ++i) doubles += kana;
  struct Case {
    const char* what;
    std::string text;
    std::vector<int> starts;
  } cases[] = {
      {"single bytes", std::string(40, 'a'), Range(0, 28, 1)},
      {"double bytes", doubles, Range(0, 28, 2)},
      {"a double byte straddling 28", std::string(27, 'a') + doubles, [] {
         std::vector<int> v = Range(0, 26, 1);
         v.push_back(27);
         v.push_back(29);
         return v;
       }()},
      {"short text ends at its zero", "ab" + kana, {0, 1, 2}},
      {"line break then page break skipped", "\x81\x90\x81\xab" + kana + "a", {4, 6}},
      {"page break alone skipped", "\x81\xab" "ab", {2, 3}},
      {"page break before line break: both skipped", "\x81\xab\x81\x90" "a", {4}},
      {"a line break between characters skipped", kana + "\x81\x90" + kana, {0, 4}},
      {"a caption of two lines", "\x82\xe6\x82\xa4\x82\xb1\x82\xbb\x81\x41\x96\xb6\x82\xcc\x8a\x58\x82\xd6\x81\x42"
                                 "\x81\x90\x82\xb1\x82\xb1\x82\xc5\x82\xcd",
       [] {
         std::vector<int> v = Range(0, 18, 2);
         for (int i : Range(22, 28, 2)) v.push_back(i);
         return v;
       }()},
      {"a page break between characters skipped", "a\x81\xab" + kana + "b", {0, 3, 5}},
      {"marks count towards byte 28", std::string(26, 'a') + "\x81\x90" + kana + "b", [] {
         std::vector<int> v = Range(0, 25, 1);
         v.push_back(28);
         return v;
       }()},
      {"0x80 and half-width kana are single", "\x80\xb1\xdf" + kana, {0, 1, 2, 3}},
      {"0xA0 and 0xE0 lead a pair", "\xa0" "a\xe0" "b", {0, 2}},
      {"a lead byte without its trail ends the scan", "ab\x82", {0, 1}},
  };
  for (const Case& c : cases) EXPECT_EQ(Starts(c.text), c.starts) << c.what;
  // A lead byte in the field's last byte is never paired with what follows.
  EXPECT_EQ(Starts(std::string(3, 'a') + "\x82", 4), (std::vector<int>{0, 1, 2}));
}

// Copies the compared fields of a piece and adds equality, so whole lists can be checked with one
// EXPECT_EQ, order included.
struct Placed {
  int sheet, sx, sy, x, y;
  bool operator==(const Placed& o) const {
    return sheet == o.sheet && sx == o.sx && sy == o.sy && x == o.x && y == o.y;
  }
};

// The slot counts from 0 here, unlike in SlotFileNumber: slot 8 is column 8 / 5 = 1 and row 8 % 5
// = 3.
std::vector<Placed> Pieces(const SSaveRecord& r, int slot) {
  SSlotPiece p[32];
  const int n = CSlotPage::SlotInfoPieces(r, slot, p, 32);
  std::vector<Placed> out;
  for (int i = 0; i < n; ++i) out.push_back(Placed{p[i].sheet, p[i].sx, p[i].sy, p[i].x, p[i].y});
  return out;
}

// The record is over 200 KB, so it is put on the heap; the caller owns it.
SSaveRecord* NewRecord() {
  auto* r = new SSaveRecord;
  std::memset(r, 0, sizeof *r);
  return r;
}

TEST(SlotPage, SlotInfoPlacesTheDateDigitsAndDayLabels) {
  std::unique_ptr<SSaveRecord> r(NewRecord());
  // Year, month, day, hour and minute, in the order the record stores them.
  const int16_t time[5] = {2026, 12, 18, 9, 5};
  std::memcpy(r->saveTime, time, sizeof time);
  r->day = 3;
  r->curtainCard = 2;
  // Slot 8 is column 1, row 3.
  const int X = 391, Y = 309;
  // Digit d is cut from x = 11 * d, so 2026 reads 22, 0, 22, 66, and minute 5 gets a leading zero.
  // Cell 110 separates the parts of the date and cell 121, one pixel higher, the hour from the
  // minute. Sheets 35 and 36 give the two labels.
  const std::vector<Placed> expected = {
      {33, 22, 0, X + 212, Y + 94},  {33, 0, 0, X + 222, Y + 94},   {33, 22, 0, X + 232, Y + 94},
      {33, 66, 0, X + 242, Y + 94},  {33, 110, 0, X + 252, Y + 94}, {33, 11, 0, X + 262, Y + 94},
      {33, 22, 0, X + 272, Y + 94},  {33, 110, 0, X + 282, Y + 94}, {33, 11, 0, X + 292, Y + 94},
      {33, 88, 0, X + 302, Y + 94},  {33, 0, 0, X + 323, Y + 94},   {33, 99, 0, X + 333, Y + 94},
      {33, 121, 0, X + 341, Y + 93}, {33, 0, 0, X + 350, Y + 94},   {33, 55, 0, X + 360, Y + 94},
      {35, 0, 30, X + 208, Y + 119}, {36, 0, 30, X + 290, Y + 119},
  };
  EXPECT_EQ(Pieces(*r, 8), expected);

  // A year below 1000 has no thousands digit; day 0 has no labels.
  r->saveTime[0] = 999;
  r->day = 0;
  std::vector<Placed> early = Pieces(*r, 0);
  // Seventeen pieces less the thousands digit and the two labels leave 14. The first is now the 9
  // at x 222, where the hundreds digit stood before.
  ASSERT_EQ(early.size(), 14u);
  EXPECT_EQ(early[0], (Placed{33, 99, 0, 222, 94}));
  for (const Placed& p : early) EXPECT_EQ(p.sheet, 33);
}

TEST(SlotPage, DamagedDateFieldsStillPickDigitCells) {
  std::unique_ptr<SSaveRecord> r(NewRecord());
  const int16_t time[5] = {-2026, 123, -7, 99, 32767};
  std::memcpy(r->saveTime, time, sizeof time);
  // Negative and oversized values must still give a source x from 0 to 121, the range of the digit
  // and separator cells.
  for (const Placed& p : Pieces(*r, 0)) {
    EXPECT_GE(p.sx, 0);
    EXPECT_LE(p.sx, 121);
  }
}

TEST(SlotPage, EventPicturesAreMatchedIgnoringCase) {
  struct Case {
    const char* name;
    int index;
  } cases[] = {{"cg01a.bmp", 0}, {"CG02B.BMP", 2}, {"Cg06D.bmp", 12}, {"bg01.bmp", -1},
               {"cg01a", -1},    {"cg01a.bmpx", -1}, {"", -1}};
  for (const Case& c : cases) {
    char field[128] = {};
    // The field starts zeroed and one byte is held back, so the copy is always terminated. The
    // whole name must match: a missing or longer extension gives -1.
    std::strncpy(field, c.name, sizeof field - 1);
    EXPECT_EQ(CSlotPage::EventThumbIndex(field, sizeof field), c.index) << c.name;
  }
  // A name filling its field without a terminator is read within the field.
  char full[128];
  std::memset(full, 'a', sizeof full);
  EXPECT_EQ(CSlotPage::EventThumbIndex(full, sizeof full), -1);
}

TEST(SlotPage, TheShownPagesTabNeverCountsAsAButton) {
  g_config.savePage = 2;
  CSaveScreen s;
  // Tabs answer 1 to 6 for pages 0 to 5. With page 2 shown, its tab would be button 3 but answers
  // 0.
  ASSERT_EQ(s.page, 2);
  EXPECT_EQ(s.ButtonAt(650, 30), 1);
  EXPECT_EQ(s.ButtonAt(700, 30), 0);  // page 3's tab, shown
  EXPECT_EQ(s.ButtonAt(770, 30), 6);
  EXPECT_EQ(s.ButtonAt(740, 70), CSlotPage::kBackButton);
  EXPECT_EQ(s.ButtonAt(665, 30), 0);  // right edge is outside
  EXPECT_EQ(s.SlotAt(16, 83), 1);
  EXPECT_EQ(s.SlotAt(392, 83), 0);  // between columns
  EXPECT_EQ(s.SlotAt(407, 83), 6);
  // Here y is 587, the last pixel row of slot 10. A slot is 93 pixels high, so in the first row y
  // 176 = 83 + 93 already misses.
  EXPECT_EQ(s.SlotAt(407, 83 + 103 * 4 + 92), 10);
  EXPECT_EQ(s.SlotAt(100, 176), 0);  // between rows
  g_config.savePage = 0;
}

TEST(SlotPage, PageBytesPastTheLastPageOpenOnTheFirst) {
  for (uint8_t stored : {uint8_t{5}, uint8_t{6}, uint8_t{200}}) {
    g_config.savePage = stored;
    g_config.loadPage = stored;
    CSaveScreen save;
    CLoadScreen load;
    // There are six pages: 5 is kept, while 6 and 200 fall back to 0.
    const uint8_t expect = stored < 6 ? stored : 0;
    EXPECT_EQ(save.page, expect) << int(stored);
    EXPECT_EQ(load.page, expect) << int(stored);
  }
  // The settings are global, so they are put back for the tests that follow.
  g_config.savePage = 0;
  g_config.loadPage = 0;
}

}  // namespace
