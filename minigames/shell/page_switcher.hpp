#pragma once
// The controller's pages: which page object is active, and building the next one when the
// controller lands on a page's frame.
#include <memory>
#include <string>
#include <vector>

#include "minigames/shell/config.hpp"
#include "minigames/shell/page.hpp"

namespace shell {

class EndFrame;

class PageSwitcher {
 public:
  PageSwitcher(MV_4& controller, const ShellConfig& config)
      : ctl_(controller), cfg_(config), gamePage_(config.gamePage) {}

  void initFrame(int index);
  void enterPage(const std::string& name);
  void clearPage();
  std::shared_ptr<Page> initClass(const std::string& name);
  std::shared_ptr<GameFrame> initGameFrame();
  std::shared_ptr<EndFrame> initEndFrame();
  std::shared_ptr<GameFrame> superInitGameFrame();  // a plain game page
  std::shared_ptr<EndFrame> superInitEndFrame();    // an end page without a score
  void setGamePage(GamePageFactory f) { gamePage_ = std::move(f); }

  std::vector<std::string> names;  // `vec_page`: the page names by index
  std::shared_ptr<Page> active;    // `as_frame`

 private:
  MV_4& ctl_;
  const ShellConfig& cfg_;
  GamePageFactory gamePage_;
};

}  // namespace shell
