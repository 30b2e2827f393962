// What the damage tracker reports when a change replaces objects by new ones: the new one
// usually lands in the memory just freed by the old (the C library's allocator hands back a
// freed block of the same size first), so the tracker, which remembers objects by address,
// sees the same address again and must still tell that it is another object. Under the
// address sanitizer freed memory is held back, so this binary hands it back itself while a
// change is made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <new>

#include "render/damage.hpp"
#include "runtime/library.hpp"
#include "tests/support/harness.hpp"

namespace {

// While `reusing` is set, a freed block is kept and given to the next allocation of the
// same size, last freed first.
bool reusing = false;
struct Block {
  void* p;
  size_t n;
};
Block kept[256];
size_t keptCount = 0;

void forgetKept() {
  for (size_t i = 0; i < keptCount; ++i) std::free(kept[i].p);
  keptCount = 0;
}

}  // namespace

void* operator new(size_t n) {
  if (reusing) {
    for (size_t i = keptCount; i-- > 0;) {
      if (kept[i].n != n) continue;
      void* p = kept[i].p;
      kept[i] = kept[--keptCount];
      return p;
    }
  }
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t n) noexcept {
  if (p && reusing && keptCount < std::size(kept)) {
    kept[keptCount++] = {p, n};
    return;
  }
  std::free(p);
}

namespace rt {
void PrintTo(const Rect& r, std::ostream* os) {
  *os << r.x << "," << r.y << " " << r.width << "x" << r.height;
}
}  // namespace rt

namespace render::test {
namespace {

// A full stage's background and a sun or moon, one frame each, all in the same places.
const char* kArt = R"({
  "root": "Backdrop",
  "symbols": {
    "Backdrop": { "frames": 2, "layers": [ [
      { "frames": 1, "shape": [ { "rect": [0, 0, 200, 100], "fill": "#88CCFF" } ] },
      { "frames": 2, "shape": [ { "rect": [0, 0, 200, 100], "fill": "#223366" } ] } ] ] },
    "Sky": { "frames": 2, "layers": [ [
      { "frames": 1, "symbol": "Sun", "x": 20, "y": 20 },
      { "frames": 2, "symbol": "Moon", "x": 20, "y": 20 } ] ] },
    "Sun": { "layers": [ [ { "shape": [ { "rect": [0, 0, 40, 40], "fill": "#FFCC00" } ] } ] ] },
    "Moon": { "layers": [ [ { "shape": [ { "rect": [0, 0, 40, 40], "fill": "#EEEEEE" } ] } ] ] }
  }
})";

// The tracker's rounding: whole pixels plus one of margin.
rt::Rect padded(double x, double y, double w, double h) { return {x - 1, y - 1, w + 2, h + 2}; }

std::shared_ptr<rt::Shape> box(double x, double y, uint32_t color) {
  auto s = std::make_shared<rt::Shape>();
  s->graphics().beginFill(color);
  s->graphics().drawRect(0, 0, 40, 40);
  s->setPosition(x, y);
  return s;
}

std::shared_ptr<rt::TextField> label(const std::string& text) {
  auto t = std::make_shared<rt::TextField>();
  t->setBox(120, 30);
  t->setText(text);
  t->setPosition(30, 200);
  return t;
}

std::shared_ptr<rt::Bitmap> picture(uint32_t color) {
  auto b = std::make_shared<rt::Bitmap>(rt::BitmapData::create(30, 20, color));
  b->setPosition(300, 30);
  return b;
}

struct Scene {
  rt::test::Harness h;
  std::shared_ptr<rt::Sprite> holder = std::make_shared<rt::Sprite>();
  DamageTracker tracker;
  Scene() {
    std::string err;
    auto defs = rt::parseArtwork(kArt, "reuse.json", "reuse", nullptr, err);
    EXPECT_TRUE(defs) << err;
    if (defs) h.library().addPackage(*defs, rt::ClassRegistry{});
    h.stage().addChild(holder);
  }
  rt::ClipPtr place(const std::string& symbol, double x, double y) {
    auto c = h.library().make(symbol);
    EXPECT_TRUE(c) << symbol;
    if (!c) return nullptr;
    c->setPosition(x, y);
    holder->addChild(c);
    return c;
  }
  std::vector<rt::Rect> update() {
    auto v = tracker.update(h.stage());
    std::sort(v.begin(), v.end(), [](const rt::Rect& a, const rt::Rect& b) {
      return std::tie(a.x, a.y, a.width, a.height) < std::tie(b.x, b.y, b.width, b.height);
    });
    return v;
  }
  rt::DisplayPtr only() const { return holder->getChildAt(0); }
};

struct Case {
  const char* name;
  std::function<void(Scene&)> setUp;
  std::function<void(Scene&)> change;  // made while freed memory is handed back
  std::vector<rt::Rect> expected;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class DamageOfReplacement : public ::testing::TestWithParam<Case> {};

TEST_P(DamageOfReplacement, CoversTheNewObjectInTheOldOnesMemory) {
  const Case& c = GetParam();
  Scene s;
  c.setUp(s);
  s.update();
  ASSERT_TRUE(s.update().empty()) << "settled before the change";
  reusing = true;
  c.change(s);
  reusing = false;
  forgetKept();
  EXPECT_EQ(s.update(), c.expected);
  EXPECT_TRUE(s.update().empty()) << "settled after the change";
}

INSTANTIATE_TEST_SUITE_P(
    Changes, DamageOfReplacement,
    ::testing::Values(
        Case{"next_frame_shows_another_background_in_the_same_place",
             [](Scene& s) { s.place("Backdrop", 50, 50); },
             [](Scene& s) { s.only()->asClip()->gotoAndStop(2); },
             {padded(50, 50, 200, 100)}},
        Case{"next_frame_swaps_a_child_clip_for_another_symbol",
             [](Scene& s) { s.place("Sky", 100, 0); },
             [](Scene& s) { s.only()->asClip()->gotoAndStop(2); },
             {padded(120, 20, 40, 40)}},
        Case{"a_shape_leaves_the_stage_and_another_comes_in_its_place",
             [](Scene& s) { s.holder->addChild(box(10, 10, 0xFF0000)); },
             [](Scene& s) {
               s.holder->removeChildren();
               s.holder->addChild(box(10, 10, 0x0000FF));
             },
             {padded(10, 10, 40, 40)}},
        Case{"a_text_field_replaced_by_one_with_another_text",
             [](Scene& s) { s.holder->addChild(label("Question 2")); },
             [](Scene& s) {
               s.holder->removeChildren();
               s.holder->addChild(label("Question 3"));
             },
             // The box with room for a line of 24-pixel text to spill out each way.
             {padded(30 - 12, 200 - 24, 120 + 24, 30 + 48)}},
        Case{"a_picture_replaced_by_another_of_its_size",
             [](Scene& s) { s.holder->addChild(picture(0xFF00FF00)); },
             [](Scene& s) {
               s.holder->removeChildren();
               s.holder->addChild(picture(0xFFFF0000));
             },
             {padded(300, 30, 30, 20)}},
        Case{"drawing_into_a_graphics_kept_from_before",
             [](Scene& s) { s.holder->addChild(box(10, 250, 0x808080)); },
             [](Scene& s) {
               // Code that keeps the Graphics and draws into it later, unseen by the shape.
               auto shape = std::dynamic_pointer_cast<rt::Shape>(s.only());
               rt::Graphics& g = shape->graphics();
               s.update();
               g.beginFill(0x000000);
               g.drawRect(10, 10, 20, 20);  // inside what it covered: its bounds stay
             },
             {padded(10, 250, 40, 40)}}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace render::test
