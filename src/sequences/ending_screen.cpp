/*
 * Plays the ending as a state machine: RunFrame runs one step per call, and a step moves on by
 * setting step and, where the next one is timed, calling Stamp. The normal path is 0, 11, 12, 13,
 * 10, 6, 7, 1, 2, 3, 4, while a skip jumps to 5; both ways out set MODE_SCRIPT. Step 12 has its
 * own machine in narrationStep, and DrawLine a third in lineStep. The steps share the picture
 * slots: slot 0 holds the settled picture a fade starts from, slot 1 the one coming in or the
 * background. Frames are composed in the back buffer.
 */
#include "sequences/ending_screen.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <numbers>

#include "assets/config.h"
#include "content/ending_content.h"
#include "gfx/blt.h"
#include "gfx/crt_rand.h"
#include "gfx/dib.h"
#include "gfx/glyph_font.h"
#include "platform/clock.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_text.h"
#include "screens/screen_protocol.h"
#include "screens/screen_shared.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/input.h"

namespace {

constexpr int kBarHeight = 110;
// Counted in bytes, so 70 is 35 two-byte characters.
constexpr int kRowBytes = 70;
constexpr int kSilentLineMs = 5000;
// The 3950 rows of the credits picture plus the 600 of the screen, so the roll starts with the
// picture just below the screen and ends with it just above.
constexpr int kRollEnd = 4550;
constexpr int kRollMs = 140000;
constexpr int kCreditsX = 240;
constexpr int kCreditsWidth = 320;
constexpr uint32_t kWhite = 0xFFFFFF;
// This and the next two are line indexes from 0, which NextLine compares with the line that has
// just ended.
constexpr int kEventPictureLine = 5;
constexpr int kMusicChangeLine = 14;
constexpr int kDarkPictureLine = 18;

CDib* Back() { return cdib[CDIB_BACK_BUFFER]; }

// Called where a timed step ends, so the next one does not begin with an old ctrl press still set.
void ClearCtrl() {
  if (g_mouseState) g_mouseState->ctrlKey = 0;
}

void CopyScreen(CDib* dst, CDib* src) {
  if (dst && src) BltRect(dst, 0, 0, src, 0, 0, 800, 600);
}

void WhiteSlot(int slot, HWND hwnd) { NewFilledSlot(slot, hwnd, kWhite); }

// rand() * timeGetTime(), unsigned, as every particle draw takes it.
uint32_t ParticleRand() { return static_cast<uint32_t>(CrtRand()) * plat::TimeMs(); }

// Lines voiced by the second voice group.
bool SecondGroupLine(int n) { return n == 6 || n == 12 || n == 15 || n == 17 || n == 20; }

bool IsRowMark(const char* p) { return IsNewLineMark(p); }

// The narration's own backlog row: its text and voice, no speaker. A full
// backlog drops its oldest row, as the message command does.
void AddBacklogEntry(const char* text, const char* voice) {
  if (!g_app) return;
  CApp& app = *g_app;
  const int n = app.TakeBacklogRow();
  // Text too long for the row is cut and still terminated. The row counts only once both fields
  // are filled.
  std::snprintf(app.backlogText[n], sizeof app.backlogText[n], "%s", text);
  std::snprintf(app.backlogVoice[n], sizeof app.backlogVoice[n], "%s", voice ? voice : "");
  ++app.backlogCount;
}

// Spreads the whole group over the screen, so the first frame already looks settled. Sway reaches
// 7 * swayScale pixels here, 175 for a scale of 25; particles reborn later get the much smaller
// values given in DrawParticles.
template <int N>
void SeedGroup(SEndingParticles<N>& g, int swayScale) {
  for (int i = 0; i < N; ++i) {
    g.x[i] = static_cast<int32_t>(ParticleRand() % 800);
    g.y[i] = static_cast<int32_t>(ParticleRand() % 600);
    g.speedLeft[i] = static_cast<int32_t>(1 + (ParticleRand() & 1));
    g.speedUp[i] = static_cast<int32_t>(2 + ParticleRand() % 3);
    g.amplitude[i] = static_cast<int32_t>((ParticleRand() & 7) * swayScale);
    g.phase[i] = 0;
  }
}

// Moves the first `used` particles; those gone past `limit` come back below
// the screen with speeds and sway given by `reborn`.
template <int N, typename Reborn>
void MoveGroup(SEndingParticles<N>& g, int used, int limit, Reborn reborn) {
  for (int i = 0; i < used; ++i) {
    g.x[i] -= g.speedLeft[i];
    g.y[i] -= g.speedUp[i];
    g.phase[i] += 1;
    // The limit is negative and at least the sprite's size, so a particle has left the screen
    // entirely before it moves. Drift is to the left, which is why rebirth covers x 200 to 999
    // instead of 0 to 799. The phase runs on; only speeds and sway are drawn anew.
    if (g.x[i] < limit || g.y[i] < limit) {
      g.x[i] = static_cast<int32_t>(200 + ParticleRand() % 800);
      g.y[i] = static_cast<int32_t>(600 + ParticleRand() % 50);
      reborn(g, i);
    }
  }
}

// Sway is added only to the drawn position. g.x keeps the straight path, so the offset never
// builds up and does not affect the limit test in MoveGroup.
template <int N>
void DrawGroup(CDib* dst, const SEndingParticles<N>& g, int used, CDib* sprite, int size, bool sway, int level) {
  if (!dst || !sprite) return;
  for (int i = 0; i < used; ++i) {
    int x = g.x[i];
    // A true sine, so the sway goes to both sides of the particle's path.
    if (sway) x = static_cast<int>(x + std::sin(g.phase[i] * std::numbers::pi / 180.0) * g.amplitude[i]);
    BltRectAlphaLevel(dst, x, g.y[i], sprite, 0, 0, size, size, level);
  }
}

}  // namespace

