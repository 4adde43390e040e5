// The scenario engine: loads a script and runs it one command per tick, and
// holds the story state the steps, the screens and the save record share.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/types.h"
#include "scenario/scr_command.h"

class CDib;

// Surfaces the engine's constructor loads or makes and its destructor frees.
extern CDib* g_dibWindow;       // window base
extern CDib* g_dibWindowW;      // clean text layer
extern CDib* g_dibWindowL;
extern CDib* g_dibWindowText;   // text layer, drawn into
extern CDib* g_dibWName;        // name plates
extern CDib* g_dibWinNameW;
extern CDib* g_dibWinName;
extern CDib* g_dibWinAreaW;
extern CDib* g_dibWinArea;
extern CDib* g_dibWDay;
extern CDib* g_dibWArea;
extern CDib* g_dibWinAreaL;
extern CDib* g_dibWinMenu;
extern CDib* g_dibWindowP;      // button sheet
extern CDib* g_dibCWait;
extern CDib* g_dibClickWait;
extern CDib* g_dibSelectBase;
extern CDib* g_dibSelectP;
extern CDib* g_dibTIcon;
extern CDib* g_dibGaiji;        // custom glyphs, 24x24 cells in one row
// Surfaces the engine's commands make; the destructor frees what is left.
constexpr int kLayerDibCount = 11;  // ten picture layers and a rotation work surface
constexpr int kSpriteCount = 15;
extern CDib* g_layerDib[kLayerDibCount];
extern CDib* g_spriteDib[kSpriteCount];
extern CDib* g_dibOverlay;
extern CDib* g_dibMask;
extern CDib* g_dibTemp;         // scratch 800x600 screen copy
extern CDib* g_screenSnapshot;  // the game screen while a system screen is open
extern CDib* g_dibCharBack;     // stage snapshot while a sprite motion runs
// The window's click-wait icon: each cell's level counter, and 1 while the
// whole icon fades out.
extern int16_t g_clickWaitLevel[8];
extern uint8_t g_clickWaitFading;

constexpr int kScrVarCount = 256;
constexpr int kReadFlagCount = 60000;
constexpr int kIconSlots = 5;
constexpr int kCharMotionSlots = 5;
constexpr int kPictureLayers = 10;
constexpr int kPersonCount = 40;
constexpr int kChoiceMax = 4;
constexpr int kHotspotCount = 20;
constexpr int kSkipSparkleFrames = 40;
constexpr int kAutoSparkleFrames = 34;

class CScrEngine {
 public:
  explicit CScrEngine(HWND window);
  ~CScrEngine();
  CScrEngine(const CScrEngine&) = delete;
  CScrEngine& operator=(const CScrEngine&) = delete;

  // Loads a script by name from the script folder or its archive; the start
  // of the script, also the new pc. Null (and the script does not run) when
  // the file cannot be read or is empty.
  char* LoadScript(const char* name);
  // Takes a script from memory (stored: still under the file transform) the
  // way LoadScript takes a file; null when it is empty.
  char* SetScript(const uint8_t* data, size_t size, bool stored);

  // MODE_SCRIPT: runs the command at pc.
  void StepScript();

