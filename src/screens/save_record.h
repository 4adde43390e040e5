// The save file: one fixed memory image of the game state, with no header.
// FillSaveRecord turns the live game into g_saveRecord for the save screen;
// RestoreSaveRecord puts a record read by the load screen back on screen.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/types.h"

// Every integer is little-endian, every text cp932 and NUL-terminated in
// its field; the members below lie exactly at their file offsets (checked
// below), so the record is read and written as one block.
struct SSaveRecord {
  uint8_t thumbnail[30000];      // 100x75 pixels B,G,R,A: screen pixel (8c, 8r)
  int32_t scriptOffset;          // resume point from the start of the script
  uint8_t savedMode;             // the game mode the save screen was opened from
  char pictureName[10][128];     // entry 1 is the stage picture
  char spriteName[15][128];
  char layerName[10][128];
  uint8_t reserved0;
  int16_t layerPlacement[9][10]; // x, y, w, h, source x, y, w, h, alpha
  uint8_t reserved1[2];
  int32_t layerSpare1[10];
  int32_t layerSpare2[10];
  uint8_t reserved2[40];
  char bgmName[128];
  char scriptName[128];
  char loopSeName[128];
  uint8_t spriteFace[15];
  uint8_t reserved3;
  int16_t spriteX[15];
  int16_t spriteShown[15];
  int32_t stageFillColour;
  int32_t stageTintColour;
  int32_t stageOverlaid;
  char captionText[256];
  char messageCopy[256];
  char speakerName[128];
  int32_t vars[128];
  uint8_t reserved4[513];
  uint8_t spareSavedByte;
  uint8_t weatherLevel;
  uint8_t day;
  uint8_t curtainCard;
  uint8_t platesOn;
  uint8_t stageFilter;
  uint8_t reserved5;
  int32_t backlogCount;
  int32_t textPos;               // the engine's textPos minus 2
  uint8_t lineBytes;
  uint8_t backgroundShown;
  uint8_t reserved6[2];
  int32_t backgroundIndex;
  uint8_t savedByte;
  uint8_t weatherOn;
  uint8_t windowStyle;
  uint8_t reserved7;
  int16_t penX;
  int16_t penY;
  uint8_t lineCount;
  uint8_t speakerIndex;
  uint8_t mapSituation;
  uint8_t mapKeep;
  uint8_t mapVisited[10];
  uint8_t investigatePlace;
  uint8_t investigateZoomed;
  uint8_t hotspotClicks[20];
  // name level, photo, spare 1, job row, relation row, spare 2, list
  uint8_t personTables[7][40];
  uint8_t personCount;
  uint8_t evidenceState[256];
  uint8_t evidenceList[256];
  uint8_t evidenceCount;
  uint8_t mapMarker[9];
  uint8_t areaState[19];
  uint8_t iconState[5];
  uint8_t iconKind[5];
  int16_t iconX[5];
  int16_t iconY[5];
  int16_t iconWidth[5];
  int16_t iconHeight[5];
  int32_t iconStartTime[5];
  int32_t iconElapsed[5];
  uint8_t iconPhase[5];
  uint8_t reserved8;
  int16_t iconAlpha[5];
  int32_t iconDuration[5];
  uint8_t backlogText[256][256];     // every byte stored as 255 - value
  uint8_t backlogSpeaker[256][256];  // likewise
  uint8_t backlogVoice[256][256];    // likewise
  int32_t layerBounds[4];
  int16_t saveTime[5];           // year, month, day, hour, minute
  uint8_t reserved9[2];
};

