/*
 * Runs a tap game on the game page base. init collects the targets and starts the clock, and each
 * accepted tap hides one target and raises the level index, which serves as the score. The last
 * tap and the time-out both end in gameOver, which locks input and arms the hand-off.
 */
#include "minigames/shell/tap_game.hpp"

#include <algorithm>

#include "minigames/shell/controller.hpp"

namespace shell {

void TapGame::init() {
  setLevIndex(0);
  showScore("0");
  targets.clear();
  auto game = gameClip();
  for (int i = 0; game; ++i) {
    auto t = MV_4::getClipElementAs<rt::Clip>("target_" + std::to_string(i), game.get());
    // The numbering must have no gap: with target_0, target_1 and target_3, only the first two
    // take part.
    if (!t) break;
    t->setVisible(true);
    t->setButtonMode(true);
    t->on(rt::Ev::Tap, "TapGame", *this, &TapGame::hitFun);
    targets.push_back(t);
  }
  initTime(kSeconds);
  startClock();
  setLock(false);
  startMusic();
}

void TapGame::hitFun(rt::Event& e) {
  if (game_over) return;
  auto it = std::find_if(targets.begin(), targets.end(),
                         [&](const rt::ClipPtr& t) { return t.get() == e.currentTarget; });
  // A hidden target has already scored, so it cannot count twice.
  if (it == targets.end() || !(*it)->visible()) return;
  (*it)->setVisible(false);
  setLevIndex(lev_index() + 1);
  showScore(std::to_string(lev_index()));
  playSound("s_get");
  bool all = std::none_of(targets.begin(), targets.end(), [](const rt::ClipPtr& t) { return t->visible(); });
  if (all) gameOver("s_right");
}

void TapGame::timerOverFun() { gameOver("s_out"); }

void TapGame::gameOver(const char* sound) {
  if (game_over) return;
  game_over = true;
  stopClock();
  setLock(true);
  playSound(sound);
  armHandOff();
}

void TapGame::clear() {
  GameFrame::clear();
  for (const auto& t : targets) t->off(rt::Ev::Tap, "TapGame");
}

void TapGame::GameClose() {
  GameFrame::GameClose();
  clear();
}

}  // namespace shell
