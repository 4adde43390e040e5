#include "screens/save_record.h"

#include <cstdio>
#include <cstring>

#include "app/modes.h"
#include "app/paths.h"
#include "platform/hostfs.h"

SSaveRecord g_saveRecord;
SSaveRecord g_saveSlotCache[10];
SSaveRecord g_loadSlotCache[10];

std::string SaveFilePath(int number) {
  if (number < 0 || number >= kSaveFileCount) return std::string();
  char name[32];
  std::snprintf(name, sizeof name, "\\save\\savefile%02d.sav", number);
  return GetCurrentDirectoryPath() + name;
}

bool WriteSaveFile(int number, const SSaveRecord& record) {
  std::string path = SaveFilePath(number);
  if (path.empty()) return false;
  return plat::WriteFileAtomic(path, &record, sizeof record);
}

bool CheckSaveRecord(const SSaveRecord&) { return true; }

bool ReadSaveFile(int number, SSaveRecord* record) {
  (void)number;
  (void)record;
  return false;
}

void FillSaveRecord() { std::memset(&g_saveRecord, 0, sizeof g_saveRecord); }

bool RestoreSaveRecord(HWND) { return false; }

uint8_t ResumeModeForSavedMode(uint8_t savedMode) {
  if (savedMode == MODE_MESSAGE || savedMode == MODE_PAGE_WAIT) return savedMode;
  return MODE_SCRIPT;
}
