/*
 * Builds and tears down the scenario engine's picture surfaces and puts a script into memory ready
 * to run. The surfaces are globals, so the code suits one engine at a time: the constructor fills
 * them and the destructor frees them and sets them back to null. A script goes from LoadScript,
 * which reads the file, to SetScript, which copies it, decodes it if needed and points pc at its
 * first byte. Both drop the previous script before they check the new one, so a null result leaves
 * no script loaded.
 */
#include "scenario/scr_engine.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "assets/packfile.h"
#include "assets/paths.h"
#include "gfx/blend.h"
#include "gfx/blt.h"
#include "gfx/dib.h"
#include "platform/msgbox.h"
#include "scenario/scr_transform.h"
#include "state/app.h"
#include "state/sysinfo.h"

// Neither the constructor nor the destructor touches this pointer; whoever creates or deletes an
// engine has to keep it in step.
CScrEngine* g_scrEngine = nullptr;

CDib* g_dibWindow = nullptr;
CDib* g_dibWindowW = nullptr;
CDib* g_dibWindowL = nullptr;
CDib* g_dibWindowText = nullptr;
CDib* g_dibWName = nullptr;
CDib* g_dibWinNameW = nullptr;
CDib* g_dibWinName = nullptr;
CDib* g_dibWinAreaW = nullptr;
CDib* g_dibWinArea = nullptr;
CDib* g_dibWDay = nullptr;
CDib* g_dibWArea = nullptr;
CDib* g_dibWinAreaL = nullptr;
CDib* g_dibWinMenu = nullptr;
CDib* g_dibWindowP = nullptr;
CDib* g_dibCWait = nullptr;
CDib* g_dibClickWait = nullptr;
CDib* g_dibSelectBase = nullptr;
CDib* g_dibSelectP = nullptr;
CDib* g_dibTIcon = nullptr;
CDib* g_dibGaiji = nullptr;
CDib* g_layerDib[kLayerDibCount] = {};
CDib* g_spriteDib[kSpriteCount] = {};
CDib* g_dibOverlay = nullptr;
// g_dibMask is defined with the transitions that read it.
CDib* g_dibTemp = nullptr;
CDib* g_screenSnapshot = nullptr;

namespace {

// The caller owns the result. Here the globals hold it until the destructor's list frees it, so a
// picture added to the constructor needs an entry there too.
CDib* LoadSystemPicture(HWND hwnd, const char* name) {
  CDib* d = new CDib();
  d->LoadFile(hwnd, name);
  return d;
}

// Takes the pointer by reference so that the global itself becomes null; a second call is then
// harmless.
void DeleteDib(CDib*& d) {
  delete d;
  d = nullptr;
}

}  // namespace

CScrEngine::CScrEngine(HWND window) : hwnd(window) {
  g_dibWindow = LoadSystemPicture(hwnd, "system\\window.bmp");
  g_dibWindowW = LoadSystemPicture(hwnd, "system\\window_w.bmp");
  g_dibWindowL = LoadSystemPicture(hwnd, "system\\window_l.bmp");
  // A separate surface of the same size, starting as a copy of the clean layer, so g_dibWindowW
  // must be loaded first.
  g_dibWindowText = new CDib();
  g_dibWindowText->Create(hwnd, g_dibWindowW->GetWidth(), g_dibWindowW->GetHeight(), 32);
  BltRect(g_dibWindowText, 0, 0, g_dibWindowW, 0, 0, g_dibWindowW->GetWidth(), g_dibWindowW->GetHeight());
  g_dibWName = LoadSystemPicture(hwnd, "system\\w_name.bmp");
  g_dibWinNameW = LoadSystemPicture(hwnd, "system\\win_name_w.bmp");
  g_dibWinName = LoadSystemPicture(hwnd, "system\\win_name.bmp");
  g_dibWinAreaW = LoadSystemPicture(hwnd, "system\\win_area_w.bmp");
  g_dibWinArea = LoadSystemPicture(hwnd, "system\\win_area.bmp");
  g_dibWDay = LoadSystemPicture(hwnd, "system\\w_day.bmp");
  g_dibWArea = LoadSystemPicture(hwnd, "system\\w_area.bmp");
  g_dibWinAreaL = LoadSystemPicture(hwnd, "system\\win_area_l.bmp");
  g_dibWinMenu = LoadSystemPicture(hwnd, "system\\win_menu.bmp");
  g_dibWindowP = LoadSystemPicture(hwnd, "system\\window_p.bmp");
  g_dibCWait = LoadSystemPicture(hwnd, "system\\c_wait.bmp");
  g_dibClickWait = LoadSystemPicture(hwnd, "system\\click_wait01.bmp");
  g_dibSelectBase = LoadSystemPicture(hwnd, "system\\select_base.bmp");
  g_dibSelectP = LoadSystemPicture(hwnd, "system\\select_p.bmp");
  g_dibTIcon = LoadSystemPicture(hwnd, "system\\t_icon.bmp");
  g_dibGaiji = LoadSystemPicture(hwnd, "system\\gaiji.bmp");
  // Index 10 is the last of the eleven entries, past the picture layers 0 to 9, so the clearing
  // loop below leaves it alone.
  g_layerDib[10] = new CDib();
  g_layerDib[10]->Create(hwnd, 800, 600, 32);
  g_layerDib[10]->Fill(0, nullptr);
  for (CDib*& d : g_spriteDib) d = nullptr;
  for (int i = 0; i < kPictureLayers; ++i) g_layerDib[i] = nullptr;
  g_blend = new CBlend();
  InitTrigTables();
  InitWindowButtonTables();
}