CEndingScreen::CEndingScreen() {}
CEndingScreen::~CEndingScreen() {}

// Timed steps measure from stepStart, so this must run before a timed step begins, or that step
// would count the time of the one before it.
void CEndingScreen::Stamp() {
  stepStart = ScreenNow();
  stepStamp = stepStart;
}

bool CEndingScreen::RunFrame(HWND hwnd) {
  // Sits ahead of the switch, so a skip from whatever step is running takes effect in this same
  // call. It needs the persistent flag to be set.
  if (g_config.persistFlags[1] && TakeSkipPress()) step = 5;
  switch (step) {
    case 0: StepSetup(hwnd); break;
    case 11: StepBars(); break;
    case 12: StepNarration(hwnd); break;
    case 13: StepToWhite(); break;
    case 10: StepRollSetup(hwnd); break;
    // Two plain waits of 1500 ms, 3 seconds together, before the particles begin to appear.
    case 6:
    case 7:
      if (ElapsedSince(stepStart) >= 1500) {
        Stamp();
        step = step == 6 ? 7 : 1;
      }
      break;
    case 1: StepParticlesIn(); break;
    case 2: StepRoll(); break;
    case 3: StepHold(); break;
    case 4: StepFadeOut(); break;
    case 5: StepSkip(); break;
    default: break;
  }
  return true;
}

void CEndingScreen::StepSetup(HWND hwnd) {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
  // The screen as the ending found it, over which StepBars redraws the growing bars.
  NewSlotCopy(1, hwnd, cdib[CDIB_SCREEN]);
  if (g_glyphFont) g_glyphFont->SetFont(22, 0);
  Stamp();
  lineIndex = 0;
  step = 11;
}

void CEndingScreen::StepBars() {
  elapsed = ElapsedSince(stepStart);
  // The product is 64-bit so that a long stall cannot overflow it. At 750 ms h is 55.
  const int h = static_cast<int>(std::clamp<int64_t>(int64_t(elapsed) * kBarHeight / 1500, 0, kBarHeight));
  CDib* back = Back();
  if (h < kBarHeight && !StepSkipRequested()) {
    CopyScreen(back, cdib[1]);
    if (back && h > 0) {
      back->FillRect(0, 0, 800, h, 0);
      // One row more than h, so the bar reaches the bottom edge: for h = 55 it covers rows 544 to
      // 599.
      back->FillRect(0, 599 - h, 800, h + 1, 0);
    }
    return;
  }
  // Reached by time or by a skip, so the bars are drawn again at full height instead of relying on
  // the last frame.
  CopyScreen(back, cdib[1]);
  if (back) {
    back->FillRect(0, 0, 800, kBarHeight, 0);
    back->FillRect(0, 600 - kBarHeight, 800, kBarHeight, 0);
  }
  ClearCtrl();
  // The barred picture becomes the base of the first picture fade in StepNarration.
  NewSlotCopy(0, g_app ? g_app->hwnd : nullptr, back);
  DeleteChannel(g_se[0]);
  // This track plays on an effect channel at the music volume, apart from g_bgm, which NextLine
  // replaces later.
  if (!g_config.bgmOff) {
    g_se[0] = new CSeChannel();
    g_se[0]->Load("bgm047.ogg");
    g_se[0]->Prepare();
    g_se[0]->SetVolume(g_config.bgmVolume);
    g_se[0]->Play(false);
  }
  step = 12;
  narrationStep = 0;
  Stamp();
}

