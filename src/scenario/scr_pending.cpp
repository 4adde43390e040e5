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

const SScrCommand* CScrEngine::CmdLoadLayer(const SScrCommand* c) { return MoveOn(c); }
const SScrCommand* CScrEngine::CmdLoadLayerChar(const SScrCommand* c) { return MoveOn(c); }
const SScrCommand* CScrEngine::CmdLayerMotion(const SScrCommand* c) { return MoveOn(c); }
const SScrCommand* CScrEngine::CmdLayerSetup(const SScrCommand* c) { return MoveOn(c); }
const SScrCommand* CScrEngine::CmdLayerPulse(const SScrCommand* c) { return MoveOn(c); }
const SScrCommand* CScrEngine::CmdLayerReset(const SScrCommand* c) { return MoveOn(c); }
const SScrCommand* CScrEngine::CmdLayerFlatten(const SScrCommand* c) { return MoveOn(c); }
const SScrCommand* CScrEngine::CmdLayerClear(const SScrCommand* c) { return MoveOn(c); }
const SScrCommand* CScrEngine::CmdPicksToVars(const SScrCommand* c) { return MoveOn(c); }
const SScrCommand* CScrEngine::CmdJumpIfPick(const SScrCommand* c) { return MoveOn(c); }
const SScrCommand* CScrEngine::CmdInferenceDisable(const SScrCommand* c) { return MoveOn(c); }

// The message steps and the message-window upkeep live in
// scr_message_step.cpp and scr_message_window.cpp.
void CScrEngine::StepEyeCatch() {}
void CScrEngine::StepMontage() {}
void CScrEngine::StepTint() {}
void CScrEngine::StepWaitMotion() {}
void CScrEngine::StepDayDisplay() {}
void CScrEngine::StepCurtainCard() {}
void CScrEngine::StepAnnounceCard() {}
void CScrEngine::StepMapMove() {}
void CScrEngine::StepInvestigate() {}
void CScrEngine::StepInferenceSelect() {}
void CScrEngine::StepInferenceIntro() {}

void CScrEngine::DrawLayers() {}
