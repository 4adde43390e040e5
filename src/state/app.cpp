/*
 * Sets up the application's records, hands out backlog rows and picks the sleep that ends a frame.
 */
#include "state/app.h"

#include <cstring>

CApp* g_app = nullptr;

CApp::CApp(HWND window, HINSTANCE instance) : hwnd(window), hinstance(instance) {
  repaintRect = RECT{0, 0, 800, 600};
  backlogCount = 0;
  // These arrays have no initialisers in the class, so without the clearing they would hold
  // indeterminate values; zeroed names read as empty strings.
  std::memset(pictureName, 0, sizeof pictureName);
  std::memset(spriteName, 0, sizeof spriteName);
  std::memset(layerName, 0, sizeof layerName);
  std::memset(bgmName, 0, sizeof bgmName);
  std::memset(scriptName, 0, sizeof scriptName);
  std::memset(loopSeName, 0, sizeof loopSeName);
  std::memset(backlogText, 0, sizeof backlogText);
  std::memset(backlogSpeaker, 0, sizeof backlogSpeaker);
  std::memset(backlogVoice, 0, sizeof backlogVoice);
  std::memset(spriteFace, 0, sizeof spriteFace);
  std::memset(spriteX, 0, sizeof spriteX);
  std::memset(spriteShown, 0, sizeof spriteShown);
  std::memset(layerX, 0, sizeof layerX);
  std::memset(layerY, 0, sizeof layerY);
  std::memset(layerWidth, 0, sizeof layerWidth);
  std::memset(layerHeight, 0, sizeof layerHeight);
  std::memset(layerSrcX, 0, sizeof layerSrcX);
  std::memset(layerSrcY, 0, sizeof layerSrcY);
  std::memset(layerSrcWidth, 0, sizeof layerSrcWidth);
  std::memset(layerSrcHeight, 0, sizeof layerSrcHeight);
  std::memset(layerAlpha, 0, sizeof layerAlpha);
  std::memset(layerSpare1, 0, sizeof layerSpare1);
  std::memset(layerSpare2, 0, sizeof layerSpare2);
  std::memset(layerAlphaCopy, 0, sizeof layerAlphaCopy);
  // The millisecond clock has 1 ms resolution here already; nothing to raise.
}

int CApp::TakeBacklogRow() {
  if (backlogCount < 0) backlogCount = 0;
  // With 250 rows in use, rows 1 to 249 move down to 0 to 248 and row 249 is cleared and returned.
  // The count drops to 249 so that the caller's own increment brings it back to 250. The three
  // arrays must shift together, since one index names the text, speaker and voice of an entry, and
  // the ranges overlap, hence memmove.
  if (backlogCount >= kBacklogMax) {
    std::memmove(backlogText[0], backlogText[1], sizeof backlogText[0] * (kBacklogMax - 1));
    std::memmove(backlogSpeaker[0], backlogSpeaker[1], sizeof backlogSpeaker[0] * (kBacklogMax - 1));
    std::memmove(backlogVoice[0], backlogVoice[1], sizeof backlogVoice[0] * (kBacklogMax - 1));
    backlogCount = kBacklogMax - 1;
  }
  const int n = backlogCount;
  std::memset(backlogText[n], 0, sizeof backlogText[n]);
  std::memset(backlogSpeaker[n], 0, sizeof backlogSpeaker[n]);
  std::memset(backlogVoice[n], 0, sizeof backlogVoice[n]);
  return n;
}

int FrameSleepMs(uint8_t mode, bool ctrlHeld, bool skipMode, bool textRead) {
  switch (mode) {
    case MODE_SCRIPT:
    case MODE_TRANSITION:
    case MODE_WAIT:
    case MODE_SCROLL:
    case MODE_MESSAGE_HIDDEN:
    case MODE_WAIT_MOTION:
    case MODE_CROSSFADE_KEEP_WINDOW:
      return 0;
    case MODE_MESSAGE:
    case MODE_PAGE_WAIT:
      // Skip mode alone is not enough: on a text not yet read it still sleeps 8 ms, while Ctrl
      // gives 0 either way.
      return (ctrlHeld || (skipMode && textRead)) ? 0 : 8;
    case MODE_OPENING_MOVIE:
    case MODE_CREDITS_MOVIE:
      return 1;
    default:
      return 8;
  }
}
