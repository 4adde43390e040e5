// The interpreter: one command per MODE_SCRIPT tick, the commands that run in
// the dispatcher itself, and the bounds every command is checked against.
#include <cstdio>
#include <cstring>
#include <string>

#include "assets/config.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "platform/clock.h"
#include "platform/msgbox.h"
#include "platform/window.h"
#include "scenario/scr_engine.h"
#include "scenario/scr_util.h"
#include "sound/sound_channel.h"
#include "state/app.h"

namespace {

using scr_util::SetMode;
using scr_util::SetRepaintWhole;

// Signed comparison of a variable (a) with the command's operand (b). The default stands for
// OP_JUMP_IF_LE, so a caller may pass only the six conditional jump opcodes.
bool CompareHolds(uint8_t op, int32_t a, int32_t b) {
  switch (op) {
    case OP_JUMP_IF_EQ: return a == b;
    case OP_JUMP_IF_NE: return a != b;
    case OP_JUMP_IF_GT: return a > b;
    case OP_JUMP_IF_LT: return a < b;
    case OP_JUMP_IF_GE: return a >= b;
    default: return a <= b;  // OP_JUMP_IF_LE
  }
}

}  // namespace

// The fatal way out: reports the error and parks the engine in MODE_IDLE. It leaves pc alone, and
// callers hand back nullptr or false afterwards so that nothing moves pc or sets another mode over
// the idle one.
void CScrEngine::RefuseCommand(const char* what, const SScrCommand* command) {
  const char* at = reinterpret_cast<const char*>(command);
  // A pc run off the script has no opcode to show, only its offset.
  const bool inside = command && scriptBase && at >= scriptBase && at < scriptBase + scriptLength;
  int op = inside ? command->opcode : -1;
  long offset = (command && scriptBase) ? static_cast<long>(at - scriptBase) : -1;
  char text[160];
  std::snprintf(text, sizeof text, "%s\n[%8d][%#08lx]", what, op, static_cast<unsigned long>(offset));
  ReportScriptError(text);
  SetMode(MODE_IDLE);
}

// The mild counterpart of RefuseCommand: logs the rejected value to stderr, keeps MODE_SCRIPT and
// returns the following command, so a handler can return this result directly. StepChoice ignores
// the result, because pc already stands behind the command that opened the menu. Without a command
// there is nothing to step over and the result is null.
const SScrCommand* CScrEngine::SkipCommand(const char* what, const SScrCommand* command, long value) {
  const char* script = g_app && g_app->scriptName[0] ? g_app->scriptName : "(script)";
  const long offset = (command && scriptBase) ? static_cast<long>(reinterpret_cast<const char*>(command) - scriptBase) : -1;
  const SScrOpcodeInfo* info = command ? FindScrOpcode(command->opcode) : nullptr;
  // The precision stops the read of the script name after 127 bytes even if no zero ends it.
  std::fprintf(stderr, "%.127s: offset %ld: %s: %s %ld: skipped\n", script, offset, info ? info->name : "(step)", what,
               value);
  SetMode(MODE_SCRIPT);
  return command ? command->Next() : nullptr;
}

// The target is an offset from the start of the script, not from the command. *next is written
// only on success. Just the first byte is checked here, and StepScript checks the rest when the
// command runs: in a script of 1000 bytes target 999 passes, then fails there with one byte left.
// CmdChoiceAdd uses this to test an answer's target before storing it.
bool CScrEngine::JumpTarget(const SScrCommand* command, int32_t target, const SScrCommand** next) {
  if (target < 0 || target >= scriptLength) {
    RefuseCommand("Bad Jump Target", command);
    return false;
  }
  *next = reinterpret_cast<const SScrCommand*>(scriptBase + target);
  return true;
}

