// The stage commands: pictures loaded, filled, tinted and rebuilt in the
// surface slots, the stage restored from its backup, and the message
// window's presentation style. They prepare pictures; a later transition or
// message step shows them.
#include <cstring>
#include <string>

#include "assets/config.h"
#include "assets/paths.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/hostfs.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_util.h"
#include "state/app.h"

// The demo title's gallery pictures; the rows past these stay empty.
const char* const g_cgVariantNames[kCgRows][kCgVariants] = {
    {"cg01a.bmp", nullptr, nullptr, nullptr},
    {"cg02a.bmp", "cg02b.bmp", nullptr, nullptr},
    {"cg03a.bmp", "cg03b.bmp", "cg03c.bmp", nullptr},
    {"cg04a.bmp", nullptr, nullptr, nullptr},
    {"cg05a.bmp", "cg05b.bmp", nullptr, nullptr},
    {"cg06a.bmp", "cg06b.bmp", "cg06c.bmp", "cg06d.bmp"},
};

namespace {

using scr_util::SetMode;

constexpr int kScreenW = 800, kScreenH = 600;

// Backgrounds by name prefix; the position is the background index, which
// picks the area-name cell of the area plate and is kept in saves.
constexpr int kBackgroundPrefixCount = 75;
// The order does not follow the numbers in the names: "bg71" is index 2 and "bg03" index 3. Moving
// or inserting an entry shifts the indexes behind it, so saved values would then point at other
// backgrounds.
const char* const kBackgroundPrefixes[kBackgroundPrefixCount] = {
    "bg01", "bg02", "bg71", "bg03", "bg04", "bg05", "bg06", "bg07", "bg08", "bg09", "bg10", "bg11", "bg12",
    "bg13", "bg14", "bg15", "bg16", "bg17", "bg18", "bg19", "bg20", "bg21", "bg22", "bg23", "bg24", "bg25",
    "bg26", "bg27", "bg28", "bg29", "bg30", "bg31", "bg32", "bg33", "bg34", "bg36", "bg35", "bg37", "bg38",
    "bg39", "bg40", "bg41", "bg42", "bg43", "bg44", "bg45", "bg46", "bg47", "bg48", "bg65", "bg49", "bg50",
    "bg51", "bg52", "bg53", "bg54", "bg55", "bg56", "bg57", "bg58", "bg59", "bg60", "bg61", "bg62", "bg63",
    "bg64", "bg66", "bg67", "bg68", "bg69", "bg70", "bg72", "bg73", "bg74", "bg75",
};

// The backgrounds of each area of the notebook map; row r marks area r,
// except the last row, which is the second look of area 4.
constexpr int kAreaRows = 20;
constexpr int kAreaRowLength = 10;
// This has to stay the number of the last row below; a new area row put in front of it moves it.
constexpr int kSecondLookRow = 19;
// Short rows are padded with null pointers, which the lookup skips. A prefix found in no row, such
// as "bg37", leaves the area states as they are.
const char* const kAreaPrefixes[kAreaRows][kAreaRowLength] = {
    {"bg12", "bg13", "bg14", "bg15", "bg16", "bg17", "bg18", "bg19", "bg20", "bg21"},
    {"bg33", "bg34"},
    {"bg61", "bg62"},
    {"bg22", "bg23", "bg24", "bg25"},
    {"bg71"},
    {"bg63"},
    {"bg01", "bg02"},
    {"bg72"},
    {"bg06", "bg07"},
    {"bg05"},
    {"bg08", "bg09", "bg10", "bg11"},
    {"bg26", "bg27", "bg28", "bg29", "bg30"},
    {"bg31", "bg32"},
    {"bg36", "bg35"},
    {"bg44", "bg45"},
    {"bg46", "bg47", "bg48", "bg65"},
    {"bg49", "bg50"},
    {"bg53", "bg54"},
    {"bg64"},
    {"bg03", "bg04"},
};

// The setting works as a transparency: 0 gives level 255, 30 gives 255 - 76 = 179 and 100 gives 0.
// Multiplying before dividing keeps the integer division from dropping everything below 100 to 0.
int WindowLevel() { return 255 - g_config.windowOpacity * 255 / 100; }

// Names are compared with ASCII letters folded, double-byte characters as
// they stand.
std::string Folded(const char* s) {
  std::string t = s ? s : "";
  // The second byte of a CP932 character can have the value of an ASCII letter, so a plain
  // bytewise lowering would change such characters.
  plat::LowerAsciiCp932(t);
  return t;
}

// A surface object can exist without pixels, for instance after a failed load, so testing the
// pointer alone is not enough.
bool HasPixels(const CDib* d) { return d && d->GetBits() && d->GetWidth() > 0 && d->GetHeight() > 0; }
int WidthOf(const CDib* d) { return d ? d->GetWidth() : 0; }
int HeightOf(const CDib* d) { return d ? d->GetHeight() : 0; }

// A new surface of the given size holding src at (0, 0), black where src
// does not reach.
CDib* NewCopy(HWND hwnd, const CDib* src, int w, int h) {
  // The caller owns the new surface; here it mostly goes straight into ReplaceSlot.
  CDib* d = new CDib();
  d->Create(hwnd, w, h, 32);
  d->Fill(0, nullptr);
  if (src) BltRect(d, 0, 0, const_cast<CDib*>(src), 0, 0, w, h);
  return d;
}
CDib* NewScreenCopy(HWND hwnd, const CDib* src) { return NewCopy(hwnd, src, kScreenW, kScreenH); }
// A copy as large as the source; a source without pixels gives a black screen.
CDib* NewSameSizeCopy(HWND hwnd, const CDib* src) {
  // Testing for pixels first also covers a null source, so the size calls below are reached only
  // with a real picture.
  if (!HasPixels(src)) return NewScreenCopy(hwnd, nullptr);
  return NewCopy(hwnd, src, src->GetWidth(), src->GetHeight());
}

void ReplaceSlot(int slot, CDib* d) {
  // The slot owns its surface, and a pointer taken from it earlier is dead after this call. A
  // replacement made from the old content must therefore be finished before the call. Putting the
  // same surface in again must not delete it.
  if (cdib[slot] != d) delete cdib[slot];
  cdib[slot] = d;
}

void ReleaseLayerPictures() {
  for (int i = 0; i < kPictureLayers; ++i) {
    delete g_layerDib[i];
    g_layerDib[i] = nullptr;
  }
}

// Every sprite placement and the App's layer records go: a new picture
// starts an empty stage.
void ResetStageRecords() {
  // Only placements and layer records are cleared. The sprite names and the loaded sprite pictures
  // stay, so a script can put a character on the new stage without loading it again.
  if (!g_app) return;
  std::memset(g_app->spriteX, 0, sizeof g_app->spriteX);
  std::memset(g_app->spriteShown, 0, sizeof g_app->spriteShown);
  std::memset(g_app->spriteFace, 0, sizeof g_app->spriteFace);
  std::memset(g_app->layerX, 0, sizeof g_app->layerX);
  std::memset(g_app->layerY, 0, sizeof g_app->layerY);
  std::memset(g_app->layerWidth, 0, sizeof g_app->layerWidth);
  std::memset(g_app->layerHeight, 0, sizeof g_app->layerHeight);
  std::memset(g_app->layerSrcX, 0, sizeof g_app->layerSrcX);
  std::memset(g_app->layerSrcY, 0, sizeof g_app->layerSrcY);
  std::memset(g_app->layerSrcWidth, 0, sizeof g_app->layerSrcWidth);
  std::memset(g_app->layerSrcHeight, 0, sizeof g_app->layerSrcHeight);
  std::memset(g_app->layerAlpha, 0, sizeof g_app->layerAlpha);
  std::memset(g_app->layerSpare1, 0, sizeof g_app->layerSpare1);
  std::memset(g_app->layerSpare2, 0, sizeof g_app->layerSpare2);
  std::memset(g_app->layerAlphaCopy, 0, sizeof g_app->layerAlphaCopy);
  std::memset(g_app->layerName, 0, sizeof g_app->layerName);
}

void RecordPictureName(int slot, const std::string& name) {
  if (!g_app || slot >= 10) return;  // only the script's first ten slots keep a name
  char* record = g_app->pictureName[slot];
  // Clearing the whole record first supplies the closing zero byte. The copy below checks no
  // length, so the caller must pass a name shorter than the record.
  std::memset(record, 0, sizeof g_app->pictureName[slot]);
  std::memcpy(record, name.data(), name.size());
}

void MarkCgSeen(const std::string& name) {
  // The first match ends the search: "CG03B.BMP" folds to "cg03b.bmp" and marks cgSeen[2][1]. A
  // name outside the table marks nothing.
  const std::string folded = Folded(name.c_str());
  for (int row = 0; row < kCgRows; ++row)
    for (int col = 0; col < kCgVariants; ++col) {
      const char* entry = g_cgVariantNames[row][col];
      if (entry && Folded(entry) == folded) {
        g_config.cgSeen[row][col] = 1;
        return;
      }
    }
}

// The shade a rebuilt slot gets: black, growing opaque down to row 511 in
// bands of two rows (band k at alpha k), clear below.
CDib* MakeStageShade(HWND hwnd) {
  CDib* d = new CDib();
  d->Create(hwnd, kScreenW, kScreenH, 32);
  d->Fill(0, nullptr);
  // 256 bands of two rows cover rows 0 to 511: band 100 fills rows 200 and 201 with alpha 100. The
  // rows from 512 to 599 keep the clear fill from above.
  for (int k = 0; k < 256; ++k) {
    RECT band{0, 2 * k, kScreenW, 2 * k + 2};
    d->Fill(static_cast<uint32_t>(k) << 24, &band);
  }
  return d;
}

}  // namespace