  // --- command handlers: each runs one command, writes the App mode and
  // returns the next command.
  const SScrCommand* CmdMessage(const SScrCommand* command);
  const SScrCommand* CmdMessageHidden(const SScrCommand* command);
  const SScrCommand* CmdLoadScript(const SScrCommand* command);
  const SScrCommand* CmdCreateSlot(const SScrCommand* command);
  // stage pictures
  const SScrCommand* CmdLoadImage(const SScrCommand* command);
  const SScrCommand* CmdLoadBackground(const SScrCommand* command);
  const SScrCommand* CmdRestoreStage(const SScrCommand* command);
  const SScrCommand* CmdFillSlot(const SScrCommand* command);
  const SScrCommand* CmdTintStage(const SScrCommand* command);
  const SScrCommand* CmdCopyRect(const SScrCommand* command);
  const SScrCommand* CmdRebuildSlot(const SScrCommand* command);
  const SScrCommand* CmdWindowStyle(const SScrCommand* command);
  const SScrCommand* CmdStampWindow(const SScrCommand* command);
  const SScrCommand* CmdRedrawWindow(const SScrCommand* command);
  const SScrCommand* CmdShowWindowStrip(const SScrCommand* command);
  const SScrCommand* CmdSetDayPlate(const SScrCommand* command);
  // character sprites
  const SScrCommand* CmdLoadChar(const SScrCommand* command);
  const SScrCommand* CmdPutChar(const SScrCommand* command);
  const SScrCommand* CmdPlaceChar(const SScrCommand* command);
  const SScrCommand* CmdIconStart(const SScrCommand* command);
  const SScrCommand* CmdIconEnd(const SScrCommand* command);
  const SScrCommand* CmdCharMotion(const SScrCommand* command);
  const SScrCommand* CmdCharMotionEnd(const SScrCommand* command);
  // picture layers
  const SScrCommand* CmdLoadLayer(const SScrCommand* command);
  const SScrCommand* CmdLoadLayerChar(const SScrCommand* command);
  const SScrCommand* CmdLayerMotion(const SScrCommand* command);
  const SScrCommand* CmdLayerSetup(const SScrCommand* command);
  const SScrCommand* CmdLayerPulse(const SScrCommand* command);
  const SScrCommand* CmdLayerReset(const SScrCommand* command);
  const SScrCommand* CmdLayerFlatten(const SScrCommand* command);
  const SScrCommand* CmdLayerPulsePhase(const SScrCommand* command);
  const SScrCommand* CmdLayerClear(const SScrCommand* command);
  // screen effects
  const SScrCommand* CmdQuake(const SScrCommand* command);
  const SScrCommand* CmdOverlay(const SScrCommand* command);
  // The overlay picture as a band across the back buffer (y 110 to 489,
  // its rows from 75 on), wrapped sideways and moved one pixel to the left
  // every 166 ms since overlayTime. No mode calls it; a host may, once a
  // frame, after an OP_OVERLAY.
  void DrawOverlayBand();
  // choices
  const SScrCommand* CmdChoiceBegin(const SScrCommand* command);
  const SScrCommand* CmdChoiceAdd(const SScrCommand* command);
  // sound
  const SScrCommand* CmdBgmPlay(const SScrCommand* command);
  const SScrCommand* CmdBgmStop(const SScrCommand* command);
  const SScrCommand* CmdBgmFadeOut(const SScrCommand* command);
  const SScrCommand* CmdBgmFadeIn(const SScrCommand* command);
  const SScrCommand* CmdVoice(const SScrCommand* command);
  const SScrCommand* CmdSePlay(const SScrCommand* command);
  const SScrCommand* CmdSeStop(const SScrCommand* command);
  const SScrCommand* CmdSeFadeOut(const SScrCommand* command);
  const SScrCommand* CmdSeFadeIn(const SScrCommand* command);
  const SScrCommand* CmdVoiceCh(const SScrCommand* command);
  const SScrCommand* CmdVoiceChNoskip(const SScrCommand* command);
  const SScrCommand* CmdSePlayNoskip(const SScrCommand* command);
  const SScrCommand* CmdVoiceVolume(const SScrCommand* command);
  const SScrCommand* CmdSeVolume(const SScrCommand* command);
  // notebook and deduction
  const SScrCommand* CmdSetPerson(const SScrCommand* command);
  const SScrCommand* CmdSetPersonPhoto(const SScrCommand* command);
  const SScrCommand* CmdNop98(const SScrCommand* command);
  const SScrCommand* CmdSetPersonJob(const SScrCommand* command);
  const SScrCommand* CmdSetPersonRelation(const SScrCommand* command);
  const SScrCommand* CmdNop101(const SScrCommand* command);
  const SScrCommand* CmdSetMapMarker(const SScrCommand* command);
  const SScrCommand* CmdPicksToVars(const SScrCommand* command);
  const SScrCommand* CmdAddEvidence(const SScrCommand* command);
  const SScrCommand* CmdJumpIfPick(const SScrCommand* command);
  const SScrCommand* CmdInferenceDisable(const SScrCommand* command);

  // --- text markup, run while a message is drawn
  // Runs the in-text command at `at` (= text + pos); the position after its
  // closing '#'.
  int DoTextCommand(const char* at, int pos);
  // `at` is the second '<' of a ruby group: draws the reading; the position
  // after its '>'.
  int DrawRuby(CDib* target, const char* at, int pos);
  int DrawRubyOutlined(CDib* target, const char* at, int pos);