// Runs one command per call. The checks go from the outside in (room for the header, known opcode,
// room for operands and text), because each one reads bytes that the one before has shown to be
// inside the script.
void CScrEngine::StepScript() {
  if (!pc || !scriptBase) {
    // Nothing loaded (a failed load was already reported): hold.
    SetMode(MODE_IDLE);
    return;
  }
  const SScrCommand* command = reinterpret_cast<const SScrCommand*>(pc);
  const long at = static_cast<long>(pc - scriptBase);
  const long left = static_cast<long>(scriptLength) - at;
  // Opcode and length byte are read next, hence two bytes. A script that simply runs out arrives
  // here with 0 left, so it has to finish with a command that leaves script mode or jumps.
  if (at < 0 || left < 2) {
    RefuseCommand("Script Overrun", command);
    return;
  }
  const SScrOpcodeInfo* info = FindScrOpcode(command->opcode);
  if (!info) {
    RefuseCommand("Not Found ScrNo", command);
    return;
  }
  const int length = command->length;
  // The larger of the command's own length and the table's length must fit: a command that claims
  // 4 bytes where the table says 20 still needs 20 left.
  const int fixed = length > info->length ? length : info->length;
  // A length of 0 without text would make Next() return the same command forever, so anything
  // below the 4-byte header is refused. The text length byte is read last, after the fixed part is
  // known to fit. A length of 8 with 30 bytes of text needs 38 left, and exactly 38 is enough.
  if (length < 4 || fixed > left || (info->textLenAt && length + command->TextLength() > left)) {
    RefuseCommand("Bad ScrCommand", command);
    return;
  }
  // While the command runs, pc still points at it. A null result means the handler has stopped the
  // script, and pc is not advanced here.
  const SScrCommand* next = Dispatch(command);
  if (next) pc = const_cast<char*>(reinterpret_cast<const char*>(next));
}

