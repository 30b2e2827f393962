#pragma once
// A short tap game on the game page base, for the modules whose own game is still to come:
// tap every target in the game clip ("target_0", "target_1", ...) before the clock runs out.
// Each target scores one; the game ends when all are tapped or the time is up.
#include <vector>

#include "minigames/shell/game_frame.hpp"

namespace shell {

class TapGame : public GameFrame {
 public:
  static constexpr int kSeconds = 30;
  void init() override;
  void clear() override;
  void GameClose() override;

  std::vector<rt::ClipPtr> targets;
  bool game_over = false;

 protected:
  void timerOverFun() override;

 private:
  void hitFun(rt::Event& e);
  void gameOver(const char* sound);
};

}  // namespace shell