  // --- steps run by CApp::Tick per mode
  void StepMessage(const char* text);
  void StepMessageVertical(const char* text);
  void StepMessageCaption(const char* text);
  void StepMessageHidden(const char* text);
  void StepTransition(int effect, int param);
  void StepScreenEffect(int effect, int param);
  void StepChoice();
  void StepWait();
  void StepEyeCatch();
  void StepVoice();
  void StepScroll();
  void StepMontage();
  void StepTint();
  void StepWindowFadeIn();
  void StepWaitMotion();
  void StepCrossfadeKeepWindow();
  void StepIdle();
  void StepCrossfadeFromSaved();
  void StepDayDisplay();
  void StepCurtainCard();
  void StepAnnounceCard();
  // No mode serves it: a host that wants the card calls it once a tick until
  // the App is back in MODE_SCRIPT.
  void StepGameOver();
  void StepWaitClick();
  void StepWaitSound();
  void StepStopSound();
  void StepPageWait();
  void StepMapMove();
  void StepInvestigate();
  void StepInferenceSelect();
  void StepInferenceIntro();

  // --- per-frame upkeep run by CApp::EndFrame
  void OnWindowButton(int button);
  void UpdateWindowButton(int button);
  // A click wait whose frame changes nothing but the icon (no motion, no
  // effect, no button at work).
  bool ClickWaitOnlyChanges() const;
  void DrawMessageWindow();
  void DrawLayers();

  // Screen shake read by the paint.
  int GetShakeOffset(int y);

  // --- message window and its buttons
  uint8_t HitTestWindowButton();
  void DrawWindowButtonHighlight(uint8_t hover, uint8_t previous);
  void HandleRightClick();
  void EndSkipAutoOnClick();
  void DrawClickWait(int x, int y);
  // How the window is hidden: Space or its button, the right button, the
  // right button in a scene replay.
  enum { HIDE_BY_KEY = 0, HIDE_BY_RIGHT = 1, HIDE_IN_REPLAY = 2 };
  void HideWindow(int how);
  void AnimateCharSprites();
  void DrawIconEffects();

  // Text terms of the message steps.
  bool TextIsRead() const;
  bool TextIsSkipped() const;
  // Leaves a complete message: the read flag, the speaker freed, MODE_SCRIPT.
  void AdvanceMessage(bool stopChannels, bool stopVoice);

  // The script cannot go on past this command (an undefined opcode, a
  // command running past the end, a jump outside the script): a box in the
  // manner of the undefined-opcode box, and the game holds in MODE_IDLE with
  // pc where it was.
  void RefuseCommand(const char* what, const SScrCommand* command);
  // A command that cannot be carried out as written (an index, slot, count
  // or name out of range) but leaves the script readable: one line on
  // stderr naming the script, the offset, the command and the value, and
  // the script goes on in MODE_SCRIPT. The command after it (null for none).
  const SScrCommand* SkipCommand(const char* what, const SScrCommand* command, long value);
  static void ReportScriptError(const char* text);
  // Fills the window buttons' sparkle tables.
  void InitWindowButtonTables();

  // Stops everything the stage runs that a save does not carry: the picture
  // layers (their values, pictures and the App's records of them), the
  // sprite motions, the shake and the overlay; no window button hovered.
  // The title's reset and a load both start from here.
  void ResetLiveStage();

  // Used by the save restorer.
  void SetMessageText(const char* text);  // messageText = a heap copy of text
  void SetStep(uint8_t value);
  void ClearBgmName();
  // Reloads every recorded character sprite and draws the shown ones.
  bool SetScrCharSet(CDib* target);
  // The map screen's fixed geometry and place labels.
  int InitMapMoveLayout();

  // ===== state, grouped as the save record and the steps use it =====

  // icon effects (saved)
  uint8_t iconState[kIconSlots] = {};
  uint8_t iconKind[kIconSlots] = {};
  int16_t iconX[kIconSlots] = {}, iconY[kIconSlots] = {};
  int16_t iconWidth[kIconSlots] = {}, iconHeight[kIconSlots] = {};
  uint32_t iconStartTime[kIconSlots] = {};
  int32_t iconElapsed[kIconSlots] = {};
  uint8_t iconPhase[kIconSlots] = {};
  int16_t iconAlpha[kIconSlots] = {};
  int32_t iconDuration[kIconSlots] = {};

