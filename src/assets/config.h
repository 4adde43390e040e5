// The settings and persistent-flag block, saved as one raw image in
// "save\Config.dat". Every field is a byte, so the image has no padding and
// no byte order.
#pragma once
#include <cstddef>
#include <cstdint>

struct SConfigData {
  uint8_t fullScreen;           // 0/1
  uint8_t textSpeed;            // 0..100
  uint8_t skipAll;              // 0/1
  uint8_t spareOption1;
  uint8_t bgmVolume;            // 0..100
  uint8_t seVolume;             // 0..100
  uint8_t voiceGroup2Off;       // characters 16..28
  uint8_t voiceGroup1Off;       // characters 1..15
  uint8_t voiceVolume[28];      // 0..100
  uint8_t persistByte;
  uint8_t noTransitions;        // 0/1
  uint8_t spareOption2;
  uint8_t noScreenEffects;      // 0/1
  uint8_t bgmOff;               // 0/1
  uint8_t seOff;                // 0/1
  uint8_t voiceOff;             // 0/1
  uint8_t cursorToButtons;      // 0/1
  uint8_t autoSpeed;            // 0..100
  uint8_t autoMode;             // 0/1
  uint8_t rightClickAction;     // 0..2
  uint8_t stopVoiceOnAdvance;   // 0/1
  uint8_t windowOpacity;        // 0..100
  uint8_t savePage;             // 0..5
  uint8_t loadPage;             // 0..5
  uint8_t cgPage;
  uint8_t choiceTaken[100][4];
  uint8_t sceneUnlocked[20];
  uint8_t persistFlags[8];
  uint8_t reserved[2];
  uint8_t cgSeen[48][4];
  uint8_t readFlags[60000];
  uint8_t debugReadFlags[280];
};

static_assert(sizeof(SConfigData) == 60954);
static_assert(offsetof(SConfigData, voiceVolume) == 0x08);
static_assert(offsetof(SConfigData, persistByte) == 0x24);
static_assert(offsetof(SConfigData, autoSpeed) == 0x2C);
static_assert(offsetof(SConfigData, windowOpacity) == 0x30);
static_assert(offsetof(SConfigData, choiceTaken) == 0x34);
static_assert(offsetof(SConfigData, sceneUnlocked) == 0x1C4);
static_assert(offsetof(SConfigData, persistFlags) == 0x1D8);
static_assert(offsetof(SConfigData, cgSeen) == 0x1E2);
static_assert(offsetof(SConfigData, readFlags) == 0x2A2);
static_assert(offsetof(SConfigData, debugReadFlags) == 0xED02);

extern SConfigData g_config;

// The block as a first start has it.
SConfigData DefaultConfig();
// Reads "save\Config.dat" under the working directory over the start of
// g_config (a short file leaves the rest as it is); false, with g_config
// back to the defaults, when there is no file or a read fails. ResetConfig
// and LoadConfig (app/config_load.h) put the block into the sound channels
// and the engine as well.
bool ReadConfigFile();
bool SaveConfig();
// What a read of the settings file gave, put into g_config: the bytes over
// the start of the block (a longer image is cut), out-of-range settings
// clamped; after a failed read (readOk false), the defaults.
void ApplyConfigBytes(const void* data, size_t size, bool readOk);   // whole-file write through a temporary file
