// The level map: the mascot's placement, level taps, the three walks, the locked-level
// notice, and the progress store.
#include <algorithm>

#include "host/app_index.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace host {

namespace {

// TextPass as stored: absent or not a number reads as 0.
int storedTextPass(const rt::Store& store) {
  auto v = store.getInt("TextPass");
  if (!v) return 0;
  return static_cast<int>(std::clamp<int64_t>(*v, -1000000, 1000000));
}

// Frame 0 of the tables stands for frame 1.
int shownFrame(int tableFrame) { return std::max(tableFrame, 1); }

}  // namespace

rt::ClipPtr AppIndex::levelButton(int level) const {
  if (level < 1 || level > static_cast<int>(levels_.size())) return nullptr;
  return levels_[level - 1];
}

void AppIndex::placeMascot() {
  if (runningMan_) {
    runningMan_->off(rt::Ev::EnterFrame, "placeMascot");
    runningMan_->setVisible(false);
  }
  int level = progress_ ? storedTextPass(*progress_) : 0;
  if (level == 0) level = 1;
  // A value the app never writes (a damaged store): keep as much progress as it can mean.
  if (level < 1 || level > kLevelCount + 1) {
    rt::logWarn("host: stored TextPass " + std::to_string(level) + " is out of range");
    level = std::clamp(level, 1, kLevelCount + 1);
  }
  if (level == kLevelCount + 1) {
    GameFinish = "YES";
    level = kLevelCount;
    if (runningMan_) runningMan_->setVisible(false);
    if (runningManBack_) runningManBack_->setVisible(false);
  } else if (runningMan_) {
    runningMan_->setVisible(true);
  }
  if (runningMan_) runningMan_->gotoAndStop(RunningFrameArray[level - 1]);
  NowLevel = level;
  if (AdSwitch == "OFF") CallSound();
}

void AppIndex::LockClick(rt::Event& e) {
  auto* button = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
  if (!button) return;
  int level = static_cast<int>(rt::toNumber(button->prop("Temp")));
  // Before the first-frame placement there is no level to walk from.
  if (level < 1 || level > kLevelCount || NowLevel < 1) return;
  disableLevelTaps();
  GameNum = level;
  if (winEnding_) {
    winEnding_->setVisible(false);
    winEnding_->gotoAndStop(1);
  }

  auto backWalk = [this](bool hop) {
    if (runningManBack_) {
      runningManBack_->setVisible(true);
      runningManBack_->gotoAndStop(RunningBackFrameArray[NowLevel - 1]);
      if (hop)
        if (auto tam = tamOf(runningManBack_)) tam->gotoAndPlay(2);
      runningManBack_->on(rt::Ev::EnterFrame, "RunningManBackGo", *this, &AppIndex::RunningManBackGo);
    }
    if (runningMan_) runningMan_->setVisible(false);
  };

  auto b = levelButton(level);
  if (level == 1) {
    // Always reachable; the mascot travels back standing still.
    if (NowLevel == 1) {
      LoadGame();
    } else {
      backWalk(false);
    }
  } else if (b && b->currentFrame() == 1) {
    raise(levelButton(1));
    raise(password_);
    raise(mask_);
    if (password_) {
      password_->setVisible(true);
      password_->gotoAndPlay(2);
    }
    if (PassWrongMc) PassWrongMc->gotoAndPlay(2);
  } else if (level == NowLevel) {
    LoadGame();
  } else if (level < NowLevel) {
    backWalk(true);
  } else {
    if (runningMan_) {
      runningMan_->setVisible(true);
      runningMan_->gotoAndStop(RunningFrameArray[NowLevel - 1]);
      runningMan_->on(rt::Ev::EnterFrame, "RunningManGo2", *this, &AppIndex::RunningManGo2);
    }
    if (runningManBack_) runningManBack_->setVisible(false);
  }
}

namespace {

// One path frame per displayed frame; true on arrival. A clip that ran out of frames
// before its target (a table that does not fit the artwork) arrives where it stands
// rather than walking on for ever with the level taps off.
bool stepTo(rt::Clip& c, int target) {
  c.nextFrame();
  if (c.currentFrame() == target) return true;
  if (c.currentFrame() >= c.totalFrames()) {
    rt::logWarn("host: walk target frame " + std::to_string(target) + " not on the path clip");
    return true;
  }
  return false;
}

}  // namespace

