// In-text commands and ruby readings, run when the drawing of a message
// reaches them.
#include <algorithm>
#include <cstring>
#include <string>

#include "assets/config.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_text.h"
#include "scenario/scr_util.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"

namespace {

using scr_util::CtrlHeld;

// Glyph sizes a text may ask for; outside them the renderer is not asked.
constexpr int kMinTextSize = 8;
constexpr int kMaxTextSize = 96;

// Zero-fills the whole buffer first and copies at most size - 1 bytes, so a name that is too long
// is cut but still ends in a zero.
void CopyName(char* dst, size_t size, const std::string& name) {
  std::memset(dst, 0, size);
  std::memcpy(dst, name.data(), std::min(name.size(), size - 1));
}

// The reading between the second '<' at `at` and its '>': [1, end) and the
// bytes consumed through the '>' (or to the text's end without one).
int ReadingSpan(const char* at, int* readingLength) {
  // Index 0 is the '<' itself. For "<abcd>" the loop stops at i = 5, giving a reading length of 4
  // and 6 bytes consumed. The cap of 127 limits only what is drawn; the consumed count still
  // covers the whole reading.
  int i = 1;
  while (at[i] != 0 && at[i] != '>') ++i;
  *readingLength = std::min(i - 1, 127);
  return at[i] == '>' ? i + 1 : i;
}

}  // namespace

// Runs one command and returns the position just past it, whether or not it had any effect, so
// drawing resumes after the markup.
int CScrEngine::DoTextCommand(const char* at, int pos) {
  const STextCommand c = ParseTextCommand(at);
  if (c.kind == TEXT_CMD_NONE || !c.closed) return pos + c.length;
  switch (c.kind) {
    case TEXT_CMD_SIZE: {
      // #s4# gives 8 and #s200# gives 96.
      const int size = std::clamp(c.number, kMinTextSize, kMaxTextSize);
      if (g_glyphFont) {
        g_glyphFont->SetFont(size, 0);
        // The font's own cell height is kept, which need not equal the size asked for.
        fontSize = g_glyphFont->cellHeight;
      } else {
        fontSize = size;
      }
      break;
    }
    case TEXT_CMD_FACE:
      if (g_app) {
        g_app->spriteFace[c.digit] = static_cast<uint8_t>(c.number);
        g_app->repaintRect = RECT{0, 0, 800, 600};
        plat::InvalidateRect(hwnd, &g_app->repaintRect);
      }
      break;
    case TEXT_CMD_SE: {
      const std::string file = OggNameOf(c.name);
      // Recorded ahead of the skip and seOff tests, so the name is kept even when no sound is
      // started.
      if (c.digit == 2 && g_app) CopyName(g_app->loopSeName, sizeof g_app->loopSeName, file);
      const bool skipped = CtrlHeld() && (g_config.skipAll == 0 || TextIsRead());
      if (skipped || g_config.seOff) break;
      // A reference to the slot, so the new channel below replaces the deleted one in g_se. A
      // channel whose load fails stays there unplayed until the next command for that slot deletes
      // it.
      CSeChannel*& channel = g_se[c.digit];
      if (channel) {
        channel->StopFade();
        channel->Stop();
        delete channel;
      }
      channel = new CSeChannel();
      if (channel->Load(file.c_str())) {
        channel->Prepare();
        channel->SetVolume(g_config.seVolume);
        channel->Play(false);
      }
      break;
    }
    case TEXT_CMD_VOICE: {
      CopyName(textVoiceName, sizeof textVoiceName, OggNameOf(c.name));
      const bool read = TextIsRead();
      const bool mute = (CtrlHeld() && (g_config.skipAll == 1 || read)) || g_config.voiceOff ||
                        (skipMode && (read || g_config.skipAll == 1));
      if (!mute) {
        // Playback is not started here: the mode change hands over to the voice step, which has to
        // begin from step 0.
        voicePending = 1;
        step = 0;
        if (g_app) g_app->mode = MODE_VOICE;
      }
      if (g_mouseState) g_mouseState->leftButton = 0;
      break;
    }
    case TEXT_CMD_POS: {
      CDib* backup = cdib[CDIB_BACKUP];
      if (!backup) {
        plat::MessageBox("Not BackUp", "error", plat::kBoxOk);
        break;
      }
      // Both surfaces go back to the backup first, so sprites from an earlier placement do not
      // remain under the new ones.
      BltRect(cdib[CDIB_BACK_BUFFER], 0, 0, backup, 0, 0, 800, 600);
      BltRect(cdib[CDIB_SCREEN], 0, 0, backup, 0, 0, 800, 600);
      for (const STextCommand::Place& p : c.places) {
        if (g_app) {
          // State is stored before the picture is looked up, so a sprite without one is still
          // marked as shown.
          g_app->spriteX[p.sprite] = static_cast<int16_t>(p.x);
          g_app->spriteShown[p.sprite] = 1;
          g_app->spriteFace[p.sprite] = static_cast<uint8_t>(p.face);
        }
        CDib* sprite = g_spriteDib[p.sprite];
        if (!sprite) continue;  // never loaded: nothing to stand there
        const int w = sprite->GetWidth(), h = sprite->GetHeight();
        // x is the sprite's centre: a 300-wide picture at 400 starts at 250. Places listed later
        // are drawn over earlier ones.
        BltRectAlpha(cdib[CDIB_SCREEN], p.x - w / 2, 0, sprite, 0, 0, w, h);
      }
      break;
    }
  }
  return pos + c.length;
}

