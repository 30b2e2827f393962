#pragma once
// A mini-game module as the host sees it: its main timeline with the controller on the last
// frame, and the artwork classes of the shell (start movie's skip button, how-to panel, end
// clip), bound to the module's own symbols.
#include <string>

#include "contract/module_contract.hpp"
#include "minigames/shell/config.hpp"
#include "runtime/clip.hpp"
#include "runtime/library.hpp"

namespace shell {

// Frame 1 the start page (only when the module runs by itself), frame 5 the controller
// `Main_mc`. GameStart is "YES" while the game page is shown.
class ShellModule : public contract::ModuleTimeline {
 public:
  explicit ShellModule(const ShellConfig& config);
  void TimeOff() override;
  std::string GameStart = "NO";

 protected:
  void onLastFrame() override;
};

// The how-to panel (Timeline_23): rests on frame 1, opens from frame 2, signals Complete on
// frame 12, rests on frame 13.
class HowToPanel : public rt::Clip {
 public:
  static constexpr int kOpenedFrame = 12;
  HowToPanel();
};

// The start movie's skip button (btn_SKIP_18): silences everything and goes to the title.
class SkipButton : public rt::Clip {
 public:
  SkipButton();

 private:
  void skip();
};

// The end page's clip (Timeline_64 in module 6, Timeline_29 in module 7): plays by itself;
// on its report frame it stops and the module reports completion to the host.
class EndClip : public rt::Clip {
 public:
  explicit EndClip(int reportFrame);

 private:
  void report();
};

// The module's symbol names for the shell's classes.
struct ShellSymbols {
  static std::string root(const ShellConfig& c) { return c.code + "_Root"; }
  static std::string controller(const ShellConfig& c) { return c.code + "_MV_4"; }
  static std::string howTo(const ShellConfig& c) { return c.code + "_Timeline_23"; }
  static std::string skip(const ShellConfig& c) { return c.code + "_btn_SKIP_18"; }
  static std::string endClip(const ShellConfig& c) { return c.code + "_" + c.endClipClass; }
  static std::string star(const ShellConfig& c) { return c.code + "_star"; }
};

// Binds the shell's classes to the module's symbols; `config` must outlive the process
// (a package's static).
void registerShell(rt::ClassRegistry& reg, const ShellConfig& config);

}  // namespace shell
