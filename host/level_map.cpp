#include "host/level_map.hpp"

#include <algorithm>
#include <string>

#include "runtime/runtime.hpp"

namespace host {

namespace {

constexpr const char* kNoticeVoice = "HostLockedNotice";  // the notice's words, spoken
// A child still tapping as the chest is collected would open the level under the finger:
// level taps wait this long after the map comes back.
constexpr double kSettleMs = 500;

// TextPass as stored: absent or not a number reads as 0.
int storedTextPass(const rt::Store& store) {
  auto v = store.getInt("TextPass");
  if (!v) return 0;
  return static_cast<int>(std::clamp<int64_t>(*v, -1000000, 1000000));
}

// The frame of a mascot path clip at each level: the artwork labels it "level1" to
// "level<n>". A missing label gives 0, which shows frame 1.
std::vector<int> levelFrames(const rt::ClipPtr& path) {
  std::vector<int> frames;
  for (int k = 1; k <= kLevelCount; ++k) {
    std::string label = "level" + std::to_string(k);
    int f = path ? path->frameOfLabel(label) : 0;
    if (path && f == 0) rt::logWarn("host: " + path->name() + " has no frame label " + label);
    frames.push_back(f);
  }
  return frames;
}

// Frame 0 of the tables stands for frame 1.
int shownFrame(int tableFrame) { return std::max(tableFrame, 1); }

// The mascot's own clip inside a path clip: stopped at frame 1 it stands, playing it hops.
rt::ClipPtr hopperOf(const rt::ClipPtr& path) { return path ? path->findAs<rt::Clip>("Tam_mc") : nullptr; }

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

void LevelMap::setUp() {
  tappedLevel_ = mascotLevel_ = lastResult_ = 0;
  allDone_ = false;
  mask_ = host_.findAs<rt::Clip>("Mask_mc");  // the host's; it logs a missing one
  wave_ = namedClip(host_, "Wave_mc");
  mascot_ = namedClip(host_, "RunningMan_mc");
  mascotBack_ = namedClip(host_, "RunningManBack_mc");
  forwardFrames_ = levelFrames(mascot_);
  backFrames_ = levelFrames(mascotBack_);
  winEnding_ = namedClip(host_, "WinEnding_mc");
  notice_ = namedClip(host_, "Password_mc");
  for (int k = 1; k <= kLevelCount; ++k)
    buttons_[k - 1] = namedClip(host_, "level" + std::to_string(k) + "_mc");
  noticeHome_ = namedClip(host_, "Password_mc.Panel_mc.Home_mc");
  noticeShake_ = namedClip(host_, "Password_mc.PassWrong_mc");
  noticeVoice_ = rt::Sound::fromLibrary(kNoticeVoice);
}


void LevelMap::startAnimations() {
  if (auto hopper = hopperOf(mascot_)) hopper->gotoAndPlay(2);
  if (wave_) wave_->gotoAndPlay(2);
}

void LevelMap::resetForOpening() {
  hideEnding();
  for (const auto& c : {mascot_, mascotBack_, hopperOf(mascot_), hopperOf(mascotBack_), wave_})
    if (c) c->gotoAndStop(1);
}

void LevelMap::arm() {
  if (mascotBack_) mascotBack_->setVisible(false);
  if (mascot_) mascot_->on(rt::Ev::EnterFrame, "placeMascot", host_, [this](rt::Clip&) { placeMascot(); });
  if (notice_) notice_->setVisible(false);
  if (noticeHome_) {
    noticeHome_->setButtonMode(true);
    noticeHome_->on(rt::Ev::Tap, "ClosePassword", host_, [this](rt::Clip&) { closeNotice(); });
  }
  for (int i = 1; i <= kLevelCount; ++i) {
    if (auto b = levelButton(i)) {
      b->setButtonMode(true);
      b->gotoAndStop(1);
      b->setProp("Temp", static_cast<double>(i));
    }
  }
  enableLevelTaps();
}

bool LevelMap::placementPending() const { return mascot_ && mascot_->has(rt::Ev::EnterFrame, "placeMascot"); }

rt::ClipPtr LevelMap::levelButton(int level) const {
  if (level < 1 || level > kLevelCount) return nullptr;
  return buttons_[level - 1];
}

void LevelMap::showEnding() {
  if (!winEnding_) return;
  winEnding_->gotoAndStop(2);
  winEnding_->setVisible(true);
}

void LevelMap::hideEnding() {
  if (!winEnding_) return;
  winEnding_->setVisible(false);
  winEnding_->gotoAndStop(1);
}

void LevelMap::placeMascot() {
  if (mascot_) {
    mascot_->off(rt::Ev::EnterFrame, "placeMascot");
    mascot_->setVisible(false);
  }
  int level = progress_ ? storedTextPass(*progress_) : 0;
  if (level == 0) level = 1;
  // A value the app never writes (a damaged store): keep as much progress as it can mean.
  if (level < 1 || level > kLevelCount + 1) {
    rt::logWarn("host: stored TextPass " + std::to_string(level) + " is out of range");
    level = std::clamp(level, 1, kLevelCount + 1);
  }
  if (level == kLevelCount + 1) {
    allDone_ = true;
    level = kLevelCount;
    if (mascot_) mascot_->setVisible(false);
    if (mascotBack_) mascotBack_->setVisible(false);
  } else if (mascot_) {
    mascot_->setVisible(true);
  }
  if (mascot_) mascot_->gotoAndStop(forwardFrames_[level - 1]);
  mascotLevel_ = level;
  if (links_.placed) links_.placed();
}

void LevelMap::showReachedLevels() {
  if (allDone_) showEnding();
  for (int i = 1; i <= mascotLevel_; ++i)
    if (auto b = levelButton(i)) b->gotoAndPlay(2);
}

void LevelMap::levelTapped(rt::Event& e) {
  auto* button = dynamic_cast<rt::DisplayObject*>(e.currentTarget);
  if (!button) return;
  int level = static_cast<int>(rt::toNumber(button->prop("Temp")));
  // Before the first-frame placement there is no level to walk from.
  if (level < 1 || level > kLevelCount || mascotLevel_ < 1) return;
  if (returnedAt_ && rt::getTimer() - *returnedAt_ < kSettleMs) return;
  disableLevelTaps();
  tappedLevel_ = level;
  hideEnding();

  auto b = levelButton(level);
  if (level == 1) {
    // Always reachable; the mascot travels back standing still.
    if (mascotLevel_ == 1) {
      links_.openLevel(level);
    } else {
      startBackWalk(false);
    }
  } else if (b && b->currentFrame() == 1) {
    showLockedNotice();
  } else if (level == mascotLevel_) {
    links_.openLevel(level);
  } else if (level < mascotLevel_) {
    startBackWalk(true);
  } else {
    startForwardWalk();
  }
}

void LevelMap::showLockedNotice() {
  links_.raise(levelButton(1));
  links_.raise(notice_);
  links_.raise(mask_);
  if (notice_) {
    notice_->setVisible(true);
    notice_->gotoAndPlay(2);
  }
  if (noticeShake_) noticeShake_->gotoAndPlay(2);
  if (noticeVoice_) noticeChannel_ = noticeVoice_->play();
}

void LevelMap::startBackWalk(bool hop) {
  if (mascotBack_) {
    mascotBack_->setVisible(true);
    mascotBack_->gotoAndStop(backFrames_[mascotLevel_ - 1]);
    if (hop)
      if (auto hopper = hopperOf(mascotBack_)) hopper->gotoAndPlay(2);
    mascotBack_->on(rt::Ev::EnterFrame, "RunningManBackGo", host_,
                    [this](rt::Clip&) { stepWalkBackToLevel(); });
  }
  if (mascot_) mascot_->setVisible(false);
}

void LevelMap::startForwardWalk() {
  if (mascot_) {
    mascot_->setVisible(true);
    mascot_->gotoAndStop(forwardFrames_[mascotLevel_ - 1]);
    mascot_->on(rt::Ev::EnterFrame, "RunningManGo2", host_, [this](rt::Clip&) { stepWalkToLevel(); });
  }
  if (mascotBack_) mascotBack_->setVisible(false);
}

void LevelMap::stepWalkToLevel() {
  if (!mascot_ || !stepTo(*mascot_, shownFrame(forwardFrames_[tappedLevel_ - 1]))) return;
  mascot_->off(rt::Ev::EnterFrame, "RunningManGo2");
  mascot_->stop();
  mascotLevel_ = tappedLevel_;
  links_.openLevel(tappedLevel_);
}

void LevelMap::stepWalkBackToLevel() {
  if (!mascotBack_ || !stepTo(*mascotBack_, shownFrame(backFrames_[tappedLevel_ - 1]))) return;
  mascotBack_->off(rt::Ev::EnterFrame, "RunningManBackGo");
  mascotBack_->stop();
  mascotLevel_ = tappedLevel_;
  links_.openLevel(tappedLevel_);
}

void LevelMap::startUnlockWalk() {
  if (mascot_) mascot_->on(rt::Ev::EnterFrame, "RunningManGo", host_, [this](rt::Clip&) { stepUnlockWalk(); });
}

void LevelMap::stepUnlockWalk() {
  if (!mascot_ || !stepTo(*mascot_, shownFrame(forwardFrames_[lastResult_ - 1]))) return;
  mascot_->off(rt::Ev::EnterFrame, "RunningManGo");
  mascot_->stop();
  mascotLevel_ = lastResult_;
  enableLevelTaps();
}

void LevelMap::closeNotice() {
  if (notice_) notice_->setVisible(false);
  if (noticeChannel_) noticeChannel_->stop();
  noticeChannel_.reset();
  if (noticeShake_) noticeShake_->gotoAndStop(1);
  enableLevelTaps();
}

void LevelMap::unlockUpTo(int level) {
  for (int i = 1; i <= std::min(level, kLevelCount); ++i)
    if (auto b = levelButton(i)) b->gotoAndStop(b->totalFrames());
}

void LevelMap::quietForModule() {
  if (wave_) wave_->gotoAndStop(1);
}

void LevelMap::stopMascot() {
  for (const auto& c : {hopperOf(mascot_), hopperOf(mascotBack_)})
    if (c) c->gotoAndStop(1);
}

void LevelMap::enableLevelTaps() {
  if (resting_) {
    tapsWanted_ = true;
    return;
  }
  for (int i = 1; i <= kLevelCount; ++i)
    if (auto b = levelButton(i))
      b->on(rt::Ev::Tap, "LockClick", host_, [this](rt::Clip&, rt::Event& e) { levelTapped(e); });
  tapsEnabled_ = true;
}

void LevelMap::disableLevelTaps() {
  tapsWanted_ = false;
  for (int i = 1; i <= kLevelCount; ++i)
    if (auto b = levelButton(i)) b->off(rt::Ev::Tap, "LockClick");
  tapsEnabled_ = false;
}

void LevelMap::rest(bool resting) {
  if (resting == resting_) return;
  if (resting) {
    bool wanted = tapsEnabled_ || tapsWanted_;
    disableLevelTaps();
    resting_ = true;
    tapsWanted_ = wanted;
  } else {
    resting_ = false;
    if (tapsWanted_) enableLevelTaps();
  }
  for (const auto& b : buttons_)
    if (b) b->setAlpha(resting ? 0.45 : 1);
}

rt::Point LevelMap::mascotPoint() const {
  for (const auto& c : {mascot_, mascotBack_})
    if (c && c->visible() && c->onStage()) {
      if (auto hopper = hopperOf(c)) return hopper->getBounds(nullptr).center();
    }
  return {512, 384};
}

void LevelMap::showProgressOf(std::shared_ptr<rt::Store> store) {
  progress_ = std::move(store);
  for (const auto& b : buttons_)
    if (b) b->gotoAndStop(1);
  allDone_ = false;
  hideEnding();
  int level = std::clamp(progress_ ? storedTextPass(*progress_) : 0, 0, kLevelCount + 1);
  if (level == 0) level = 1;
  if (level == kLevelCount + 1) {
    allDone_ = true;
    level = kLevelCount;
  }
  if (mascotBack_) mascotBack_->setVisible(false);
  if (mascot_) {
    mascot_->setVisible(!allDone_);
    mascot_->gotoAndStop(forwardFrames_[level - 1]);
  }
  mascotLevel_ = level;
  showReachedLevels();
}

void LevelMap::recordResult(int result) {
  lastResult_ = result;
  updateProgress();
}

// Written only with a larger value, at once: progress never goes down. "Larger" is judged
// against the disk under the store's lock, since another copy of the app may have written
// meanwhile; a write that failed earlier is tried again here. The store logs a failure.
void LevelMap::updateProgress() {
  if (!progress_ || (lastResult_ <= storedTextPass(*progress_) && !progress_->dirty())) return;
  int result = lastResult_;
  progress_->update([result](rt::Store& s) {
    if (result > storedTextPass(s)) s.setInt("TextPass", result);
  });
}

void LevelMap::returnFromModule() {
  if (mascot_ && tappedLevel_ >= 1 && tappedLevel_ <= kLevelCount)
    mascot_->gotoAndStop(forwardFrames_[tappedLevel_ - 1]);
  // A finished map keeps its ending: replaying any level after all are done shows it again
  // on the way back, as it showed at start.
  if (lastResult_ == kLevelCount + 1) allDone_ = true;
  if (allDone_) {
    showEnding();
    if (mascot_) mascot_->setVisible(false);
    if (mascotBack_) mascotBack_->setVisible(false);  // neither path clip with the ending
  } else {
    if (auto hopper = hopperOf(mascot_)) hopper->gotoAndPlay(1);
    if (mascot_) mascot_->setVisible(true);
    if (mascotBack_) mascotBack_->setVisible(false);
  }
  enableLevelTaps();
  returnedAt_ = rt::getTimer();
  if (lastResult_ >= 2 && lastResult_ <= kLevelCount) {
    auto b = levelButton(lastResult_);
    if (b && b->currentFrame() == 1) {
      b->gotoAndPlay(2);
      rt::setTimeout(host_, 1000, [this](rt::Clip&) { startUnlockWalk(); });
      disableLevelTaps();
    }
  }
  if (wave_) wave_->gotoAndPlay(2);
}

}  // namespace host
