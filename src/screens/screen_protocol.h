// What every system screen shares: the timed-step pieces of the frame and
// the skip test that also reads the engine's settings.
#pragma once
#include "state/timed_step.h"

// A timed step ends at once, whatever its level, while Ctrl is held or the
// transitions are switched off.
bool StepSkipRequested();
