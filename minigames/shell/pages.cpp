/*
 * Drives the pages around the game. Each init looks up named artwork, keeps it in members and
 * attaches handlers, and the handlers move on by sending the controller to another label. The
 * start page leads to the title, the title to the configured game label, and the end page to the
 * restart label or back to the game. clear detaches by the slot names used when attaching, so both
 * sides must change together.
 */
#include "minigames/shell/pages.hpp"

#include "minigames/shell/controller.hpp"

namespace shell {

namespace {
// Accepts a null button, so clear also works when init found no artwork or has not run.
void offTap(const rt::DisplayPtr& button, const char* slot) {
  if (button) button->off(rt::Ev::Tap, slot);
}
}  // namespace

Page::~Page() = default;

// -------------------------------------------------------------------------- start page

std::string StartFrame::className() const { return ctl_ ? ctl_->config().pageClass[0] : ""; }

void StartFrame::init() {
  mc_mov = MV_4::getClipElementAs<rt::Clip>("mc_start", main());
  if (!mc_mov) return;
  mc_mov->on(rt::Ev::EnterFrame, "StartFrame", *this, &StartFrame::movieFrame);
  mc_mov->gotoAndPlay(2);
}

void StartFrame::movieFrame() {
  // Runs on every frame but acts only on the last. The handler comes off before the jump, so a
  // movie resting on its last frame cannot send the controller twice.
  if (!mc_mov || mc_mov->currentFrame() != mc_mov->totalFrames()) return;
  mc_mov->off(rt::Ev::EnterFrame, "StartFrame");
  if (auto* c = main()) c->gotoAndStop("title");
}

void StartFrame::clear() {
  if (mc_mov) mc_mov->off(rt::Ev::EnterFrame, "StartFrame");
}

// -------------------------------------------------------------------------- title page

std::string TitleFrame::className() const { return ctl_ ? ctl_->config().pageClass[1] : ""; }

void TitleFrame::init() {
  auto* c = main();
  if (!c) return;
  const auto& cfg = c->config();
  // SoundPlayer() returns the same pointer as main(), so the test above covers it. The wrapper is
  // kept so that clear can stop the voice.
  sound = SoundPlayer()->playLibrarySound(cfg.titleVoice, false, {}, 0);

  btn_start = MV_4::getClipElement(cfg.startButton, c);
  btn_des = MV_4::getClipElement(cfg.howToButton, c);
  mc_des = MV_4::getClipElementAs<rt::Clip>("howToMC", c);
  if (mc_des) {
    // The panel waits hidden on frame 1 until desHandle plays it, and its Complete signal then
    // leads to panelOpened.
    mc_des->setVisible(false);
    mc_des->gotoAndStop(1);
    mc_des->on(rt::Ev::Complete, "TitleFrame", *this, &TitleFrame::panelOpened);
  }
  if (btn_start) btn_start->on(rt::Ev::Tap, "TitleFrame.start", *this, &TitleFrame::startHandle);
  if (btn_des) btn_des->on(rt::Ev::Tap, "TitleFrame.des", *this, &TitleFrame::desHandle);
}

void TitleFrame::startHandle() {
  if (auto* c = main()) c->gotoAndStop(c->config().startLabel);
}

void TitleFrame::desHandle() {
  if (!mc_des) return;
  mc_des->setVisible(true);
  mc_des->gotoAndPlay(2);
}

void TitleFrame::panelOpened() {
  if (!mc_des) return;
  mc_des->stop();
  // The close button is looked up at each opening, once the panel reports that it is open, and
  // closeHandle drops it again.
  btn_close = mc_des->getChildByName("closePanelBtn");
  if (btn_close) btn_close->on(rt::Ev::Tap, "TitleFrame.close", *this, &TitleFrame::closeHandle);
}

void TitleFrame::closeHandle() {
  offTap(btn_close, "TitleFrame.close");
  if (mc_des) {
    MV_4::stopMCSound(mc_des.get());
    mc_des->gotoAndStop(1);
    mc_des->setVisible(false);
  }
  btn_close.reset();
}

void TitleFrame::clear() {
  offTap(btn_start, "TitleFrame.start");
  offTap(btn_des, "TitleFrame.des");
  offTap(btn_close, "TitleFrame.close");
  if (mc_des) mc_des->off(rt::Ev::Complete, "TitleFrame");
  if (sound) sound->stopSound();
}

// ---------------------------------------------------------------------------- end page

std::string EndFrame::className() const { return ctl_ ? ctl_->config().pageClass[3] : ""; }

void EndFrame::init() {
  auto* c = main();
  if (!c) return;
  mc_game = MV_4::getClipElementAs<rt::Clip>("mc_end", c);
  // The score field is searched for inside the mc_end clip, while the buttons are searched for on
  // the controller.
  txt_score = MV_4::getClipElementAs<rt::TextField>("txt_info", mc_game.get());
  btn_main = MV_4::getClipElement("btmBtn", c);
  btn_replay = MV_4::getClipElement("replayBtn", c);
  if (btn_main) btn_main->on(rt::Ev::Tap, "EndFrame", *this, &EndFrame::mainHandle);
  if (btn_replay) btn_replay->on(rt::Ev::Tap, "EndFrame", *this, &EndFrame::replayHandle);
  c->stopBGM();
  c->playSound("s_end");
}

void EndFrame::setScore(const std::string& text) {
  if (txt_score) txt_score->setText(text);
}

void EndFrame::leave() {
  auto* c = main();
  if (!c) return;
  c->stopSound("s_end");
  // The configuration decides whether the buttons go dead at the first tap or stay attached until
  // clear.
  if (c->config().endDetachesOnTap) detachButtons();
}

void EndFrame::mainHandle() {
  leave();
  if (auto* c = main()) c->gotoAndStop(MV_4::kRestartLabel);
}

void EndFrame::replayHandle() {
  // The end sound is stopped before the music starts again, so the two do not overlap.
  leave();
  auto* c = main();
  if (!c) return;
  c->playBGM();
  c->gotoAndStop("game");
}

void EndFrame::detachButtons() {
  offTap(btn_main, "EndFrame");
  offTap(btn_replay, "EndFrame");
}

void EndFrame::clear() { detachButtons(); }

}  // namespace shell
