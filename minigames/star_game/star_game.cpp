// The star game page: stars every 400 ms from a shuffle bag, the monkey's jump charged on
// the power meter, catching by the diving shadow's drawn shape, bonus seconds, time up.
#include <algorithm>

#include "minigames/shell/controller.hpp"
#include "minigames/star_game/star_game.hpp"
#include "runtime/random.hpp"
#include "runtime/runtime.hpp"

namespace stars {

// Clears the star interval here as well, so it is gone even when neither clear() nor GameClose()
// ran before the page was released.
R826007GameFrame::~R826007GameFrame() { rt::clearInterval(CheckshowTime); }

// ---------------------------------------------------------------------------- start

void R826007GameFrame::init() {
  setLevIndex(0);  // the score text keeps the artwork's until the first catch
  if (auto game = gameClip()) {
    if (auto skin = shell::MV_4::getClipElementAs<rt::Clip>("mc_power", game.get())) {
      mc_power = std::make_shared<R826007Power>();
      mc_power->sInit(*ctl_, skin);
    }
  }
  setEventListen();
  initTime(static_cast<int>(k().TIME));
  setLevel();
  exposeFields();
  startMusic();
}

void R826007GameFrame::exposeFields() {
  auto game = gameClip();
  if (!game) return;
  // Read by play scripts and tests on the clip the page drives.
  std::weak_ptr<R826007GameFrame> self = std::static_pointer_cast<R826007GameFrame>(shared_from_this());
  // Wraps a reader so that it holds the page only weakly: the game clip can keep these fields
  // without keeping the page alive, and a read after the page has gone gives an empty value.
  auto field = [self](auto get) {
    return [self, get] {
      auto p = self.lock();
      return p ? rt::Value(get(*p)) : rt::Value();
    };
  };
  game->expose("game_over", field([](R826007GameFrame& p) { return p.game_over; }));
  game->expose("time_now", field([](R826007GameFrame& p) { return double(p.time_now()); }));
  game->expose("catchable", field([](R826007GameFrame& p) { return double(p.vec_star.size()); }));
  game->expose("lock", field([](R826007GameFrame& p) { return p.lock(); }));
}

// Builds the monkey on first use and caches it. Without a controller, a game clip or "mc_monkey"
// it returns nullptr and caches nothing, so a later call tries again. A missing "mc_shadow" is
// passed on as null, which is why monkeyOpenFun tests the shadow before using it.
std::shared_ptr<R826007Monkey> R826007GameFrame::monkey() {
  if (mc_money || !ctl_) return mc_money;
  auto game = gameClip();
  auto skin = game ? shell::MV_4::getClipElementAs<rt::Clip>("mc_monkey", game.get()) : nullptr;
  if (!skin) return nullptr;
  auto shadow = shell::MV_4::getClipElementAs<rt::Clip>("mc_shadow", game.get());
  mc_money = std::make_shared<R826007Monkey>();
  mc_money->sInit(*ctl_, skin);
  mc_money->cInit(shadow);
  return mc_money;
}

void R826007GameFrame::setEventListen() {
  startClock();
  // Dropping any earlier interval first keeps a second call from leaving two running and doubling
  // the stars. SHOW_TIME is in seconds: 0.4 * 1000 gives 400 ms.
  rt::clearInterval(CheckshowTime);
  CheckshowTime = rt::setInterval(*this, k().SHOW_TIME * 1000, &R826007GameFrame::showTimerFun);
  if (auto m = monkey()) {
    m->on(rt::Ev::Complete, "monkeyCompleteFun", *this, &R826007GameFrame::monkeyCompleteFun);
    m->on(rt::Ev::Open, "monkeyOpenFun", *this, &R826007GameFrame::monkeyOpenFun);
    m->on(rt::Ev::PointerDown, "mouseDownFun", *this, &R826007GameFrame::mouseDownFun);
  }
}

void R826007GameFrame::clearEventListen() {
  stopClock();
  rt::clearInterval(CheckshowTime);
  // Tests the member instead of calling monkey(), which would build a monkey just to take its
  // listeners off. The slot names must match those used in setEventListen.
  if (mc_money) {
    mc_money->off(rt::Ev::Complete, "monkeyCompleteFun");
    mc_money->off(rt::Ev::Open, "monkeyOpenFun");
    mc_money->off(rt::Ev::PointerDown, "mouseDownFun");
  }
  // Attached by mouseDownFun, so it is still there if the game ends while the meter is being
  // charged.
  MStage().off(rt::Ev::PointerUp, "mouseUpFun");
}

void R826007GameFrame::setLevel() {
  // The first star comes at once instead of after the first interval.
  addStar();
  if (auto m = monkey()) m->startFollow();
  setLock(false);
}

// ----------------------------------------------------------------------------- stars

unsigned R826007GameFrame::getFrame() {
  // Draws without putting back and refills only when empty, so with the default QUE each ten draws
  // hold eight 1s, one 0 and one 2, in random order.
  if (arr_que.empty()) arr_que = k().QUE;
  if (arr_que.empty()) return 1;
  return rt::takeRandom(arr_que);
}

void R826007GameFrame::addStar() {
  auto game = gameClip();
  if (!ctl_ || !game) return;
  auto star = std::dynamic_pointer_cast<R826007Star>(ctl_->getStar());
  if (!star) return;
  if (!star->content()) {
    // No star symbol to make one from: the look-up failed (and logged) once; keeping the
    // empty star in the pool spares every later star the same failing look-up.
    ctl_->recycleStar(star);
    return;
  }
  // The listeners go on before show(), so no event of the star's run is missed. deleteStar takes
  // the same three off again.
  star->on(rt::Ev::Complete, "starCompleteFun", *this, &R826007GameFrame::starCompleteFun);
  star->on(rt::Ev::Open, "starOpenFun", *this, &R826007GameFrame::starOpenFun);
  star->on(rt::Ev::Close, "starCloseFun", *this, &R826007GameFrame::starCloseFun);
  star->setType(getFrame());
  game->addChild(star);
  star->show();
  // A type 2 star can be caught from the moment it is shown. The others wait in fading_in_ until
  // their Open event, when starOpenFun moves them to vec_star.
  if (star->type() == 2)
    vec_star.push_back(star);
  else
    fading_in_.push_back(star);
}

void R826007GameFrame::starOpenFun(rt::Event& e) {
  auto* s = e.current<R826007Star>();
  if (!s) return;
  // Takes shared ownership from the event's raw pointer, so the star stays alive while it changes
  // lists.
  auto star = std::static_pointer_cast<R826007Star>(s->shared_from_this());
  std::erase(fading_in_, star);
  vec_star.push_back(star);
  star->startTime();
}

void R826007GameFrame::starCompleteFun(rt::Event& e) {
  auto* s = e.current<R826007Star>();
  if (!s) return;
  auto star = std::static_pointer_cast<R826007Star>(s->shared_from_this());
  // A star that ends uncaught may be in either list, so it is erased from both before it goes back
  // to the pool.
  std::erase(vec_star, star);
  std::erase(fading_in_, star);
  deleteStar(star);
}

// Strips the page's listeners and returns the star to the pool. It does not touch vec_star or
// fading_in_: the caller must have removed the star from them, or the page would go on treating a
// pooled star as its own.
void R826007GameFrame::deleteStar(const std::shared_ptr<R826007Star>& star) {
  if (!star) return;
  star->off(rt::Ev::Complete, "starCompleteFun");
  star->off(rt::Ev::Open, "starOpenFun");
  star->off(rt::Ev::Close, "starCloseFun");
  if (ctl_) ctl_->recycleStar(star);
}

void R826007GameFrame::clearStar() {
  // The list is moved out first, so nothing that runs during deleteStar can change the one being
  // walked. These stars are not paused here, because clear() runs pause() before this.
  auto stars = std::move(vec_star);
  vec_star.clear();
  for (const auto& s : stars) deleteStar(s);
  // Stars still fading in at the end go back too, so none is left mid-fade on a game clip
  // that is about to leave the display.
  auto fading = std::move(fading_in_);
  fading_in_.clear();
  for (const auto& s : fading) {
    s->pause();
    deleteStar(s);
  }
}

// ---------------------------------------------------------------------- power and jump

void R826007GameFrame::mouseDownFun() {
  auto m = monkey();
  if (!m || game_over) return;
  if (mc_power) {
    placeMeter(*m);
    playSound("s_click");
    mc_power->show();
  } else {
    playSound("s_click");
  }
  m->stopFollow();
  // The release is followed on the stage because the finger may be lifted away from the monkey.
  // The listener serves one press: mouseUpFun removes it.
  MStage().on(rt::Ev::PointerUp, "mouseUpFun", *this, &R826007GameFrame::mouseUpFun);
}

// Centres the meter on the monkey, then pushes it back onto the stage. A monkey at x 100 and 80
// wide puts it at 140.
void R826007GameFrame::placeMeter(const rt::DisplayObject& monkey) {
  mc_power->setX(monkey.x() + monkey.width() / 2);
  // The monkey may stand partly off the stage; its meter stays whole on it.
  const rt::Rect r = mc_power->getBounds(nullptr);
  // The shift is in stage units: a left edge at -30 gives 30, a right edge 16 past the stage width
  // gives -16, and a meter that fits gives 0. If both edges stick out, the left one decides.
  const double shift = r.left() < 0 ? -r.left() : std::min(0.0, MStage().stageWidth() - r.right());
  if (shift == 0 || !mc_power->parent()) return;
  const auto* parent = mc_power->parent();
  // Converts a distance, not a position: subtracting the converted origin cancels the parent's
  // offset and leaves its scale. Under a parent drawn at double size, a shift of 30 becomes 15.
  const double local = parent->globalToLocal({shift, 0}).x - parent->globalToLocal({0, 0}).x;
  mc_power->setX(mc_power->x() + local);
}

void R826007GameFrame::mouseUpFun() {
  auto game = gameClip();
  if (!game || !game->onStage()) return;
  MStage().off(rt::Ev::PointerUp, "mouseUpFun");
  setLock(true);  // no press reaches the monkey until the dive has ended
  double fill = 0;
  if (mc_power) {
    mc_power->hide();
    fill = mc_power->power();
  }
  // The fill scales the jump: a half-full meter gives 0.5 * 50 = 25. Without a meter the fill
  // stays 0 and the monkey still gets its jump call.
  if (!game_over)
    if (auto m = monkey()) m->jump(fill * k().MAX_POWER);
}

// ----------------------------------------------------------------------------- catching

void R826007GameFrame::monkeyOpenFun() {
  if (game_over || !mc_money || !mc_money->shadow()) return;
  auto game = gameClip();
  if (!game) return;
  const auto& shadow = *mc_money->shadow();
  unsigned count = 0;
  bool flash = false;
  // Walks from the newest star down so that erasing entry i does not move those still to be
  // visited. The test comes before the decrement, so the unsigned index ends cleanly after 0.
  for (size_t i = vec_star.size(); i-- > 0;) {
    auto star = vec_star[i];
    // Star positions are relative to the game clip, so the clip's position is added before
    // testing. Only the star's origin is tested, not its outline.
    if (!shadow.hitTestPoint(star->x() + game->x(), star->y() + game->y(), true)) continue;
    // Runs on each frame of the dive, so a caught star must leave the list at once or the next
    // frame would count it again.
    vec_star.erase(vec_star.begin() + static_cast<std::ptrdiff_t>(i));
    star->pause();
    if (star->type() == 1) {
      ++count;
    } else {
      setTimeNow(time_now() + static_cast<int>(k().ADD_TIME));
      flash = true;
    }
    deleteStar(star);
  }
  if (flash) playSound("s_flash");
  // Stars caught in the same frame are scored together: with the index at 4, three of them play
  // one sound and move it to 7.
  if (count > 0) {
    playSound("s_right");
    setLevIndex(lev_index() + count);
    showScore(shell::MV_4::getScore(lev_index()));
  }
}

void R826007GameFrame::monkeyCompleteFun() {
  if (game_over) return;
  // Undoes the lock set by mouseUpFun, so the next press can charge a jump. After time up the
  // early return above leaves it locked.
  setLock(false);
  playSound("s_out");
  if (mc_money) mc_money->startFollow();
}

// --------------------------------------------------------------------------- the end

void R826007GameFrame::timerOverFun() {
  // Set before the clean-up, since the pointer and monkey handlers check it and must not start a
  // jump, score or unlock from here on.
  game_over = true;
  setLock(true);
  feedTimeOver();
}

void R826007GameFrame::feedTimeOver() {
  clear();
  playSound("s_flash");
  armHandOff();
}

// Halts only the catchable stars and the monkey's following. A jump or dive under way is stopped
// separately in clear(), and fading stars in clearStar().
void R826007GameFrame::pause() {
  for (const auto& s : vec_star) s->pause();
  if (mc_money) mc_money->stopFollow();
}

void R826007GameFrame::clear() {
  GameFrame::clear();
  // Comes before the stars are collected: an interval still running could add a new one after
  // clearStar() had emptied the lists.
  clearEventListen();
  pause();
  if (mc_money) mc_money->pause();
  // A meter still held at the end stops and goes.
  if (mc_power) mc_power->hide();
  clearStar();
  if (mc_money) mc_money->stopFollow();
}

void R826007GameFrame::GameClose() {
  rt::clearInterval(CheckshowTime);
  GameFrame::GameClose();
}

}  // namespace stars
