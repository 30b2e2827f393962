#pragma once
// The level map: the level buttons along a path, the mascot that walks between them, the
// locked-level notice, the win ending, and the progress store behind them.
//
// A level button counts as locked exactly while it shows frame 1; level 1 is always
// reachable. The store keeps the highest level opened (kLevelCount + 1 once all are
// finished) and is only ever written with a larger value.
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "host/host_part.hpp"
#include "host/levels.hpp"
#include "runtime/sound.hpp"
#include "runtime/store.hpp"

namespace host {

class LevelMap {
 public:
  struct Links {
    Raise raise;
    // The mascot stands at the tapped level: open its module.
    std::function<void(int level)> openLevel;
    // The mascot stands at the stored level, once, on the map's first frame.
    std::function<void()> placed;
  };
  LevelMap(rt::Clip& host, Links links) : host_(host), links_(std::move(links)) {}

  // --- start-up, in this order ---
  void setUp();            // the named clips, the mascot's frame at each level
  void resetForOpening();  // path clips stopped at frame 1, the ending hidden
  // The progress store of the child who plays (the data folder's own for the first child).
  void useProgress(std::shared_ptr<rt::Store> store) { progress_ = std::move(store); }
  const std::shared_ptr<rt::Store>& progress() const { return progress_; }
  void startAnimations();  // the mascot hops and the river flows under the opening
  // After the opening: the placement on the next frame, the notice's home button, the level
  // buttons locked and tappable.
  void arm();
  // The reached levels' buttons play their unlock; the ending when all are done.
  void showReachedLevels();

  // --- around a module ---
  // The module reports its level: its button and those below show their unlocked look.
  void unlockUpTo(int level);
  void quietForModule();  // the river stops
  void stopMascot();      // the mascot stands still
  // The module's result: 0 when left unfinished, else the level that finishing it unlocks.
  // Stored when it is higher than the stored progress.
  void recordResult(int result);
  // Back on the map: the mascot at the level just played, the ending, the level taps, and
  // for a newly unlocked level its unlock animation and a walk to it.
  void returnFromModule();

  // --- the daily play time ---
  // Over: the level buttons rest (dimmed, taps off) until woken; the map's own steps that
  // would give the taps back leave them resting meanwhile.
  void rest(bool resting);
  bool resting() const { return resting_; }
  // Where the mascot stands, on the stage.
  rt::Point mascotPoint() const;
  // The progress changed under the map (a parent reset it, or another child plays now):
  // the buttons and the mascot show `store`'s progress afresh.
  void showProgressOf(std::shared_ptr<rt::Store> store);

  // --- state ---
  int tappedLevel() const { return tappedLevel_; }
  int mascotLevel() const { return mascotLevel_; }
  int lastResult() const { return lastResult_; }
  bool allDone() const { return allDone_; }
  bool tapsEnabled() const { return tapsEnabled_; }
  bool placementPending() const;

 private:
  void placeMascot();
  void levelTapped(rt::Event& e);
  void showLockedNotice();
  void startBackWalk(bool hop);
  void startForwardWalk();
  void stepWalkToLevel();      // forward, to the tapped level
  void stepWalkBackToLevel();  // back, to the tapped level
  void startUnlockWalk();
  void stepUnlockWalk();       // forward, to the level just unlocked
  void closeNotice();
  void enableLevelTaps();
  void disableLevelTaps();
  void updateProgress();
  void showEnding();
  void hideEnding();
  rt::ClipPtr levelButton(int level) const;

  rt::Clip& host_;
  Links links_;
  rt::ClipPtr mask_, wave_, mascot_, mascotBack_, winEnding_, notice_, noticeHome_, noticeShake_;
  std::array<rt::ClipPtr, kLevelCount> buttons_;
  // The frame of each path clip at each level, level 1 first (0: the artwork lacks it).
  std::vector<int> forwardFrames_, backFrames_;
  std::shared_ptr<rt::Store> progress_;  // TextPass: the highest level opened

  int tappedLevel_ = 0;
  int mascotLevel_ = 0;  // 0 until the mascot has been placed
  int lastResult_ = 0;
  bool allDone_ = false;  // every level finished: the ending instead of the mascot
  bool tapsEnabled_ = false;
  bool resting_ = false;
  bool tapsWanted_ = false;  // while resting: the taps the map would have given
  std::optional<double> returnedAt_;  // when the map last came back from a module
  std::shared_ptr<rt::Sound> noticeVoice_;
  std::shared_ptr<rt::SoundChannel> noticeChannel_;
};

}  // namespace host
