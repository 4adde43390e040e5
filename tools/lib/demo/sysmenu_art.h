// The system menu's and the exit panel's sheets for the demo title, cut at
// the geometry those screens read them by.
#pragma once
#include "demo/options.h"
#include "demo/pictures.h"

namespace demo {

// 800x600 with alpha: the shade the menu lays over the screen, light at the
// left, opaque from x 660 (behind the entries and the window's buttons).
Picture SysMenuBase(const Options& o);
// 140x600 with alpha: the title strip at the left edge.
Picture SysMenuStrip(const Options& o);
// 390x297 with alpha: highlight bars (x 0, rows of 40), labels (x 155, rows
// of 40), hover captions (x 242) and the rule line at y 294.
Picture SysMenuSheet(const Options& o);
// 784x380 with alpha: the exit panel's choice panel, its two confirm panels
// and the hover and glow cells of its choices and buttons.
Picture ExitPanelSheet(const Options& o);

}  // namespace demo