static_assert(std::endian::native == std::endian::little, "the save file is little-endian");
static_assert(sizeof(SSaveRecord) == 234576);
static_assert(offsetof(SSaveRecord, scriptOffset) == 30000);
static_assert(offsetof(SSaveRecord, savedMode) == 30004);
static_assert(offsetof(SSaveRecord, pictureName) == 30005);
static_assert(offsetof(SSaveRecord, pictureName[1]) == 30133);
static_assert(offsetof(SSaveRecord, spriteName) == 31285);
static_assert(offsetof(SSaveRecord, layerName) == 33205);
static_assert(offsetof(SSaveRecord, layerPlacement) == 34486);
static_assert(offsetof(SSaveRecord, layerSpare1) == 34668);
static_assert(offsetof(SSaveRecord, layerSpare2) == 34708);
static_assert(offsetof(SSaveRecord, bgmName) == 34788);
static_assert(offsetof(SSaveRecord, scriptName) == 34916);
static_assert(offsetof(SSaveRecord, loopSeName) == 35044);
static_assert(offsetof(SSaveRecord, spriteFace) == 35172);
static_assert(offsetof(SSaveRecord, spriteX) == 35188);
static_assert(offsetof(SSaveRecord, spriteShown) == 35218);
static_assert(offsetof(SSaveRecord, stageFillColour) == 35248);
static_assert(offsetof(SSaveRecord, stageTintColour) == 35252);
static_assert(offsetof(SSaveRecord, stageOverlaid) == 35256);
static_assert(offsetof(SSaveRecord, captionText) == 35260);
static_assert(offsetof(SSaveRecord, messageCopy) == 35516);
static_assert(offsetof(SSaveRecord, speakerName) == 35772);
static_assert(offsetof(SSaveRecord, vars) == 35900);
static_assert(offsetof(SSaveRecord, spareSavedByte) == 36925);
static_assert(offsetof(SSaveRecord, weatherLevel) == 36926);
static_assert(offsetof(SSaveRecord, day) == 36927);
static_assert(offsetof(SSaveRecord, curtainCard) == 36928);
static_assert(offsetof(SSaveRecord, platesOn) == 36929);
static_assert(offsetof(SSaveRecord, stageFilter) == 36930);
static_assert(offsetof(SSaveRecord, backlogCount) == 36932);
static_assert(offsetof(SSaveRecord, textPos) == 36936);
static_assert(offsetof(SSaveRecord, lineBytes) == 36940);
static_assert(offsetof(SSaveRecord, backgroundShown) == 36941);
static_assert(offsetof(SSaveRecord, backgroundIndex) == 36944);
static_assert(offsetof(SSaveRecord, savedByte) == 36948);
static_assert(offsetof(SSaveRecord, weatherOn) == 36949);
static_assert(offsetof(SSaveRecord, windowStyle) == 36950);
static_assert(offsetof(SSaveRecord, penX) == 36952);
static_assert(offsetof(SSaveRecord, penY) == 36954);
static_assert(offsetof(SSaveRecord, lineCount) == 36956);
static_assert(offsetof(SSaveRecord, speakerIndex) == 36957);
static_assert(offsetof(SSaveRecord, mapSituation) == 36958);
static_assert(offsetof(SSaveRecord, mapKeep) == 36959);
static_assert(offsetof(SSaveRecord, mapVisited) == 36960);
static_assert(offsetof(SSaveRecord, investigatePlace) == 36970);
static_assert(offsetof(SSaveRecord, investigateZoomed) == 36971);
static_assert(offsetof(SSaveRecord, hotspotClicks) == 36972);
static_assert(offsetof(SSaveRecord, personTables) == 36992);
static_assert(offsetof(SSaveRecord, personCount) == 37272);
static_assert(offsetof(SSaveRecord, evidenceState) == 37273);
static_assert(offsetof(SSaveRecord, evidenceList) == 37529);
static_assert(offsetof(SSaveRecord, evidenceCount) == 37785);
static_assert(offsetof(SSaveRecord, mapMarker) == 37786);
static_assert(offsetof(SSaveRecord, areaState) == 37795);
static_assert(offsetof(SSaveRecord, iconState) == 37814);
static_assert(offsetof(SSaveRecord, iconKind) == 37819);
static_assert(offsetof(SSaveRecord, iconX) == 37824);
static_assert(offsetof(SSaveRecord, iconY) == 37834);
static_assert(offsetof(SSaveRecord, iconWidth) == 37844);
static_assert(offsetof(SSaveRecord, iconHeight) == 37854);
static_assert(offsetof(SSaveRecord, iconStartTime) == 37864);
static_assert(offsetof(SSaveRecord, iconElapsed) == 37884);
static_assert(offsetof(SSaveRecord, iconPhase) == 37904);
static_assert(offsetof(SSaveRecord, iconAlpha) == 37910);
static_assert(offsetof(SSaveRecord, iconDuration) == 37920);
static_assert(offsetof(SSaveRecord, backlogText) == 37940);
static_assert(offsetof(SSaveRecord, backlogSpeaker) == 103476);
static_assert(offsetof(SSaveRecord, backlogVoice) == 169012);
static_assert(offsetof(SSaveRecord, layerBounds) == 234548);
static_assert(offsetof(SSaveRecord, saveTime) == 234564);

// The record the save screen writes and the load screen reads.
extern SSaveRecord g_saveRecord;
// The save files of the page on screen, only to draw the slots.
extern SSaveRecord g_saveSlotCache[10];
extern SSaveRecord g_loadSlotCache[10];

// Save files are numbered page * 10 + slot, 00 to 59.
constexpr int kSaveFileCount = 60;

// The virtual path "<current dir>\save\savefileNN.sav"; empty when the
// number is outside 0..59.
std::string SaveFilePath(int number);

// Writes the record as file `number`, replacing the whole file at once (a
// failed write keeps the old file). False when nothing was written.
bool WriteSaveFile(int number, const SSaveRecord& record);

// Reads file `number` into *record. False, with *record untouched, when the
// file is missing, is not exactly one record long, or holds values no game
// can have (CheckSaveRecord): such a slot shows and loads as empty.
bool ReadSaveFile(int number, SSaveRecord* record);

// The checks a record read from disk must pass before anything draws or
// applies it: every count and index within the tables it selects, the
// backlog within its rows. (Texts are not refused: ReadSaveFile ends each
// one inside its field, which changes nothing in a file the game wrote.)
bool CheckSaveRecord(const SSaveRecord& record);

// Zeroes g_saveRecord and fills it from the App and the engine. The caller
// stores the local time in CScrEngine::saveTime first.
void FillSaveRecord();

// Applies g_saveRecord to the App, the engine, the surfaces and the sound
// channels and rebuilds the screen of the saved mode. The caller then picks
// the next mode from g_saveRecord.savedMode. False, with nothing changed,
// when the record fails CheckSaveRecord, its script cannot be read or its
// resume point lies outside the script: the load is refused. (Only a script
// file that disappears between that check and its load leaves a game half
// restored, with the script held.)
bool RestoreSaveRecord(HWND hwnd);

// The App mode a loaded game continues in: the message and page-wait modes
// as they were, every other mode back to the script at the resume point.
uint8_t ResumeModeForSavedMode(uint8_t savedMode);