// OP_LOAD_IMAGE and OP_LOAD_BACKGROUND.
static const SScrCommand* LoadStagePicture(CScrEngine& e, const SScrCommand* c, bool background) {
  const int slot = c->b2;
  if (slot >= CDIB_COUNT) return e.SkipCommand("Bad Slot Number", c, slot);
  const std::string name(c->Text(), strnlen(c->Text(), static_cast<size_t>(c->TextLength())));
  const std::string fileName = GetPathFileName(name);
  if (fileName.size() >= sizeof g_app->pictureName[0])
    return e.SkipCommand("Bad Picture Name", c, static_cast<long>(fileName.size()));
  ResetStageRecords();
  RecordPictureName(slot, fileName);
  // An event picture brought on as a background is seen as much as one
  // loaded as a picture: the gallery shows what the player saw.
  MarkCgSeen(name);

  // A picture that cannot be read leaves an empty surface; the script goes on.
  CDib* d = new CDib();
  d->LoadFile(e.hwnd, (CPathTable::GetPath(PATH_BMP) + name).c_str());
  ReplaceSlot(slot, d);
  if (slot == CDIB_STAGE) {
    ReplaceSlot(CDIB_BACKUP, NewSameSizeCopy(e.hwnd, d));
    ReplaceSlot(CDIB_STAGE_COPY, NewSameSizeCopy(e.hwnd, d));
  }
  e.stageTintColour = 0;
  e.stageOverlaid = 0;
  e.stageFilter = 0;
  e.backgroundShown = 0;
  e.backgroundIndex = 0;
  e.keepWindowInTransition = 0;
  if (background) {
    ReleaseLayerPictures();
    e.backgroundShown = 1;
    const std::string prefix = Folded(fileName.substr(0, 4).c_str());
    for (int i = 0; i < kBackgroundPrefixCount; ++i)
      if (prefix == kBackgroundPrefixes[i]) {
        e.backgroundIndex = i;
        break;
      }
    bool found = false;
    for (int row = 0; row < kAreaRows && !found; ++row)
      for (int k = 0; k < kAreaRowLength && !found; ++k) {
        const char* entry = kAreaPrefixes[row][k];
        if (!entry || prefix != entry) continue;
        if (row == kSecondLookRow)
          e.areaState[4] = 2;
        else
          e.areaState[row] = 1;
        found = true;
      }
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdLoadImage(const SScrCommand* c) { return LoadStagePicture(*this, c, false); }

const SScrCommand* CScrEngine::CmdLoadBackground(const SScrCommand* c) {
  return LoadStagePicture(*this, c, true);
}

const SScrCommand* CScrEngine::CmdRestoreStage(const SScrCommand* c) {
  if (cdib[CDIB_BACKUP]) {
    if (c->Word(6) == 1) {
      // Shown at once, without a transition; the stage stays as it is. A
      // background that cannot be read again keeps the backup there was.
      if (g_app) {
        const std::string name(g_app->pictureName[1], strnlen(g_app->pictureName[1], sizeof g_app->pictureName[1]));
        CDib* d = new CDib();
        if (d->LoadFile(hwnd, (CPathTable::GetPath(PATH_BMP) + GetPathFileName(name)).c_str()))
          ReplaceSlot(CDIB_BACKUP, d);
        else
          delete d;
      }
      CDib* backup = cdib[CDIB_BACKUP];
      BltRect(cdib[CDIB_SCREEN], 0, 0, backup, 0, 0, backup->GetWidth(), backup->GetHeight());
      BltRect(cdib[CDIB_BACK_BUFFER], 0, 0, backup, 0, 0, backup->GetWidth(), backup->GetHeight());
      // A transition leaves no stage: without one, the sprites and the next
      // transition that follow would have nothing to stand on.
      if (!HasPixels(cdib[CDIB_STAGE])) ReplaceSlot(CDIB_STAGE, NewScreenCopy(hwnd, backup));
    } else {
      ReplaceSlot(CDIB_STAGE, NewScreenCopy(hwnd, cdib[CDIB_BACKUP]));
    }
  }
  if (g_app)
    for (int i = 0; i < 10; ++i) {
      g_app->spriteX[i] = 0;
      g_app->spriteShown[i] = 0;
      g_app->spriteFace[i] = 0;
    }
  ReleaseLayerPictures();
  stageFilter = 0;
  stageOverlaid = 0;
  stageTintColour = 0;
  keepWindowInTransition = 1;
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdFillSlot(const SScrCommand* c) {
  const int slot = c->b2;
  if (slot >= CDIB_COUNT) return SkipCommand("Bad Slot Number", c, slot);
  const uint32_t colour = static_cast<uint32_t>(c->Dword(4));
  CDib* d = new CDib();
  d->Create(hwnd, kScreenW, kScreenH, 32);
  d->SetFillColor(colour);  // so that the word 0xFFFFFFFF is written too
  d->Fill(colour, nullptr);
  ReplaceSlot(slot, d);
  stageFillColour = static_cast<int32_t>(colour);
  if (slot == CDIB_STAGE) ReplaceSlot(CDIB_BACKUP, NewSameSizeCopy(hwnd, d));
  ResetStageRecords();
  stageFilter = 0;
  backgroundShown = 0;
  keepWindowInTransition = 0;
  backgroundIndex = 0;
  RecordPictureName(slot, FILL_MARKER);
  stageOverlaid = 0;
  stageTintColour = 0;
  layerBounds = RECT{0, 0, kScreenW, kScreenH};
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdTintStage(const SScrCommand* c) {
  CDib* stage = cdib[CDIB_STAGE];
  if (stage) {
    const int level = c->Byte(4);
    // Byte 4 is the top byte of the word and also the blend level: the bytes 80 FF 00 10 (hex)
    // give 0x80FF0010 and level 128.
    const uint32_t word = static_cast<uint32_t>(level) << 24 | c->Byte(5) << 16 | c->Byte(6) << 8 | c->Byte(7);
    stageTintColour = static_cast<int32_t>(word);
    CDib tint;
    tint.Create(hwnd, kScreenW, kScreenH, 32);
    tint.SetFillColor(word);
    tint.Fill(word, nullptr);
    // The tint is blended into the stage itself, so a second tint adds to the first. The backup is
    // untouched, and restoring from it removes them.
    BltStretchBlend(stage, 0, 0, kScreenW, kScreenH, &tint, 0, 0, 0, kScreenW, kScreenH, level);
    stageOverlaid = 0;
    keepWindowInTransition = 0;
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdRebuildSlot(const SScrCommand* c) {
  const int slot = c->b2;
  if (slot >= CDIB_COUNT) return SkipCommand("Bad Slot Number", c, slot);
  // Without a backup the slot becomes black rather than nothing.
  CDib* d = NewScreenCopy(hwnd, cdib[CDIB_BACKUP]);
  CDib* shade = MakeStageShade(hwnd);
  BltRectAlpha(d, 0, 0, shade, 0, 0, kScreenW, kScreenH);
  delete shade;
  ReplaceSlot(slot, d);
  stageOverlaid = 1;
  stageTintColour = 0;
  keepWindowInTransition = 0;
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdWindowStyle(const SScrCommand* c) {
  windowStyle = c->b2;
  CDib** art[] = {&g_dibWindow, &g_dibWindowW, &g_dibWindowText, &g_dibWindowP, &g_dibClickWait};
  for (CDib** d : art) {
    // All five surfaces are made new for each style, so art that a style does not load is empty
    // instead of left over from the style before.
    delete *d;
    *d = new CDib();
  }
  if (windowStyle == 1) {
    ReplaceSlot(CDIB_STAGE_COPY, NewScreenCopy(hwnd, cdib[CDIB_BACK_BUFFER]));
    g_dibWindow->LoadFile(hwnd, "system\\window2.bmp");
    g_dibWindowW->LoadFile(hwnd, "system\\window2_w.bmp");
    g_dibWindowP->LoadFile(hwnd, "system\\window2_p.bmp");
    g_dibClickWait->LoadFile(hwnd, "system\\click_wait03.bmp");
    // The text surface takes its size from the window picture, so that picture has to be loaded
    // first.
    const int w = g_dibWindow->GetWidth(), h = g_dibWindow->GetHeight();
    g_dibWindowText->Create(hwnd, w, h, 32);
    g_dibWindowText->Fill(0, nullptr);
    if (g_blend) g_blend->ComposeLayer(g_dibWindowText, 0, 0, g_dibWindowW, 0, 0, w, h, 255);
    if (g_glyphFont) g_glyphFont->SetFont(22, 1);
    penX = 700;
    lineCount = 0;
  } else if (windowStyle == 2) {
    g_dibWindow->LoadFile(hwnd, "system\\window3.bmp");
    g_dibWindowP->LoadFile(hwnd, "system\\window_p3.bmp");
    g_dibClickWait->LoadFile(hwnd, "system\\click_wait03.bmp");
    if (g_glyphFont) g_glyphFont->SetFont(22, 0);
  } else {
    g_dibWindow->LoadFile(hwnd, "system\\window.bmp");
    g_dibWindowP->LoadFile(hwnd, "system\\window_p.bmp");
    g_dibWindowW->LoadFile(hwnd, "system\\window_w.bmp");
    g_dibClickWait->LoadFile(hwnd, "system\\click_wait01.bmp");
    if (g_glyphFont) g_glyphFont->SetFont(24, 0);
  }
  if (windowStyle == 0 || windowStyle == 10) {
    const int w = g_dibWindow->GetWidth(), h = g_dibWindow->GetHeight();
    g_dibWindowText->Create(hwnd, w, h, 32);
    g_dibWindowText->Fill(0, nullptr);
    g_dibWindowW->BltTo(g_dibWindowText, 0, 0, 0, 0, w, h);
  }
  if (windowStyle == 1) {
    if (g_app) g_app->repaintRect = RECT{0, 0, kScreenW, kScreenH};
    // The fade-in runs in steps and has to begin at the first; the script goes on only after that
    // mode, unlike with the other styles.
    step = 0;
    SetMode(MODE_WINDOW_FADE_IN);
  } else {
    SetMode(MODE_SCRIPT);
  }
  return c->Next();
}

const SScrCommand* CScrEngine::CmdStampWindow(const SScrCommand* c) {
  CDib* stage = cdib[CDIB_STAGE];
  if (stage) {
    // Both copies must be taken before the window is drawn below: they keep the stage without it,
    // and CmdRedrawWindow uses g_dibTemp as its background.
    ReplaceSlot(CDIB_STAGE_COPY, NewScreenCopy(hwnd, stage));
    delete g_dibTemp;
    g_dibTemp = NewScreenCopy(hwnd, stage);
    BltRectAlphaLevel(stage, 0, 0, g_dibWindow, 0, 0, WidthOf(g_dibWindow), HeightOf(g_dibWindow), WindowLevel());
    const int w = WidthOf(g_dibWindowText), h = HeightOf(g_dibWindowText);
    BltRectAlpha(stage, 0, 0, g_dibWindowText, 0, 0, w, h);
    BltRectAlpha(cdib[CDIB_SCREEN], 0, 0, g_dibWindowText, 0, 0, w, h);
    windowStamped = 1;
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdRedrawWindow(const SScrCommand* c) {
  if (windowStyle == 1) {
    penX = 700;
    lineCount = 0;
    CDib* screen = cdib[CDIB_SCREEN];
    // Putting the windowless stage back first removes the old text and window. Drawing the
    // translucent window over itself would make it denser with each redraw.
    BltRect(screen, 0, 0, g_dibTemp, 0, 0, kScreenW, kScreenH);
    BltRectAlphaLevel(screen, 0, 0, g_dibWindow, 0, 0, WidthOf(g_dibWindow), HeightOf(g_dibWindow), WindowLevel());
  }
  // For every style, the written text is wiped by copying the blank window art over the text
  // surface.
  BltRect(g_dibWindowText, 0, 0, g_dibWindowW, 0, 0, WidthOf(g_dibWindowW), HeightOf(g_dibWindowW));
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdSetDayPlate(const SScrCommand* c) {
  platesOn = c->b2;
  SetMode(MODE_SCRIPT);
  return c->Next();
}