// Relies on rubyStartX, rubyEndX and rubyY already describing the base text. In a vertical window
// the start and end run down the column and rubyY is its horizontal position.
int CScrEngine::DrawRuby(CDib* target, const char* at, int pos) {
  int length = 0;
  const int consumed = ReadingSpan(at, &length);
  if (rubyEndX < rubyStartX || !g_glyphFont) return pos + consumed;
  const bool vertical = windowStyle == 1;
  g_glyphFont->SetFont(12, vertical ? 1 : 0);
  // Centres the reading over its base at 12 pixels a character, 6 for each half. With a base from
  // 100 to 148 and 6 bytes, run is 124 - 18 = 106, and the three characters end at 142.
  int run = rubyStartX + (rubyEndX - rubyStartX) / 2 - (length / 2) * 6;
  const char* reading = at + 1;
  for (int i = 0; i < length;) {
    // The cap of 127 can split a character, so a lead byte in the last place is passed over
    // instead of being paired with a byte outside the reading.
    if (!IsLeadByte(reading + i) || i + 1 >= length) {
      ++i;  // only double-byte characters are drawn
      continue;
    }
    int advance = 0;
    for (int k = 0; k < 2; ++k) {
      // Both draws land on the same spot. The advance is overwritten, not summed, so run moves by
      // one character.
      advance = vertical ? g_glyphFont->DrawCharFixed(target, rubyY, run, reading + i, 0xFFFFFF)
                         : g_glyphFont->DrawCharDense(target, run, rubyY + 2, reading + i, 0xFFFFFF);
    }
    run += advance;
    i += 2;
  }
  // The glyph font is shared with the body text, which would otherwise continue at size 12.
  g_glyphFont->SetFont(vertical ? 22 : 24, vertical ? 1 : 0);
  return pos + consumed;
}

int CScrEngine::DrawRubyOutlined(CDib*, const char* at, int pos) {
  int length = 0;
  const int consumed = ReadingSpan(at, &length);
  if (rubyEndX < rubyStartX || !g_glyphFont) return pos + consumed;
  const bool vertical = windowStyle == 1;
  CDib* target = vertical ? cdib[20] : g_dibWindowText;
  // The text layer's top edge lies at screen row 480, so a rubyY of 490 becomes row 10.
  const int y = vertical ? rubyY : rubyY - 480;
  g_glyphFont->SetFont(12, vertical ? 1 : 0);
  const int start = rubyStartX + (rubyEndX - rubyStartX) / 2 - (length / 2) * 6;
  const char* reading = at + 1;
  // Four dark copies one pixel off to each side form the outline. The unshifted white pass must
  // come last or they would cover it.
  static const int kOffsets[5][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {0, 0}};
  for (int pass = 0; pass < 5; ++pass) {
    const uint32_t colour = pass < 4 ? 0x1F1F1F : 0xFFFFFF;
    const int dx = kOffsets[pass][0], dy = kOffsets[pass][1];
    int run = start;
    for (int i = 0; i + 1 < length;) {
      if (!IsLeadByte(reading + i)) {
        ++i;
        continue;
      }
      // The vertical call takes the column position first, so dx shifts y and dy shifts run there.
      run += vertical ? g_glyphFont->DrawCharFixed(target, y + dx, run + dy, reading + i, colour)
                      : g_glyphFont->DrawCharDense(target, run + dx, y + 2 + dy, reading + i, colour);
      i += 2;
    }
  }
  g_glyphFont->SetFont(vertical ? 22 : 24, vertical ? 1 : 0);
  return pos + consumed;
}
