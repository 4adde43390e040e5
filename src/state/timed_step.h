// Pieces the screens and the engine's own screens (choice, map, deduction)
// share: the timed-step clock, remaking and freeing surface slots, the
// full-screen fades and the click sound on g_se[0].
#pragma once
#include <cstdint>

#include "platform/types.h"

class CDib;

// Milliseconds of the multimedia clock as the screens keep them (int32; the
// difference of two readings is taken modulo 2^32, so the wrap is harmless).
int32_t ScreenNow();
int32_t ElapsedSince(int32_t stepStart);

// Progress of a timed step, elapsed * 255 / duration, computed wide and
// clamped to 0..255: a long stall ends the step instead of wrapping the
// level back into the animation.
uint16_t StepLevel(int32_t elapsed, int32_t duration);

// Takes a held left click (and clears it) for the steps that a click ends.
bool TakeLeftClick();

// Deletes what the slot holds and puts a new surface there: an empty one of
// the given size, or one loaded from a name relative to the working
// directory. A picture that does not load leaves a surface without pixels,
// from which every draw draws nothing.
CDib* RemakeSlot(int slot, HWND hwnd, int width, int height);
CDib* LoadSlot(int slot, HWND hwnd, const char* name);
// Deletes the surfaces of slots first..last (inclusive) and nulls them.
void FreeSlots(int first, int last);

// Cross-fade from one full-screen picture to another into the back buffer.
void FadeToBackBuffer(CDib* newPic, CDib* oldPic, int level);
// Opaque copy of a whole 800x600 picture into the back buffer (the final
// frame of a step).
void CopyToBackBuffer(CDib* pic);

// Click sound of the screens: replaces the channel in g_se[0] and plays the
// sound once at the effect volume of the settings.
void PlayClickSound(const char* name);
