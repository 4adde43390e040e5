// A developer's list of every scenario script by file name: a click starts
// one as a scene replay, and each carries a tick mark kept in the settings
// block. No mode of the game opens it; a developer host runs it.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CDib;

class CSceneDebugList {
 public:
  CSceneDebugList();
  ~CSceneDebugList();
  bool RunFrame(HWND window);

  static constexpr int kScripts = 173;
  static constexpr int kColumns = 6;
  static constexpr int kCellW = 132, kCellH = 19;
  static constexpr int32_t kToTitle = 282;  // hovered value of a right click on nothing

  // The cell of script i (1..173) and the tick mark it uses.
  static RECT CellOf(int script);
  static int FlagIndexOf(int script) { return script - 1; }
  // The script's name, null for a row without one (or out of range).
  static const char* NameOf(int script);
  // 0x00RRGGBB of a name: red under the cursor, yellow ticked, else white.
  uint32_t NameColour(int script) const;

  uint8_t state = 0;
  int32_t hovered = 0;  // 1..173, 0 none, kToTitle when leaving to the title
  int32_t prevHovered = 0;
  uint32_t stepStart = 0;
  RECT cellRect[kScripts];

 private:
  void Build(HWND hwnd);
  void FadeIn();
  void Input(HWND hwnd);
  void FadeOut();
  void Start(HWND hwnd);

  void DrawName(CDib* dst, int script);
  void RedrawCell(int script);
  void RedrawList();
  int HitTest(int x, int y) const;
};
