// The settings screen of MODE_CONFIG: a main page of sliders, option boxes
// and three buttons, and a voice page with a volume slider and a sample
// button per character. Every change goes into g_config at once; cancel puts
// back what the screen found (full screen excepted).
#pragma once
#include <cstdint>

#include "platform/types.h"

class CDib;

// The settings bytes the screen may change and cancel puts back: the block's
// first 36 bytes (full screen to the voice volumes) and the 12 from the
// transitions switch to the window opacity. The byte between them and the
// pages and flags after them are never touched.
struct SConfigSaved {
  static constexpr int kHeadBytes = 0x24;
  static constexpr int kTailOffset = 0x25;
  static constexpr int kTailBytes = 0x0C;
  uint8_t head[kHeadBytes];
  uint8_t tail[kTailBytes];
};

class CConfigScreen {
 public:
  enum Step : uint8_t {
    STEP_BUILD = 0,
    STEP_FADE_IN = 1,
    STEP_TITLE = 2,
    STEP_MAIN = 3,
    STEP_FADE_OUT = 4,
    STEP_LEAVE = 5,
    STEP_PRESS = 8,
    STEP_RELEASE = 9,
    STEP_VOICE_BUILD = 10,
    STEP_VOICE_IN = 11,
    STEP_VOICE = 12,
    STEP_VOICE_OUT = 13,
    STEP_VOICE_FREE = 14,
    STEP_VOICE_PRESS = 15,
    STEP_VOICE_RELEASE = 16,
  };
  // Main-page buttons; PRESS_VOICE_PAGE is the voice-page control pressed.
  enum Button : uint8_t { BUTTON_NONE = 0, BUTTON_DEFAULTS, BUTTON_OK, BUTTON_CANCEL, PRESS_VOICE_PAGE };
  // Voice-page buttons after the 28 sample buttons.
  static constexpr uint8_t kVoiceOk = 29, kVoiceCancel = 30, kVoiceDefaults = 31;
  static constexpr int kControls = 25;
  static constexpr int kVoiceRows = 28;
  static constexpr int kSliderWidth = 147;

  CConfigScreen();
  ~CConfigScreen();
  bool RunFrame(HWND hwnd);

  // Bar width of a slider at a value: (value / 5 + 1) * 7, never wider
  // than the slider.
  static int BarWidth(int value);
  // The value a press at x gives on a slider whose left edge is left.
  static int SliderValue(int x, int left);
  // Rows of the voice page that are shown and hit.
  static bool VoiceRowActive(int row);

  uint8_t state = 0;
  uint8_t button = 0;
  uint8_t prevButton = 0;
  uint8_t control = 0;
  uint8_t prevControl = 0;
  uint32_t stepStart = 0;
  int32_t elapsed = 0;
  uint16_t level = 0;
  uint8_t sampleRow = 0;  // 1..28, the row sampled last
  uint8_t pressed = 0;    // the button whose glow runs
  RECT buttonRect[3];
  RECT controlRect[kControls];
  RECT voiceButtonRect[31] = {};
  RECT voiceSliderRect[kVoiceRows] = {};
  SConfigSaved saved{};

 private:
  void Build(HWND hwnd);
  void FadeIn();
  void ShowTitle();
  void MainInput(HWND hwnd);
  void Press();
  void Release(HWND hwnd);
  void FadeOut();
  void Leave();
  void VoiceBuild(HWND hwnd);
  void VoiceFadeIn();
  void VoiceInput();
  void VoicePress();
  void VoiceRelease(HWND hwnd);
  void VoiceFadeOut();

  void DrawControls(CDib* d);
  void DrawSlider(CDib* d, int n, bool hovered);
  void DrawMarker(CDib* d, int group);
  void RestoreBox(CDib* d, int n);
  void ClickBox(HWND hwnd, int n);
  void DrawButtonHover(int b, bool on);
  void DrawPressGlow(int opacity);
  void PrepareLeave(HWND hwnd, bool ok);
  void RestoreSaved();

  void DrawVoiceRow(CDib* d, int row, bool sliderHovered);
  void DrawVoiceButton(int b, bool on);
  void DrawVoiceGlow(int opacity);
  void PlaySample(int row);
};
