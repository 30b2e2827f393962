#pragma once
// Module 3 loaded the way the host loads it: a stand-in host holding the loader, the main
// timeline sent to its last frame, LockLevel called. Helpers read the scenes by name and
// act on them with the pointer, on the virtual clock.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "contract/module_contract.hpp"
#include "tests/support/harness.hpp"
#include "tests/support/stand_in_host.hpp"

namespace m3test {

inline constexpr const char* kPackage = "assets/PW31K7R5T826003.so";

using StandInHost = rt::test::StandInHost;

class Module3 : public ::testing::Test {
 protected:
  void SetUp() override {
    host = std::make_shared<StandInHost>();
    h.stage().addChild(host);
    ldr = h.load(kPackage, host.get());
    root = ldr->contentAs<rt::Clip>();
    ASSERT_TRUE(root) << "the package did not load";
    root->gotoAndStop(root->totalFrames());
    ASSERT_NE(module(), nullptr);
    module()->LockLevel();
    ASSERT_TRUE(nav());
  }

  contract::Module* module() const { return dynamic_cast<contract::Module*>(root.get()); }
  rt::ClipPtr nav() const { return root->findAs<rt::Clip>("Main_mc.GameGroup_mc"); }
  rt::ClipPtr scene() const { return nav() ? nav()->child<rt::Clip>("Game_mc") : nullptr; }
  rt::ClipPtr sceneClip(std::string_view name) const {
    auto s = scene();
    return s ? s->child<rt::Clip>(name) : nullptr;
  }
  rt::ClipPtr navClip(std::string_view name) const { return nav()->child<rt::Clip>(name); }

  static rt::Value field(const rt::DisplayObject& o, std::string_view name) {
    auto v = o.field(name);
    EXPECT_TRUE(v.has_value()) << "no field " << name << " on " << o.name();
    return v.value_or(rt::Value{});
  }
  static std::string text(const rt::DisplayObject& o, std::string_view name) {
    return rt::toText(field(o, name));
  }
  static double number(const rt::DisplayObject& o, std::string_view name) {
    return rt::toNumber(field(o, name));
  }
  std::string sceneText(std::string_view name) const { return text(*scene(), name); }

  // --- scene 1
  rt::ClipPtr top(int i) const { return sceneClip("r" + std::to_string(i)); }
  rt::ClipPtr bottom(int i) const { return sceneClip("b" + std::to_string(i)); }
  // The bottom item showing the same picture as top item i (0 when none).
  int twinOf(int i) const {
    for (int j = 1; j <= 3; ++j)
      if (bottom(j)->currentFrame() == top(i)->currentFrame()) return j;
    return 0;
  }
  // A bottom item showing another picture than top item i.
  int otherThanTwin(int i) const { return twinOf(i) % 3 + 1; }
  void draw(const rt::DisplayObject& from, const rt::DisplayObject& to) {
    rt::Point a = rt::test::Harness::centerOf(from), b = rt::test::Harness::centerOf(to);
    h.drag(a.x, a.y, b.x, b.y);
  }
  void drawTopToBottom(int i, int j) { draw(*top(i), *bottom(j)); }
  void drawRightPairs() {
    for (int i = 1; i <= 3; ++i) drawTopToBottom(i, twinOf(i));
  }
  std::vector<rt::DisplayPtr> lines() const {
    std::vector<rt::DisplayPtr> out;
    for (const auto& c : scene()->children())
      if (c->name().rfind("line_", 0) == 0) out.push_back(c);
    return out;
  }
  void tapScene(std::string_view name) { h.tap(*scene()->getChildByName(name)); }

  // --- navigation
  int page() const { return nav()->currentFrame(); }
  void pageForward() { h.tap(*navClip("nex")); }
  void pageBack() { h.tap(*navClip("prev")); }
  void goToScene(int k) {
    while (page() < k) pageForward();
    while (page() > k) pageBack();
  }

  // --- listening scenes: the picture and the sound button showing option k
  rt::ClipPtr pictureOf(int option) const { return itemOf("itm", option); }
  rt::ClipPtr speakerOf(int option) const { return itemOf("snd", option); }
  rt::ClipPtr itemOf(const std::string& kind, int option) const {
    for (int i = 1; i <= 4; ++i)
      if (auto c = sceneClip(kind + std::to_string(i) + "_mc"); c && c->currentFrame() == option)
        return c;
    return nullptr;
  }

  // --- sounds
  bool playing(std::string_view name) { return h.mixer().isPlaying(name); }
  int plays(std::string_view name) { return h.mixer().playCount(name); }

  rt::test::Harness h;
  std::shared_ptr<StandInHost> host;
  std::shared_ptr<rt::Loader> ldr;
  rt::ClipPtr root;
};

}  // namespace m3test
