// Module 5's flow: the main timeline, Main_mc with its lead-in and start animation, the
// how-to sound, the judge and the stage marks; the class bindings.
#include "modules/module5/module5.hpp"

#include "modules/common/kit.hpp"
#include "runtime/package_abi.hpp"

namespace module5 {

// ----------------------------------------------------------------------- main timeline

MainTimeline::MainTimeline() : contract::ModuleTimeline(kLevel) {}

void MainTimeline::TimeOff() {
  // During the lead-in and the start animation there is no game clip and no music yet.
  if (auto game = findAs<Game>("Main_mc.Game_mc")) game->stopMusic();
}

MainClip::MainClip() {
  addFrameScript(1, [this] { stop(); });
}

Interlude::Interlude(int lastFrame, std::string label) {
  addFrameScript(lastFrame, [this, label = std::move(label)] {
    stop();
    if (auto* main = lesson::ancestorOf<MainClip>(*this)) main->gotoAndStop(label);
  });
}

HowToSound::HowToSound() {
  addFrameScript(1, [this] { stop(); });
}

StageMark::StageMark(int lastFrame) { lesson::restBetweenEnds(*this, lesson::AtLastFrame::Stop, lastFrame); }

// ---------------------------------------------------------------------------- the judge

Judge::Judge() {
  addFrameScript(1, [this] { stop(); });
  addFrameScript(5, [this] {
    if (auto* game = lesson::ancestorOf<Game>(*this)) game->LevelGo();
  });
  addFrameScript(kYesEnd, [this] { gotoAndStop(1); });
  addFrameScript(45, [this] { hideNext(); });
  addFrameScript(kNoEnd, [this] { gotoAndStop(1); });
  addFrameScript(85, [this] { hideNext(); });
  addFrameScript(kShowEnd, [this] {
    stop();
    lesson::finishModule(lesson::ancestorOf<MainTimeline>(*this), kLevel);
  });
}

void Judge::hideNext() {
  if (auto* game = parent())
    if (auto next = game->getChildByName("nxst_btn")) next->setVisible(false);
}

}  // namespace module5

TAMORELO_PACKAGE_CLASSES(reg) {
  reg.bind<module5::MainTimeline>("M5_Root");
  reg.bind<module5::MainClip>("M5_Main");
  reg.bind<module5::LeadIn>("M5_LeadIn");
  reg.bind<module5::StartAnimation>("M5_Ready");
  reg.bind<module5::Game>("M5_Game");
  reg.bind<module5::HowToSound>("M5_HowToSound");
  reg.bind<module5::Judge>("M5_Judge");
  reg.bind<module5::CarrotMark>("M5_Carrot");
  reg.bind<module5::StartMark>("M5_StageStart");
}
