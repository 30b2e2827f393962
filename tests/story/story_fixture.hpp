#pragma once
// A stand-in host for the story modules: a clip that offers the host's side of the module
// contract and records what the module asked of it, with a loader as its child.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "contract/module_contract.hpp"
#include "tests/support/harness.hpp"

namespace story_test {

class FakeHost : public rt::Clip, public contract::Host {
 public:
  void ShowTreasure(int n) override { treasures.push_back(n); }
  void PageUIChange() override { ++pageUIChanges; }
  std::vector<int> treasures;
  int pageUIChanges = 0;
};

inline constexpr const char* kModule1 = "assets/PW31K7R5T826001.so";
inline constexpr const char* kModule2 = "assets/PW31K7R5T826002.so";

class HostedModule : public ::testing::Test {
 protected:
  // Loads the module as the host does: into a loader under the host, then straight to the
  // module's last frame, then LockLevel.
  void open(const char* package, bool withHost = true) {
    host = std::make_shared<FakeHost>();
    h.stage().addChild(host);
    loader = h.load(package, withHost ? static_cast<rt::Container*>(host.get()) : nullptr);
    root = loader->contentAs<rt::Clip>();
    module = dynamic_cast<contract::Module*>(root.get());
    ASSERT_TRUE(root) << package << " did not load";
    ASSERT_TRUE(module) << package << "'s root does not offer the module contract";
    root->gotoAndStop(root->totalFrames());
    module->LockLevel();
  }

  // The host's way out (BackHome): result, TimeOff, unload.
  int leave() {
    module->LockLevelPass();
    int result = module->LockOpenNum;
    module->TimeOff();
    loader->unloadAndStop();
    root.reset();
    module = nullptr;
    return result;
  }

  rt::DisplayPtr at(std::string_view path) const { return root ? root->find(path) : nullptr; }
  rt::ClipPtr clipAt(std::string_view path) const { return std::dynamic_pointer_cast<rt::Clip>(at(path)); }

  // Advances frame by frame until `done` holds, at most `limit` frames; gives whether it held.
  template <class F>
  bool framesUntil(F done, int limit) {
    for (int i = 0; i < limit; ++i) {
      if (done()) return true;
      h.frames(1);
    }
    return done();
  }

  // The captions (instances of symbols named `prefix` + n) drawn inside `clip` now.
  static int captionsShown(const rt::Container& clip, std::string_view prefix) {
    int n = 0;
    for (const auto& c : clip.children()) {
      auto* k = c->asClip();
      n += k && k->visible() && k->alpha() > 0 && k->symbolName().rfind(prefix, 0) == 0;
    }
    return n;
  }

  bool playing(std::string_view sound) const {
    return const_cast<rt::test::Harness&>(h).mixer().isPlaying(sound);
  }

  rt::test::Harness h;
  std::shared_ptr<FakeHost> host;
  std::shared_ptr<rt::Loader> loader;
  rt::ClipPtr root;
  contract::Module* module = nullptr;
};

}  // namespace story_test
