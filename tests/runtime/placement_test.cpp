// Where a clip puts the timeline children a frame brings: below the lowest timeline child
// that lies above them, else just above the highest one, with code-added children on top,
// whatever code did to the order before or while they arrive; and how long that takes.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "tests/runtime/art_helpers.hpp"

namespace rt {
namespace {

std::string order(const Clip& c) {
  std::string s;
  for (const auto& k : c.children()) s += k->name().empty() ? "?" : k->name();
  return s;
}

// Items named by letter; depth follows the layers, then the items of a layer.
constexpr const char* kStacks = R"({"symbols":{
  "Stack":{"frames":3,"layers":[
    [{"name":"a"},{"name":"c","frames":[2,3]}],
    [{"name":"b","frames":1},{"name":"d","frames":3}],
    [{"name":"e","frames":[2,3]}]]},
  "Pair":{"frames":2,"layers":[
    [{"name":"p"},{"name":"q","frames":2}],
    [{"name":"s","frames":2}],
    [{"name":"t"}]]}}})";

TEST(Placement, NewChildrenGoBetweenTheTimelineChildrenByDepth) {
  test::Harness h;
  std::string json = kStacks;
  // Every item is an empty shape.
  for (size_t at; (at = json.find("{\"name\"")) != std::string::npos;)
    json.replace(at, 1, "{\"shape\":[],");
  test::registerArt(h, json);
  auto c = test::onStage(h, "Stack");
  c->stop();
  auto code = std::make_shared<Shape>();
  code->setName("X");

  EXPECT_EQ(order(*c), "ab");
  c->addChild(code);
  c->gotoAndStop(2);  // c slips under b, which then leaves; e goes above the last one left
  EXPECT_EQ(order(*c), "aceX");
  c->gotoAndStop(3);  // d between c and e
  EXPECT_EQ(order(*c), "acdeX");
  // Code lifts a above e; b comes back below the lowest child above it, d, wherever that is.
  c->setChildIndex(c->getChildByName("a").get(), 3);
  EXPECT_EQ(order(*c), "cdeaX");
  c->gotoAndStop(1);
  EXPECT_EQ(order(*c), "baX");

  // Code that restacks while a frame is still placing: the next child goes by the order
  // as the code left it.
  auto pair = test::onStage(h, "Pair");
  pair->stop();
  auto x = std::make_shared<Shape>();
  x->setName("X");
  pair->addChild(x);
  pair->on(Ev::Added, "restack", *pair, [](Clip& p, Event& e) {
    auto* t = e.target;
    if (t && t->name() == "q") p.setChildIndex(p.getChildByName("t").get(), 0);
  });
  EXPECT_EQ(order(*pair), "ptX");
  pair->gotoAndStop(2);
  EXPECT_EQ(order(*pair), "stpqX");
}

// One symbol of `n` rectangles.
std::string rectangles(int n) {
  std::string o = R"({"symbols":{"Big":{"layers":[[)";
  for (int i = 0; i < n; ++i) {
    if (i) o += ',';
    o += R"({"shape":[{"rect":[)" + std::to_string(i % 200) + "," +
         std::to_string(i / 200) + R"(,4,4],"fill":"#3355FF"}]})";
  }
  return o + "]]}}}";
}

TEST(Placement, ManyChildrenAreBuiltInTimeLinearInTheirNumber) {
  // Scanning the children for each placement took 38 s for these in an optimised build;
  // placed in one pass, they take well under a second, even with sanitizers.
  constexpr int kChildren = 40000;
  test::Harness h;
  test::registerArt(h, rectangles(kChildren));
  auto t0 = std::chrono::steady_clock::now();
  auto big = h.library().make("Big");
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  ASSERT_TRUE(big);
  EXPECT_EQ(big->numChildren(), kChildren);
  EXPECT_LT(s, 10.0);
}

}  // namespace
}  // namespace rt
