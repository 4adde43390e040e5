/*
 * Plays the demo game by polling its global state and answering with mouse and key input.
 * PlayUntil repeats one cycle: Watch records what the game is showing, the caller's condition is
 * tested, then Act picks an input from the current mode and step. Act must follow Watch, which
 * keeps the time the mode began and so decides when a sequence may be skipped. Virtual time moves
 * only inside the run's calls, so each path through Act has to run the game for a while or the
 * cycle would never reach its deadline.
 */
#include "e2e/play.h"

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>

#include "platform/audio.h"
#include "platform/cp932.h"
#include "scenario/scr_engine.h"
#include "sound/sound_channel.h"
#include "state/app.h"
#include "state/modes.h"

namespace play {

std::string Sjis(const char* utf8) { return plat::Utf8ToCp932(utf8); }

namespace {

// The long sequences a right click skips (the credit rolls and the ending
// only once the game has been finished, by the settings' flags).
bool IsSequence(int mode) {
  return mode == MODE_OPENING_MOVIE || mode == MODE_CREDITS_MOVIE || mode == MODE_MONTAGE ||
         mode == MODE_PREVIEW_A || mode == MODE_PREVIEW_B || mode == MODE_ENDING || mode == MODE_STAFF_ROLL ||
         mode == MODE_STAFF_ROLL_A || mode == MODE_STAFF_ROLL_B || mode == MODE_STAFF_ROLL_C;
}

// Where the demo's search regions are (as its picture list draws them).
constexpr int kDeskX = 400, kDeskY = 320;      // region 1
constexpr int kShelfX = 140, kShelfY = 220;    // region 2
constexpr int kWindowX = 655, kWindowY = 185;  // region 3
constexpr int kDrawerX = 280, kDrawerY = 260;  // the zoomed view's region 1

}  // namespace

Player::Player(harness::GameRun& run, const Options& options) : run_(run), options_(options) {
  plat::SetHeadlessAudioKeep(true);
  // Throws away samples mixed before this player existed, so they can't count towards loudest.
  plat::TakeHeadlessAudio();
  if (options_.holdCtrl) run_.KeyDown(SDL_SCANCODE_LCTRL);
}

Player::~Player() {
  if (options_.holdCtrl && !run_.Ended()) run_.KeyUp(SDL_SCANCODE_LCTRL);
  plat::SetHeadlessAudioKeep(false);
  plat::TakeHeadlessAudio();
}

void Player::Watch() {
  const int mode = g_app->mode;
  modes.insert(mode);
  // lastMode_ starts at 0xFF, so the first call normally counts as a change and starts the clock.
  // A mode entered and left between two calls goes unrecorded.
  if (mode != lastMode_) {
    lastMode_ = static_cast<uint8_t>(mode);
    modeSince_ = run_.Now();
    // Counts down 2, 1, 0, one step per frame time: a mode entered at 5000 is due at 5300 and
    // 8000, then no more until the mode changes. A mode left by 5200 gives no frame.
    framePending_ = 2;
  }
  // KORV_PLAY_FRAMES=1 keeps frames of every mode, 300 and 3000 ms into it.
  if (framePending_ && run_.Now() - modeSince_ >= (framePending_ == 2 ? 300u : 3000u)) {
    --framePending_;
    if (const char* keep = std::getenv("KORV_PLAY_FRAMES"); keep && *keep == '1') {
      char name[200];
      std::snprintf(name, sizeof name, "mode-%03d-%02d-%s", ++modeFrames_, mode, g_app->scriptName);
      run_.SaveFrames(name);
    }
  }
  const std::string script = g_app->scriptName;
  // Drops only repeats in a row, since this runs at every gate; a script that is loaded again
  // after another one gets a second entry.
  if (!script.empty() && (scripts.empty() || scripts.back() != script)) scripts.push_back(script);
  if (g_scrEngine->bgmName) music.insert(g_scrEngine->bgmName);
  for (int i = 0; i < g_app->backlogCount && i < 250; ++i)
    if (g_app->backlogVoice[i][0]) backlogVoices.insert(g_app->backlogVoice[i]);
  for (int i = 0; i < 20; ++i)
    if (g_voice[i] && !g_voice[i]->IsStopped()) {
      // One per call however many channels play, hence the break. A 300 ms wait inside Act
      // therefore adds at most one.
      ++voicedFrames;
      break;
    }
  for (int16_t v : plat::TakeHeadlessAudio()) loudest = std::max(loudest, std::abs(int(v)));
}

void Player::Choose() {
  // Answer 1 ("柏木さんに見せる") is the right one; 0 the wrong one taken first.
  const int answer = options_.wrongFirst && !Seen("choice") ? 0 : 1;
  ++choicesTaken[answer];
  harness::ClickCentre(run_, g_scrEngine->choiceRect[answer]);
  run_.RunFor(300);
}

void Player::Map() {
  // Situation 0: the street (place 1) is a dead end, the station (0) leads
  // on; situation 1: the clock tower (4) is a dead end, the office (3) goes on.
  const int situation = g_scrEngine->mapSituation;
  const int wrong = situation == 0 ? 1 : 4, right = situation == 0 ? 0 : 3;
  int place = right;
  // The game's own visited mark decides here, not acted_, so a click that didn't register is
  // simply tried again.
  if (options_.wrongFirst && !g_scrEngine->mapVisited[situation == 0 ? 1 : 2]) place = wrong;
  const RECT& r = g_scrEngine->mapHitRect[place];
  run_.MoveTo(harness::CentreX(r), harness::CentreY(r));
  run_.RunFor(400);
  run_.Click(harness::CentreX(r), harness::CentreY(r));
  run_.RunFor(200);
}

void Player::Search() {
  int x = kDeskX, y = kDeskY;
  // The zoomed view has to be tested first, or it would get the desk's click at 400,320 instead of
  // the drawer's at 280,260. With wrongFirst the order is shelf, window, desk, drawer;
  // hotspotClicks counts from 0, so region 2 is index 1.
  if (g_scrEngine->investigateZoomed) {
    x = kDrawerX;
    y = kDrawerY;
  } else if (g_scrEngine->hotspotClicks[1] == 0) {
    x = kShelfX;
    y = kShelfY;
  } else if (options_.wrongFirst && g_scrEngine->hotspotClicks[2] == 0) {
    x = kWindowX;
    y = kWindowY;
  }
  run_.MoveTo(x, y);
  run_.RunFor(100);
  run_.Click(x, y);
  run_.RunFor(200);
}

void Player::Deduce() {
  CScrEngine* e = g_scrEngine;
  if (e->step != 2) {
    run_.RunFor(30);
    return;
  }
  // A deduction takes two calls: one picks an entry, and the next, finding the pick counted,
  // presses the decide button.
  if (e->inferencePickCount == 0) {
    const bool evidence = e->inferenceQuestion == 0;
    // The letter (evidence 2) or Kashiwagi (person 3); first the watch
    // (evidence 3) or Mina (person 1).
    const bool wrong = options_.wrongFirst && !Seen(evidence ? "deduce-evidence" : "deduce-person");
    const int id = evidence ? (wrong ? 3 : 2) : (wrong ? 1 : 3);
    const uint8_t* list = evidence ? e->evidenceList : e->personList;
    const int count = evidence ? e->evidenceCount : e->personCount;
    // Rectangles go by position in the list, not by id: with people 2, 1, 3, 4, person 3 is at p =
    // 2. If the id isn't listed, nothing is clicked and only time passes.
    for (int p = 0; p < count; ++p)
      if (list[p] == id) {
        const RECT& r = e->inferenceEntryRect[p];
        run_.MoveTo(harness::CentreX(r), harness::CentreY(r));
        run_.RunFor(100);
        harness::ClickCentre(run_, r);
        break;
      }
    run_.RunFor(300);
    return;
  }
  const RECT& d = e->inferenceDecideRect;
  run_.MoveTo(harness::CentreX(d), harness::CentreY(d));
  run_.RunFor(100);
  harness::ClickCentre(run_, d);
  run_.RunFor(300);
}

void Player::Act() {
  const int mode = g_app->mode;
  CScrEngine* e = g_scrEngine;
  switch (mode) {
    case MODE_MESSAGE:
    case MODE_PAGE_WAIT:
      // Unfinished texts fall through to the short wait at the end.
      if (e->step == 3 || mode == MODE_PAGE_WAIT) {
        ++texts;
        // KORV_PLAY_FRAMES=1 keeps a frame of every text, to look at.
        if (const char* keep = std::getenv("KORV_PLAY_FRAMES"); keep && *keep == '1') {
          run_.RunFor(700);  // icons and plates finish coming on
          char name[200];
          std::snprintf(name, sizeof name, "play-%03d-%s-%d", texts, g_app->scriptName, int(e->readIndex));
          run_.SaveFrames(name);
        }
        run_.Click(400, 250);
        run_.RunFor(80);
        return;
      }
      break;
    case MODE_WAIT_CLICK:
      run_.Click(400, 250);
      run_.RunFor(80);
      return;
    case MODE_CHOICE:
      if (e->step == 1) return Choose();
      break;
    case MODE_MAP_MOVE:
      if (e->step == 2) return Map();
      break;
    case MODE_INVESTIGATE:
      if (e->step == 2) return Search();
      break;
    case MODE_INFERENCE: return Deduce();
    default:
      if (IsSequence(mode) && options_.skipSequencesAfterMs >= 0 &&
          run_.Now() - modeSince_ >= uint32_t(options_.skipSequencesAfterMs)) {
        run_.RightClick(400, 300);
        run_.RunFor(200);
        // Restarts the wait, so a sequence that is still running gets its next right click after
        // the full delay instead of at once.
        modeSince_ = run_.Now();
        return;
      }
      break;
  }
  run_.RunFor(16);
}

bool Player::PlayUntil(const std::function<bool()>& done, uint32_t maxMs) {
  const uint32_t until = run_.Now() + maxMs;
  while (run_.Now() < until) {
    if (run_.Ended()) return false;
    Watch();
    // Tested before Act, so the caller finds the screen as it was when the condition held, with no
    // further input sent.
    if (done()) return true;
    Act();
  }
  // The last Act may have run past the deadline, so its result still gets one look.
  Watch();
  return done();
}

bool Player::PlayUntilScript(const char* name, uint32_t maxMs) {
  return PlayUntil([name] { return strcasecmp(g_app->scriptName, name) == 0; }, maxMs);
}

bool Player::PlayUntilMode(uint8_t mode, uint32_t maxMs) {
  return PlayUntil([mode] { return g_app->mode == mode; }, maxMs);
}

std::string Player::Stuck() const {
  return std::string("mode ") + std::to_string(int(g_app->mode)) + " step " + std::to_string(int(g_scrEngine->step)) +
         " in " + g_app->scriptName;
}

}  // namespace play
