/*
 * Makes the two movies by handing WriteClip a picture callback and a sound callback for each. The
 * still artwork is drawn once on surfaces and flattened into plain arrays; the callbacks then only
 * mix those arrays per frame, so any frame can be computed from its number alone. WriteDemoMovies
 * runs the opening first, then the credits.
 */
#include "demo/movies.h"

#include <cmath>
#include <memory>
#include <vector>

#include "demo/paint.h"
#include "demo/text.h"
#include "gfx/dib.h"
#include "moviegen/moviegen.h"

namespace demo {
namespace {

constexpr int kW = 800, kH = 600, kFps = 25;
constexpr double kPi = 3.14159265358979323846;

// The surface must be at least kW by kH. The alpha byte is masked off, leaving 0xRRGGBB values row
// by row from the top.
std::vector<uint32_t> Pixels(const CDib& d) {
  std::vector<uint32_t> out(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) out[size_t(y) * kW + size_t(x)] = d.GetPixel(x, y) & 0xFFFFFF;
  return out;
}

// Mixes each channel on its own; t256 must lie in 0 to 256, or a channel could spill into its
// neighbours. 0 gives a and 256 gives exactly b, while an alpha of 255 stops just short: 0 towards
// 240 gives 239.
uint32_t Blend(uint32_t a, uint32_t b, int t256) {
  uint32_t out = 0;
  for (int s = 0; s < 24; s += 8) {
    const int ca = int(a >> s & 0xFF), cb = int(b >> s & 0xFF);
    out |= uint32_t(ca + (cb - ca) * t256 / 256) << s;
  }
  return out;
}

// A soft chord under a slow pulse, so the movie is heard.
int Chord(int64_t n, int rate, double root, double seconds) {
  const double t = double(n) / rate;
  // Rises over the first 0.5 s and falls over the last 0.8 s, so a 5 s clip is at half volume at
  // 0.25 s and at 4.6 s. Past the end it turns negative, which the return line holds at 0.
  const double fade = std::min(1.0, std::min(t / 0.5, (seconds - t) / 0.8));
  const double pulse = 0.6 + 0.4 * std::sin(2 * kPi * t * 0.75);
  double v = 0;
  // Root, major third, fifth and octave: 196 Hz brings in 245, 294 and 392. Four sines at 2200
  // peak below 8800, well inside a 16-bit sample.
  for (double ratio : {1.0, 1.25, 1.5, 2.0}) v += std::sin(2 * kPi * root * ratio * t);
  return int(v * 2200 * pulse * std::max(0.0, fade));
}

// Nothing here is random, so two calls give identical pixels. Opening relies on this: when it
// fades between its two towns, only the title changes.
std::unique_ptr<CDib> Town() {
  std::unique_ptr<CDib> town(NewSurface(kW, kH, 0));
  FillGradient(town.get(), 0, 0, kW, kH, 0x060A1C, 0x2A3458);
  for (int i = 0; i < 18; ++i) {
    const int x = 20 + i * 44, h = 80 + (i * 37) % 140;
    FillRect(town.get(), x, 600 - h, 40, h, 0x101428);
    for (int wy = 600 - h + 12; wy < 590; wy += 22) FillRect(town.get(), x + 8, wy, 8, 8, 0xF0D890, (i + wy) % 3 ? 220 : 90);
  }
  return town;
}

// The opening: the town's lights under the fog, the title fading in.
bool Opening(const std::string& path) {
  std::unique_ptr<CDib> town = Town();
  std::unique_ptr<CDib> title = Town();
  DrawTextCentred(title.get(), 400, 220, "Korvanse", 0xF0E0B0, 64, true);
  DrawTextCentred(title.get(), 400, 310, "霧の街の体験版", 0xE0E0F0, 28, true);
  const std::vector<uint32_t> a = Pixels(*town), b = Pixels(*title);
  constexpr int frames = 5 * kFps;
  moviegen::ClipSpec spec;
  spec.width = kW;
  spec.height = kH;
  spec.fps = kFps;
  spec.runs = {{0, frames}};
  spec.sampleRate = 44100;
  // The callback holds a and b by reference, so they must live until WriteClip returns.
  spec.picture = [&](int f, uint32_t* rgb) {
    // The title is absent up to frame 30, half in at 55 (25 * 256 / 50 = 128) and full from frame
    // 80.
    const int t = std::min(256, std::max(0, (f - 30) * 256 / 50));
    const double drift = f * 3.0;
    for (int y = 0; y < kH; ++y) {
      // A band of fog drifting across the middle.
      const double fog = std::max(0.0, 1.0 - std::abs(y - 380 - 30 * std::sin((y + drift) / 90.0)) / 120.0);
      for (int x = 0; x < kW; ++x) {
        const size_t i = size_t(y) * kW + size_t(x);
        uint32_t c = Blend(a[i], b[i], t);
        // Fog covers at most 90/256 of a pixel, about a third, so the town and title stay visible
        // through it.
        c = Blend(c, 0xB0B8C8, int(fog * 90 * (0.6 + 0.4 * std::sin((x + drift) / 70.0))));
        rgb[i] = c;
      }
    }
  };
  // The 5.0 must match frames / kFps, or the sound would fade out before or after the picture
  // ends.
  spec.sound = [](int64_t n, int rate) { return Chord(n, rate, 196.0, 5.0); };
  return moviegen::WriteClip(path, spec);
}

// The closing credits: names rising over a dark field.
bool Credits(const std::string& path) {
  static const char* const kLines[] = {"Korvanse 体験版", "", "脚本  霧島 朔", "音楽  潮見 奏", "背景  工房 灯台",
                                       "プログラム  北條 航", "", "制作  Korvanse Works", "", "おわり"};
  std::unique_ptr<CDib> sheet(NewSurface(kW, kH, 0));
  FillGradient(sheet.get(), 0, 0, kW, kH, 0x04060C, 0x141C30);
  // The names get a transparent surface of their own, so they can move while the background stays
  // still.
  std::unique_ptr<CDib> names(NewSurface(kW, kH, 0, 0));
  int y = 40;
  for (const char* line : kLines) {
    if (*line) DrawTextCentred(names.get(), 400, y, line, 0xF0F0F8, 28, true);
    y += 52;
  }
  const std::vector<uint32_t> back = Pixels(*sheet);
  std::vector<uint32_t> ink(size_t(kW) * kH);
  std::vector<uint8_t> alpha(size_t(kW) * kH);
  for (int yy = 0; yy < kH; ++yy)
    for (int x = 0; x < kW; ++x) {
      const uint8_t* p = names->GetPixelPtr(x, yy);
      ink[size_t(yy) * kW + size_t(x)] = names->GetPixel(x, yy) & 0xFFFFFF;
      // Keeps the text's alpha as the weight for Blend, which preserves its soft edges; a pixel
      // without a pointer counts as clear.
      alpha[size_t(yy) * kW + size_t(x)] = p ? p[3] : 0;
    }
  constexpr int frames = 6 * kFps;
  moviegen::ClipSpec spec;
  spec.width = kW;
  spec.height = kH;
  spec.fps = kFps;
  spec.runs = {{0, frames}};
  spec.sampleRate = 44100;
  spec.picture = [&](int f, uint32_t* rgb) {
    // Goes from 600, just below the screen, to -95 at frame 149. The last line, drawn at y 508,
    // therefore ends at 413, still in view.
    const int shift = 600 - f * 700 / frames;  // the column rises through the screen
    for (int yy = 0; yy < kH; ++yy) {
      const int sy = yy - shift;
      for (int x = 0; x < kW; ++x) {
        const size_t i = size_t(yy) * kW + size_t(x);
        uint32_t c = back[i];
        // Rows outside the names' surface show the background alone, and the test keeps j inside
        // the arrays.
        if (sy >= 0 && sy < kH) {
          const size_t j = size_t(sy) * kW + size_t(x);
          c = Blend(c, ink[j], alpha[j]);
        }
        rgb[i] = c;
      }
    }
  };
  spec.sound = [](int64_t n, int rate) { return Chord(n, rate, 174.61, 6.0); };
  return moviegen::WriteClip(path, spec);
}

}  // namespace

// Stops at the first failure, so staffroll.mpg is not attempted when the opening fails; a failure
// in the credits leaves the finished opening in place. On success error is left untouched.
bool WriteDemoMovies(const std::string& gameDir, std::string& error) {
  if (!Opening(gameDir + "/qv_op.mpg")) {
    error = "cannot write qv_op.mpg";
    return false;
  }
  if (!Credits(gameDir + "/staffroll.mpg")) {
    error = "cannot write staffroll.mpg";
    return false;
  }
  return true;
}

}  // namespace demo
