/*
 * Checks the conversion between CP932 and UTF-8 in both directions, the code points of single
 * characters and the handling of invalid input.
 */
#include <gtest/gtest.h>

#include "platform/cp932.h"

TEST(Cp932, ConvertsBothWays) {
  struct Case {
    const char* cp932;
    const char* utf8;
  } cases[] = {
      {"abc", "abc"},
      {"\x95\x5C", "表"},                 // trail byte 0x5C
      {"\x83\x41", "ア"},                 // trail byte in A-Z
      {"\xB1", "ｱ"},                      // half-width kana
      {"\x87\x40", "①"},                  // NEC row 13
      {"\x8F\x49\x97\xB9", "終了"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(plat::Cp932ToUtf8(c.cp932), c.utf8) << c.utf8;
    EXPECT_EQ(plat::Utf8ToCp932(c.utf8), c.cp932) << c.utf8;
  }
}

TEST(Cp932, SingleCharacters) {
  EXPECT_EQ(plat::Cp932CharToUnicode('A'), 0x41u);
  EXPECT_EQ(plat::Cp932CharToUnicode(0x8140), 0x3000u);  // full-width space
  EXPECT_EQ(plat::Cp932CharToUnicode(0xB1), 0xFF71u);
  EXPECT_EQ(plat::Cp932CharToUnicode(0x8740), 0x2460u);
}

TEST(Cp932, InvalidInputIsReplaced) {
  std::string out;
  EXPECT_FALSE(plat::TryUtf8ToCp932("\xFF", out));
  // A lead byte with no trail byte becomes U+FFFD, whose UTF-8 form is EF BF BD; the other
  // direction reports failure through its result.
  EXPECT_EQ(plat::Cp932ToUtf8("a\x81"), "a\xEF\xBF\xBD");
}
