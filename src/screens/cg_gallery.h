// The event-picture gallery of MODE_CG_GALLERY: two pages of 24 thumbnails
// of the event pictures seen so far, and a viewer that shows the seen
// variants of one picture after another. Its bottom buttons lead to the
// scene replay list, the music room and back to the title.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CCgGallery {
 public:
  static constexpr int kCells = 24;
  static constexpr int kPages = 2;

  enum Step : uint8_t {
    STEP_BUILD = 0,
    STEP_FADE_IN = 1,
    STEP_INPUT = 2,
    STEP_EXIT_WAIT = 3,
    STEP_LEAVE = 4,
    STEP_VIEWER_IN = 5,
    STEP_VIEWER = 6,
    STEP_VIEWER_OUT = 7,
    STEP_BACK_PULSE = 8,
    STEP_PAGE_CHANGE = 9,
  };

  // Values of bottomButton; the gallery's own button never counts.
  enum Bottom : uint8_t { BOTTOM_NONE = 0, BOTTOM_SCENE_REPLAY = 2, BOTTOM_MUSIC_ROOM = 3, BOTTOM_BACK = 4 };

  CCgGallery();
  ~CCgGallery();
  bool RunFrame(HWND hwnd);

  // The page a stored cgPage names; anything but 0 or 1 is page 0.
  static int8_t PageFromConfig(uint8_t stored);
  // Whether variant v of row r counts as seen: its byte is set and the
  // table has a picture there (a stray byte would name no file).
  static bool VariantSeen(int row, int variant);
  // The number of seen variants of a row (0 to 4).
  static int SeenVariants(int row);
  // The first seen variant of the row after `after` (-1 for the first of
  // all), or -1 when there is none.
  static int NextSeenVariant(int row, int after);

  uint8_t state = 0;
  uint8_t cell = 0;
  uint8_t prevCell = 0;
  uint8_t tab = 0;
  uint8_t prevTab = 0;
  uint8_t bottomButton = 0;
  uint8_t prevBottomButton = 0;
  uint8_t viewLarge = 0;
  int32_t dragAnchorX = 0;
  int32_t dragAnchorY = 0;
  int32_t dragOffsetX = 0;
  int32_t dragOffsetY = 0;
  uint32_t stepStart = 0;
  int8_t page = 0;
  RECT cellRect[kCells];
  RECT tabRect[kPages];
  RECT bottomRect[4];
  int32_t viewX = 0;
  int32_t viewY = 0;
  int32_t viewSrcX = 0;
  int32_t viewSrcY = 0;
  int32_t viewW = 0;
  int32_t viewH = 0;
  uint8_t cellSeen[kCells] = {};
  int32_t variantIndex = 0;
  // The row the viewer shows, and whether a drag of a large picture is on.
  int32_t viewRow = 0;
  uint8_t dragging = 0;
  // Size of the picture the viewer shows.
  int32_t pictureW = 0;
  int32_t pictureH = 0;

 private:
  // Where the viewer puts a picture of w x h: a side that fits is centred
  // and shown whole, a longer one starts at 0 and shows 800 (600) of it.
  void PlaceView(int width, int height);
  // The source position of a large picture for the drag offset: the offset
  // limited to the picture, on the axes that are larger than the screen.
  void ApplyDragOffset();

  void Build(HWND hwnd);
  void FadeIn();
  void HandleInput(HWND hwnd);
  void ExitWait();
  void Leave();
  void ViewerIn();
  void Viewer(HWND hwnd);
  void ViewerOut();
  void BackPulse();
  void ChangePage(HWND hwnd);

  void LoadPage(HWND hwnd);
  void CountSeen();
  void DrawPage();
  void DrawThumbnails(int dstSlot);
  void UpdateHover();
  void OpenViewer(HWND hwnd, int row);
  void ShowVariant(HWND hwnd);
  void CloseViewer();
  void EndDrag();
};
