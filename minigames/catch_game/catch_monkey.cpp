#include <algorithm>
#include <cmath>

#include "minigames/catch_game/catch_game.hpp"
#include "minigames/shell/controller.hpp"

namespace catchgame {

namespace {
constexpr const char* kMotionSlot = "enterFrameFun";
constexpr const char* kTimerSlot = "monkeytimerFun";
constexpr const char* kItemSlot = "itemCompleteFun";
}  // namespace

// ------------------------------------------------------------------------------ monkey

void R826006Monkey::init() {
  if (_mc_skin) {
    auto item = _mc_skin->child<rt::Clip>("mc_item");
    auto tail = _mc_skin->getChildByName("mc_tail");
    if (item) {
      item->setMouseEnabled(false);
      item->setMouseChildren(false);
      item->gotoAndStop(1);
      // The catch animation runs to the item's last frame, whatever its length, and ends
      // there. Set here rather than by a class bound to each monkey's symbol, so a monkey
      // added to the artwork behaves like the others.
      if (const int last = item->totalFrames(); last > 1) {
        rt::Clip* clip = item.get();  // the script lives in the clip: no reference cycle
        item->addFrameScript(last, [clip] {
          clip->stop();
          clip->emit(rt::Ev::Complete);
        });
      }
    }
    if (tail) {
      tail->setMouseEnabled(false);
      init_h = tail->height();
      tail_y = tail->y();
    }
    item_ = item;
    tail_ = tail;
    init_y = _mc_skin->y();
  }
  monkey_timer = std::make_shared<rt::Timer>(kReadyMs);
  monkey_timer->on(rt::Ev::Timer, kTimerSlot, *this, &R826006Monkey::monkeytimerFun);
}

void R826006Monkey::playDown() {
  setFace("ready");
  // Picked again before its last drop came (the bag refilled just then): the warning it
  // shows now gets its full 3000 ms, so no monkey ever drops without one.
  if (!monkey_timer) return;
  monkey_timer->reset();
  monkey_timer->start();
}

void R826006Monkey::monkeytimerFun() {
  monkey_timer->reset();
  initDown();
}

void R826006Monkey::initDown() {
  if (!_mc_skin || !ctl_) return;
  const auto& k = ctl_->constants<CatchConstants>();
  const unsigned level = ctl_->lev_index;
  speed = k.SPEED + std::min(level, k.MAX_SPEED_LEV) * k.ADD_SPEED;
  power = k.POWER.empty() ? 1 : k.POWER[std::min<size_t>(level, k.POWER.size() - 1)];
  if (auto item = this->item()) item->gotoAndStop(1);
  _mc_skin->on(rt::Ev::EnterFrame, kMotionSlot, *this, &R826006Monkey::enterFrameFun);
}

bool R826006Monkey::dropping() const {
  return _mc_skin && _mc_skin->has(rt::Ev::EnterFrame, kMotionSlot);
}

void R826006Monkey::enterFrameFun() {
  if (!_mc_skin || !ctl_) return;
  const auto& k = ctl_->constants<CatchConstants>();
  double y = _mc_skin->y() + speed;
  _mc_skin->setY(y);
  const double d = init_y - y;  // positive above the rest height
  if (d > 0)
    speed += d / k.ADD_POWER;
  else if (y > k.LINE)
    speed += d / k.MAX_POWER;
  else
    speed += d / power;
  if (over)
    speed *= 0.7;
  else
    speed *= speed > 0 ? 0.99 : 0.92;

  // The tail's upper end stays where it was drawn.
  if (auto tail = this->tail()) {
    if (d < 0) {
      tail->setHeight(init_h + std::abs(d));
      tail->setY(tail_y + d);
    } else {
      const double h = std::abs(init_h - d);
      tail->setHeight(h);
      tail->setY(tail_y + (d > init_h ? d - h : d));
    }
  }

  if (!over && checkHit()) {
    auto keep = selfAs<R826006Monkey>();  // the page may let go of its monkeys on the catch
    if (auto item = this->item()) {
      item->gotoAndPlay("get");
      item->on(rt::Ev::Complete, kItemSlot, *this, &R826006Monkey::itemCompleteFun);
    }
    emit(rt::Ev::Complete);
    pause();
    playBack();
    if (monkey_timer) {
      monkey_timer->stop();
      monkey_timer->off(rt::Ev::Timer, kTimerSlot);
    }
  }
}

bool R826006Monkey::checkHit() const {
  if (!_mc_skin || !ctl_) return false;
  auto hit = scene_->mc_hit.lock();
  const rt::DisplayObject* boy = hit ? hit->parent() : nullptr;
  if (!boy) return false;
  const double left = hit->x() + boy->x(), top = hit->y() + boy->y();
  const double x = _mc_skin->x(), y = _mc_skin->y();
  return x > left && x < left + hit->width() && y > top && y < top + hit->height();
}

void R826006Monkey::setFace(std::string_view label) {
  if (auto item = this->item()) item->gotoAndStop(label);
}

void R826006Monkey::playBack() {
  over = true;
  speed = 0;
  if (monkey_timer && monkey_timer->running()) {
    monkey_timer->reset();
    // A cancelled drop takes its warning away: no "ready" face after the game is over.
    if (auto item = this->item(); item && item->currentFrameLabel() == "ready") item->gotoAndStop(1);
  }
}

void R826006Monkey::pause() {
  if (_mc_skin) _mc_skin->off(rt::Ev::EnterFrame, kMotionSlot);
}

void R826006Monkey::itemCompleteFun() {
  if (auto item = this->item()) item->off(rt::Ev::Complete, kItemSlot);
  emit(rt::Ev::Change);
}

}  // namespace catchgame
