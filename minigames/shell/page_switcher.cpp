/*
 * Turns a page name into the active page object. The old page is cleared before the new one is
 * built, so its handlers and sounds are gone when the next init attaches its own. Pages receive
 * the controller through sInit before they are handed back.
 */
#include "minigames/shell/page_switcher.hpp"

#include "minigames/shell/controller.hpp"
#include "minigames/shell/game_frame.hpp"
#include "minigames/shell/pages.hpp"

namespace shell {

void PageSwitcher::initFrame(int index) {
  if (index >= 0 && index < static_cast<int>(names.size()))
    enterPage(names[static_cast<size_t>(index)]);
}

void PageSwitcher::enterPage(const std::string& name) {
  clearPage();
  // Until initClass returns, active still holds the cleared old page. An unknown name returns
  // null, which leaves no page active.
  active = initClass(name);
}

void PageSwitcher::clearPage() {
  if (active) active->clear();
}

std::shared_ptr<Page> PageSwitcher::initClass(const std::string& name) {
  if (name == "start") {
    ctl_.showVoice(false);
    auto page = std::make_shared<StartFrame>();
    page->sInit(ctl_);
    return page;
  }
  if (name == "title") {
    ctl_.showVoice(true);
    auto page = std::make_shared<TitleFrame>();
    page->sInit(ctl_);
    return page;
  }
  if (name == "game") {
    ctl_.showVoice(true);
    return initGameFrame();
  }
  if (name == "end") {
    ctl_.showVoice(true);
    return initEndFrame();
  }
  return nullptr;
}

std::shared_ptr<GameFrame> PageSwitcher::initGameFrame() {
  // Without a factory the module gets the plain page or, with fallbackPages off, no game page at
  // all.
  if (!gamePage_) return cfg_.fallbackPages ? superInitGameFrame() : nullptr;
  auto page = gamePage_();
  if (page) page->sInit(ctl_);
  return page;
}

std::shared_ptr<EndFrame> PageSwitcher::initEndFrame() {
  auto page = std::make_shared<EndFrame>();
  page->sInit(ctl_);
  // Follows sInit because a page finds its artwork in init.
  page->setScore(MV_4::getScore(ctl_.lev_index));
  return page;
}

std::shared_ptr<GameFrame> PageSwitcher::superInitGameFrame() {
  auto page = std::make_shared<GameFrame>();
  page->sInit(ctl_);
  return page;
}

std::shared_ptr<EndFrame> PageSwitcher::superInitEndFrame() {
  auto page = std::make_shared<EndFrame>();
  page->sInit(ctl_);
  return page;
}

}  // namespace shell
