#include "host/app_index.hpp"

#include <sstream>

#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace host {

namespace {

std::string joined(const std::vector<int>& v) {
  std::ostringstream s;
  for (size_t i = 0; i < v.size(); ++i) s << (i ? "," : "") << v[i];
  return s.str();
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (size_t i = 0; i < v.size(); ++i) s += (i ? "," : "") + v[i];
  return s;
}

// The frame of a mascot path clip at each level: the artwork labels it "level1" to
// "level<n>". A missing label gives 0, which shows frame 1.
std::vector<int> levelFrames(const rt::ClipPtr& path, int levels) {
  std::vector<int> frames;
  for (int k = 1; k <= levels; ++k) {
    std::string label = "level" + std::to_string(k);
    int f = path ? path->frameOfLabel(label) : 0;
    if (path && f == 0) rt::logWarn("host: " + path->name() + " has no frame label " + label);
    frames.push_back(f);
  }
  return frames;
}

// A flag as play scripts read it.
rt::Value onOff(bool on) { return rt::Value(std::string(on ? "ON" : "OFF")); }

}  // namespace

AppIndex::AppIndex() {
  expose("GameNum", GameNum);
  expose("NowLevel", NowLevel);
  expose("LockOpenNum", LockOpenNum);
  expose("LevelTotal", kLevelCount);
  expose("GameFinish", GameFinish);
  expose("ScrollVisible", ScrollVisible);
  expose("ChannelTurn", [this] { return onOff(music_.switchedOn()); });
  expose("BgSoundString", [this] { return onOff(music_.backgroundStarted()); });
  expose("pausePosition", [this] { return rt::Value(static_cast<double>(music_.pausePosition())); });
  expose("OpeningTime", OpeningTime);
  expose("AdSwitch", AdSwitch);
  expose("Ad_code", Ad_code);
  expose("Ad_server", Ad_server);
  expose("GameArray", [this] { return rt::Value(joined(GameArray)); });
  expose("TreasureRandomArray", [this] { return rt::Value(joined(TreasureRandomArray)); });
  expose("SoundTime",
         [this] { return rt::Value(rt::Runtime::current().timers().active(music_.startTimer())); });
  expose("moduleRequest", moduleRequest_);
  expose("slotInUse", slotInUse_);
  expose("levelTaps", levelTaps_);
  addFrameScript(1, [this] { setup(); });
}

AppIndex::~AppIndex() = default;

rt::ClipPtr AppIndex::childClip(std::string_view path) const {
  auto c = findAs<rt::Clip>(path);
  if (!c) rt::logWarn("host: no clip " + std::string(path));
  return c;
}

bool AppIndex::dialogUp() const { return closeApp_ && closeApp_->parent() == this; }

// The quit dialog holds the input while it is up: whatever the host adds or raises
// meanwhile (a module at the end of a walk, the chest, the map after the opening) goes
// under it.
void AppIndex::keepDialogOnTop() {
  if (dialogUp()) addChild(closeApp_);
}

void AppIndex::raise(const rt::DisplayPtr& obj) {
  if (!obj) return;
  addChild(obj);
  if (obj != closeApp_) keepDialogOnTop();
}

// Frame 1: the whole set-up, once; the timeline never leaves this frame.
void AppIndex::setup() {
  if (setUp_) return;
  setUp_ = true;
  stop();

  // The application identifier goes with the promotional-picture request.
  const auto& opts = rt::Runtime::current().options();
  Ad_code = opts.appId;
  Ad_server = opts.adServer;
  Ad_file = "/Adimg.php?code=";

  // Named after their symbols so that play scripts can reach them.
  closeApp_ = rt::library().make("CloseApp", true);
  if (closeApp_) closeApp_->setName("CloseApp");
  ADMc = rt::library().make("AD_Bg", true);
  if (ADMc) ADMc->setName("ADMc");

  rt::app().setAmbientAudio();
  auto& a = rt::app();
  a.on(rt::Ev::Activate, "handleActivate", *this, &AppIndex::handleActivate);
  a.on(rt::Ev::Deactivate, "handleDeactivate", *this, &AppIndex::handleDeactivate);
  a.on(rt::Ev::KeyDown, "handleKeys", *this, &AppIndex::handleKeys);
  a.keepAwake(true);

  GameArray.clear();
  GameArray.assign(kLevelModules.begin(), kLevelModules.end());
  TreasureArray.clear();
  TreasureRandomArray.clear();
  GameNum = NowLevel = LockOpenNum = 0;
  GameFinish = "NO";
  ScrollVisible = "HideScroll";
  OpeningTime = 0;

  cover_ = childClip("Cover_mc");
  mask2_ = childClip("Mask2_mc");
  mask_ = childClip("Mask_mc");
  wave_ = childClip("Wave_mc");
  runningMan_ = childClip("RunningMan_mc");
  runningManBack_ = childClip("RunningManBack_mc");
  RunningFrameArray = levelFrames(runningMan_, kLevelCount);
  RunningBackFrameArray = levelFrames(runningManBack_, kLevelCount);
  winEnding_ = childClip("WinEnding_mc");
  password_ = childClip("Password_mc");
  levelNum_ = childClip("levelNum_mc");
  treasure_ = childClip("Treasure_mc");
  box_ = childClip("Treasure_mc.Box_mc");
  pageUI_ = childClip("PageUI_mc");
  mainUI_ = childClip("MainUI_mc");
  pageArrow_ = childClip("PageUI_mc.Panel_mc.Arrow_mc");
  for (int k = 1; k <= kLevelCount; ++k) levels_[k - 1] = childClip("level" + std::to_string(k) + "_mc");
  PassHomeBtn = childClip("Password_mc.Panel_mc.Home_mc");
  PassWrongMc = childClip("Password_mc.PassWrong_mc");
  ScrollBarMc = childClip("PageUI_mc.Panel_mc.ScorllBar_mc");
  MusicControlMc = childClip("MainUI_mc.Panel_mc.MusicControl_mc");

  Openldr = std::make_shared<rt::Loader>();
  Openldr->setName("Openldr");
  ldr = std::make_shared<rt::Loader>();
  ldr->setName("ldr");
  music_.load();

  LogoLoad();
  intStatus();
  progress_ = rt::Store::open("tamoreloT826SC");

  if (auto tam = tamOf(runningMan_)) tam->gotoAndPlay(2);
  if (wave_) wave_->gotoAndPlay(2);
}

