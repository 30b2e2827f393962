#pragma once
// A mini-game module loaded the way the host loads it: a stand-in host holding the loader,
// the main timeline sent to its last frame, LockLevel called. The shell then shows its start
// page; helpers walk it through its pages with the pointer on the virtual clock. The game
// page is a test game that ends when told to.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "contract/module_contract.hpp"
#include "minigames/catch_game/catch_module.hpp"
#include "minigames/shell/controller.hpp"
#include "minigames/shell/game_frame.hpp"
#include "minigames/shell/pages.hpp"
#include "minigames/shell/shell_module.hpp"
#include "minigames/star_game/star_module.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/stand_in_host.hpp"

namespace shelltest {

struct ModuleCase {
  const char* package;
  shell::ShellConfig row;
  std::string name() const { return row.code; }
};

// Test names and failure messages name the module, not the bytes of its row.
inline void PrintTo(const ModuleCase& c, std::ostream* os) { *os << c.name(); }

inline std::vector<ModuleCase> bothModules() {
  return {{"assets/PW31K7R5T826006.so", catchgame::shellRow()},
          {"assets/PW31K7R5T826007.so", stars::shellRow()}};
}

using StandInHost = rt::test::StandInHost;

// Scores what it is told to and ends on command, like a game's final event.
class TestGame : public shell::GameFrame {
 public:
  void init() override {
    ++started;
    setLevIndex(0);
    startMusic();
  }
  void end(unsigned score) {
    setLevIndex(score);
    playSound("s_out");
    armHandOff();
  }
  void GameClose() override {
    ++closed;
    GameFrame::GameClose();
  }
  bool pending() const { return handOffPending(); }
  static inline int started = 0, closed = 0;
};

class Shell : public ::testing::TestWithParam<ModuleCase> {
 public:
  void SetUp() override {
    host = std::make_shared<StandInHost>();
    h.stage().addChild(host);
    open();
  }
  // A fresh copy of the module in the host's slot, as the host's LoadGame gives it.
  void open() {
    if (ldr) {
      ldr->unloadAndStop();
      ldr->removeFromParent();
    }
    TestGame::started = TestGame::closed = 0;
    ldr = h.load(GetParam().package, host.get());
    root = ldr->contentAs<rt::Clip>();
    ASSERT_TRUE(root) << "the package did not load";
    root->gotoAndStop(root->totalFrames());
    ASSERT_NE(module(), nullptr);
    module()->LockLevel();
    ASSERT_TRUE(ctl());
    ctl()->setGamePage([] { return std::make_shared<TestGame>(); });
  }

  const shell::ShellConfig& row() const { return GetParam().row; }
  contract::Module* module() const { return dynamic_cast<contract::Module*>(root.get()); }
  shell::ShellModule* main() const { return dynamic_cast<shell::ShellModule*>(root.get()); }
  std::shared_ptr<shell::MV_4> ctl() const { return root->findAs<shell::MV_4>("Main_mc"); }
  template <class T = shell::Page>
  std::shared_ptr<T> page() const {
    return std::dynamic_pointer_cast<T>(ctl()->as_frame);
  }
  std::shared_ptr<TestGame> game() const { return page<TestGame>(); }
  rt::ClipPtr clip(std::string_view name) const { return ctl()->child<rt::Clip>(name); }
  rt::ClipPtr voice() const { return clip("voiceBtn"); }

  void tap(std::string_view name) {
    auto obj = ctl()->getChildByName(name);
    ASSERT_TRUE(obj) << name;
    h.tap(*obj);
  }
  void toTitle() { tap("skipBtn"); }
  void toGame() {
    if (ctl()->currentFrame() == shell::MV_4::kStartFrame) toTitle();
    tap(row().startButton);
    ASSERT_TRUE(game());
  }
  // Plays a test game to the given score and waits for the end page.
  void playTo(unsigned score) {
    toGame();
    game()->end(score);
    h.advance(shell::GameFrame::kHandOffMs);
    ASSERT_EQ(ctl()->currentFrame(), shell::MV_4::kEndFrame);
  }

  bool playing(std::string_view name) { return h.mixer().isPlaying(name); }
  int plays(std::string_view name) { return h.mixer().playCount(name); }
  const rt::VirtualMixer::Record* last(std::string_view name) { return h.mixer().last(name); }

  rt::test::Harness h;
  std::shared_ptr<StandInHost> host;
  std::shared_ptr<rt::Loader> ldr;
  rt::ClipPtr root;
};

inline std::string moduleName(const ::testing::TestParamInfo<ModuleCase>& info) {
  return info.param.name();
}

}  // namespace shelltest
