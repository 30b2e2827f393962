// The two stories through the host: every caption stays clear of the page panel when the
// panel is open, and of the level badge.
#include <functional>

#include "tests/host/host_app.hpp"

namespace hosttest {
namespace {

// Every caption card on the stage under `root` (the clips of the captions' symbols).
void captions(const rt::DisplayObject& o, const std::string& prefix, std::vector<const rt::DisplayObject*>& out) {
  if (auto* c = dynamic_cast<const rt::Clip*>(&o); c && c->symbolName().rfind(prefix, 0) == 0 && c->visible())
    out.push_back(&o);
  if (auto* k = dynamic_cast<const rt::Container*>(&o))
    for (auto& child : k->children()) captions(*child, prefix, out);
}

struct Story {
  int level;
  const char* story;   // the story clip, from the module's main timeline
  const char* prefix;  // its captions' symbol names
  double reachMs;      // from the module's start to its story
};

TEST(HostCaptions, StayClearOfTheOpenPagePanelAndTheBadge) {
  const Story stories[] = {{1, "Main_mc.Movie_mc.mv", "S1_Cap", 30000},
                           {2, "Story_mc.mv", "S2_Cap", 100}};
  for (const Story& s : stories) {
    SCOPED_TRACE("level " + std::to_string(s.level));
    HostApp app(Boot().stored(rt::Store::Item{int64_t{2}}).realModules());
    app.toMap();
    app.tapLevel(s.level);
    ASSERT_TRUE(app.waitModule());
    app.h.advance(s.reachMs);
    auto mv = app.module()->findAs<rt::Clip>(s.story);
    ASSERT_NE(mv, nullptr);
    app.tap("PageUI_mc.Panel_mc.Arrow_mc");
    app.h.frames(11);
    ASSERT_EQ(app.clip("PageUI_mc")->currentFrame(), 12);
    rt::Rect panel = app.obj("PageUI_mc.Panel_mc")->getBounds(&app.h.stage());
    rt::Rect badge = app.obj("levelNum_mc")->getBounds(&app.h.stage());
    ASSERT_FALSE(panel.empty());
    ASSERT_FALSE(badge.empty());

    int seen = 0;
    for (int f = 1; f <= mv->totalFrames(); f += 15) {
      mv->gotoAndStop(f);
      std::vector<const rt::DisplayObject*> found;
      captions(*mv, s.prefix, found);
      for (auto* c : found) {
        ++seen;
        rt::Rect r = c->getBounds(&app.h.stage());
        EXPECT_FALSE(r.intersects(panel)) << "frame " << f << ": caption " << r.x << ".." << r.right()
                                          << ", panel from " << panel.x;
        EXPECT_FALSE(r.intersects(badge)) << "frame " << f << ": caption from " << r.x
                                          << ", badge to " << badge.right();
      }
    }
    EXPECT_GT(seen, 0) << "no caption found";
  }
}

}  // namespace
}  // namespace hosttest
