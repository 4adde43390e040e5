#include "scenario/scr_engine.h"

CScrEngine* g_scrEngine = nullptr;

CScrEngine::CScrEngine(HWND window) : hwnd(window) {}
CScrEngine::~CScrEngine() {}

void CScrEngine::StepScript() {}
void CScrEngine::StepMessage(const char*) {}
void CScrEngine::StepMessageVertical(const char*) {}
void CScrEngine::StepMessageCaption(const char*) {}
void CScrEngine::StepMessageHidden(const char*) {}
void CScrEngine::StepTransition(int, int) {}
void CScrEngine::StepScreenEffect(int, int) {}
void CScrEngine::StepChoice() {}
void CScrEngine::StepWait() {}
void CScrEngine::StepEyeCatch() {}
void CScrEngine::StepVoice() {}
void CScrEngine::StepScroll() {}
void CScrEngine::StepMontage() {}
void CScrEngine::StepTint() {}
void CScrEngine::StepWindowFadeIn() {}
void CScrEngine::StepWaitMotion() {}
void CScrEngine::StepCrossfadeKeepWindow() {}
void CScrEngine::StepIdle() {}
void CScrEngine::StepCrossfadeFromSaved() {}
void CScrEngine::StepDayDisplay() {}
void CScrEngine::StepCurtainCard() {}
void CScrEngine::StepAnnounceCard() {}
void CScrEngine::StepWaitClick() {}
void CScrEngine::StepWaitSound() {}
void CScrEngine::StepStopSound() {}
void CScrEngine::StepPageWait() {}
void CScrEngine::StepMapMove() {}
void CScrEngine::StepInvestigate() {}
void CScrEngine::StepInferenceSelect() {}
void CScrEngine::StepInferenceIntro() {}
void CScrEngine::OnWindowButton(int) {}
void CScrEngine::UpdateWindowButton(int) {}
void CScrEngine::DrawMessageWindow() {}
void CScrEngine::DrawLayers() {}
int CScrEngine::GetShakeOffset(int) { return 0; }
