// Bench scenes of the drawing library. Each is called once per tick by a
// developer host, keeps its state in statics (set up on its first call),
// draws into the back buffer cdib[64] and runs until the host stops calling
// it. Nothing in the game calls them.
#pragma once
#include "platform/types.h"

class CDib;

bool RunRainTest(HWND window);
bool RunTransitionTest(HWND window);
bool RunPointFieldTest(HWND window);
bool RunSurfaceTest(HWND window);
bool RunBlitModeTest(HWND window);
bool RunTextWindowTest(HWND window);
bool RunBlurTest(HWND window);
bool RunScrollTest(HWND window);
bool RunDemoSequence(HWND window);

// The soft dot the point field draws, loaded by that scene.
extern CDib* g_dibParticle;

// The transition browser's step from an effect: +1 next, -1 previous. The
// effects it cannot show on its own (32, 36, 37, 68) are passed over in the
// direction of travel, and the 80 effects wrap round.
int StepTransitionEffect(int effect, int direction);

// The effect reel's state, 0 (set up on the next call) to 43 (waiting for a
// click to start over).
int DemoSequenceState();

// Drops what every scene holds (surfaces of its own, sounds, the point
// field's picture) and puts each back to its set-up, for a host that moves
// on to another scene or a test that runs them again.
void ResetTestScenes();

// A scene by its name ("rain", "transition", "points", "surface", "blit",
// "textwindow", "blur", "scroll", "reel"); null when there is none.
using TestSceneFn = bool (*)(HWND);
struct STestScene {
  const char* name;
  TestSceneFn run;
};
extern const STestScene g_testScenes[9];
TestSceneFn FindTestScene(const char* name);