// Runs a checked command and returns the one to run next. A case that ends in break falls through
// to the final SetMode(MODE_SCRIPT), so the script goes on at the next tick. A case that hands
// over to another mode must return, or that last line would overwrite its mode. Jumps replace next
// through JumpTarget.
const SScrCommand* CScrEngine::Dispatch(const SScrCommand* c) {
  const SScrCommand* next = c->Next();
  const uint8_t op = c->opcode;
  switch (op) {
    case OP_MESSAGE: return CmdMessage(c);
    case OP_END:
      SetRepaintWhole();
      SetMode(sceneReplay ? MODE_SCENE_REPLAY : MODE_TITLE);
      return next;
    case OP_LOAD_SCRIPT: return CmdLoadScript(c);
    case OP_SET_MODE:
      // During a scene replay the requested mode is dropped and the script just runs on.
      SetMode(sceneReplay ? static_cast<uint8_t>(MODE_SCRIPT) : c->b2);
      return next;
    case OP_SET_VAR:
    case OP_ADD_VAR: {
      uint16_t index = c->UWord(2);
      if (index >= kScrVarCount) return SkipCommand("Bad Variable", c, index);
      // The sum is formed unsigned so that it wraps instead of overflowing: 2147483647 plus 1
      // becomes -2147483648.
      if (op == OP_SET_VAR)
        vars[index] = c->Dword(4);
      else
        vars[index] = static_cast<int32_t>(static_cast<uint32_t>(vars[index]) + static_cast<uint32_t>(c->Dword(4)));
      break;
    }
    case OP_JUMP_IF_EQ:
    case OP_JUMP_IF_NE:
    case OP_JUMP_IF_GT:
    case OP_JUMP_IF_LT:
    case OP_JUMP_IF_GE:
    case OP_JUMP_IF_LE: {
      int32_t index = c->Dword(4);
      if (index < 0 || index >= kScrVarCount) return SkipCommand("Bad Variable", c, index);
      // The target is looked at only when the comparison holds, so a bad one goes unnoticed until
      // the jump is taken. Returning null at once keeps the idle mode set by RefuseCommand.
      if (CompareHolds(op, vars[index], c->Dword(8)) && !JumpTarget(c, c->Dword(12), &next)) return nullptr;
      break;
    }
    case OP_SET_READ_INDEX: {
      int32_t index = c->Dword(4);
      if (index < 0 || index >= kReadFlagCount) return SkipCommand("Bad Read Index", c, index);
      readIndex = index;
      break;
    }
    case OP_JUMP:
      if (!JumpTarget(c, c->Dword(4), &next)) return nullptr;
      break;
    case OP_WAIT:
      effectParam = c->Dword(4);
      SetRepaintWhole();
      SetMode(MODE_WAIT);
      return next;
    case OP_LOAD_IMAGE: return CmdLoadImage(c);
    case OP_LOAD_BACKGROUND: return CmdLoadBackground(c);
    case OP_RESTORE_STAGE: return CmdRestoreStage(c);
    case OP_LOAD_CHAR: return CmdLoadChar(c);
    case OP_PUT_CHAR: return CmdPutChar(c);
    case OP_TRANSITION:
    case OP_SCREEN_EFFECT:
      // effectParam and effectNumber are shared with other commands, such as wait, tint, eye catch
      // and halt, and hold just the latest one's values.
      effectParam = c->Dword(4);
      effectNumber = c->b2;
      SetMode(op == OP_TRANSITION ? MODE_TRANSITION : MODE_SCREEN_EFFECT);
      return next;
    case OP_FILL_SLOT: return CmdFillSlot(c);
    case OP_TINT_STAGE: return CmdTintStage(c);
    case OP_SCROLL:
      currentLayer = c->b2;
      effectNumber = c->b3;
      scrollFade = c->Byte(4);
      scrollFromX = c->Word(8);
      scrollFromY = c->Word(10);
      scrollToX = c->Word(12);
      scrollToY = c->Word(14);
      effectTime = c->Dword(16);
      SetMode(MODE_SCROLL);
      return next;
    case OP_COPY_RECT: return CmdCopyRect(c);
    case OP_CREATE_SLOT: return CmdCreateSlot(c);
    case OP_CHOICE:
      // The set number is stored unchecked, and StepChoice tests it before showing the menu. step
      // is not reset here either: CmdChoiceBegin has done that.
      choiceSet = c->b2;
      SetMode(MODE_CHOICE);
      return next;
    case OP_CHOICE_BEGIN: return CmdChoiceBegin(c);
    case OP_CHOICE_ADD: return CmdChoiceAdd(c);
    case OP_UNLOCK_SCENE:
      if (c->b3 >= sizeof g_config.sceneUnlocked) return SkipCommand("Bad Scene Number", c, c->b3);
      g_config.sceneUnlocked[c->b3] = 1;
      break;
    case OP_SET_PERSIST_FLAG:
    case OP_JUMP_IF_PERSIST_FLAG: {
      // The number is a signed byte, so 200 reads as -56 and is skipped by the test below.
      int flag = c->SignedByte(2);
      if (flag < 0 || flag >= static_cast<int>(sizeof g_config.persistFlags))
        return SkipCommand("Bad Flag Number", c, flag);
      if (op == OP_SET_PERSIST_FLAG)
        g_config.persistFlags[flag] = 1;
      else if (g_config.persistFlags[flag] == 1 && !JumpTarget(c, c->Dword(4), &next))
        return nullptr;
      break;
    }
    case OP_BGM_PLAY: return CmdBgmPlay(c);
    case OP_BGM_STOP: return CmdBgmStop(c);
    case OP_BGM_FADE_OUT: return CmdBgmFadeOut(c);
    case OP_BGM_FADE_IN: return CmdBgmFadeIn(c);
    case OP_BGM_HALF_VOLUME:
      // Half of the configured volume, not of the current one, so repeating the command does not
      // make the music quieter still.
      if (g_bgm) g_bgm->SetVolume(g_config.bgmVolume / 2);
      break;
    case OP_VOICE: return CmdVoice(c);
    case OP_SE_PLAY: return CmdSePlay(c);
    case OP_SE_STOP: return CmdSeStop(c);
    case OP_VOICE_WAIT:
    case OP_VOICE_STOP:
      voiceChannelArg = c->b2;
      SetMode(op == OP_VOICE_WAIT ? MODE_WAIT_SOUND : MODE_STOP_SOUND);
      return next;
    case OP_SE_FADE_OUT: return CmdSeFadeOut(c);
    case OP_SE_FADE_IN: return CmdSeFadeIn(c);
    case OP_VOICE_CH: return CmdVoiceCh(c);
    case OP_VOICE_CH_NOSKIP: return CmdVoiceChNoskip(c);
    case OP_SE_PLAY_NOSKIP: return CmdSePlayNoskip(c);
    case OP_VOICE_VOLUME: return CmdVoiceVolume(c);
    case OP_SE_VOLUME: return CmdSeVolume(c);
    case OP_SET_DAY: {
      // A negative byte leaves the day as it was: 3 sets day 3, 0 clears it, and 0xFF reads as -1
      // and changes nothing.
      int d = c->SignedByte(3);
      if (d > 0)
        day = static_cast<uint8_t>(d);
      else if (d == 0)
        day = 0;
      break;
    }
    case OP_SET_WEATHER_LEVEL: weatherLevel = c->b3; break;
    case OP_EYE_CATCH:
      effectNumber = c->b3;
      SetMode(MODE_EYE_CATCH);
      return next;
    case OP_REBUILD_SLOT: return CmdRebuildSlot(c);
    case OP_NOP_55:
    case OP_NOP_56:
    case OP_NOP_57:
    case OP_NOP_73:
      break;
    case OP_SET_SAVED_BYTE: savedByte = c->b2; break;
    case OP_LOAD_LAYER: return CmdLoadLayer(c);
    case OP_LAYER_MOTION: return CmdLayerMotion(c);
    case OP_MESSAGE_HIDDEN: return CmdMessageHidden(c);
    case OP_SET_WEATHER: weatherOn = c->b3; break;
    case OP_WINDOW_STYLE: return CmdWindowStyle(c);
    case OP_STAMP_WINDOW: return CmdStampWindow(c);
    case OP_LAYER_SETUP: return CmdLayerSetup(c);
    case OP_LAYER_PULSE: return CmdLayerPulse(c);
    case OP_TINT:
      currentLayer = c->b2;
      effectParam = c->Dword(4);
      // Unlike the other operands, the colour has its most significant byte first: bytes 12 34 56
      // 78 give 0x12345678, where Dword would give 0x78563412.
      tintColour = c->BigEndian(8);
      SetMode(MODE_TINT);
      return next;
    case OP_WAIT_MOTION:
      motionWaitByte = c->b2;
      motionWaitTime = static_cast<uint32_t>(c->Dword(4));
      SetMode(MODE_WAIT_MOTION);
      return next;
    case OP_LAYER_RESET: return CmdLayerReset(c);
    case OP_LAYER_START: {
      if (c->b2 >= kPictureLayers) return SkipCommand("Bad Layer Number", c, c->b2);
      const int l = c->b2;
      currentLayer = c->b2;
      // A layer with a delay keeps its motion start for now, while layerStartTime is stamped in
      // both cases.
      if (layerDelay[l] == 0) layerMotionStart[l] = plat::TimeMs();
      motionWaitStart = plat::TimeMs();
      layerStartTime[l] = plat::TimeMs();
      break;
    }
    case OP_LAYER_FLATTEN: return CmdLayerFlatten(c);
    case OP_PLACE_CHAR: return CmdPlaceChar(c);
    case OP_HALT:
      // pc moves past this command, so if script mode is set again the script resumes behind the
      // halt.
      currentLayer = c->b2;
      effectNumber = c->b3;
      effectParam = c->Dword(4);
      SetMode(MODE_IDLE);
      return next;
    case OP_REDRAW_WINDOW: return CmdRedrawWindow(c);
    case OP_CROSSFADE_SAVED:
      effectParam = c->Dword(4);
      penX = 700;
      lineCount = 0;
      if (g_dibWindowText && g_dibWindowW)
        BltRect(g_dibWindowText, 0, 0, g_dibWindowW, 0, 0, g_dibWindowW->GetWidth(), g_dibWindowW->GetHeight());
      // step is shared by the modes that work in stages, the choice menu among them, so it must be
      // zeroed before the new mode reads it.
      step = 0;
      SetMode(MODE_CROSSFADE_FROM_SAVED);
      return next;
    case OP_CURTAIN_CARD:
      step = 0;
      curtainCard = c->b2;
      SetMode(MODE_CURTAIN_CARD);
      return next;
    case OP_SHOW_WINDOW_STRIP: return CmdShowWindowStrip(c);
    case OP_QUAKE: return CmdQuake(c);
    case OP_QUAKE_STOP:
      quakeActive = 0;
      quakeKind = 0;
      break;
    case OP_OVERLAY: return CmdOverlay(c);
    case OP_OVERLAY_STOP:
      overlayKind = 0;
      overlayScroll = 0;
      overlayTime = 0;
      delete g_dibOverlay;
      // Cleared because a second stop would otherwise delete the same picture again; deleting null
      // does nothing.
      g_dibOverlay = nullptr;
      break;
    case OP_WAIT_CLICK:
      SetMode(MODE_WAIT_CLICK);
      return next;
    case OP_LAYER_PULSE_PHASE: return CmdLayerPulsePhase(c);
    case OP_LAYER_CLEAR: return CmdLayerClear(c);
    case OP_SET_PERSIST_BYTE:
      g_config.persistByte = c->b2;
      // The config is written out at once here, whereas the scene unlocks and persist flags above
      // just change g_config in memory.
      SaveConfig();
      break;
    case OP_LOAD_LAYER_CHAR: return CmdLoadLayerChar(c);
    case OP_DAY_DISPLAY:
      SetMode(MODE_DAY_DISPLAY);
      return next;
    case OP_MAP_MOVE:
      // Only a situation the map tables have is stored: the save record
      // carries it, and the map screen indexes its tables with it.
      if (c->b2 >= kMapSituations) return SkipCommand("Bad Map Situation", c, c->b2);
      mapSituation = c->b2;
      mapKeep = c->b3;
      SetMode(MODE_MAP_MOVE);
      return next;
    case OP_JUMP_IF_MAP_KEEP:
      // Tests the byte left by the latest OP_MAP_MOVE; any value but 0 jumps.
      if (mapKeep != 0 && !JumpTarget(c, c->Dword(4), &next)) return nullptr;
      break;
    case OP_INVESTIGATE:
      if (c->b2 >= kInvestigatePlaces) return SkipCommand("Bad Investigate Place", c, c->b2);
      investigatePlace = c->b2;
      SetMode(MODE_INVESTIGATE);
      return next;
    case OP_INVESTIGATE_RESET:
      investigatePlace = 0;
      investigateZoomed = 0;
      std::memset(hotspotClicks, 0, sizeof hotspotClicks);
      hotspotUnderMouse = 0;
      windowStyle = 5;
      break;
    case OP_JUMP_IF_CLICKED: {
      int spot = c->SignedByte(2);
      if (spot < 0 || spot >= kHotspotCount) return SkipCommand("Bad Hotspot Number", c, spot);
      // The match is exact, not "at least": a stored 3 does not satisfy an operand of 2.
      if (hotspotClicks[spot] == c->SignedByte(3) && !JumpTarget(c, c->Dword(4), &next)) return nullptr;
      break;
    }
    case OP_INFERENCE:
    case OP_INFERENCE_INTRO:
      inferenceQuestion = c->b2;
      step = 0;
      SetMode(op == OP_INFERENCE ? MODE_INFERENCE : MODE_INFERENCE_INTRO);
      return next;
    case OP_SET_PERSON: return CmdSetPerson(c);
    case OP_SET_PERSON_PHOTO: return CmdSetPersonPhoto(c);
    case OP_NOP_98: return CmdNop98(c);
    case OP_SET_PERSON_JOB: return CmdSetPersonJob(c);
    case OP_SET_PERSON_RELATION: return CmdSetPersonRelation(c);
    case OP_NOP_101: return CmdNop101(c);
    case OP_SET_MAP_MARKER: return CmdSetMapMarker(c);
    case OP_PICKS_TO_VARS: return CmdPicksToVars(c);
    case OP_ADD_EVIDENCE: return CmdAddEvidence(c);
    case OP_JUMP_IF_PICK: return CmdJumpIfPick(c);
    case OP_ICON_START: return CmdIconStart(c);
    case OP_ICON_END: return CmdIconEnd(c);
    case OP_INFERENCE_DISABLE: return CmdInferenceDisable(c);
    case OP_CHAR_MOTION: return CmdCharMotion(c);
    case OP_CHAR_MOTION_END: return CmdCharMotionEnd(c);
    case OP_SET_DAY_PLATE: return CmdSetDayPlate(c);
    default:
      break;  // every defined opcode has a case above
  }
  // Reached by the cases that break, never after a refusal, since those return null above.
  SetMode(MODE_SCRIPT);
  return next;
}

