/*
 * Drives the shell's timeline through frame scripts. Frame 1 attaches the lock, resets the volume,
 * hooks the listeners and jumps to the start page; each page frame stops the timeline and passes
 * its index to the page switcher. The music button and the star pool are handled here directly,
 * while pages, sounds and lock are left to their parts. Leaving the stage closes the active page.
 */
#include "minigames/shell/controller.hpp"

#include <algorithm>

#include "minigames/shell/game_frame.hpp"
#include "minigames/shell/pages.hpp"
#include "minigames/shell/shell_module.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace shell {

MV_4::MV_4(const ShellConfig& config)
    : cfg_(config), pages_(*this, config), sounds_(config), clips_(*this) {
  addFrameScript(kSetUpFrame, [this] { setUp(); });
  addFrameScript(kStartFrame, [this] { enterPageFrame(0); });
  addFrameScript(kTitleFrame, [this] { enterPageFrame(1); });
  addFrameScript(kGameFrame, [this] { enterPageFrame(2); });
  addFrameScript(kEndFrame, [this] { enterPageFrame(3); });

  expose("as_frame", [this] { return rt::Value(as_frame ? as_frame->className() : std::string()); });
  expose("lock", [this] { return rt::Value(lock()); });
  expose("bgm_volume", [this] { return rt::Value(bgm_volume()); });
  expose("current_volume", current_volume);
  expose("lev_index", [this] { return rt::Value(static_cast<double>(lev_index)); });
  expose("_sound_url", _sound_url);
  expose("bgmStatus", [this] { return rt::Value(bgm ? bgm->status_info() : std::string()); });
  expose("starPool", [this] { return rt::Value(static_cast<double>(recycle_star.size())); });
}

MV_4::~MV_4() {
  // The page is shared and may outlive the controller, so it is told while the parts still exist.
  if (as_frame) as_frame->controllerGone();
}

rt::Stage& MV_4::STAGE() const { return rt::Runtime::current().stage(); }

// ------------------------------------------------------------------------------ set-up

void MV_4::setUp() {
  // Must come first: the lock is attached to it, and init does nothing while it is empty.
  _mc_skin = this;
  lock_.attach(_mc_skin);
  sounds_.resetVolume();
  vec_page = {"start", "title", "game", "end"};
  stop();
  init();
  // Nothing else leads from set-up to the start page, the shell's first page; the end
  // page's main button comes back here ("s1") and so starts the shell again.
  gotoAndStop(kStartFrame);
}

void MV_4::init() {
  if (!_mc_skin) return;
  if (cfg_.bgmVolumeSetsCurrent) setBgmVolume(ShellSounds::kMusicVolume);
  superInit();
  initFirstFrame();
}

void MV_4::superInit() {
  _mc_skin->on(rt::Ev::RemovedFromStage, "removeFun", *this, &MV_4::removeFun);
  // A child added later could cover the black frame, so each such event has the frame raised
  // again.
  _mc_skin->on(rt::Ev::Added, "addChildFun", *this, &MV_4::addChildFun);
  _mc_skin->addChild(mc_mask());
}

void MV_4::initFirstFrame() {
  auto voice = mc_voice();
  if (!voice) return;
  voice->gotoAndStop(1);
  voice->setVisible(false);
  voice->on(rt::Ev::Tap, "voiceHandle", *this, &MV_4::voiceHandle);
}

// ------------------------------------------------------------------------------- pages

void MV_4::enterPageFrame(int index) {
  stop();
  initFrame(index);
  // Written after the page is built. The start and title pages leave the value as it was.
  if (index == 2) setGameStart("YES");
  if (index == 3) setGameStart("NO");
}

void MV_4::setGameStart(const char* value) {
  if (auto* m = dynamic_cast<ShellModule*>(parent())) m->GameStart = value;
}

void MV_4::removeFun() {
  // Taken off so that one removal is handled once; superInit hooks it again on the set-up frame.
  if (_mc_skin) _mc_skin->off(rt::Ev::RemovedFromStage, "removeFun");
  if (cfg_.removeStopsMusic) stopBGM();
  clearPage();
}

// ----------------------------------------------------------------------------- look-ups

rt::ClipPtr MV_4::getLibraryElement(std::string_view name) const {
  return rt::library().make(name, true);
}

rt::DisplayPtr MV_4::getClipElement(std::string_view name, const rt::Container* parent) {
  return parent ? parent->getChildByName(name) : nullptr;
}

// ------------------------------------------------------------- lock, frame, music button

rt::ClipPtr MV_4::mc_voice() {
  // Held weakly: once the button is destroyed, the next call looks it up and sets it up anew. A
  // failed look-up is not remembered.
  auto voice = voice_.lock();
  if (!voice) {
    voice = child<rt::Clip>("voiceBtn");
    if (voice) {
      voice->setMouseChildren(false);
      voice->setButtonMode(true);
      voice_ = voice;
    }
  }
  return voice;
}

void MV_4::showVoice(bool shown) {
  if (auto voice = mc_voice()) voice->setVisible(shown);
}

void MV_4::voiceHandle() {
  auto voice = mc_voice();
  if (!voice) return;
  // Frame 1 means music on. A tap there turns it off and goes to frame 3 - 1 = 2; the next tap
  // turns it on and goes back to 1. The frame must be read before the jump.
  sounds_.setMusicOn(voice->currentFrame() != 1);
  voice->gotoAndStop(3 - voice->currentFrame());
}

// -------------------------------------------------------------------------- score, stars

std::string MV_4::getScore(unsigned value, unsigned length) {
  // Keeps the last digits and never pads: with length 3, 1234 gives "234" and 7 gives "7".
  std::string text = std::to_string(value);
  return text.size() > length ? text.substr(text.size() - length) : text;
}

std::shared_ptr<Actor> MV_4::getStar() {
  if (!cfg_.starPool) return nullptr;
  // The star recycled longest ago goes out first. It is not initialised again, so it comes back in
  // the state it was left in.
  if (!recycle_star.empty()) {
    auto star = recycle_star.front();
    recycle_star.pop_front();
    return star;
  }
  auto star = cfg_.star ? cfg_.star() : std::make_shared<Actor>(true);
  star->sInit(*this, getLoaderElement(ShellSymbols::star(cfg_), LOADER));
  return star;
}

void MV_4::recycleStar(const std::shared_ptr<Actor>& star) {
  if (!star) return;
  // A star pooled twice would be handed to two callers at once.
  if (std::find(recycle_star.begin(), recycle_star.end(), star) != recycle_star.end()) return;
  star->removeFromParent();
  recycle_star.push_back(star);
}

}  // namespace shell
