/*
 * Connects a module's timeline and artwork clips to the shell. registerShell binds symbol names to
 * the classes here, whose constructors add the frame scripts that drive the clips. Signals climb
 * through the parents: the skip button reaches the controller, and the end clip reaches the module
 * through the controller. The host's TimeOff goes the other way, down to the page the controller
 * currently shows.
 */
#include "minigames/shell/shell_module.hpp"

#include "minigames/shell/controller.hpp"
#include "minigames/shell/game_frame.hpp"
#include "runtime/log.hpp"
#include "runtime/sound.hpp"

namespace shell {

// ----------------------------------------------------------------------- main timeline

ShellModule::ShellModule(const ShellConfig& config) : contract::ModuleTimeline(config.level) {
  expose("GameStart", GameStart);
}

void ShellModule::onLastFrame() { GameStart = "NO"; }

void ShellModule::TimeOff() {
  if (GameStart != "YES") return;
  auto controller = findAs<MV_4>("Main_mc");
  if (!controller) return;
  // The cast selects game pages, so any other current page is left alone.
  if (auto game = std::dynamic_pointer_cast<GameFrame>(controller->as_frame)) game->GameClose();
}

// --------------------------------------------------------------------- how-to panel

HowToPanel::HowToPanel() {
  addFrameScript(1, [this] { stop(); });
  // TitleFrame answers this signal by stopping the clip. The script on the next frame stops a
  // panel that played on.
  addFrameScript(kOpenedFrame, [this] { emit(rt::Ev::Complete); });
  addFrameScript(kOpenedFrame + 1, [this] { stop(); });
}

// ---------------------------------------------------------------------- skip button

SkipButton::SkipButton() {
  addFrameScript(1, [this] {
    stop();
    setButtonMode(true);
    on(rt::Ev::Tap, "skip", *this, &SkipButton::skip);
  });
}

void SkipButton::skip() {
  rt::stopAllSounds();
  // The button must be a direct child of the controller. Under another parent it still silences
  // the sounds but changes no frame.
  if (auto* controller = dynamic_cast<MV_4*>(parent())) controller->gotoAndStop("title");
}

// ------------------------------------------------------------------------- end clip

EndClip::EndClip(int reportFrame) {
  addFrameScript(reportFrame, [this] {
    stop();
    report();
  });
}

void EndClip::report() {
  // The controller's parent is the module's main timeline.
  auto* controller = parent();
  auto* main = controller ? dynamic_cast<ShellModule*>(controller->parent()) : nullptr;
  if (!main) {
    rt::logInfo("mini-game: the end clip is not inside a module; nothing to report");
    return;
  }
  main->finish();
}

// -------------------------------------------------------------------------- bindings

void registerShell(rt::ClassRegistry& reg, const ShellConfig& config) {
  // The factories keep this pointer, not a copy, and read the configuration whenever they make an
  // object, which is why it has to stay alive.
  const ShellConfig* c = &config;
  reg.bindFactory(ShellSymbols::root(config), [c] { return std::make_shared<ShellModule>(*c); });
  reg.bindFactory(ShellSymbols::controller(config), [c] { return std::make_shared<MV_4>(*c); });
  reg.bind<HowToPanel>(ShellSymbols::howTo(config));
  reg.bind<SkipButton>(ShellSymbols::skip(config));
  reg.bindFactory(ShellSymbols::endClip(config),
                  [c] { return std::make_shared<EndClip>(c->reportFrame); });
}

}  // namespace shell
