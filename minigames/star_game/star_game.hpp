#pragma once
// Module 7's star game: a monkey follows the finger, charges its jump on a power meter and,
// when it lands, its shadow dives and catches the stars it touches. Twinkling stars score,
// flying stars add seconds to the clock. The page and its three actors.
#include <memory>
#include <vector>

#include "minigames/shell/actor.hpp"
#include "minigames/shell/controller.hpp"
#include "minigames/shell/game_frame.hpp"
#include "minigames/star_game/star_module.hpp"
#include "runtime/time.hpp"

namespace stars {

// The game's tuning as the controller hands it over; the module's own before there is one.
inline const StarConstants& constantsFrom(const shell::MV_4* controller) {
  return controller ? controller->constants<StarConstants>() : tuning();
}

// The monkey around the game clip's "mc_monkey", with "mc_shadow" as its shadow. Dispatches
// Open on every frame of the shadow's dive and Complete when the shadow is back at rest.
class R826007Monkey : public shell::Actor {
 public:
  R826007Monkey();
  void cInit(rt::ClipPtr shadow);
  void startFollow();
  void stopFollow();
  void jump(double p);
  void pause();  // stops a jump or dive where it is
  const rt::ClipPtr& shadow() const { return mc_shadow; }

  double scale = 1;
  rt::Point init_y;  // x: the monkey's rest y; y: the shadow's rest y
  double power = 0, speed = 0, g = 0;
  bool fly = false;  // false while it jumps, true while the shadow dives

 private:
  void followFun();
  void jumpFun();
  void skinTo(const char* label);
  const StarConstants& k() const { return constantsFrom(ctl_); }
  rt::ClipPtr mc_shadow;
};

// The power meter around "mc_power": frames 1..N from emptiest to full, stepped up and
// down every 1000/30 ms while shown.
class R826007Power : public shell::Actor {
 public:
  static constexpr double kStepMs = 1000.0 / 30;
  R826007Power();
  void init() override;
  void show();
  void hide();  // the frame stays, so the fill can still be read
  double power() const;  // current frame / N, in (0, 1]
  bool up = true;

 private:
  void powertimerFun();
  std::shared_ptr<rt::Timer> power_timer;
};

// A star around a new "R826007_star": frame 1 twinkles (fades in, lives, fades out),
// frame 2 flies across. Open: fully shown; Close: life over; Complete: gone or arrived.
class R826007Star : public shell::Actor {
 public:
  R826007Star();
  void init() override;
  unsigned type() const;
  void setType(unsigned t);  // frame, then setInit
  void setInit();
  void show();
  void hide();
  void startTime();
  void pause();
  void resume();

  rt::ColorTransform color{0.4, 0.4, 0.4, 1, 30, 30, 30, 0};
  rt::Point target;
  double speed = 0;
  double target_alpha = 1, alpha_speed = 0;
  std::shared_ptr<rt::Timer> star_timer;

 private:
  enum class Fun { None, Fade, Flight };
  void attach(Fun f);
  void fadeFun();
  void flightFun();
  void startimerFun();
  const StarConstants& k() const { return constantsFrom(ctl_); }
  Fun fun = Fun::None;
};

class R826007GameFrame : public shell::GameFrame {
 public:
  ~R826007GameFrame() override;
  void init() override;
  void clear() override;
  void GameClose() override;

  void setLevel();
  unsigned getFrame();
  void showTimerFun() { addStar(); }
  void addStar();
  void deleteStar(const std::shared_ptr<R826007Star>& star);
  void clearStar();
  void feedTimeOver();
  void pause();
  void setEventListen();
  void clearEventListen();
  std::shared_ptr<R826007Monkey> monkey();

  std::vector<std::shared_ptr<R826007Star>> vec_star;  // catchable, newest last
  std::vector<unsigned> arr_que;
  std::shared_ptr<R826007Monkey> mc_money;
  std::shared_ptr<R826007Power> mc_power;
  rt::TimerId CheckshowTime = 0;
  bool game_over = false;

 protected:
  void timerOverFun() override;

 private:
  void starOpenFun(rt::Event& e);
  void starCloseFun(rt::Event&) {}
  void starCompleteFun(rt::Event& e);
  void mouseDownFun();
  void placeMeter(const rt::DisplayObject& monkey);
  void mouseUpFun();
  void monkeyOpenFun();
  void monkeyCompleteFun();
  void exposeFields();
  const StarConstants& k() const { return constantsFrom(ctl_); }
  // Stars shown but still fading in: not catchable yet, but the page's until it ends.
  std::vector<std::shared_ptr<R826007Star>> fading_in_;
};

}  // namespace stars