CScrEngine::~CScrEngine() {
  std::free(scriptBuffer);
  // All four point into the one block just freed; only scriptBuffer owns it.
  scriptBuffer = scriptBase = pc = resumePos = nullptr;
  std::free(messageText);
  messageText = nullptr;
  std::free(speakerName);
  speakerName = nullptr;
  std::free(bgmName);
  bgmName = nullptr;
  for (char*& t : choiceText) {
    std::free(t);
    t = nullptr;
  }
  // Holds addresses of the globals, not their values, so DeleteDib can null each one. Surfaces
  // that were never made are null, and deleting null does nothing.
  CDib** owned[] = {&g_dibWindow,   &g_dibWindowW,  &g_dibWindowL,    &g_dibWindowText, &g_dibWName,
                    &g_dibWinNameW, &g_dibWinName,  &g_dibWinAreaW,   &g_dibWinArea,    &g_dibWDay,
                    &g_dibWArea,    &g_dibWinAreaL, &g_dibWinMenu,    &g_dibWindowP,    &g_dibCWait,
                    &g_dibClickWait, &g_dibSelectBase, &g_dibSelectP, &g_dibTIcon,      &g_dibGaiji,
                    &g_dibOverlay,  &g_dibMask,     &g_dibTemp,       &g_screenSnapshot, &g_dibCharBack};
  for (CDib** d : owned) DeleteDib(*d);
  for (CDib*& d : g_layerDib) DeleteDib(d);
  for (CDib*& d : g_spriteDib) DeleteDib(d);
  DeleteDib(cdib[CDIB_BACKUP]);
  DeleteDib(cdib[CDIB_STAGE_COPY]);
  delete g_blend;
  g_blend = nullptr;
}

void CScrEngine::ReportScriptError(const char* text) {
  plat::MessageBox(text, "Erorr", plat::kBoxOk);
}

char* CScrEngine::LoadScript(const char* name) {
  // Happens before any check, so the bounds return to the full 800x600 even when loading fails.
  layerBounds = RECT{0, 0, 800, 600};
  // The caller may pass CApp::scriptName itself (the save restorer does),
  // which is cleared below: keep a copy first.
  std::string file = name ? name : "";
  std::free(scriptBuffer);
  scriptBuffer = scriptBase = pc = resumePos = nullptr;
  scriptLength = 0;
  if (file.size() > 127) {
    ReportScriptError("Not Found Script\n[name too long]");
    return nullptr;
  }
  if (g_app) {
    std::memset(g_app->scriptName, 0, sizeof g_app->scriptName);
    // Copies no terminator; the zeros from the memset provide it, so the 127 limit above must stay
    // below the size of scriptName.
    std::memcpy(g_app->scriptName, file.data(), file.size());
  }
  SetBaseDir(CPathTable::GetPath(PATH_SCRIPT));
  CPackFile reader;
  // An empty name never reaches Open, but takes the same error path as a missing file.
  int result = file.empty() ? PACKFILE_NO_PATH : reader.Open(file);
  if (result != PACKFILE_OK || reader.GetSize() == 0) {
    std::string text = "Not Found Script\n[" + file + "]";
    ReportScriptError(text.c_str());
    return nullptr;
  }
  // The reader's data is only borrowed; SetScript makes its own copy before the reader is
  // destroyed on return.
  return SetScript(reinterpret_cast<const uint8_t*>(reader.GetData()), reader.GetSize(), true);
}

// The data must not point into the current scriptBuffer, which is freed before the copy.
char* CScrEngine::SetScript(const uint8_t* data, size_t size, bool stored) {
  std::free(scriptBuffer);
  scriptBuffer = scriptBase = pc = resumePos = nullptr;
  scriptLength = 0;
  // The answers' targets are offsets into the script that listed them: a
  // menu shown by the next script would jump anywhere.
  for (int j = 0; j < kChoiceMax; ++j) {
    std::free(choiceText[j]);
    choiceText[j] = nullptr;
    choiceTarget[j] = 0;
    choiceLength[j] = 0;
  }
  choiceCount = 0;
  // The upper limit keeps the size within the signed 32-bit scriptLength.
  if (!data || size == 0 || size > static_cast<size_t>(INT32_MAX)) return nullptr;
  // One extra zero byte ends the text: a 500-byte script gets 501 bytes, with scriptLength 500 and
  // the zero at offset 500.
  scriptBuffer = static_cast<char*>(std::calloc(size + 1, 1));
  if (!scriptBuffer) return nullptr;
  std::memcpy(scriptBuffer, data, size);
  // Decoding works in place on the copy, so the caller's bytes stay unchanged.
  if (stored) scr::UnscrambleScript(reinterpret_cast<uint8_t*>(scriptBuffer), size);
  scriptLength = static_cast<int32_t>(size);
  scriptBase = pc = resumePos = scriptBuffer;
  return scriptBuffer;
}
