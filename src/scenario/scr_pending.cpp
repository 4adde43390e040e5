// Commands and steps whose behaviour comes with later work: each handler
// moves on to the next command, each step does nothing yet.
#include "app/app.h"
#include "scenario/scr_engine.h"

namespace {

const SScrCommand* MoveOn(const SScrCommand* c) {
  if (g_app) g_app->mode = MODE_SCRIPT;
  return c->Next();
}

}  // namespace

const SScrCommand* CScrEngine::CmdPicksToVars(const SScrCommand* c) { return MoveOn(c); }
const SScrCommand* CScrEngine::CmdJumpIfPick(const SScrCommand* c) { return MoveOn(c); }
const SScrCommand* CScrEngine::CmdInferenceDisable(const SScrCommand* c) { return MoveOn(c); }

// The message steps and the message-window upkeep live in
// scr_message_step.cpp and scr_message_window.cpp.
void CScrEngine::StepMontage() {}
void CScrEngine::StepInvestigate() {}
void CScrEngine::StepInferenceSelect() {}
void CScrEngine::StepInferenceIntro() {}
