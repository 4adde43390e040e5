// The slot page the save and load screens share: six pages of ten save
// slots over the game screen, page tabs, a back button and a yes/no panel.
// The two screens differ only where a slot is chosen (write or read) and in
// a few details carried by the `forLoad` switch.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CDib;
struct SSaveRecord;

// One picture piece of a slot's information: a cell of a sheet put at a
// place of the page.
struct SSlotPiece {
  int sheet;   // surface slot of the sheet
  int sx, sy;  // cell in the sheet
  int w, h;
  int x, y;    // where it lands
};

class CSlotPage {
 public:
  static constexpr int kSlots = 10;
  static constexpr int kPages = 6;
  static constexpr int kButtons = 7;  // six page tabs, then back
  static constexpr int kBackButton = 7;
  static constexpr int kCaptionLastStart = 28;

  bool RunFrame(HWND hwnd);
  // Straight back to the game from the page as it shows (states 12 and 13):
  // the fade to the stage starts from the back buffer, as after a load.
  void EnterFadeToGame(HWND hwnd);

  // The save file of slot 1..10 on page 0..5 (page * 10 + slot - 1), -1
  // for anything else.
  static int SlotFileNumber(int page, int slot);
  // Byte offsets at which the drawn characters of a slot caption start:
  // leading line-break and page-break marks are skipped, single bytes are
  // those up to 0x80 and 0xA1..0xDF, the scan stops at the text's end or
  // after the character starting at offset 28 or later. A lead byte with
  // no trail byte left ends the scan. Returns the count written.
  static int CaptionCharStarts(const char* text, int size, int* starts, int maxStarts);
  // The date digits and the day labels of a cached record in slot 0..9, in
  // drawing order. Returns the count written.
  static int SlotInfoPieces(const SSaveRecord& record, int slotIndex, SSlotPiece* out, int maxOut);
  // Row of the event-picture cell for a stage picture name, -1 for none.
  static int EventThumbIndex(const char* pictureName, int size);

  // Page tab 1..6 or back 7 under a point (the tab of the page shown never
  // counts), 0 none; slot 1..10 under a point, 0 none.
  uint8_t ButtonAt(int x, int y) const;
  uint8_t SlotAt(int x, int y) const;

  uint8_t state = 0;
  uint8_t hoverSlot = 0;
  uint8_t hoverButton = 0;
  uint8_t confirmChoice = 0;
  uint8_t page = 0;
  int32_t stepStart = 0;
  int32_t elapsed = 0;
  uint16_t level = 0;
  RECT slotRect[kSlots];
  RECT tabHitRect[kButtons];
  int32_t tabRect[kButtons][4];
  int32_t tabSourceRect[kButtons][4];
  RECT yesRect;
  RECT noRect;
  int16_t glideGoalX = 349;
  int16_t glideGoalY = 342;
  int16_t glideFromX = 0;
  int16_t glideFromY = 0;

 protected:
  explicit CSlotPage(bool forLoad);
  ~CSlotPage() = default;

  void Build(HWND hwnd);
  void FadeIn();
  void HandleInput(HWND hwnd);
  void OpenConfirm();
  void GlideCursor(HWND hwnd);
  void HandleConfirm();
  void CloseConfirm();
  void WriteSlot();
  void Decide();
  // The save screen's state 9: the darkened page fades back to the page in
  // 300 ms, the panel's copies go and the page takes input again.
  void FadeBackFromDark();
  void ReadSlot(HWND hwnd);
  void FadeToGame();
  void Resume();
  void AnimateBack();
  void FadeOut();
  void Leave();

  void DrawSlotInfo(CDib* dst, int slotIndex);
  void DrawSlotThumbnail(CDib* dst, int slotIndex);

 private:
  SSaveRecord* Cache() const;
  void ComposePage(HWND hwnd);
  void DrawSlot(CDib* dst, int slotIndex, bool highlighted);
  void DrawCurrentTab(CDib* dst);
  void StorePage();
  void BackToPage();

  bool forLoad_;
};