void CEndingScreen::StepNarration(HWND hwnd) {
  // Keeps the table read in range when lineIndex has passed the last line.
  const int n = std::min<int>(lineIndex, kEndingLineCount - 1);
  const SEndingLine& line = g_endingLines[n];
  switch (narrationStep) {
    case 0:
      if (line.voice) {
        DeleteChannel(g_voice[0]);
        g_voice[0] = new CVoiceChannel();
        g_voice[0]->Load(line.voice);
        g_voice[0]->Prepare();
        int volume;
        // A voice group that is switched off still plays, at volume 0: DrawLine waits for the
        // voice to stop, so the line stays up just as long.
        if (SecondGroupLine(n))
          volume = g_config.voiceGroup2Off == 1 ? 0 : g_config.voiceVolume[1];
        else
          volume = g_config.voiceGroup1Off == 1 ? 0 : g_config.voiceVolume[2];
        g_voice[0]->SetVolume(volume);
        g_voice[0]->Play(false);
      }
      narrationStep = 1;
      break;
    case 1:
      DrawLine(line.text ? line.text : "");
      break;
    case 2: NextLine(hwnd); break;
    case 3:
      WhiteSlot(1, hwnd);
      Stamp();
      step = 13;
      lineStep = 0;
      narrationStep = 0;
      break;
    case 4:
    case 5: {
      elapsed = ElapsedSince(stepStart);
      const int duration = narrationStep == 4 ? 2500 : 800;
      if (!FadeFrameDone(cdib[1], cdib[0], StepLevel(elapsed, duration))) return;
      ClearCtrl();
      // The picture that has faded in becomes the base for what follows. It must be copied before
      // slot 1 is loaded again below.
      CopyScreen(cdib[0], cdib[1]);
      if (narrationStep == 4) {
        narrationStep = 0;
      } else {
        LoadSlot(1, hwnd, g_endingPictures[1]);
        Stamp();
        narrationStep = 6;
      }
      break;
    }
    case 6: {
      elapsed = ElapsedSince(stepStart);
      // Slides a 250 by 380 window over the second picture in 7600 ms. Its source offset falls
      // from 450 to 1: at 3800 ms d is 225 and the offset is 225. At d = 450 the pan is over.
      const int d = static_cast<int>(std::max<int64_t>(0, int64_t(elapsed) * 450 / 7600));
      if (d <= 449) {
        CopyScreen(Back(), cdib[0]);
        // The panning picture fades in during its first second, and the level is held at 255 after
        // that.
        const int level = std::min<int>(StepLevel(elapsed, 1000), 255);
        if (Back() && cdib[1] && level > 0)
          BltStretchBlend(Back(), 80, 110, 250, 380, cdib[1], 0, 450 - d, 0, 250, 380, level);
        return;
      }
      narrationStep = 0;
      break;
    }
    default: break;
  }
}

void CEndingScreen::NextLine(HWND hwnd) {
  const int n = lineIndex;
  // Moves on first, so that both picture branches, which return early, come back to the next line.
  // They also pass by the end test below, so a picture line must not be the last one.
  lineIndex = static_cast<uint8_t>(n + 1);
  if (n == kEventPictureLine) {
    LoadSlot(1, hwnd, g_endingPictures[0]);
    Stamp();
    narrationStep = 4;
    return;
  }
  if (n == kDarkPictureLine) {
    CDib* pic = LoadSlot(1, hwnd, g_endingPictures[0]);
    CDib black;
    black.Create(hwnd, 800, 600, 24);
    black.Fill(0, nullptr);
    // Darkens the picture once in its slot, leaving roughly a seventh of its brightness, so the
    // fade and the pan after it need no extra blending.
    BltStretchBlend(pic, 0, 0, 800, 600, &black, 0, 0, 0, 800, 600, 220);
    Stamp();
    narrationStep = 5;
    return;
  }
  if (n == kMusicChangeLine) {
    static const char kTrack[] = "bgm045.ogg";
    DeleteChannel(g_bgm);
    if (!g_config.bgmOff) PlayNewMusic(hwnd, kTrack, false);
    // Set even when music is off. StepFadeOut clears the name again.
    SetEngineMusicName(kTrack);
  }
  narrationStep = lineIndex < kEndingLineCount ? 0 : 3;
}