  // character-sprite motions
  uint8_t charMotionPhase[kCharMotionSlots] = {};
  uint8_t charMotionSprite[kCharMotionSlots] = {};
  uint8_t charMotionKind[kCharMotionSlots] = {};
  int16_t charMotionFromX[kCharMotionSlots] = {}, charMotionToX[kCharMotionSlots] = {};
  int16_t charMotionFromY[kCharMotionSlots] = {}, charMotionToY[kCharMotionSlots] = {};
  int16_t charMotionFromAlpha[kCharMotionSlots] = {}, charMotionToAlpha[kCharMotionSlots] = {};
  int32_t charMotionDuration[kCharMotionSlots] = {};
  int16_t charMotionX[kCharMotionSlots] = {};
  int32_t charMotionAngle[kCharMotionSlots] = {};
  uint32_t charMotionStartTime[kCharMotionSlots] = {};
  int32_t charMotionElapsed[kCharMotionSlots] = {};
  uint8_t charMotionActive[kCharMotionSlots] = {};
  uint8_t charMotionTurnStep[kCharMotionSlots] = {};

  // mode flags
  uint8_t skipMode = 0;
  uint8_t autoMode = 0;
  uint8_t spareFlag = 0;
  uint8_t day = 0;               // saved
  uint8_t weatherLevel = 1;      // saved
  uint8_t noTransitions = 0;     // copies of the settings
  uint8_t noScreenEffects = 0;
  uint8_t choiceSet = 0;
  uint8_t sceneReplay = 0;

  // screen quake
  uint8_t quakeActive = 0;
  uint8_t quakeRepeat = 0;
  uint32_t quakeStartTime = 0;
  uint32_t quakePeriod = 0;
  int16_t quakeAmplitude = 0;
  uint8_t quakeKind = 0;
  int32_t quakePhase = 0;

  // sound and stage flags
  uint8_t bgmPlaying = 0;
  uint8_t sePlaying = 0;
  uint8_t keepWindowInTransition = 0;
  uint8_t windowStamped = 0;

  // command operands kept for later
  uint8_t savedByte = 0;        // saved
  uint8_t spareSavedByte = 0;   // saved
  uint8_t voiceChannelArg = 0;

  // message copies
  char* messageText = nullptr;  // the current message with its markup
  char captionText[256] = {};   // its double-byte characters: the save slot's caption
  char voiceName[256] = {};     // voice of the next message's backlog entry
  char messageCopy[256] = {};   // what the save restorer redraws
  char textVoiceName[256] = {};
  uint8_t voicePending = 0;
  int16_t hiddenValue1 = 0, hiddenValue2 = 0;  // stored by OP_MESSAGE_HIDDEN, unused

  // stage values
  int32_t stageFillColour = 0;   // saved
  int32_t stageTintColour = 0;   // saved
  int32_t stageOverlaid = 0;     // saved
  int32_t readIndex = 0;
  uint8_t openedFromGame = 0;
  uint8_t windowStyle = 0;       // saved
  char* speakerName = nullptr;
  uint32_t clickWaitTime = 0;
  int32_t clickWaitFrame = 0;
  uint8_t stageFilter = 0;       // saved
  uint8_t platesOn = 1;          // saved
  uint8_t backgroundShown = 0;   // saved
  int32_t backgroundIndex = 0;   // saved
  uint8_t areaState[19] = {};    // saved
  uint8_t spareTable[256] = {};

  // deduction questions
  uint8_t inferenceQuestion = 0;
  uint8_t inferenceRequired = 0;
  uint8_t inferencePickCount = 0;
  uint8_t inferencePick[5] = {};
  uint8_t inferenceMarked[256] = {};
  uint8_t inferenceDisabled[kPersonCount] = {};
  uint8_t inferenceHover = 0, inferencePrevHover = 0;
  RECT inferenceEntryRect[kPersonCount] = {};
  uint8_t inferencePage = 0;
  uint8_t inferenceLastPage = 0;
  uint8_t inferencePageSize[10] = {};
  uint8_t inferencePageButton = 0, inferencePrevPageButton = 0;
  RECT inferencePageButtonRect[4] = {};
  uint8_t inferenceDecideState = 0;
  uint8_t inferenceDecideHover = 0, inferencePrevDecideHover = 0;
  RECT inferenceDecideRect = {};

  // investigation (saved)
  uint8_t investigatePlace = 0;
  uint8_t investigateZoomed = 0;
  uint8_t hotspotClicks[kHotspotCount] = {};
  uint8_t hotspotUnderMouse = 0;

  // cards and notebook data (saved)
  uint8_t curtainCard = 0;
  uint8_t personNameLevel[kPersonCount] = {};
  uint8_t personPhoto[kPersonCount] = {};
  uint8_t personSpare1[kPersonCount] = {};
  uint8_t personJobRow[kPersonCount] = {};
  uint8_t personRelationRow[kPersonCount] = {};
  uint8_t personSpare2[kPersonCount] = {};
  uint8_t personList[kPersonCount] = {};
  uint8_t personCount = 0;
  uint8_t evidenceState[256] = {};
  uint8_t evidenceList[256] = {};
  uint8_t evidenceCount = 0;
  uint8_t mapMarker[9] = {};