// Drops the old scene's pictures and their names, then switches to the named script. In a scene
// replay the clearing still happens but no script is loaded, and the current one continues behind
// this command.
const SScrCommand* CScrEngine::CmdLoadScript(const SScrCommand* c) {
  for (int slot = 2; slot <= 9; ++slot) {
    // The slots own their pictures, so each is deleted and then nulled to leave no dangling
    // pointer. Slots outside 2 to 9 keep theirs.
    delete cdib[slot];
    cdib[slot] = nullptr;
  }
  if (g_app) {
    std::memset(g_app->pictureName, 0, sizeof g_app->pictureName);
    std::memset(g_app->spriteName, 0, sizeof g_app->spriteName);
    std::memset(g_app->spriteFace, 0, sizeof g_app->spriteFace);
    std::memset(g_app->spriteX, 0, sizeof g_app->spriteX);
    std::memset(g_app->spriteShown, 0, sizeof g_app->spriteShown);
  }
  if (sceneReplay) {
    SetMode(MODE_SCRIPT);
    return c->Next();
  }
  const int t = c->TextLength();
  // The text need not end in a zero, so the scan stops at its stated length. That length is one
  // byte and can reach 255, while names of up to 127 bytes are accepted.
  const size_t n = strnlen(c->Text(), static_cast<size_t>(t));
  if (n > 127) {
    RefuseCommand("Bad Script Name", c);
    return nullptr;
  }
  // A terminated copy of its own, independent of the script buffer that c points into. c must not
  // be used once a new script has been loaded.
  std::string name(c->Text(), n);
  char* start = LoadScript(name.c_str());
  if (!start) {
    SetMode(MODE_IDLE);  // reported by the loader
    return nullptr;
  }
  SetMode(MODE_SCRIPT);
  // StepScript turns this into the new pc, so the next tick runs the first command of the new
  // script.
  return reinterpret_cast<const SScrCommand*>(start);
}

