// The exit confirmation of MODE_EXIT_DIALOG: a choice panel (back to the
// title or the scene list, quit, cancel) over the darkened game screen, then
// a confirm panel that asks for an OK before acting. The same "exit panel"
// also runs inside the system menu, which is why its steps are shared here.
#pragma once
#include <cstdint>

#include "platform/types.h"

class CExitDialog {
 public:
  CExitDialog();
  ~CExitDialog();
  bool RunFrame(HWND hwnd);

  // Steps; the panel's steps keep these numbers here.
  enum Step : uint8_t {
    STEP_BUILD = 0,
    STEP_DARKEN = 1,
    STEP_CHOICE_IN = 2,
    STEP_CHOOSE = 3,
    STEP_CHOICE_OUT = 4,
    STEP_SECOND_PANEL = 5,
    STEP_BACK = 6,
    STEP_CONFIRM = 10,
    STEP_CONFIRM_OUT = 11,
    STEP_ACT = 12,
    STEP_GLIDE = 22,
  };

  uint8_t state = 0;
  uint8_t nextState = 0;
  uint8_t confirm = 0;  // 0 none, 1 OK, 2 cancel
  uint8_t prevConfirm = 0;
  uint8_t choice = 0;  // 0 none, 1 title, 2 quit, 3 cancel
  uint8_t prevChoice = 0;
  uint32_t stepStart = 0;
  RECT choiceRect[3];
  RECT confirmRect[2];
  int16_t glideGoalX = 0;
  int16_t glideGoalY = 0;
  int16_t glideFromX = 0;
  int16_t glideFromY = 0;
};

// --- the exit panel, shared with the system menu -------------------------

// Where an owner runs the panel: its steps are the dialog's step numbers
// plus firstStep, its cursor glide is glideStep, and inMenu selects the
// menu's variant (always the plain picture, always back to the title).
struct SExitPanelPlace {
  uint8_t firstStep;
  uint8_t glideStep;
  bool inMenu;
};

enum ExitPanelResult : uint8_t {
  EXIT_PANEL_RUNNING = 0,
  // Cancel taken and the screen faded back: the back buffer shows the
  // opening picture (cdib[30]) again, nothing freed yet.
  EXIT_PANEL_CANCELLED,
  // OK after "title": the panel's slots are freed and the scenario's effects
  // stopped; the owner writes the mode.
  EXIT_PANEL_TO_TITLE,
  // OK after "quit": the window is being destroyed.
  EXIT_PANEL_QUIT,
};

// The five hit rectangles of the panel.
void FillExitPanelRects(RECT choiceRect[3], RECT confirmRect[2]);

// One frame of the panel for an owner standing in one of its steps (state
// at or above place.firstStep). Owner is CExitDialog or CSystemMenu.
template <class Owner>
ExitPanelResult RunExitPanel(Owner& owner, HWND hwnd, const SExitPanelPlace& place);

// The cursor glide of both screens: from the cursor to the centre of a
// rectangle in 150 ms, then owner.state = owner.nextState.
template <class Owner>
void StartCursorGlide(Owner& owner, const RECT& goal, uint8_t glideStep, uint8_t next);
template <class Owner>
void RunCursorGlide(Owner& owner, HWND hwnd);
