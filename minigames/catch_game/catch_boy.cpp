#include "minigames/catch_game/catch_game.hpp"
#include "minigames/shell/controller.hpp"

namespace catchgame {

namespace {
constexpr const char* kWalkSlot = "inStageFrame";
}

void R826006Boy::init() {
  if (!_mc_skin) return;
  _mc_skin->gotoAndStop("wait");
  scene_->mc_hit = _mc_skin->getChildByName("mc_hit");
}

void R826006Boy::inStage() {
  if (!_mc_skin || !ctl_) return;
  const auto& k = ctl_->constants<CatchConstants>();
  _mc_skin->setX(k.BOY_RIGHT_X);
  speed = -k.BOY_NORMAL_SPEED;
  targetx = k.BOY_RIGHT_STOPX;
  walkSet_ = true;
  resume();
}

void R826006Boy::outStage() {
  if (!_mc_skin || !ctl_) return;
  const auto& k = ctl_->constants<CatchConstants>();
  speed = -k.BOY_NORMAL_SPEED;
  targetx = k.BOY_LEFT_X;
  walkSet_ = true;
  resume();
}

void R826006Boy::pause() {
  // Speed and target are kept, so resume carries the same walk on.
  if (!walkSet_ || !_mc_skin) return;
  _mc_skin->gotoAndStop("wait");
  moving = false;
  _mc_skin->off(rt::Ev::EnterFrame, kWalkSlot);
}

void R826006Boy::resume() {
  if (!walkSet_ || !_mc_skin) return;
  moving = true;
  _mc_skin->gotoAndStop("move");
  _mc_skin->on(rt::Ev::EnterFrame, kWalkSlot, *this, &R826006Boy::inStageFrame);
}

void R826006Boy::setFrame(std::string_view label) {
  if (_mc_skin) _mc_skin->gotoAndStop(label);
}

void R826006Boy::inStageFrame() {
  if (!_mc_skin || !ctl_) return;
  const auto& k = ctl_->constants<CatchConstants>();
  const double x = _mc_skin->x();
  if (x + speed > targetx) {
    _mc_skin->setX(x + speed);
  } else if (targetx == k.BOY_RIGHT_STOPX) {
    _mc_skin->setX(k.BOY_RIGHT_STOPX);
    pause();
    emit(rt::Ev::Complete);
  } else {
    inStage();  // walked off at the left: in again from the right
  }
}

}  // namespace catchgame
