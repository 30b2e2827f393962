#pragma once
// The shell's own pages around the game: the start page with its movie, the title page with
// its voice, start button and how-to panel, and the end page with the score, replay and main.
#include <memory>
#include <string>

#include "minigames/shell/page.hpp"
#include "minigames/shell/sound_class.hpp"
#include "runtime/clip.hpp"
#include "runtime/display.hpp"

namespace shell {

class StartFrame : public Page {
 public:
  void init() override;
  void clear() override;
  std::string className() const override;

  rt::ClipPtr mc_mov;

 private:
  void movieFrame();
};

class TitleFrame : public Page {
 public:
  void init() override;
  void clear() override;
  std::string className() const override;

  rt::DisplayPtr btn_start;
  rt::DisplayPtr btn_des;
  rt::ClipPtr mc_des;
  rt::DisplayPtr btn_close;
  std::shared_ptr<SoundClass> sound;

 private:
  void startHandle();
  void desHandle();
  void closeHandle();
  void panelOpened();
};

class EndFrame : public Page {
 public:
  void init() override;
  void clear() override;
  std::string className() const override;
  void setScore(const std::string& text = "");

  rt::ClipPtr mc_game;
  std::shared_ptr<rt::TextField> txt_score;
  rt::DisplayPtr btn_main;
  rt::DisplayPtr btn_replay;

 private:
  void mainHandle();
  void replayHandle();
  void leave();
  void detachButtons();
};

}  // namespace shell