  // window buttons
  uint8_t pressedButton = 0;
  uint8_t buttonActive = 0;
  uint8_t buttonStep = 0;
  uint32_t buttonStepTime = 0;
  uint8_t sparkleFrame = 0;
  int16_t skipSparkleX[kSkipSparkleFrames] = {};
  int16_t skipSparkleY[kSkipSparkleFrames] = {};
  uint8_t skipSparkleLevel[kSkipSparkleFrames] = {};
  int16_t autoSparkleY[kAutoSparkleFrames] = {};
  uint8_t autoSparkleLevel[kAutoSparkleFrames] = {};

  // music name
  char* bgmName = nullptr;

  // overlay and layer bounds
  uint8_t overlayKind = 0;
  int32_t overlayScroll = 0;
  uint32_t overlayTime = 0;
  RECT layerBounds{0, 0, 800, 600};

  // window and map state
  uint8_t weatherOn = 0;         // saved
  uint8_t hoveredButton = 0;     // 1..10, 0 none
  uint8_t prevHoveredButton = 0;
  uint8_t windowHidden = 0;
  uint8_t mapSituation = 0;      // saved
  uint8_t mapKeep = 0;           // saved
  uint8_t mapVisited[10] = {};   // saved
  uint8_t mapHover = 0, mapPrevHover = 0;
  uint8_t mapMenuHover = 0, mapPrevMenuHover = 0;
  uint8_t mapHoverAnim = 0;
  uint8_t mapMenuState = 0;
  RECT mapPlaceRect[10] = {};
  RECT mapLabelRect[10] = {};
  RECT mapHitRect[10] = {};
  RECT mapMenuRect[10] = {};

  // message layout (saved in part)
  uint8_t speakerIndex = 0;
  int32_t fontSize = 0;
  uint8_t textPos = 0;
  uint8_t lineBytes = 0;
  uint8_t lineCount = 0;
  int16_t penX = 0, penY = 0;
  int16_t rubyStartX = 0, rubyY = 0;
  uint8_t rubyOpen = 0;
  int16_t rubyEndX = 0;
  uint8_t windowShown = 0;

  // save time: year, month, day, hour, minute
  int16_t saveTime[5] = {};

  // step timing
  uint8_t step = 0;              // 0: the step prepares itself on its next call
  uint8_t subStep = 0;
  uint32_t stepStartTime = 0;
  uint32_t stepElapsed = 0;
  uint32_t cardFrameTime = 0;
  uint32_t textDoneTime = 0;
  uint32_t charTime = 0;
  uint16_t screenFadeLevel = 0;

  // choices
  char* choiceText[kChoiceMax] = {};
  int32_t choiceTarget[kChoiceMax] = {};
  uint8_t choiceLength[kChoiceMax] = {};
  uint8_t choiceCount = 0;
  uint8_t choiceHover = 0;
  uint8_t prevChoiceHover = 0;
  int16_t choiceTop = 0;
  RECT choiceRect[kChoiceMax] = {};
  int16_t cursorGoalX = 0, cursorGoalY = 0;
  int16_t cursorFromX = 0, cursorFromY = 0;

  // interpreter
  char* scriptBuffer = nullptr;  // the loaded file and one zero byte
  char* scriptBase = nullptr;    // jump and choice targets are offsets from here
  char* pc = nullptr;            // next command
  char* resumePos = nullptr;     // where a loaded save resumes
  int32_t scriptLength = 0;
  int32_t vars[kScrVarCount] = {};

  // effect parameters
  uint8_t scrollFade = 0;
  int16_t scrollFromX = 0, scrollFromY = 0, scrollToX = 0, scrollToY = 0;
  int32_t effectTime = 0;
  int32_t effectParam = 0;
  uint8_t effectNumber = 0;
  uint16_t effectLevel = 0;
  uint16_t waveAmplitudeX = 0, waveAmplitudeY = 0;