void AppIndex::RunningManGo2() {
  if (!runningMan_ || !stepTo(*runningMan_, shownFrame(RunningFrameArray[GameNum - 1]))) return;
  runningMan_->off(rt::Ev::EnterFrame, "RunningManGo2");
  runningMan_->stop();
  NowLevel = GameNum;
  LoadGame();
}

void AppIndex::RunningManBackGo() {
  if (!runningManBack_ || !stepTo(*runningManBack_, shownFrame(RunningBackFrameArray[GameNum - 1])))
    return;
  runningManBack_->off(rt::Ev::EnterFrame, "RunningManBackGo");
  runningManBack_->stop();
  NowLevel = GameNum;
  LoadGame();
}

void AppIndex::RunningManGoTime() {
  if (runningMan_) runningMan_->on(rt::Ev::EnterFrame, "RunningManGo", *this, &AppIndex::RunningManGo);
}

void AppIndex::RunningManGo() {
  if (!runningMan_ || !stepTo(*runningMan_, shownFrame(RunningFrameArray[LockOpenNum - 1]))) return;
  runningMan_->off(rt::Ev::EnterFrame, "RunningManGo");
  runningMan_->stop();
  NowLevel = LockOpenNum;
  enableLevelTaps();
}

void AppIndex::ClosePassword() {
  if (password_) password_->setVisible(false);
  if (PassWrongMc) PassWrongMc->gotoAndStop(1);
  enableLevelTaps();
}

void AppIndex::LockOpen(int n) {
  for (int i = 1; i <= std::min(n, kLevelCount); ++i)
    if (auto b = levelButton(i)) b->gotoAndStop(b->totalFrames());
}

void AppIndex::ShowLock(int n) { LockOpenNum = n; }

void AppIndex::enableLevelTaps() {
  for (int i = 1; i <= kLevelCount; ++i)
    if (auto b = levelButton(i))
      b->on(rt::Ev::Tap, "LockClick", *this, &AppIndex::LockClick);
  levelTaps_ = true;
}

void AppIndex::disableLevelTaps() {
  for (int i = 1; i <= kLevelCount; ++i)
    if (auto b = levelButton(i)) b->off(rt::Ev::Tap, "LockClick");
  levelTaps_ = false;
}

// Written only with a larger value, at once: progress never goes down. "Larger" is judged
// against the disk under the store's lock, since another copy of the app may have written
// meanwhile; a write that failed earlier is tried again here. The store logs a failure.
void AppIndex::progressUpdate() {
  if (!progress_ || (LockOpenNum <= storedTextPass(*progress_) && !progress_->dirty())) return;
  int result = LockOpenNum;
  progress_->update([result](rt::Store& s) {
    if (result > storedTextPass(s)) s.setInt("TextPass", result);
  });
}

void AppIndex::mapReturn() {
  if (runningMan_ && GameNum >= 1 && GameNum <= kLevelCount)
    runningMan_->gotoAndStop(RunningFrameArray[GameNum - 1]);
  // A finished map keeps its ending: replaying any level after all seven are done shows
  // it again on the way back, as it showed at start.
  if (LockOpenNum == kLevelCount + 1) GameFinish = "YES";
  if (GameFinish == "YES") {
    if (winEnding_) {
      winEnding_->gotoAndStop(2);
      winEnding_->setVisible(true);
    }
    if (runningMan_) runningMan_->setVisible(false);
    if (runningManBack_) runningManBack_->setVisible(false);  // neither path clip with the ending
  } else {
    if (auto tam = tamOf(runningMan_)) tam->gotoAndPlay(1);
    if (runningMan_) runningMan_->setVisible(true);
    if (runningManBack_) runningManBack_->setVisible(false);
  }
  enableLevelTaps();
  if (LockOpenNum >= 2 && LockOpenNum <= kLevelCount) {
    auto b = levelButton(LockOpenNum);
    if (b && b->currentFrame() == 1) {
      b->gotoAndPlay(2);
      rt::setTimeout(*this, 1000, &AppIndex::RunningManGoTime);
      disableLevelTaps();
    }
  }
  if (wave_) wave_->gotoAndPlay(2);
}

void AppIndex::CallSound() {
  music_.start(MusicControlMc);
  if (GameFinish == "YES" && winEnding_) {
    winEnding_->gotoAndStop(2);
    winEnding_->setVisible(true);
  }
  for (int i = 1; i <= NowLevel; ++i)
    if (auto b = levelButton(i)) b->gotoAndPlay(2);
}

}  // namespace host
