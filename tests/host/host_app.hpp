#pragma once
// The whole host on the virtual clock: host.so as the app's main timeline, the real opening,
// and the test lessons (assets/TestLesson<k>.so) in place of the level modules.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "contract/module_contract.hpp"
#include "host/control.hpp"
#include "host/levels.hpp"
#include "platform/app_descriptor.hpp"
#include "platform/posix_files.hpp"
#include "runtime/store.hpp"
#include "tests/support/harness.hpp"

namespace hosttest {

// The opening has 126 frames: 126 / 24 s = 5250 ms; the map's first frame follows.
inline constexpr double kOpeningMs = 5250;
inline constexpr double kMapUp = 5300;
inline constexpr const char* kMusic = "common/BgSound.mp3";
inline constexpr const char* kJingle = "common/Title.mp3";
inline constexpr const char* kStore = "tamoreloT826SC";

struct Boot {
  std::optional<rt::Store::Item> textPass;  // TextPass stored before start
  uint64_t seed = 1;
  std::string appDir = TAMORELO_APP_DIR;
  bool testLessons = true;  // GameArray -> TestLesson1..7
  std::shared_ptr<rt::Files> files;  // the app's file system (default: the real one)
  // The promotional picture: its settings, the network and the decoder (default: none and
  // the runtime's); the data folder (default: a fresh one, removed afterwards).
  std::string adServer = {}, adProbe = {};
  std::shared_ptr<rt::HttpClient> http = nullptr;
  std::shared_ptr<rt::PictureDecoder> pictures = nullptr;
  std::string dataDir = {};

  Boot& stored(std::optional<rt::Store::Item> v) { return textPass = std::move(v), *this; }
  Boot& withSeed(uint64_t s) { return seed = s, *this; }
  Boot& inApp(std::string dir) { return appDir = std::move(dir), *this; }
  Boot& realModules() { return testLessons = false, *this; }
  Boot& withFiles(std::shared_ptr<rt::Files> f) { return files = std::move(f), *this; }
};
inline Boot stored(int64_t v) { return Boot().stored(rt::Store::Item{v}); }

class HostApp {
 public:
  explicit HostApp(Boot s = {}) : h(options(s)) {
    if (s.textPass) {
      auto st = rt::Store::open(platform::posixFiles(), h.dataDir(), kStore);
      if (auto* i = std::get_if<int64_t>(&*s.textPass)) st->setInt("TextPass", *i);
      if (auto* t = std::get_if<std::string>(&*s.textPass)) st->setText("TextPass", *t);
      EXPECT_TRUE(st->flush());
    }
    root = h.loadRoot("host.so");
    EXPECT_NE(root, nullptr) << "host.so did not load";
    control = dynamic_cast<host::Control*>(root.get());
    api = dynamic_cast<contract::Host*>(root.get());
    EXPECT_NE(control, nullptr);
    EXPECT_NE(api, nullptr);
    if (s.testLessons && control) {
      std::vector<std::string> lessons;
      for (int k = 1; k <= host::kLevelCount; ++k) lessons.push_back("TestLesson" + std::to_string(k));
      control->setGameArray(lessons);
    }
  }

  // Through the opening to the map's first frame (mascot placed, jingle started).
  void toMap() { h.advance(kMapUp - h.now()); }

  rt::ClipPtr clip(std::string_view path) const { return root->findAs<rt::Clip>(path); }
  // The frame of a mascot path clip (RunningMan_mc, RunningManBack_mc) at level k: its
  // frame label "level<k>", where the host's frame tables come from; 0 when missing.
  int levelFrame(std::string_view path, int k) const {
    auto c = clip(path);
    return c ? c->frameOfLabel("level" + std::to_string(k)) : 0;
  }
  rt::DisplayPtr obj(std::string_view path) const { return root->find(path); }
  rt::Value field(std::string_view name) const { return root->field(name).value_or(rt::Value{}); }
  int num(std::string_view name) const { return static_cast<int>(rt::toNumber(field(name))); }
  std::string text(std::string_view name) const { return rt::toText(field(name)); }

  void tap(std::string_view path) {
    auto o = obj(path);
    ASSERT_NE(o, nullptr) << path;
    h.tap(*o);
  }
  void tapLevel(int k) { tap("level" + std::to_string(k) + "_mc"); }

  std::shared_ptr<rt::Loader> slot() const {
    return std::dynamic_pointer_cast<rt::Loader>(root->getChildByName("ldr"));
  }
  rt::ClipPtr module() const {
    auto l = slot();
    return l ? l->contentAs<rt::Clip>() : nullptr;
  }
  int moduleField(std::string_view name) const {
    auto m = module();
    return m ? static_cast<int>(rt::toNumber(m->field(name).value_or(rt::Value{}))) : -1;
  }
  // Displayed frames until the module has loaded (the walk included); false if it never does.
  bool waitModule(int maxFrames = 400) {
    for (int i = 0; i < maxFrames && !module(); ++i) h.frames(1);
    return module() != nullptr;
  }
  void finishModule() {
    auto b = module() ? module()->find("Main_mc.finish_btn") : nullptr;
    ASSERT_NE(b, nullptr);
    h.tap(*b);
  }
  // Opens the page panel (a tap on its tab) and taps its home button once it is open.
  void leaveByHome() {
    auto panel = clip("PageUI_mc");
    ASSERT_NE(panel, nullptr);
    if (panel->currentFrame() == 1) {
      tap("PageUI_mc.Panel_mc.Arrow_mc");
      h.frames(11);
    }
    ASSERT_EQ(panel->currentFrame(), 12);
    tap("PageUI_mc.Panel_mc.Home_mc");
  }
  // Opens level k (walking there if need be) and finishes its lesson; the treasure shows.
  void playAndFinish(int k) {
    tapLevel(k);
    ASSERT_TRUE(waitModule()) << "level " << k;
    finishModule();
  }

  // Waits out the chest's fade-in (it takes no tap before) and taps it.
  void collectTreasure() {
    h.advance(1000);
    tap("Treasure_mc");
  }

  std::optional<int64_t> storedOnDisk() const {
    return rt::Store::open(platform::posixFiles(), h.dataDir(), kStore)->getInt("TextPass");
  }
  // 0 = topmost child of the host.
  int fromTop(const rt::DisplayObject* o) const {
    int i = root->getChildIndex(o);
    return i < 0 ? -1 : root->numChildren() - 1 - i;
  }
  int fromTop(std::string_view name) const { return fromTop(root->getChildByName(name).get()); }

  const rt::VirtualMixer::Record* lastSound(std::string_view name) { return h.mixer().last(name); }
  int timesPlayed(std::string_view name) { return h.mixer().playCount(name); }

  rt::test::Harness h;
  rt::ClipPtr root;
  host::Control* control = nullptr;
  contract::Host* api = nullptr;

 private:
  static rt::test::Harness::Options options(const Boot& s) {
    rt::test::Harness::Options o;
    o.seed = s.seed;
    o.appDir = s.appDir;
    o.files = s.files;
    o.appId = platform::readAppId(s.appDir);  // as the platform gives it the app
    o.adServer = s.adServer;
    o.adProbe = s.adProbe;
    o.http = s.http;
    o.pictures = s.pictures;
    o.dataDir = s.dataDir;
    return o;
  }
};

}  // namespace hosttest