rt::ClipPtr AppIndex::tamOf(const rt::ClipPtr& pathClip) const {
  return pathClip ? pathClip->findAs<rt::Clip>("Tam_mc") : nullptr;
}

void AppIndex::LogoLoad() {
  Openldr->on(rt::Ev::Complete, "LogoLoaderComplete", *this, &AppIndex::LogoLoaderComplete);
  // Without an opening the cover would stay for good: go to the map at once instead.
  Openldr->on(rt::Ev::Error, "LogoLoaderError", *this, [](AppIndex& s, rt::Event& e) {
    rt::logWarn("host: the opening could not be loaded (" + e.text + "); starting the map");
    s.StartSetting();
  });
  Openldr->load("common/Opening_mc.so");
  raise(Openldr);

  if (cover_) cover_->setAlpha(1);
  if (levelNum_) {
    levelNum_->setVisible(false);
    raise(levelNum_);
  }
  if (winEnding_) {
    winEnding_->setVisible(false);
    winEnding_->gotoAndStop(1);
  }
  if (treasure_) {
    treasure_->setVisible(false);
    treasure_->on(rt::Ev::Tap, "PressTreasure", *this, &AppIndex::PressTreasure);
  }
  if (box_) box_->gotoAndStop(1);
  if (ScrollBarMc) ScrollBarMc->setVisible(false);
  for (const auto& c : {runningMan_, runningManBack_, tamOf(runningMan_), tamOf(runningManBack_), wave_})
    if (c) c->gotoAndStop(1);
}

void AppIndex::LogoLoaderComplete() {
  auto opening = Openldr->contentAs<rt::Clip>();
  int frames = opening ? opening->totalFrames() : 0;
  // Timed at 24 frames a second, whatever rate the display runs at.
  OpeningTime = frames * 1000 / 24;
  rt::setTimeout(*this, OpeningTime, &AppIndex::StartSetting);
}

void AppIndex::StartSetting() {
  if (started_) return;
  started_ = true;

  add_();

  Openldr->off(rt::Ev::Complete, "LogoLoaderComplete");
  Openldr->off(rt::Ev::Error, "LogoLoaderError");
  Openldr->unloadAndStop();
  removeChild(Openldr.get());

  raise(mask_);
  if (cover_) cover_->setVisible(false);
  if (mask2_) mask2_->setVisible(false);
  raise(levelNum_);
  if (runningManBack_) runningManBack_->setVisible(false);
  if (runningMan_) runningMan_->on(rt::Ev::EnterFrame, "placeMascot", *this, &AppIndex::placeMascot);
  if (password_) password_->setVisible(false);
  for (const auto& panel : {mainUI_, pageUI_}) {
    if (!panel) continue;
    panel->setButtonMode(true);
    panel->on(rt::Ev::Tap, "UIMove", *this, &AppIndex::panelTapped);
  }
  if (PassHomeBtn) {
    PassHomeBtn->setButtonMode(true);
    PassHomeBtn->on(rt::Ev::Tap, "ClosePassword", *this, &AppIndex::ClosePassword);
  }
  if (ScrollBarMc) ScrollBarMc->on(rt::Ev::Tap, "ScrollBarStatus", *this, &AppIndex::ScrollBarStatus);
  if (pageUI_) pageUI_->setVisible(false);

  TreasureArray.clear();
  for (int i = 1; i <= kLevelCount; ++i) {
    if (auto b = levelButton(i)) {
      b->setButtonMode(true);
      b->gotoAndStop(1);
      b->setProp("Temp", static_cast<double>(i));
    }
    TreasureArray.push_back(i);
  }
  enableLevelTaps();
  Treasure();
  keepDialogOnTop();  // over a promotional picture shown meanwhile too
}

void AppIndex::handleActivate() { rt::app().keepAwake(true); }

void AppIndex::handleDeactivate() {
  TimeOff();
  rt::app().quit();
}

void AppIndex::handleKeys(rt::Event& e) {
  if (e.key != rt::Key::Back && e.key != rt::Key::Home) return;
  e.preventDefault();
  if (!closeApp_) return;
  addChild(closeApp_);  // topmost at this moment, over anything
  if (auto no = closeApp_->find("No_mc")) no->on(rt::Ev::Tap, "cancelMAG", *this, &AppIndex::cancelMAG);
  if (auto yes = closeApp_->find("Yes_mc")) yes->on(rt::Ev::Tap, "quit", *this, &AppIndex::quitApp);
}

void AppIndex::cancelMAG() {
  if (closeApp_ && closeApp_->parent() == this) removeChild(closeApp_.get());
}

void AppIndex::quitApp() {
  TimeOff();
  rt::app().quit();
}

void AppIndex::TimeOff() { music_.cancelStart(); }

}  // namespace host