  // picture layers
  int16_t layerFrom[8][kPictureLayers] = {};  // x, y, w, h, source x, y, w, h
  int16_t layerMinAlpha[kPictureLayers] = {};
  int32_t layerFixedAngle[kPictureLayers] = {};
  int32_t layerFromAngle[kPictureLayers] = {};
  int16_t layerRect[8][kPictureLayers] = {};
  int16_t layerAlpha[kPictureLayers] = {};
  int32_t layerSetupValue[kPictureLayers] = {};
  int32_t layerAngle[kPictureLayers] = {};
  int16_t layerTo[8][kPictureLayers] = {};
  int16_t layerMaxAlpha[kPictureLayers] = {};
  int32_t layerEaseRange[kPictureLayers] = {};
  int32_t layerToAngle[kPictureLayers] = {};
  uint32_t layerPulseTime[kPictureLayers] = {};
  uint32_t layerDuration[kPictureLayers] = {};
  uint32_t layerDelay[kPictureLayers] = {};
  uint32_t layerStartTime[kPictureLayers] = {};
  uint32_t layerMotionStart[kPictureLayers] = {};
  uint32_t layerPulseStart[kPictureLayers] = {};
  uint8_t layerStarted[kPictureLayers] = {};
  int32_t layerPulseFromAngle[kPictureLayers] = {};
  int32_t layerPulseRunAngle[kPictureLayers] = {};  // running copy of the pulse phase
  int32_t layerPulseToAngle[kPictureLayers] = {};
  uint8_t layerPulseOn[kPictureLayers] = {};
  uint8_t layerMotionType[kPictureLayers] = {};
  uint8_t pulseUsed = 0;
  uint32_t tintColour = 0;
  uint8_t layerMask = 0;
  uint8_t currentLayer = 0;
  uint8_t motionWaitByte = 0;
  uint32_t motionWaitTime = 0;
  uint32_t motionWaitStart = 0;

  // effect timers
  uint32_t effectStartTime = 0;
  int32_t effectDuration = 0;
  uint8_t effectKind = 0;
  HWND hwnd = nullptr;

 private:
  // Runs one inline command or handler; the next command, or null to hold.
  const SScrCommand* Dispatch(const SScrCommand* command);
  bool JumpTarget(const SScrCommand* command, int32_t target, const SScrCommand** next);
  void AppendBacklog(const char* text, const char* voice, int voiceMax);
  int captionDrawn = 0;  // glyph and mark bytes of the caption drawn so far
  bool StartMessageTick();
  void StepWindowStyles(const char* text, bool vertical);
  bool TakeSpeakerLine(const char* text, int len);
  bool RunTextCommand(const char* text, int len, int& p, bool stopForVoice);
  void TakeRubyMark(CDib* target, const char* text, int len, int& p, int startX, int y, int endX);
  void FinishText(bool setDoneTime);
  void WaitForAdvance(const char* text, bool caption);
  void OpenScreenOverGame(uint8_t mode);
  bool CrossfadeTick(CDib* a, CDib* b, int32_t duration, bool skipCuts);
  int DrawWindowText(const char* text, int len, int way);
  int DrawVerticalText(const char* text, int len, int way);
  void DrawCaptionText(const char* text, int len);
  void DrawGaiji(CDib* target, int x, int y, const char* digits, bool alpha);

 public:
  // character sprites: the operand word of the latest OP_PUT_CHAR (x in the
  // low half, y in the high half), where OP_PLACE_CHAR draws.
  uint32_t lastPutCharPos = 0;

  // picture layers: one layer drawn for this frame, and its values advanced
  // to the clock (run by DrawLayer).
  void DrawLayer(int layer);
  void UpdateLayer(int layer);
};

// The pause before an in-text voice when no voice is playing, by auto speed.
uint32_t VoicePauseMs(int autoSpeed);

extern CScrEngine* g_scrEngine;

// --- stage pictures
// The picture name a filled slot records.
inline constexpr char FILL_MARKER[] = "\x01";
// File names (below the picture folder) of each gallery picture's variants,
// in the order of SConfigData::cgSeen; empty entries are null.
constexpr int kCgRows = 48;
constexpr int kCgVariants = 4;
extern const char* const g_cgVariantNames[kCgRows][kCgVariants];

// --- map movement: the places each map situation offers, in display order
// (place ids, -1 past the count), and the scene scripts they lead to, looked
// up at situation * 7 + the place's 1-based position.
constexpr int kMapSituations = 21;
constexpr int kInvestigatePlaces = 10;
constexpr int kMapPlacesMax = 7;
constexpr int kMapPlaceIds = 10;
constexpr int kMapMoveScripts = kMapSituations * kMapPlacesMax + 1;
extern const int8_t g_mapPlaceCounts[kMapSituations];
extern const int8_t g_mapPlaceIds[kMapSituations][kMapPlacesMax];
extern const char* const g_mapMoveScripts[kMapMoveScripts];
