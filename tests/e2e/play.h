// A player for the demo game on the headless harness: at each frame gate it
// does what the game asks for (a click on a finished text, an answer in a
// menu, a place on the map, a region to search, a pick in a deduction) and
// records what the game passed through on the way.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "harness/demo_run.h"

namespace play {

struct Options {
  // Take a wrong answer once at each choice, map situation, search and
  // deduction before the right one.
  bool wrongFirst = true;
  // Hold Ctrl the whole time (texts, cards and sequences skip).
  bool holdCtrl = false;
  // Skip the movies, the montage and the previews with a right click once
  // they have run this long (virtual ms); -1 lets them play out.
  int skipSequencesAfterMs = 1500;
};

class Player {
 public:
  Player(harness::GameRun& run, const Options& options = Options());
  ~Player();

  // Plays until done() holds at a gate; false when maxMs of virtual time
  // pass first, with where it stood in Stuck().
  bool PlayUntil(const std::function<bool()>& done, uint32_t maxMs);
  bool PlayUntilScript(const char* name, uint32_t maxMs);  // name of CApp::scriptName
  bool PlayUntilMode(uint8_t mode, uint32_t maxMs);
  std::string Stuck() const;

  // What the game went through.
  std::set<int> modes;
  std::vector<std::string> scripts;          // in the order loaded
  std::set<std::string> music;               // tracks the engine started
  std::set<std::string> backlogVoices;       // voice names the backlog kept
  std::map<int, int> choicesTaken;           // answer index -> times
  int texts = 0;                             // texts clicked past
  int voicedFrames = 0;                      // frames with a voice channel playing
  int loudest = 0;                           // loudest sample mixed

 private:
  void Watch();
  void Act();
  void Choose();
  void Map();
  void Search();
  void Deduce();
  bool Seen(const char* key) { return !acted_.insert(key).second; }

  harness::GameRun& run_;
  Options options_;
  std::set<std::string> acted_;
  uint8_t lastMode_ = 0xFF;
  uint32_t modeSince_ = 0;
  int framePending_ = 0;
  int modeFrames_ = 0;
};

// The cp932 bytes of a UTF-8 text.
std::string Sjis(const char* utf8);

}  // namespace play