// Runs one lineStep per call: clear, lay out, draw the whole line at once, then wait. Setting
// narrationStep to 2 at the end hands control back to StepNarration. The text goes only to the
// back buffer, so slot 0 stays free of it.
void CEndingScreen::DrawLine(const char* text) {
  CDib* back = Back();
  switch (lineStep) {
    case 0:
      std::free(lineText);
      lineText = nullptr;
      lineStep = 1;
      break;
    case 1: {
      if (back) back->FillRect(0, 490, 800, 110, 0);
      const int length = static_cast<int>(std::strlen(text));
      if (length > kRowBytes) {
        // The first row ends at the first row mark; a long line without one
        // is laid out as a full row.
        int first = kRowBytes;
        // Goes two bytes at a time to stay on character boundaries in two-byte text.
        for (int i = 0; i + 1 < length; i += 2) {
          if (IsRowMark(text + i)) {
            first = i;
            break;
          }
        }
        penY = 518;
        penX = static_cast<int16_t>(400 - (first / 2) * 11);
      } else {
        penY = 530;
        // Centres the row at 11 pixels a byte: 40 bytes are 440 pixels wide, so the pen starts at
        // 400 - 220 = 180.
        penX = static_cast<int16_t>(400 - (length / 2) * 11);
      }
      textPos = 0;
      rowBytes = 0;
      rubyOpen = 0;  // a mark left open by the last line does not carry over
      lineStep = 2;
      AddBacklogEntry(text, lineIndex < kEndingLineCount ? g_endingLines[lineIndex].voice : nullptr);
      break;
    }
    case 2: {
      const int length = static_cast<int>(std::strlen(text));
      int pos = 0;
      int row = 0;
      auto glyph = [&](const char* p) -> int {
        return g_glyphFont ? g_glyphFont->DrawCharDense(back, penX, penY, p, kWhite) : 22;
      };
      while (pos < length) {
        const char* p = text + pos;
        if (*p == '#') {
          // The loop relies on the returned position lying past the command; the same goes for
          // DrawRuby below.
          pos = g_scrEngine ? g_scrEngine->DoTextCommand(p, pos) : pos + ParseTextCommand(p).length;
          continue;
        }
        // The first mark only notes where the base text starts. The second closes the span, and
        // the reading is drawn above it.
        if (*p == '<') {
          if (!rubyOpen) {
            rubyOpen = 1;
            rubyX = penX;
            rubyY = static_cast<int16_t>(penY - 10);
            ++pos;
          } else {
            rubyOpen = 0;
            rubyEndX = penX;
            if (g_scrEngine) {
              // The engine centres the reading over the span it is given.
              g_scrEngine->rubyStartX = rubyX;
              g_scrEngine->rubyY = rubyY;
              g_scrEngine->rubyEndX = rubyEndX;
              pos = g_scrEngine->DrawRuby(back, p, pos);
              // The font is set back to the line's size before the next character is drawn.
              if (g_glyphFont) g_glyphFont->SetFont(22, 0);
            } else {
              ++pos;
            }
          }
          continue;
        }
        // The mark is followed by two digits, four bytes in all: 07 takes the 24-pixel cell at x =
        // 168. Both marks are tested before ordinary characters, which would otherwise draw them
        // as text. If the text ends at p[2], the digit test fails before p[3] is read.
        if (IsGaijiMark(p) && p[2] >= '0' && p[2] <= '9' && p[3] >= '0' && p[3] <= '9') {
          const int number = (p[2] - '0') * 10 + (p[3] - '0');
          if (g_dibGaiji && back) g_dibGaiji->BltTo(back, penX + 2, penY, number * 24, 0, 24, 24);
          penX = static_cast<int16_t>(penX + 26);
          pos += 4;
          row += 4;
        } else if (IsRowMark(p)) {
          pos += 2;
          penY = static_cast<int16_t>(penY + 24);
          // Centres the next row by the bytes left up to the end of the text: 20 bytes left put
          // the pen at 411 - 110 = 301.
          penX = static_cast<int16_t>(411 - ((length - pos) / 2) * 11);
          row = 0;
          continue;
        } else if (IsLeadByte(p) && p[1] != 0) {
          penX = static_cast<int16_t>(penX + glyph(p));
          pos += 2;
          row += 2;
        } else if (IsLeadByte(p)) {
          break;  // a lead byte cut off by the end of the text
        } else {
          penX = static_cast<int16_t>(penX + glyph(p));
          pos += 1;
          row += 1;
        }
        // A full row wraps by itself, but only if text remains. A character that may not begin a
        // row is still drawn at the end of this one, past the limit.
        if (row >= kRowBytes && pos < length) {
          const char* q = text + pos;
          if (IsNoLineStartChar(q) && q[1] != 0) {
            penX = static_cast<int16_t>(penX + glyph(q));
            pos += 2;
          }
          penY = static_cast<int16_t>(penY + 35);
          penX = 72;
          row = 0;
        }
      }
      // The fields are single bytes, so larger values are held at 255.
      textPos = static_cast<uint8_t>(std::min(pos, 255));
      rowBytes = static_cast<uint8_t>(std::min(row, 255));
      if (g_mouseState) g_mouseState->leftButton = 0;
      lineShownTime = ScreenNow();
      lineStep = 3;
      break;
    }
    case 3: {
      // Only a voice this line started holds it: one left playing from the
      // game does not.
      const bool voiced = lineIndex < kEndingLineCount && g_endingLines[lineIndex].voice;
      bool done;
      if (voiced && g_voice[0]) {
        done = g_voice[0]->IsStopped();
        // Deleting the voice here leaves the channel empty before NextLine moves on.
        if (done) DeleteChannel(g_voice[0]);
      } else {
        done = ElapsedSince(lineShownTime) >= kSilentLineMs;
      }
      if (done) {
        lineStep = 0;
        narrationStep = 2;
      }
      break;
    }
    default: break;
  }
}

