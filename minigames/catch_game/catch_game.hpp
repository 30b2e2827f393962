#pragma once
// Module 6's game: a boy crosses the scene from right to left beneath a row of monkeys that
// drop on stretchy tails. Each crossing scores one and makes the monkeys faster; the game
// ends when a dropping monkey catches the boy.
//
// The page drives the game clip `mc_game`: the boy "mc_boy_", the monkeys "mc_item_0",
// "mc_item_1", ... (as many as the artwork holds), the score "scoreDisplay" and the unused
// "btn_speed". All positions are in the game clip; the tuning is CatchConstants
// (catch_module.hpp).
#include <memory>
#include <string_view>
#include <vector>

#include "minigames/catch_game/catch_module.hpp"
#include "minigames/shell/actor.hpp"
#include "minigames/shell/game_frame.hpp"
#include "runtime/clip.hpp"
#include "runtime/time.hpp"

namespace catchgame {

// What the boy and the monkeys of one page share: the boy's hit rectangle "mc_hit", which
// the boy publishes and the monkeys catch him by.
struct CatchScene {
  std::weak_ptr<rt::DisplayObject> mc_hit;
};

// The boy: walks in from the right to x 440, walks off to the left after a crossing and
// comes in again; signals Complete when he has arrived at 440. Publishes his hit rectangle
// "mc_hit" on the scene.
class R826006Boy : public shell::Actor {
 public:
  explicit R826006Boy(std::shared_ptr<CatchScene> scene) : scene_(std::move(scene)) {}
  void init() override;
  void inStage();
  void outStage();
  void pause();
  void resume();
  void setFrame(std::string_view label);

  double speed = 0;
  double targetx = 0;
  bool moving = false;
  bool hasWalk() const { return walkSet_; }

 private:
  void inStageFrame();
  std::shared_ptr<CatchScene> scene_;
  bool walkSet_ = false;  // a walk has been set up (inStage or outStage)
};

// A monkey hanging on its tail: shows its "ready" face, 3000 ms later drops, bounces on its
// tail and settles. Signals Complete when it catches the boy and Change when its catch
// animation has ended. Its faces clip "mc_item": frame 1 the idle face, "ready", "left" and
// "right" still faces, "get" the catch animation, which stops on the clip's last frame.
class R826006Monkey : public shell::Actor {
 public:
  static constexpr double kReadyMs = 3000;
  explicit R826006Monkey(std::shared_ptr<CatchScene> scene) : scene_(std::move(scene)) {}
  void init() override;
  void playDown();
  void initDown();
  bool checkHit() const;
  void setFace(std::string_view label);
  void playBack();
  void pause();

  double init_y = 0, init_h = 0, tail_y = 0;
  double speed = 0;
  double power = 0;
  bool over = false;
  std::shared_ptr<rt::Timer> monkey_timer;

  rt::ClipPtr item() const { return item_.lock(); }
  std::shared_ptr<rt::DisplayObject> tail() const { return tail_.lock(); }
  bool dropping() const;

 private:
  void monkeytimerFun();
  void enterFrameFun();
  void itemCompleteFun();
  std::shared_ptr<CatchScene> scene_;
  std::weak_ptr<rt::Clip> item_;
  std::weak_ptr<rt::DisplayObject> tail_;
};

// The catch game page.
class R826006GameFrame : public shell::GameFrame {
 public:
  static constexpr double kDropMs = 3000;
  ~R826006GameFrame() override;
  void init() override;
  void clear() override;
  void GameClose() override;

  void nextQue();
  void downTimerFun();
  void setBoyMove();
  void stopBoyMove();
  void stopPress();
  void pause();
  void setEventListen();
  void clearEventListen();

  std::vector<std::shared_ptr<R826006Monkey>> vec_monkey;
  std::vector<std::shared_ptr<R826006Monkey>> arr_monkey;  // the shuffle bag
  std::shared_ptr<R826006Boy> mc_boy;
  rt::TimerId CheckdownTime = 0;
  bool handOffPending() const { return GameFrame::handOffPending(); }
  CatchScene& scene() { return *scene_; }

 private:
  void buildActors();
  rt::ClipPtr boySkin() const { return mc_boy ? mc_boy->content() : nullptr; }
  void boyCompleteFun();
  void stageDownFun(rt::Event& e);
  void boyMoveFun();
  void stageUpFun();
  void crossing();
  void monkeyCompleteFun();
  void monkeyChangeFun(rt::Event& e);
  std::shared_ptr<CatchScene> scene_ = std::make_shared<CatchScene>();
  bool built_ = false;
};

}  // namespace catchgame
