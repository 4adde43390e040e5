// Everything the rest of the program uses of the sound subsystem.
#pragma once
#include "sound/ogg_decoder.h"
#include "sound/sound_channel.h"
#include "sound/sound_device.h"
#include "sound/stream_buffer.h"