void CEndingScreen::StepToWhite() {
  elapsed = ElapsedSince(stepStart);
  if (!FadeFrameDone(cdib[1], cdib[0], StepLevel(elapsed, 1500))) return;
  // The particles must start invisible, as StepParticlesIn raises this level from 0.
  fadeLevel = 0;
  ClearCtrl();
  Stamp();
  step = 10;
}

void CEndingScreen::StepRollSetup(HWND hwnd) {
  if (g_app) g_app->repaintRect = RECT{0, 0, 800, 600};
  // What the screen shows now is the start of the fade in StepParticlesIn, and slot 1 is the white
  // it ends on and the background of the roll.
  NewSlotCopy(0, hwnd, Back());
  WhiteSlot(1, hwnd);
  LoadSlot(2, hwnd, "system\\s_r_font03.bmp");
  LoadSlot(5, hwnd, "system\\tama_03.bmp");
  LoadSlot(6, hwnd, "system\\tama_02.bmp");
  LoadSlot(7, hwnd, "system\\tama_01.bmp");
  SeedParticles();
  step = 6;
  lineIndex = 0;
  Stamp();
}

void CEndingScreen::SeedParticles() {
  SeedGroup(particlesA, 8);
  SeedGroup(particlesB, 13);
  SeedGroup(particlesC, 25);
  particleTime = static_cast<int32_t>(plat::TimeMs());
}

void CEndingScreen::DrawParticles(CDib* destination) {
  const int32_t now = static_cast<int32_t>(plat::TimeMs());
  // Subtracting as unsigned keeps the difference right when the timer wraps. Movement happens at
  // most once per 34 ms or so, and a late frame moves the particles one step without catching up.
  if (static_cast<int32_t>(static_cast<uint32_t>(now) - static_cast<uint32_t>(particleTime)) > 33) {
    particleTime = now;
    MoveGroup(particlesA, kUsedA, -8, [](SEndingParticles<84>& g, int i) {
      g.speedLeft[i] = static_cast<int32_t>(1 + (ParticleRand() & 1));
      g.speedUp[i] = static_cast<int32_t>(1 + (ParticleRand() & 1));
      g.amplitude[i] = static_cast<int32_t>(ParticleRand() & 3);
    });
    MoveGroup(particlesB, kUsedB, -16, [](SEndingParticles<64>& g, int i) {
      g.speedLeft[i] = static_cast<int32_t>(1 + (ParticleRand() & 1));
      g.speedUp[i] = static_cast<int32_t>(2 + (ParticleRand() & 1));
      g.amplitude[i] = static_cast<int32_t>(4 + (ParticleRand() & 3));
    });
    MoveGroup(particlesC, kUsedC, -32, [](SEndingParticles<34>& g, int i) {
      g.speedLeft[i] = static_cast<int32_t>(1 + (ParticleRand() & 1));
      g.speedUp[i] = static_cast<int32_t>(2 + ParticleRand() % 3);
      g.amplitude[i] = static_cast<int32_t>(8 + (ParticleRand() & 7));
    });
    frameCounter = (frameCounter + 1) % 8;
  }
  DrawGroup(destination, particlesA, kUsedA, cdib[5], 8, false, fadeLevel);
  DrawGroup(destination, particlesB, kUsedB, cdib[6], 16, true, fadeLevel);
  DrawGroup(destination, particlesC, kUsedC, cdib[7], 24, true, fadeLevel);
}

