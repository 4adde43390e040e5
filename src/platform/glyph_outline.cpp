#include "platform/glyph_outline.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H
#include <hb.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/cp932.h"

namespace plat {
namespace {

// Sizes the rasteriser accepts; a script may ask for anything.
constexpr int kMinEm = 1;
constexpr int kMaxEm = 255;
// The cache is dropped whole when its bitmaps grow past this.
constexpr size_t kCacheByteLimit = 32u << 20;

struct Face {
  std::string path;
  uint8_t id = 0;
  FT_Face ft = nullptr;
  hb_font_t* hb = nullptr;
  int typoAscender = 0;
  int typoDescender = 0;
  int curEmX = 0;
  int curEmY = 0;
};

struct CachedGlyph {
  bool ok = false;
  GlyphMetrics metrics;
  std::vector<uint8_t> bits;  // GlyphStride(blackBoxX) * blackBoxY bytes
};

struct State {
  std::mutex mu;
  FT_Library library = nullptr;
  bool libraryTried = false;
  std::vector<std::unique_ptr<Face>> faces;
  std::map<std::string, Face*> faceByName;  // UTF-8 name as asked, "@" removed
  std::unordered_map<uint64_t, CachedGlyph> cache;
  size_t cacheBytes = 0;
  bool cacheEnabled = true;
  uint32_t lastError = 0;
};

State& S() {
  static State* s = new State;  // lives for the process
  return *s;
}

}  // namespace
}  // namespace plat

struct PlatFont {
  plat::Face* face = nullptr;
  int emX = 0;
  int emY = 0;
  bool vertical = false;
  int ascent = 0;
  int descent = 0;
  int maxAdvance = 0;
};