// Replaces a slot with an empty 32-bit picture. All checks come before the delete, so a skipped
// command leaves the old picture in place. Sizes are signed words: 40000 reads as -25536 and is
// rejected.
const SScrCommand* CScrEngine::CmdCreateSlot(const SScrCommand* c) {
  if (c->b2 >= CDIB_COUNT) return SkipCommand("Bad Slot Number", c, c->b2);
  if (c->Word(4) <= 0 || c->Word(4) > kDibMaxSide) return SkipCommand("Bad Slot Size", c, c->Word(4));
  if (c->Word(6) <= 0 || c->Word(6) > kDibMaxSide) return SkipCommand("Bad Slot Size", c, c->Word(6));
  delete cdib[c->b2];
  CDib* d = new CDib();
  d->Create(hwnd, c->Word(4), c->Word(6), 32);
  d->Fill(0, nullptr);  // start clean rather than with stale memory
  cdib[c->b2] = d;
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdCopyRect(const SScrCommand* c) {
  if (c->b2 >= CDIB_COUNT) return SkipCommand("Bad Slot Number", c, c->b2);
  if (c->Byte(8) >= CDIB_COUNT) return SkipCommand("Bad Slot Number", c, c->Byte(8));
  // The destination comes first: slot in b2, position at 4 and 6. The source slot is at 8 and its
  // position at 12 and 14, followed by the width and height at 16 and 18.
  BltRect(cdib[c->b2], c->Word(4), c->Word(6), cdib[c->Byte(8)], c->Word(12), c->Word(14), c->Word(16),
          c->Word(18));
  SetMode(MODE_SCRIPT);
  return c->Next();
}

// Copies the strip below y 480 from the screen picture to the back buffer and repaints that strip
// alone. Its size follows the text sheet: one of 800 by 120 gives the rectangle 0, 480, 800, 600,
// and with no sheet the rectangle is empty.
const SScrCommand* CScrEngine::CmdShowWindowStrip(const SScrCommand* c) {
  windowShown = 0;
  int w = g_dibWindowText ? g_dibWindowText->GetWidth() : 0;
  int h = g_dibWindowText ? g_dibWindowText->GetHeight() : 0;
  BltRect(cdib[CDIB_BACK_BUFFER], 0, 480, cdib[CDIB_SCREEN], 0, 480, w, h);
  if (g_app) {
    g_app->repaintRect = RECT{0, 480, w, 480 + h};
    plat::InvalidateRect(hwnd, &g_app->repaintRect);
  }
  SetMode(MODE_SCRIPT);
  return c->Next();
}

const SScrCommand* CScrEngine::CmdLayerPulsePhase(const SScrCommand* c) {
  if (c->b2 >= kPictureLayers) return SkipCommand("Bad Layer Number", c, c->b2);
  const int l = c->b2;
  currentLayer = c->b2;
  // Start angle and running angle get the same operand, so the pulse begins at the given phase
  // instead of wherever the running angle stood.
  layerPulseFromAngle[l] = c->Dword(4);
  layerPulseRunAngle[l] = c->Dword(4);
  layerMinAlpha[l] = c->Word(8);
  SetMode(MODE_SCRIPT);
  return c->Next();
}
