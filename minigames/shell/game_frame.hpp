#pragma once
// The game page base: the page between title and end that runs one game on the controller's
// game clip `mc_game`. It gives the games their input lock, the score, the game clock, the
// music and the hand-off to the end page 1500 ms after the game's final event.
#include <functional>
#include <memory>
#include <string>

#include "minigames/shell/page.hpp"
#include "runtime/clip.hpp"
#include "runtime/display.hpp"
#include "runtime/stage.hpp"
#include "runtime/time.hpp"

namespace shell {

class GameFrame : public Page {
 public:
  static constexpr double kHandOffMs = 1500;
  static constexpr double kClockMs = 1000;

  ~GameFrame() override;
  void clear() override;
  std::string className() const override;
  // The host leaves while the game page is shown: stop the clock, a pending hand-off and
  // the music (the games add their own intervals).
  virtual void GameClose();

  // The input lock inside the game clip: an invisible rectangle over the stage on top.
  bool lock() const;
  void setLock(bool on);
  rt::Stage& MStage() const;
  void playSound(const std::string& name, bool loop = false, std::function<void()> fun = {});

  unsigned lev_index() const;
  void setLevIndex(unsigned v);
  int time_now() const { return time_; }
  void setTimeNow(int v);
  void initTime(int n) { setTimeNow(n); }

  int CheckSound = 0;
  rt::TimerId CheckFrameTime = 0;

  // The game clip, looked up afresh each time.
  rt::ClipPtr gameClip() const;

 protected:
  std::shared_ptr<rt::TextField> txtScore();
  std::shared_ptr<rt::TextField> txtTime();
  void showScore(const std::string& text);
  // The game clock: every second time_now falls by one; at 0 or less timerOverFun runs.
  void startClock();
  void stopClock();
  virtual void timerFun();
  virtual void timerOverFun() {}
  // Marks the music as the page's and starts it.
  void startMusic();
  // The final event: after 1500 ms the controller goes to the end page.
  void armHandOff();
  void cancelHandOff();
  bool handOffPending() const;
  void toEndPage();

 private:
  std::shared_ptr<rt::TextField> field(std::weak_ptr<rt::TextField>& cache, const char* name);
  std::shared_ptr<rt::Sprite> lockRect();

  int time_ = 0;
  rt::TimerId handOff_ = 0;
  std::shared_ptr<rt::Sprite> mc_lock_;
  std::weak_ptr<rt::TextField> txt_score_, txt_time_;
};

}  // namespace shell
