#include <cmath>
#include <string>

#include "minigames/catch_game/catch_game.hpp"
#include "minigames/shell/controller.hpp"
#include "runtime/random.hpp"
#include "runtime/runtime.hpp"

namespace catchgame {

namespace {
// Stage listeners are shared with whatever else listens there: slots of our own.
constexpr const char* kPressSlot = "R826006.stageDownFun";
constexpr const char* kReleaseSlot = "R826006.stageUpFun";
constexpr const char* kFollowSlot = "R826006.boyMoveFun";
constexpr const char* kArrivalSlot = "boyCompleteFun";
constexpr const char* kCatchSlot = "monkeyCompleteFun";
constexpr const char* kCatchEndSlot = "monkeyChangeFun";
}  // namespace

// The interval calls into this page, so it must not outlast it.
R826006GameFrame::~R826006GameFrame() { rt::clearInterval(CheckdownTime); }

// ------------------------------------------------------------------------------- start

void R826006GameFrame::init() {
  setLevIndex(0);
  showScore("0");
  // Builds the actors and listens for the boy's arrival, so it has to come before nextQue sends
  // him in.
  setEventListen();
  if (auto game = gameClip())
    if (auto speedBtn = game->getChildByName("btn_speed")) speedBtn->setVisible(false);
  nextQue();
  startMusic();
}

void R826006GameFrame::buildActors() {
  if (built_ || !ctl_) return;
  built_ = true;
  auto game = gameClip();
  if (!game) return;
  if (auto skin = shell::MV_4::getClipElementAs<rt::Clip>("mc_boy_", game.get())) {
    mc_boy = std::make_shared<R826006Boy>(scene_);
    mc_boy->sInit(*ctl_, skin);
  }
  for (int i = 0;; ++i) {
    auto skin = shell::MV_4::getClipElementAs<rt::Clip>("mc_item_" + std::to_string(i), game.get());
    if (!skin) break;
    auto monkey = std::make_shared<R826006Monkey>(scene_);
    monkey->sInit(*ctl_, skin);
    vec_monkey.push_back(monkey);
  }
}

void R826006GameFrame::setEventListen() {
  buildActors();
  rt::clearInterval(CheckdownTime);
  CheckdownTime = rt::setInterval(*this, kDropMs, &R826006GameFrame::downTimerFun);
  if (mc_boy) mc_boy->on(rt::Ev::Complete, kArrivalSlot, *this, &R826006GameFrame::boyCompleteFun);
  for (const auto& m : vec_monkey) {
    m->on(rt::Ev::Complete, kCatchSlot, *this, &R826006GameFrame::monkeyCompleteFun);
    m->on(rt::Ev::Change, kCatchEndSlot, *this, &R826006GameFrame::monkeyChangeFun);
  }
}

void R826006GameFrame::clearEventListen() {
  rt::clearInterval(CheckdownTime);
  if (mc_boy) mc_boy->off(rt::Ev::Complete, kArrivalSlot);
  for (const auto& m : vec_monkey) {
    m->off(rt::Ev::Complete, kCatchSlot);
    m->off(rt::Ev::Change, kCatchEndSlot);
  }
}

void R826006GameFrame::nextQue() {
  // Steering stays locked while he walks in; boyCompleteFun opens it.
  setLock(true);
  if (mc_boy) mc_boy->inStage();
}

// --------------------------------------------------------------------------- the drops

void R826006GameFrame::downTimerFun() {
  // A game clip without monkeys has nothing to drop.
  if (vec_monkey.empty()) return;
  // The bag is refilled only when empty, so with four monkeys each gets its turn within four ticks
  // before a new round of picks begins.
  if (arr_monkey.empty()) arr_monkey = vec_monkey;
  if (auto monkey = rt::takeRandom(arr_monkey)) monkey->playDown();
}

// ---------------------------------------------------------------------------- steering

void R826006GameFrame::boyCompleteFun() {
  setLock(false);
  setBoyMove();
}

void R826006GameFrame::setBoyMove() {
  MStage().on(rt::Ev::PointerDown, kPressSlot, *this, &R826006GameFrame::stageDownFun);
}

void R826006GameFrame::stopBoyMove() {
  auto& stage = MStage();
  // Ends a press in progress too: after the next arrival the player has to press anew.
  if (auto skin = boySkin()) skin->off(rt::Ev::EnterFrame, kFollowSlot);
  stage.off(rt::Ev::PointerUp, kReleaseSlot);
  stage.off(rt::Ev::PointerDown, kPressSlot);
}

void R826006GameFrame::stageDownFun(rt::Event& e) {
  e.stopPropagation();
  // Following runs on frames, not on pointer moves, so he keeps walking towards a finger that is
  // held still.
  if (auto skin = boySkin()) skin->on(rt::Ev::EnterFrame, kFollowSlot, *this, &R826006GameFrame::boyMoveFun);
  MStage().on(rt::Ev::PointerUp, kReleaseSlot, *this, &R826006GameFrame::stageUpFun);
}

void R826006GameFrame::boyMoveFun() {
  if (lock() || !ctl_) return;
  auto skin = boySkin();
  auto game = gameClip();
  if (!skin || !game) return;
  const auto& k = ctl_->constants<CatchConstants>();
  const auto& stage = MStage();
  double target = game->globalToLocal({stage.mouseX(), stage.mouseY()}).x;
  if (target > k.BOY_RIGHT_STOPX) target = k.BOY_RIGHT_STOPX;
  const double x = skin->x();
  const double step = target > x ? k.BOY_NORMAL_SPEED : -k.BOY_NORMAL_SPEED;
  if (std::abs(target - x) > k.BOY_NORMAL_SPEED) {
    skin->setX(x + step);
    skin->gotoAndStop("move");
    if (skin->x() <= k.BOY_LEFT_STARTX) crossing();
  } else {
    skin->setX(target);
    skin->gotoAndStop("wait");
  }
}

void R826006GameFrame::stageUpFun() {
  auto& stage = MStage();
  auto skin = boySkin();
  // The press listener stays, unlike in stopBoyMove, so the next press steers again.
  if (skin) skin->off(rt::Ev::EnterFrame, kFollowSlot);
  stage.off(rt::Ev::PointerUp, kReleaseSlot);
  if (skin) skin->gotoAndStop("wait");
}

void R826006GameFrame::crossing() {
  // Steering goes first, or the pointer and his own walk would both move him.
  stopBoyMove();
  mc_boy->outStage();
  playSound("s_get");
  // Monkeys read the level when a drop begins, so one already falling keeps its speed.
  setLevIndex(lev_index() + 1);
  showScore(std::to_string(lev_index()));
}

// ------------------------------------------------------------------------------ caught

void R826006GameFrame::pause() {
  rt::clearInterval(CheckdownTime);
  // playBack marks each monkey as over, which rules out a second catch, and cancels waiting drops.
  // Those in mid-drop keep their motion and swing back to rest.
  for (const auto& m : vec_monkey) m->playBack();
  stopBoyMove();
}

void R826006GameFrame::stopPress() {
  // A catch can also come during his own walk, which stopBoyMove does not end.
  if (mc_boy) mc_boy->pause();
}

void R826006GameFrame::monkeyCompleteFun() {
  pause();
  stopPress();
  setLock(true);
  playSound("s_out");
  // Comes last because the boy's pause sets the "wait" face.
  if (mc_boy) mc_boy->setFrame("lose");
}

void R826006GameFrame::monkeyChangeFun(rt::Event& e) {
  auto* catcher = e.current<R826006Monkey>();
  if (mc_boy) mc_boy->setFrame("end");
  playSound("s_bad");
  if (catcher && catcher->content()) {
    const double cx = catcher->content()->x();
    for (const auto& m : vec_monkey) {
      if (m.get() == catcher || !m->content()) continue;
      // The others look towards the catcher: with it at 300, a monkey at 450 shows "left" and one
      // at 150 "right".
      m->setFace(m->content()->x() > cx ? "left" : "right");
    }
  }
  armHandOff();  // feedTimeOver: the end page, 1500 ms later
}

// ------------------------------------------------------------------------------- close

void R826006GameFrame::clear() {
  // The stage listeners and the interval are this page's own, so they are released here before the
  // base class clears.
  pause();
  clearEventListen();
  GameFrame::clear();
}

void R826006GameFrame::GameClose() {
  rt::clearInterval(CheckdownTime);
  clear();
  GameFrame::GameClose();
}

}  // namespace catchgame
