#include "minigames/shell/controller.hpp"

#include <algorithm>

#include "minigames/shell/game_frame.hpp"
#include "minigames/shell/pages.hpp"
#include "minigames/shell/shell_module.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace shell {

MV_4::MV_4(const ShellConfig& config) : cfg_(config), gamePage_(config.gamePage) {
  addFrameScript(kSetUpFrame, [this] { setUp(); });
  addFrameScript(kStartFrame, [this] { enterPageFrame(0); });
  addFrameScript(kTitleFrame, [this] { enterPageFrame(1); });
  addFrameScript(kGameFrame, [this] { enterPageFrame(2); });
  addFrameScript(kEndFrame, [this] { enterPageFrame(3); });

  expose("as_frame", [this] { return rt::Value(as_frame ? as_frame->className() : std::string()); });
  expose("lock", [this] { return rt::Value(lock()); });
  expose("bgm_volume", [this] { return rt::Value(bgmVolume_); });
  expose("current_volume", current_volume);
  expose("lev_index", [this] { return rt::Value(static_cast<double>(lev_index)); });
  expose("_sound_url", _sound_url);
  expose("bgmStatus", [this] { return rt::Value(bgm ? bgm->status_info() : std::string()); });
  expose("starPool", [this] { return rt::Value(static_cast<double>(recycle_star.size())); });
}

MV_4::~MV_4() {
  if (as_frame) as_frame->controllerGone();
}

rt::Stage& MV_4::STAGE() const { return rt::Runtime::current().stage(); }

// ------------------------------------------------------------------------------ set-up

void MV_4::setUp() {
  _mc_skin = this;
  bgmVolume_ = 0.5;
  current_volume = bgmVolume_;
  vec_page = {"start", "title", "game", "end"};
  stop();
  init();
  // Nothing else leads from set-up to the start page, the shell's first page; the end
  // page's main button comes back here ("s1") and so starts the shell again.
  gotoAndStop(kStartFrame);
}

void MV_4::init() {
  if (!_mc_skin) return;
  if (cfg_.bgmVolumeSetsCurrent) setBgmVolume(0.5);
  superInit();
  initFirstFrame();
}

