/*
 * Gives a game page its input lock, score and time texts, countdown, music and delayed move to the
 * end page. The countdown runs from startClock through timerFun to timerOverFun; armHandOff leads
 * through toEndPage to the controller's "end" label. Closing or destroying the page cancels both
 * timers.
 */
#include "minigames/shell/game_frame.hpp"

#include "minigames/shell/controller.hpp"
#include "minigames/shell/input_lock.hpp"
#include "runtime/runtime.hpp"

namespace shell {

GameFrame::~GameFrame() {
  rt::clearInterval(CheckFrameTime);
  rt::clearTimeout(handOff_);
}

std::string GameFrame::className() const { return ctl_ ? ctl_->config().pageClass[2] : ""; }

rt::ClipPtr GameFrame::gameClip() const {
  return ctl_ ? MV_4::getClipElementAs<rt::Clip>("mc_game", ctl_) : nullptr;
}

rt::Stage& GameFrame::MStage() const { return rt::Runtime::current().stage(); }

unsigned GameFrame::lev_index() const { return ctl_ ? ctl_->lev_index : 0; }

void GameFrame::setLevIndex(unsigned v) {
  if (ctl_) ctl_->lev_index = v;
}

void GameFrame::playSound(const std::string& name, bool loop, std::function<void()> fun) {
  if (ctl_) ctl_->playSound(name, loop, std::move(fun));
}

// ---------------------------------------------------------------------------- the lock

std::shared_ptr<rt::Sprite> GameFrame::lockRect() {
  auto game = gameClip();
  // The position is set only when the rectangle is made: a game clip at (30, 20) puts it at (-30,
  // -20). The covering below is redone at every call.
  if (!mc_lock_) {
    mc_lock_ = std::make_shared<rt::Sprite>();
    mc_lock_->setName("mc_lock");
    // Inside the game clip it begins at the stage's top-left corner.
    if (game) mc_lock_->setPosition(-game->x(), -game->y());
  }
  coverStage(*mc_lock_);
  return mc_lock_;
}

// Being on the display list is the lock state; there is no separate flag. Without a game clip,
// setLock(true) therefore locks nothing.
bool GameFrame::lock() const { return mc_lock_ && mc_lock_->parent(); }

void GameFrame::setLock(bool on) {
  auto rect = lockRect();
  if (on) {
    if (auto game = gameClip()) game->addChild(rect);
  } else if (rect->parent()) {
    rect->removeFromParent();
  }
}

// ----------------------------------------------------------------------- score and clock

std::shared_ptr<rt::TextField> GameFrame::field(std::weak_ptr<rt::TextField>& cache,
                                               const char* name) {
  auto f = cache.lock();
  if (!f) {
    f = MV_4::getClipElementAs<rt::TextField>(name, gameClip().get());
    if (f) {
      // Keeps the text from taking taps meant for the game.
      f->setMouseEnabled(false);
      cache = f;
    }
  }
  return f;
}

std::shared_ptr<rt::TextField> GameFrame::txtScore() { return field(txt_score_, "scoreDisplay"); }
std::shared_ptr<rt::TextField> GameFrame::txtTime() { return field(txt_time_, "timeTxt"); }

void GameFrame::showScore(const std::string& text) {
  if (auto f = txtScore()) f->setText(text);
}

void GameFrame::setTimeNow(int v) {
  time_ = v;
  // A negative time is stored but not shown, so the text stays at its last value.
  if (v >= 0)
    if (auto f = txtTime()) f->setText(std::to_string(v));
}

void GameFrame::startClock() {
  // Without this, a second start would leave two intervals counting down together.
  rt::clearInterval(CheckFrameTime);
  CheckFrameTime = rt::setInterval(*this, kClockMs, &GameFrame::timerFun);
}

void GameFrame::stopClock() { rt::clearInterval(CheckFrameTime); }

void GameFrame::timerFun() {
  // From 3, the third tick shows 0 and then calls timerOverFun. The interval is not stopped here,
  // so until stopClock each further tick calls it again.
  setTimeNow(time_ - 1);
  if (time_ <= 0) timerOverFun();
}

// --------------------------------------------------------------- music, hand-off, close

void GameFrame::startMusic() {
  // Remembered so that GameClose stops the music only if this page started it.
  CheckSound = 1;
  if (ctl_) ctl_->playBGM();
}

void GameFrame::armHandOff() {
  // Arming again restarts the full delay.
  rt::clearTimeout(handOff_);
  handOff_ = rt::setTimeout(*this, kHandOffMs, &GameFrame::toEndPage);
}

void GameFrame::cancelHandOff() { rt::clearTimeout(handOff_); }

bool GameFrame::handOffPending() const {
  return handOff_ != 0 && rt::Runtime::current().timers().active(handOff_);
}

void GameFrame::toEndPage() {
  // Emptied before the jump, which closes this page while the call is still running.
  handOff_ = 0;
  if (ctl_) ctl_->gotoAndStop("end");
}

void GameFrame::clear() {
  stopClock();
  // Leaving the stage with the hand-off still pending must not jump a controller that is
  // gone from view.
  cancelHandOff();
}

void GameFrame::GameClose() {
  stopClock();
  cancelHandOff();
  if (CheckSound == 1 && ctl_) ctl_->stopBGM();
}

}  // namespace shell