namespace plat {
namespace {

// Families tried for the program's Mincho face, best first; a Gothic face is
// still better than no Japanese text at all.
const char* const kMinchoFamilies[] = {
    "IPAMincho", "IPAexMincho", "Noto Serif CJK JP", "Source Han Serif JP",
    "IPAGothic", "IPAexGothic", "Noto Sans CJK JP",  "Source Han Sans JP",
};

// U+3042 and U+6F22: a face without kana and kanji is no use to the program.
bool CoversJapanese(FcPattern* font) {
  FcCharSet* cs = nullptr;
  if (FcPatternGetCharSet(font, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
  return FcCharSetHasChar(cs, 0x3042) && FcCharSetHasChar(cs, 0x6F22);
}

// Path of an installed face of exactly this family (or, with a null family,
// of any Japanese face); empty when there is none.
std::string MatchFamily(FcConfig* config, const char* family) {
  FcPattern* pat = FcPatternCreate();
  if (family) {
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  } else {
    FcLangSet* ls = FcLangSetCreate();
    FcLangSetAdd(ls, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pat, FC_LANG, ls);
    FcLangSetDestroy(ls);
  }
  // Fixed pitch first: half-width glyphs must advance exactly half the em.
  FcPatternAddInteger(pat, FC_SPACING, FC_MONO);
  FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
  FcConfigSubstitute(config, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult result = FcResultNoMatch;
  FcPattern* font = FcFontMatch(config, pat, &result);
  std::string path;
  if (font) {
    FcChar8* got = nullptr;
    FcChar8* file = nullptr;
    bool sameFamily = !family;
    for (int i = 0; family && FcPatternGetString(font, FC_FAMILY, i, &got) == FcResultMatch; ++i) {
      if (FcStrCmpIgnoreCase(got, reinterpret_cast<const FcChar8*>(family)) == 0) sameFamily = true;
    }
    if (sameFamily && CoversJapanese(font) && FcPatternGetString(font, FC_FILE, 0, &file) == FcResultMatch) {
      path = reinterpret_cast<const char*>(file);
    }
    FcPatternDestroy(font);
  }
  FcPatternDestroy(pat);
  return path;
}

std::string FindFaceFile(const std::string& name) {
  // A configuration of our own, dropped after the look-up: the shared one
  // that FcInit keeps is never freed.
  FcConfig* config = FcInitLoadConfigAndFonts();
  if (!config) return {};
  std::string path;
  // "ＭＳ 明朝" is the face the program asks for; any other name is tried
  // as given before the same list.
  if (name != "ＭＳ 明朝" && !name.empty()) path = MatchFamily(config, name.c_str());
  for (const char* fam : kMinchoFamilies) {
    if (!path.empty()) break;
    path = MatchFamily(config, fam);
  }
  if (path.empty()) path = MatchFamily(config, nullptr);
  FcConfigDestroy(config);
  return path;
}

Face* OpenFace(State& s, const std::string& path) {
  for (auto& f : s.faces) {
    if (f->path == path) return f.get();
  }
  if (s.faces.size() >= 255) return nullptr;  // the id is one byte of the cache key
  if (!s.libraryTried) {
    s.libraryTried = true;
    if (FT_Init_FreeType(&s.library) != 0) s.library = nullptr;
  }
  if (!s.library) return nullptr;
  FT_Face ft = nullptr;
  if (FT_New_Face(s.library, path.c_str(), 0, &ft) != 0) return nullptr;
  if (!FT_IS_SCALABLE(ft)) {
    FT_Done_Face(ft);
    return nullptr;
  }
  auto face = std::make_unique<Face>();
  face->path = path;
  face->id = static_cast<uint8_t>(s.faces.size() + 1);
  face->ft = ft;
  // The typographic ascender and descender of a CJK face span the
  // ideographic em: the cell is the em, split at the baseline.
  const TT_OS2* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
  if (os2 && os2->version != 0xFFFF && os2->sTypoAscender > 0 && os2->sTypoAscender - os2->sTypoDescender > 0) {
    face->typoAscender = os2->sTypoAscender;
    face->typoDescender = os2->sTypoDescender;
  } else if (ft->ascender > 0 && ft->ascender - ft->descender > 0) {
    face->typoAscender = ft->ascender;
    face->typoDescender = ft->descender;
  } else {
    face->typoAscender = ft->units_per_EM * 7 / 8;
    face->typoDescender = face->typoAscender - ft->units_per_EM;
  }
  hb_blob_t* blob = hb_blob_create_from_file_or_fail(path.c_str());
  if (blob) {
    hb_face_t* hbFace = hb_face_create(blob, 0);
    face->hb = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    hb_blob_destroy(blob);
  }
  s.faces.push_back(std::move(face));
  return s.faces.back().get();
}

// The vertical-writing form of a glyph (the face's "vert" substitution), or
// the glyph itself when the face has none.
FT_UInt VerticalForm(Face& face, uint32_t unicode, FT_UInt glyph) {
  if (!face.hb) return glyph;
  hb_buffer_t* buf = hb_buffer_create();
  hb_buffer_add_codepoints(buf, &unicode, 1, 0, 1);
  hb_buffer_set_direction(buf, HB_DIRECTION_TTB);
  hb_script_t script = hb_unicode_script(hb_unicode_funcs_get_default(), unicode);
  // Punctuation and marks are "common"; their vertical forms sit under the
  // CJK scripts of the face.
  if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED || script == HB_SCRIPT_UNKNOWN) {
    script = HB_SCRIPT_HAN;
  }
  hb_buffer_set_script(buf, script);
  hb_buffer_set_language(buf, hb_language_from_string("ja", -1));
  hb_shape(face.hb, buf, nullptr, 0);
  unsigned int n = 0;
  hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
  FT_UInt out = glyph;
  if (n == 1 && info[0].codepoint != 0) out = info[0].codepoint;
  hb_buffer_destroy(buf);
  return out;
}

uint64_t CacheKey(const PlatFont& f, uint32_t code, GlyphFormat format) {
  return uint64_t{f.face->id} << 48 | uint64_t(f.emY) << 40 | uint64_t(f.emX) << 32 |
         uint64_t(f.vertical ? 1 : 0) << 25 | uint64_t(format & 1) << 24 | (code & 0xFFFFFFu);
}

// Renders one glyph; ok = false when the code has no glyph in the face.
void Render(PlatFont& f, uint32_t code, GlyphFormat format, CachedGlyph& out) {
  out = CachedGlyph{};
  if (code > 0xFFFF) return;
  uint32_t unicode = Cp932CharToUnicode(static_cast<uint16_t>(code));
  if (unicode == 0) return;
  Face& face = *f.face;
  FT_UInt glyph = FT_Get_Char_Index(face.ft, unicode);
  if (glyph == 0) return;
  // In the vertical face full-width characters stand upright in their
  // vertical forms; single-byte (half-width) ones lie turned clockwise.
  const bool upright = f.vertical && code > 0xFF;
  const bool turned = f.vertical && !upright;
  if (upright) glyph = VerticalForm(face, unicode, glyph);
  if (face.curEmX != f.emX || face.curEmY != f.emY) {
    if (FT_Set_Pixel_Sizes(face.ft, f.emX, f.emY) != 0) {
      face.curEmX = face.curEmY = 0;
      return;
    }
    face.curEmX = f.emX;
    face.curEmY = f.emY;
  }
  FT_Matrix clockwise = {0, 0x10000, -0x10000, 0};  // (x, y) -> (y, -x), y up
  FT_Set_Transform(face.ft, turned ? &clockwise : nullptr, nullptr);
  // Outlines only: the grey levels come from the rasteriser.
  FT_Error err = FT_Load_Glyph(face.ft, glyph, FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_LIGHT);
  if (err == 0) err = FT_Render_Glyph(face.ft->glyph, FT_RENDER_MODE_NORMAL);
  FT_Set_Transform(face.ft, nullptr, nullptr);
  if (err != 0) return;
  const FT_GlyphSlot slot = face.ft->glyph;
  const FT_Bitmap& bm = slot->bitmap;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.rows > 0 && bm.width > 0) return;

  GlyphMetrics m;
  m.blackBoxX = bm.width;
  m.blackBoxY = bm.rows;
  m.originX = slot->bitmap_left;
  m.originY = slot->bitmap_top;
  const long advX = (slot->advance.x + 32) >> 6;
  const long advY = (slot->advance.y + 32) >> 6;
  if (upright) {
    // The em box of an upright glyph lies below the pen along the column,
    // ascent to the right of it and descent to the left, as the vertical
    // face turned by the escapement places it.
    m.originX -= f.descent;
    m.originY -= f.ascent;
    m.cellIncX = 0;
    m.cellIncY = static_cast<int16_t>(-advX);
  } else {
    m.cellIncX = static_cast<int16_t>(advX);
    m.cellIncY = static_cast<int16_t>(advY);
  }
  const uint32_t stride = GlyphStride(m.blackBoxX);
  out.bits.assign(size_t(stride) * m.blackBoxY, 0);
  const int levels = format == kGlyphGray4 ? 16 : 64;
  const int maxGrey = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
  for (uint32_t r = 0; r < m.blackBoxY; ++r) {
    const uint8_t* src = bm.buffer + ptrdiff_t(r) * bm.pitch;
    uint8_t* dst = out.bits.data() + size_t(r) * stride;
    for (uint32_t c = 0; c < m.blackBoxX; ++c) {
      dst[c] = static_cast<uint8_t>((src[c] * levels + maxGrey / 2) / maxGrey);
    }
  }
  out.metrics = m;
  out.ok = true;
}

}  // namespace

HFONT CreateFont(const FontParams& params) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  std::string name = params.faceName ? Cp932ToUtf8(params.faceName) : std::string();
  bool vertical = false;
  if (!name.empty() && name[0] == '@') {
    vertical = true;
    name.erase(0, 1);
  }
  // A face name is looked up once; a failure is kept too, since the program
  // remakes its font many times a screen.
  auto it = s.faceByName.find(name);
  if (it == s.faceByName.end()) {
    Face* found = nullptr;
    const std::string path = FindFaceFile(name);
    if (path.empty()) {
      s.lastError = kFontErrorNoFace;
      std::fprintf(stderr,
                   "korvanse: no Japanese font found (wanted IPAMincho); install the package "
                   "fonts-ipafont-mincho. Text will not be drawn.\n");
    } else if (!(found = OpenFace(s, path))) {
      s.lastError = kFontErrorBadFile;
      std::fprintf(stderr, "korvanse: cannot read the font file %s\n", path.c_str());
    }
    it = s.faceByName.emplace(name, found).first;
  }
  Face* face = it->second;
  if (!face) return nullptr;
  auto* f = new PlatFont;
  f->face = face;
  const int64_t h = params.height < 0 ? -int64_t{params.height} : params.height;
  f->emY = static_cast<int>(std::clamp<int64_t>(h, kMinEm, kMaxEm));
  // The width is the average character width, half the em of a Japanese face.
  f->emX = params.width > 0 ? static_cast<int>(std::clamp<int64_t>(int64_t{params.width} * 2, kMinEm, kMaxEm))
                            : f->emY;
  // Only a turned vertical face writes downward; other mixes draw across.
  f->vertical = vertical && params.escapement == 2700;
  const int span = face->typoAscender - face->typoDescender;
  f->ascent = (f->emY * face->typoAscender * 2 + span) / (span * 2);
  f->descent = f->emY - f->ascent;
  f->maxAdvance = static_cast<int>((int64_t(face->ft->max_advance_width) * f->emX + face->ft->units_per_EM / 2) /
                                   std::max<int>(1, face->ft->units_per_EM));
  return f;
}

void DeleteFont(HFONT font) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  delete font;
}

