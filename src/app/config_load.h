// The settings block put into effect: its defaults and the settings file
// handed on to the sound channels' default volumes and to the engine.
#pragma once
#include "assets/config.h"

void ResetConfig();
bool LoadConfig();   // reads "save\Config.dat" under the working directory
