// The notebook screen of MODE_NOTEBOOK: the people met and the area map,
// drawn over the game screen and faded back to it.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/types.h"

class CDib;

// Pen of the profile text: where each two-byte character of a text goes.
// draw gets the pen and the character and returns the pen's advance. The
// walk stops at a zero byte, at the end of the text and below the profile
// area; it returns the number of characters drawn.
using ProfileGlyphFn = int (*)(void* context, int x, int y, const char* character);
int WalkProfileText(const char* text, size_t length, ProfileGlyphFn draw, void* context);

class CNoteScreen {
 public:
  CNoteScreen();
  ~CNoteScreen();
  CNoteScreen(const CNoteScreen&) = delete;
  CNoteScreen& operator=(const CNoteScreen&) = delete;
  bool RunFrame(HWND window);

  void DrawPage(HWND window, int n);
  char* LoadProfileText(const char* name);
  void DrawProfileText(CDib* destination);

  uint8_t state = 0;  // 0 build, 1 fade in, 2 interaction, 3 fade out, 4 leave
  uint8_t tabHover = 0;  // 1..5 tab, 6 close button
  uint8_t prevTabHover = 0;
  int32_t stepStart = 0;
  int32_t elapsed = 0;
  uint8_t page = 0;
  uint8_t listHover = 0;
  uint8_t prevListHover = 0;
  uint8_t areaHover = 0;
  uint8_t prevAreaHover = 0;
  uint8_t markerHover = 0;
  uint8_t prevMarkerHover = 0;
  uint8_t evidencePage = 0;
  uint8_t evidenceListPage = 0;
  RECT tabRect[6] = {};
  RECT tabCell[6] = {};  // x, y, width, height
  RECT tabPos[6] = {};   // x, y
  RECT buttonRect[4] = {};
  uint8_t evidenceLastPage = 0;
  char* profileText = nullptr;
  size_t profileLength = 0;
  uint8_t personCount = 0;
  RECT personRect[40] = {};
  uint8_t selectedPerson = 0;
  uint8_t selectedPos = 0;  // 1-based, 0 none
  RECT evidenceRect[20] = {};
  uint8_t evidencePageSize[10] = {};
  uint8_t showMarkers = 0;
  uint8_t showAreas = 1;
  RECT areaCell[19] = {};  // x, y, width, height
  RECT areaPos[19] = {};   // x, y, width, height
  RECT areaHit[19] = {};
  uint8_t areaStates[19] = {};
  uint8_t markers[9] = {};
  RECT markerRect[9] = {};
  uint8_t areaAnim = 0;  // 0 none, 1 running, 2 finished
  uint8_t markerAnim = 0;
  int16_t level = 0;

 private:
  void Build(HWND window);
  void FadeIn();
  void Interact(HWND window);
  void StartFadeOut();
  void FadeOut();
  void Leave();
  void PeopleTick(HWND window);
  void SelectPerson(HWND window, int pos);
  void DrawNameCell(int pos, bool lit);
  void MapTick(HWND window);
  // The view buttons: hover, and a click that switches a view and redraws.
  bool ViewButtonTick(HWND window);
  void MarkerTick(HWND window);
  // One frame of a name-and-picture animation: cell is the row of the
  // picture sheet and the column of the name sheet.
  void DrawAreaFrame(int cell, int h, int lvl, bool final, int32_t durationMs);
  int ListedPerson(int pos) const;
};
