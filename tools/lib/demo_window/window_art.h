// The message window's art at the geometry the window composition and the
// buttons cut it by: window base, clean text layer, lines, button sheets with
// their lit cells and sparkles, menu column, name plates, day and area
// plates, click-wait sheets and custom glyphs.
//
// Two looks: kFlat paints every piece (and every cell of a sheet) one solid
// key colour, so that a test can tell from a pixel which piece landed where
// and in which order; kDemo paints soft panels for the demo title.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CDib;

namespace demo_window {

enum class Look { kFlat, kDemo };

// Key colours of the flat look (0x00RRGGBB; every piece is opaque unless
// said otherwise).
constexpr uint32_t kBaseColour = 0x2040A0;       // window.bmp, window3.bmp
constexpr uint32_t kLinesColour = 0xA0A0FF;      // window_l.bmp: row 2 only, the rest clear
constexpr uint32_t kMenuColour = 0x406040;       // win_menu.bmp: its left 8 columns are clear
constexpr uint32_t kNamePlateColour = 0x00C000;  // win_name.bmp
constexpr uint32_t kNameFrameColour = 0xC0FFC0;  // win_name_w.bmp: 1-pixel frame, inside clear
constexpr uint32_t kAreaPlateColour = 0x806000;  // win_area.bmp
constexpr uint32_t kAreaLineColour = 0xFFE000;   // win_area_l.bmp
constexpr uint32_t kClickWaitColour = 0x404040;  // c_wait.bmp cells (added, so grey)
constexpr uint32_t kSmallWaitColour = 0xFF8000;  // click_wait0N.bmp frames
// Sheet cells: lit cell of button b (1..10) and the name, area and day cells.
uint32_t LitCellColour(int button);
uint32_t NotebookNormalColour(bool style10);      // 472,0 (408,0 in style 10)
uint32_t NotebookTopColour();                     // 536,0
uint32_t SparkleColour();                         // 0,30 (46,0 on the vertical sheet)
uint32_t VerticalLitCellColour(int button);       // 1..9
uint32_t NameCellColour(int speakerIndex);        // 1..49
uint32_t AreaCellColour(int backgroundIndex);     // 0..99
uint32_t DayCellColour(int day);                  // 1..30
uint32_t GaijiColour(int cell);                   // 0..9: a 20x20 square at 2,2 of the 24x24 cell

// Sizes the cells imply.
constexpr int kWindowW = 800, kWindowH = 120;
constexpr int kButtonSheetW = 600, kButtonSheetH = 62;
constexpr int kVerticalSheetW = 92, kVerticalSheetH = 314;
constexpr int kMenuW = 80, kMenuH = 158;
constexpr int kNamePlateW = 170, kNamePlateH = 48;  // at 3,442: reaches into the window
constexpr int kAreaPlateW = 240, kAreaPlateH = 66;
constexpr int kDays = 30;

struct Piece {
  std::string path;  // below the game directory, e.g. "system/window.bmp"
  std::unique_ptr<CDib> dib;
  int bits = 32;     // 24 opaque, 32 with alpha
};

// Every picture of the message window in the three styles.
std::vector<Piece> MakeWindowArt(Look look);

// Writes them below gameDir; false with a message on the first failure.
bool WriteWindowArt(const std::string& gameDir, Look look, std::string* error);

}  // namespace demo_window
