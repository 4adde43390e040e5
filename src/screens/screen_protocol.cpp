/*
 * Answers whether timed steps end early, from Ctrl or the engine's noTransitions.
 */
#include "screens/screen_protocol.h"

#include "scenario/scr_engine.h"
#include "state/input.h"

bool StepSkipRequested() {
  if (g_mouseState && g_mouseState->ctrlKey) return true;
  return g_scrEngine && g_scrEngine->noTransitions;
}