void MV_4::superInit() {
  _mc_skin->on(rt::Ev::RemovedFromStage, "removeFun", *this, &MV_4::removeFun);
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

void MV_4::setBgmVolume(double v) {
  bgmVolume_ = v;
  if (cfg_.bgmVolumeSetsCurrent) current_volume = v;
}

// ------------------------------------------------------------------------------- pages

void MV_4::enterPageFrame(int index) {
  stop();
  initFrame(index);
  if (index == 2) setGameStart("YES");
  if (index == 3) setGameStart("NO");
}

void MV_4::setGameStart(const char* value) {
  if (auto* m = dynamic_cast<ShellModule*>(parent())) m->GameStart = value;
}

void MV_4::initFrame(int index) {
  if (index >= 0 && index < static_cast<int>(vec_page.size()))
    enterPage(vec_page[static_cast<size_t>(index)]);
}

void MV_4::enterPage(const std::string& name) {
  clearPage();
  as_frame = initClass(name);
}

void MV_4::clearPage() {
  if (as_frame) as_frame->clear();
}

std::shared_ptr<Page> MV_4::initClass(const std::string& name) {
  if (name == "start") {
    showVoice(false);
    auto page = std::make_shared<StartFrame>();
    page->sInit(*this);
    return page;
  }
  if (name == "title") {
    showVoice(true);
    auto page = std::make_shared<TitleFrame>();
    page->sInit(*this);
    return page;
  }
  if (name == "game") {
    showVoice(true);
    return initGameFrame();
  }
  if (name == "end") {
    showVoice(true);
    return initEndFrame();
  }
  return nullptr;
}

std::shared_ptr<GameFrame> MV_4::initGameFrame() {
  if (!gamePage_) return cfg_.fallbackPages ? superInitGameFrame() : nullptr;
  auto page = gamePage_();
  if (page) page->sInit(*this);
  return page;
}

std::shared_ptr<EndFrame> MV_4::initEndFrame() {
  auto page = std::make_shared<EndFrame>();
  page->sInit(*this);
  page->setScore(getScore(lev_index));
  return page;
}

std::shared_ptr<GameFrame> MV_4::superInitGameFrame() {
  auto page = std::make_shared<GameFrame>();
  page->sInit(*this);
  return page;
}

std::shared_ptr<EndFrame> MV_4::superInitEndFrame() {
  auto page = std::make_shared<EndFrame>();
  page->sInit(*this);
  return page;
}

void MV_4::removeFun() {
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

// ------------------------------------------------------------------------------ sounds

std::shared_ptr<SoundClass> MV_4::playLibrarySound(const std::string& name, bool loop,
                                                   std::function<void()> fun, double startMs) {
  _sound_url = name;
  if (startMs < 0) startMs = 0;
  auto& wrapper = _obj_sound[name];
  if (!wrapper) {
    // Kept even when the symbol is missing, so the look-up fails (and logs) once per name.
    wrapper = std::make_shared<SoundClass>(cfg_.progressMs);
    if (cfg_.soundInitVar) wrapper->initVar();
    wrapper->load(name);
  }
  auto keep = wrapper;  // a callback run by playSound may touch the map
  keep->fun = std::move(fun);
  keep->loops = loop;
  keep->playSound(startMs);
  return keep;
}

std::shared_ptr<SoundClass> MV_4::playSound(const std::string& name, bool loop,
                                            std::function<void()> fun) {
  return playLibrarySound(name, loop, std::move(fun), 0);
}

void MV_4::stopSound(const std::string& name) {
  const std::string key = name.empty() ? _sound_url : name;
  if (key.empty()) return;
  auto it = _obj_sound.find(key);
  if (it == _obj_sound.end()) return;
  it->second->stopSound();
  _sound_url.clear();
}

void MV_4::setVolume(double volume, const std::string& name) {
  volume = std::clamp(volume, 0.0, 1.0);
  if (name.empty()) {
    rt::Runtime::current().sounds().setMasterVolume(volume);
    return;
  }
  if (auto it = _obj_sound.find(name); it != _obj_sound.end()) it->second->setVolume(volume);
}

void MV_4::playBGM() {
  if (bgm) bgm->stopSound();
  bgm = playLibrarySound(cfg_.music, true, {}, 0);
  bgm->setVolume(current_volume);
}

void MV_4::stopBGM() {
  if (bgm) bgm->stopSound();
}

void MV_4::stopMCSound(rt::Clip* clip) {
  if (!clip) return;
  for (const auto& c : clip->children())
    if (auto* child = c->asClip()) child->stop();
}

// ------------------------------------------------------------- lock, frame, music button

std::shared_ptr<rt::Sprite> MV_4::mc_lock() {
  if (!lock_) {
    lock_ = std::make_shared<rt::Sprite>();
    lock_->setName("mc_lock");
  }
  const auto& s = STAGE();
  if (lock_->width() != s.stageWidth() || lock_->height() != s.stageHeight()) {
    auto& g = lock_->graphics();
    g.clear();
    g.beginFill(0x000000, 0);
    g.drawRect(0, 0, s.stageWidth(), s.stageHeight());
    g.endFill();
  }
  return lock_;
}

bool MV_4::lock() const { return lock_ && lock_->parent(); }

void MV_4::setLock(bool on) {
  if (!on) {
    if (lock_ && lock_->parent()) lock_->removeFromParent();
    return;
  }
  if (!_mc_skin) return;
  _mc_skin->addChild(mc_lock());
  // The music can still be switched while everything else is locked.
  if (auto voice = mc_voice(); voice && voice->parent() == _mc_skin) _mc_skin->addChild(voice);
  raiseMask();
}

std::shared_ptr<rt::Shape> MV_4::mc_mask() {
  if (!mask_) {
    const auto& s = STAGE();
    const double w = s.stageWidth(), h = s.stageHeight();
    mask_ = std::make_shared<rt::Shape>();
    mask_->setName("mc_mask");
    auto& g = mask_->graphics();
    g.beginFill(0x000000, 1);
    g.setEvenOdd(true);
    g.drawRect(0, 0, 3 * w, 3 * h);
    g.drawRect(w, h, w, h);
    g.endFill();
    mask_->setPosition(-w, -h);
  }
  return mask_;
}

void MV_4::addChildFun() { raiseMask(); }

void MV_4::raiseMask() {
  // Raising the frame is itself an addition inside the skin: no second run.
  if (raising_ || !_mc_skin || !mask_) return;
  raising_ = true;
  _mc_skin->addChild(mask_);
  raising_ = false;
}

rt::ClipPtr MV_4::mc_voice() {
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
  current_volume = voice->currentFrame() == 1 ? 0 : bgmVolume_;
  if (bgm) bgm->setVolume(current_volume);
  voice->gotoAndStop(3 - voice->currentFrame());
}

// -------------------------------------------------------------------------- score, stars

std::string MV_4::getScore(unsigned value, unsigned length) {
  std::string text = std::to_string(value);
  return text.size() > length ? text.substr(text.size() - length) : text;
}

std::shared_ptr<Actor> MV_4::getStar() {
  if (!cfg_.starPool) return nullptr;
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
  if (std::find(recycle_star.begin(), recycle_star.end(), star) != recycle_star.end()) return;
  star->removeFromParent();
  recycle_star.push_back(star);
}

}  // namespace shell
