// Draws a page of sample text with the glyph renderer into a BMP, for a
// person to judge: kana, kanji, punctuation, half-width, the extension rows,
// ruby at 12, the sizes the screens use, and vertical columns at 22.
//
//   text-sheet [out.bmp]
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/backend.h"
#include "platform/cp932.h"

namespace {

bool IsLead(uint8_t b) { return (b >= 0x80 && b <= 0xA0) || b >= 0xE0; }

enum Way { kDense, kFixed, kOnce, kGray4 };

uint16_t DrawOne(CGlyphFont& f, CDib* d, int x, int y, const char* c, uint32_t colour, Way way) {
  switch (way) {
    case kFixed: return f.DrawCharFixed(d, x, y, c, colour);
    case kOnce: return f.DrawChar(d, x, y, c, colour);
    case kGray4: return f.DrawCharGray4(d, x, y, c, colour);
    default: return f.DrawCharDense(d, x, y, c, colour);
  }
}

// Draws UTF-8 text across from (x, y); returns the pen x after it.
int Across(CGlyphFont& f, CDib* d, int x, int y, const char* utf8, uint32_t colour, Way way = kDense) {
  const std::string s = plat::Utf8ToCp932(utf8);
  for (size_t i = 0; i < s.size();) {
    x += DrawOne(f, d, x, y, s.c_str() + i, colour, way);
    i += IsLead(static_cast<uint8_t>(s[i])) && i + 1 < s.size() ? 2 : 1;
  }
  return x;
}

// Width in pixels of UTF-8 text at the current size, for centring ruby.
int Bytes(const char* utf8) { return static_cast<int>(plat::Utf8ToCp932(utf8).size()); }

// Base text at 24 with its reading at 12 centred over it, the way the
// message window places ruby: 6 px a byte, from pen y - 10.
int WithRuby(CGlyphFont& f, CDib* d, int x, int y, const char* base, const char* reading, uint32_t colour) {
  f.SetFont(24, 0);
  const int end = Across(f, d, x, y, base, colour, kFixed);
  f.SetFont(12, 0);
  const int rx = x + (end - x) / 2 - (Bytes(reading) / 2) * 6;
  Across(f, d, rx, y - 10, reading, colour, kDense);
  f.SetFont(24, 0);
  return end;
}

// One vertical column at 22 from (x, y) downward, as the vertical message
// style lays it out; ruby runs down at x + 24.
void Down(CGlyphFont& f, CDib* d, int x, int y, const char* utf8, uint32_t colour) {
  const std::string s = plat::Utf8ToCp932(utf8);
  int penY = y;
  int rubyStart = 0;
  std::string reading;
  bool inBase = false, inReading = false;
  for (size_t i = 0; i < s.size();) {
    const char ch = s[i];
    if (ch == '<') {
      if (!inBase) {
        inBase = true;
        rubyStart = penY + 22;
      } else {
        inBase = false;
        inReading = true;
        reading.clear();
      }
      ++i;
      continue;
    }
    if (ch == '>' && inReading) {
      inReading = false;
      f.SetFont(12, 1);
      int ry = rubyStart + (penY - rubyStart) / 2 - static_cast<int>(reading.size() / 2) * 6;
      for (size_t k = 0; k < reading.size(); k += 2) ry += f.DrawCharFixed(d, x + 24, ry, reading.c_str() + k, colour);
      f.SetFont(22, 1);
      ++i;
      continue;
    }
    const size_t n = IsLead(static_cast<uint8_t>(ch)) && i + 1 < s.size() ? 2 : 1;
    if (inReading) {
      reading.append(s, i, n);
    } else {
      penY += f.DrawCharFixed(d, x, penY, s.c_str() + i, colour);
    }
    i += n;
  }
}

void Shade(CDib* d, int x, int y, int w, int h, uint32_t rgb) {
  for (int yy = y; yy < y + h; ++yy)
    for (int xx = x; xx < x + w; ++xx) d->SetPixel(xx, yy, rgb);
}

bool WriteBmp(const CDib& d, const char* path) {
  const int w = d.GetWidth(), h = d.GetHeight();
  const int stride = (w * 3 + 3) & ~3;
  std::vector<uint8_t> out(54 + size_t(stride) * h, 0);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  out[0] = 'B';
  out[1] = 'M';
  put32(2, static_cast<uint32_t>(out.size()));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<uint32_t>(w));
  put32(22, static_cast<uint32_t>(h));
  out[26] = 1;
  out[28] = 24;
  for (int y = 0; y < h; ++y) {
    uint8_t* row = out.data() + 54 + size_t(h - 1 - y) * stride;
    for (int x = 0; x < w; ++x) {
      const uint32_t p = d.GetPixel(x, y);
      row[x * 3 + 0] = static_cast<uint8_t>(p);
      row[x * 3 + 1] = static_cast<uint8_t>(p >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(p >> 16);
    }
  }
  FILE* f = std::fopen(path, "wb");
  if (!f) return false;
  const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  const char* outPath = argc > 1 ? argv[1] : "text-sheet.bmp";
  plat::SetBackend(plat::Backend::kHeadless);
  CDib page;
  page.Create(nullptr, 800, 600, 32);
  Shade(&page, 0, 0, 800, 600, 0xF4EFE4);
  CGlyphFont font(nullptr);
  if (!font.SetFont(24, 0)) {
    std::fprintf(stderr, "text-sheet: no font\n");
    return 1;
  }
  const uint32_t ink = 0x201810;
  int y = 8;
  Across(font, &page, 10, y, "あいうえおかきくけこさしすせそたちつてとなにぬねの", ink);
  y += 28;
  Across(font, &page, 10, y, "アイウエオヴァィゥェォッャュョヮヶー、。・「」", ink);
  y += 28;
  Across(font, &page, 10, y, "事件の夜、駅前の喫茶店で彼女は静かに証言した。", ink);
  y += 28;
  Across(font, &page, 10, y, "『まさか……』と呟き、（彼は）【真相】へ――！？", ink);
  y += 28;
  Across(font, &page, 10, y, "Detective 0123 !?#%&()[]{}<> ｱｲｳｴｵﾊﾟﾋﾞﾌﾟ ~", ink);
  y += 28;
  Across(font, &page, 10, y, "①②③ⅠⅡⅢ㈱№℡≒≡∫√∵∩∪ⅰⅱ纊褜～〜", ink);
  y += 40;
  int x = WithRuby(font, &page, 10, y, "名探偵", "めいたんてい", ink);
  x = Across(font, &page, x, y, "は", ink, kFixed);
  x = WithRuby(font, &page, x, y, "密室", "みっしつ", ink);
  Across(font, &page, x, y, "の謎を解く。", ink, kFixed);
  y += 30;
  for (int size : {12, 14, 18, 22}) {
    font.SetFont(size, 0);
    char label[16];
    std::snprintf(label, sizeof label, "%d: ", size);
    const int lx = Across(font, &page, 10, y, label, ink);
    Across(font, &page, lx, y, "東京都千代田区の古い洋館で、手掛かりを探した。", ink);
    y += size + 6;
  }
  // The drawing ways side by side: once, dense, four-level.
  font.SetFont(24, 0);
  x = Across(font, &page, 10, y, "一度：証拠", ink, kOnce);
  x = Across(font, &page, x + 24, y, "二度：証拠", ink, kDense);
  Across(font, &page, x + 24, y, "四階調：証拠", ink, kGray4);
  y += 34;

  // A message window: four lines of up to 23 full-width cells.
  Shade(&page, 0, y, 590, 4 * 30 + 16, 0x202838);
  const char* lines[] = {
      "「昨夜の十時頃、あなたはどこにいましたか？」",
      "探偵は静かに尋ねた。女はしばらく黙っていたが、",
      "やがて小さな声で答えた。「……書斎です。ずっと",
      "一人で手紙を書いていました」――嘘だ、と思った",
  };
  for (int i = 0; i < 4; ++i) Across(font, &page, 16, y + 8 + i * 30, lines[i], 0xFFFFFF, kFixed);

  // Vertical columns at 22, right to left, 42 apart.
  font.SetFont(22, 1);
  const char* columns[] = {
      "縦書きの文章、句読点。長音ー",
      "「括弧」（丸括弧）『二重』…",
      "<名探偵<めいたんてい>は<密室<みっしつ>を",
      "ＡＢＣ全角、ABC半角、ｱｲｳ",
      "波ダッシュ～と――ダッシュ！？",
  };
  int cx = 760;
  for (const char* c : columns) {
    Down(font, &page, cx, 12, c, ink);
    cx -= 42;
  }
  font.SetFont(24, 0);
  if (!WriteBmp(page, outPath)) {
    std::fprintf(stderr, "text-sheet: cannot write %s\n", outPath);
    return 1;
  }
  std::printf("%s\n", outPath);
  return 0;
}
