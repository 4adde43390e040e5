// Script command opcodes and the layout of every command's operands.
//
// One table serves the interpreter (how long the fixed part is, where the
// text length lives) and the script assembler (what to write where).
// Operand layouts are space-separated "<kind><offset>:<name>" items:
//   b  byte (written from -128..255)      u  unsigned 16-bit
//   w  signed 16-bit                      d  signed 32-bit
//   t  signed 32-bit jump target (an offset from the start of the file)
//   x  32-bit value stored big-endian (most significant byte first)
//   s  the text after the fixed part; its length byte is at textLenAt and
//      counts the closing zero byte
#pragma once
#include <cstdint>

enum ScrOpcode : uint8_t {
  OP_MESSAGE = 0x00,
  OP_END = 0x01,
  OP_LOAD_SCRIPT = 0x02,
  OP_SET_MODE = 0x03,
  OP_SET_VAR = 0x04,
  OP_ADD_VAR = 0x05,
  OP_JUMP_IF_EQ = 0x06,
  OP_JUMP_IF_NE = 0x07,
  OP_JUMP_IF_GT = 0x08,
  OP_JUMP_IF_LT = 0x09,
  OP_JUMP_IF_GE = 0x0a,
  OP_JUMP_IF_LE = 0x0b,
  OP_SET_READ_INDEX = 0x0c,
  OP_JUMP = 0x0d,
  OP_WAIT = 0x0e,
  OP_LOAD_IMAGE = 0x0f,
  OP_LOAD_BACKGROUND = 0x10,
  OP_RESTORE_STAGE = 0x11,
  OP_LOAD_CHAR = 0x12,
  OP_PUT_CHAR = 0x13,
  OP_TRANSITION = 0x14,
  OP_SCREEN_EFFECT = 0x15,
  OP_FILL_SLOT = 0x16,
  OP_TINT_STAGE = 0x17,
  OP_SCROLL = 0x18,
  OP_COPY_RECT = 0x19,
  OP_CREATE_SLOT = 0x1a,
  OP_CHOICE = 0x1b,
  OP_CHOICE_BEGIN = 0x1c,
  OP_CHOICE_ADD = 0x1d,
  OP_UNLOCK_SCENE = 0x1e,
  OP_SET_PERSIST_FLAG = 0x21,
  OP_BGM_PLAY = 0x22,
  OP_BGM_STOP = 0x23,
  OP_BGM_FADE_OUT = 0x24,
  OP_BGM_FADE_IN = 0x25,
  OP_BGM_HALF_VOLUME = 0x26,
  OP_VOICE = 0x27,
  OP_SE_PLAY = 0x28,
  OP_SE_STOP = 0x29,
  OP_VOICE_WAIT = 0x2a,
  OP_VOICE_STOP = 0x2b,
  OP_SE_FADE_OUT = 0x2c,
  OP_SE_FADE_IN = 0x2d,
  OP_VOICE_CH = 0x2e,
  OP_VOICE_CH_NOSKIP = 0x2f,
  OP_SE_PLAY_NOSKIP = 0x30,
  OP_VOICE_VOLUME = 0x31,
  OP_SE_VOLUME = 0x32,
  OP_SET_DAY = 0x33,
  OP_SET_WEATHER_LEVEL = 0x34,
  OP_EYE_CATCH = 0x35,
  OP_REBUILD_SLOT = 0x36,
  OP_NOP_55 = 0x37,
  OP_NOP_56 = 0x38,
  OP_NOP_57 = 0x39,
  OP_SET_SAVED_BYTE = 0x3a,
  OP_JUMP_IF_PERSIST_FLAG = 0x3b,
  OP_LOAD_LAYER = 0x3c,
  OP_LAYER_MOTION = 0x3d,
  OP_MESSAGE_HIDDEN = 0x3e,
  OP_SET_WEATHER = 0x3f,
  OP_WINDOW_STYLE = 0x40,
  OP_STAMP_WINDOW = 0x41,
  OP_LAYER_SETUP = 0x42,
  OP_LAYER_PULSE = 0x43,
  OP_TINT = 0x44,
  OP_WAIT_MOTION = 0x45,
  OP_LAYER_RESET = 0x46,
  OP_LAYER_START = 0x47,
  OP_LAYER_FLATTEN = 0x48,
  OP_NOP_73 = 0x49,
  OP_PLACE_CHAR = 0x4a,
  OP_HALT = 0x4b,
  OP_REDRAW_WINDOW = 0x4c,
  OP_CROSSFADE_SAVED = 0x4d,
  OP_CURTAIN_CARD = 0x4e,
  OP_SHOW_WINDOW_STRIP = 0x4f,
  OP_QUAKE = 0x50,
  OP_QUAKE_STOP = 0x51,
  OP_OVERLAY = 0x52,
  OP_OVERLAY_STOP = 0x53,
  OP_WAIT_CLICK = 0x54,
  OP_LAYER_PULSE_PHASE = 0x55,
  OP_LAYER_CLEAR = 0x56,
  OP_SET_PERSIST_BYTE = 0x57,
  OP_LOAD_LAYER_CHAR = 0x58,
  OP_DAY_DISPLAY = 0x59,
  OP_MAP_MOVE = 0x5a,
  OP_JUMP_IF_MAP_KEEP = 0x5b,
  OP_INVESTIGATE = 0x5c,
  OP_INVESTIGATE_RESET = 0x5d,
  OP_JUMP_IF_CLICKED = 0x5e,
  OP_INFERENCE = 0x5f,
  OP_SET_PERSON = 0x60,
  OP_SET_PERSON_PHOTO = 0x61,
  OP_NOP_98 = 0x62,
  OP_SET_PERSON_JOB = 0x63,
  OP_SET_PERSON_RELATION = 0x64,
  OP_NOP_101 = 0x65,
  OP_SET_MAP_MARKER = 0x66,
  OP_PICKS_TO_VARS = 0x67,
  OP_ADD_EVIDENCE = 0x68,
  OP_JUMP_IF_PICK = 0x69,
  OP_ICON_START = 0x6a,
  OP_ICON_END = 0x6b,
  OP_INFERENCE_INTRO = 0x6c,
  OP_INFERENCE_DISABLE = 0x6d,
  OP_CHAR_MOTION = 0x6e,
  OP_CHAR_MOTION_END = 0x6f,
  OP_SET_DAY_PLATE = 0x70,
};

constexpr int kScrOpcodeCount = 0x71;

struct SScrOpcodeInfo {
  const char* name;      // null: undefined opcode
  uint8_t length;        // L of the fixed part as scripts write it
  uint8_t textLenAt;     // offset of the text length byte; 0: no text
  const char* operands;  // see the top of this file
};

// Indexed by opcode; entries past the table or without a name are undefined.
extern const SScrOpcodeInfo kScrOpcodes[kScrOpcodeCount];

inline const SScrOpcodeInfo* FindScrOpcode(uint8_t op) {
  if (op >= kScrOpcodeCount || kScrOpcodes[op].name == nullptr) return nullptr;
  return &kScrOpcodes[op];
}