void CEndingScreen::StepParticlesIn() {
  elapsed = ElapsedSince(stepStart);
  const uint16_t level = StepLevel(elapsed, 5000);
  // Stored before drawing, because DrawParticles takes its level from this field.
  fadeLevel = level;
  if (level < 255) {
    FadeToBackBuffer(cdib[1], cdib[0], level);
    DrawParticles(Back());
    return;
  }
  fadeLevel = 255;
  ClearCtrl();
  CopyScreen(Back(), cdib[1]);
  DrawParticles(Back());
  Stamp();
  step = 2;
}

void CEndingScreen::StepRoll() {
  elapsed = ElapsedSince(stepStart);
  // u is how many rows have rolled past the bottom edge, about 32.5 a second: 325 after 10
  // seconds.
  const int u = static_cast<int>(std::clamp<int64_t>(int64_t(elapsed) * kRollEnd / kRollMs, 0, kRollEnd));
  CDib* back = Back();
  if (u < kRollEnd) {
    CopyScreen(back, cdib[1]);
    DrawParticles(back);
    if (back && cdib[2]) {
      // While u is below 600 the picture's top is still on its way up, so only its first u rows
      // are drawn, starting at 600 - u.
      if (u <= 599) {
        if (u > 0) BltRectAlpha(back, kCreditsX, 600 - u, cdib[2], 0, 0, kCreditsWidth, u);
      } else {
        // Past 3950 the picture runs out: at u = 4000 the copy starts at source row 3400 and only
        // 550 rows are left.
        const int h = u < 3950 ? 600 : kRollEnd - u;
        BltRectAlpha(back, kCreditsX, 0, cdib[2], 0, u - 600, kCreditsWidth, h);
      }
    }
    return;
  }
  FadeOutMusic(3500);
  HWND hwnd = g_app ? g_app->hwnd : nullptr;
  WhiteSlot(0, hwnd);
  // StepFadeOut blends this white over the moving particles.
  WhiteSlot(3, hwnd);
  Stamp();
  step = 3;
}

// The wait is as long as the music fade begun in StepRoll. A click ends it early and is then used
// up.
void CEndingScreen::StepHold() {
  CopyScreen(Back(), cdib[1]);
  DrawParticles(Back());
  const bool clicked = g_mouseState && g_mouseState->leftButton;
  if (ElapsedSince(stepStart) < 3500 && !clicked) return;
  if (g_mouseState) g_mouseState->leftButton = 0;
  Stamp();
  step = 4;
}

void CEndingScreen::StepFadeOut() {
  elapsed = ElapsedSince(stepStart);
  const uint16_t level = StepLevel(elapsed, 6000);
  CDib* back = Back();
  if (level < 255 && !StepSkipRequested()) {
    CopyScreen(back, cdib[1]);
    DrawParticles(back);
    if (back && cdib[3] && level > 0) BltStretchBlend(back, 0, 0, 800, 600, cdib[3], 0, 0, 0, 800, 600, level);
    return;
  }
  DeleteChannel(g_bgm);
  SetEngineMusicName(nullptr);
  ClearCtrl();
  // Leaves plain white in both the back buffer and slot 0 when the script takes over.
  CopyScreen(back, cdib[1]);
  NewSlotCopy(0, g_app ? g_app->hwnd : nullptr, back);
  if (g_app) g_app->mode = MODE_SCRIPT;
}

// Leaves a black screen, where the full ending leaves a white one.
void CEndingScreen::StepSkip() {
  FreeSlots(1, 4);
  if (Back()) Back()->Fill(0, nullptr);
  if (g_app) g_app->mode = MODE_SCRIPT;
}