uint32_t GetLastFontError() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  return s.lastError;
}

bool GetTextMetrics(HFONT font, TextMetric* out) {
  if (!font || !out) return false;
  out->height = font->emY;
  out->ascent = font->ascent;
  out->descent = font->descent;
  out->aveCharWidth = font->emX / 2;
  out->maxCharWidth = font->maxAdvance;
  out->weight = kFwNormal;
  return true;
}

const char* GetFontFilePath(HFONT font) { return font && font->face ? font->face->path.c_str() : ""; }

uint32_t GetGlyphOutline(HFONT font, uint32_t code, GlyphFormat format, GlyphMetrics* metrics, uint32_t bufferSize,
                         uint8_t* buffer) {
  if (!font) return kGlyphError;
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  CachedGlyph local;
  const CachedGlyph* g = nullptr;
  if (s.cacheEnabled) {
    const uint64_t key = CacheKey(*font, code, format);
    auto it = s.cache.find(key);
    if (it == s.cache.end()) {
      Render(*font, code, format, local);
      if (s.cacheBytes + local.bits.size() + 64 > kCacheByteLimit) {
        s.cache.clear();
        s.cacheBytes = 0;
      }
      s.cacheBytes += local.bits.size() + 64;
      it = s.cache.emplace(key, std::move(local)).first;
    }
    g = &it->second;
  } else {
    Render(*font, code, format, local);
    g = &local;
  }
  if (!g->ok) return kGlyphError;
  const uint32_t size = static_cast<uint32_t>(g->bits.size());
  if (buffer && size > bufferSize) return kGlyphError;
  if (metrics) *metrics = g->metrics;
  if (buffer && size > 0) std::memcpy(buffer, g->bits.data(), size);
  return size;
}

void SetGlyphCacheEnabled(bool enabled) {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.cacheEnabled = enabled;
  if (!enabled) {
    s.cache.clear();
    s.cacheBytes = 0;
  }
}

void ClearGlyphCache() {
  State& s = S();
  std::lock_guard<std::mutex> lock(s.mu);
  s.cache.clear();
  s.cacheBytes = 0;
}

}  // namespace plat
