// The two message commands: the text into the engine, the copies the save
// record keeps, the backlog entry and the resume point.
#include <cstdlib>
#include <cstring>

#include "scenario/scr_engine.h"
#include "scenario/scr_text.h"
#include "state/app.h"

namespace {

// Clears a 256-byte record and copies at most max bytes of a text into it.
void CopyRecord(char* dst, const char* src, size_t max) {
  std::memset(dst, 0, 256);
  if (src) std::memcpy(dst, src, strnlen(src, max));
}

// messageText = a fresh zero-terminated copy of the command's T text bytes.
char* CopyText(const SScrCommand* c, int length) {
  char* t = static_cast<char*>(std::calloc(static_cast<size_t>(length) + 1, 1));
  if (t) std::memcpy(t, c->Text(), static_cast<size_t>(length));
  return t;
}

}  // namespace

void CScrEngine::AppendBacklog(const char* text, const char* voice, int voiceMax) {
  if (!g_app) return;
  CApp& app = *g_app;
  const int n = app.TakeBacklogRow();
  CopyRecord(app.backlogText[n], text, 255);
  CopyRecord(app.backlogSpeaker[n], speakerName, 255);
  CopyRecord(app.backlogVoice[n], voice, static_cast<size_t>(voiceMax));
}

const SScrCommand* CScrEngine::CmdMessage(const SScrCommand* c) {
  const int t = c->TextLength();
  std::free(messageText);
  messageText = CopyText(c, t);
  const char* text = messageText ? messageText : "";
  CopyDoubleByteChars(text, t, captionText, sizeof captionText, true);
  CopyRecord(messageCopy, text, 255);
  resumePos = const_cast<char*>(reinterpret_cast<const char*>(c->Next()));
  if (windowStyle != 2) {
    AppendBacklog(text, voiceName, 254);
    std::memset(voiceName, 0, sizeof voiceName);
  }
  if (g_app) g_app->mode = MODE_MESSAGE;
  return c->Next();
}

const SScrCommand* CScrEngine::CmdMessageHidden(const SScrCommand* c) {
  hiddenValue1 = c->Word(4);
  hiddenValue2 = c->Word(6);
  const int t = c->TextLength();
  std::free(messageText);
  messageText = CopyText(c, t);
  const char* text = messageText ? messageText : "";
  CopyDoubleByteChars(text, t, captionText, sizeof captionText, false);
  CopyDoubleByteChars(text, t, messageCopy, sizeof messageCopy, false);
  AppendBacklog(text, voiceName, 255);
  std::memset(voiceName, 0, sizeof voiceName);
  if (g_app) g_app->mode = MODE_MESSAGE_HIDDEN;
  return c->Next();
}
