// What the child sees: the rubber band and a made line are drawn in the line colour, and
// the moments worth looking at are written as screenshots (build/shots/module3/).
#include <cairo.h>

#include <filesystem>

#include "platform/screenshot.hpp"
#include "render/cairo_renderer.hpp"
#include "tests/module3/module3_fixture.hpp"

namespace m3test {
namespace {

// Adds two ways of looking at the stage to the module fixture: a PNG file for people, and a single
// pixel for assertions.
class Screens : public Module3 {
 protected:
  void SetUp() override {
    Module3::SetUp();
    dir_ = std::filesystem::path(TAMORELO_APP_DIR).parent_path() / "shots" / "module3";
    // Does nothing when the directories already exist, so repeated runs write to the same place.
    std::filesystem::create_directories(dir_);
  }
  void shot(const std::string& name) {
    std::string err;
    EXPECT_TRUE(platform::saveStagePng(h.stage(), (dir_ / (name + ".png")).string(), err)) << err;
  }
  // The colour drawn at a stage point, 0xRRGGBB.
  uint32_t pixel(double x, double y) {
    // Each call renders the whole stage afresh, so the value is that of the current moment. The
    // inner block ends the renderer's life before the surface is read.
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1024, 768);
    {
      render::CairoRenderer r(s);
      r.renderFrame(h.stage(), {}, 0xFFFFFF);
    }
    // Cairo needs the flush before the pixel memory is read directly, or pending drawing might be
    // missing from it.
    cairo_surface_flush(s);
    auto* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    // ARGB32 holds one native 32-bit word per pixel. With a stride of 4096, point (10.7, 2.3) is
    // truncated to (10, 2) and read at byte 2 * 4096 + 10 * 4 = 8232. The mask then drops the
    // alpha byte.
    uint32_t v = *reinterpret_cast<uint32_t*>(data + static_cast<int>(y) * stride + static_cast<int>(x) * 4);
    cairo_surface_destroy(s);
    return v & 0xFFFFFF;
  }
  std::filesystem::path dir_;
};

TEST_F(Screens, TheBandAndTheLinesAreDrawnInTheLineColour) {
  shot("scene1_start");
  auto a = rt::test::Harness::centerOf(*top(1));
  h.press(a.x, a.y);
  h.move(420, 400);
  // On the band, past the pressed picture's card and its highlight.
  EXPECT_EQ(pixel(a.x + (420 - a.x) * 0.8, a.y + (400 - a.y) * 0.8), 0x00CCFFu);
  shot("scene1_half_drawn_line");
  h.release(420, 400);

  drawRightPairs();
  // The pairs are shuffled, so the line's far end has to be found through twinOf(2) and not
  // assumed to be BDot2.
  auto from = scene()->getChildByName("ADot2_mc");
  auto to = scene()->getChildByName("BDot" + std::to_string(twinOf(2)) + "_mc");
  EXPECT_EQ(pixel((from->x() + to->x()) / 2, (from->y() + to->y()) / 2), 0x00CCFFu)
      << "the middle of r2's line";
  shot("scene1_three_lines");
  tapScene("yesno_btn");
  h.frames(6);
  shot("scene1_right_check");
}

TEST_F(Screens, TheWrongCheckAndTheListeningScenes) {
  drawTopToBottom(1, otherThanTwin(1));
  tapScene("yesno_btn");
  h.frames(6);
  shot("scene1_wrong_check");
  for (int k = 2; k <= 4; ++k) {
    goToScene(k);
    shot("scene" + std::to_string(k));
  }
  // The loop has left page 4 showing, so these taps and the shots after them belong to scene 4.
  h.tap(*pictureOf(2));
  h.frames(12);
  shot("scene4_wrong");
  h.tap(*pictureOf(1));
  h.frames(12);
  shot("scene4_right");
  h.advance(5800 - 400);
  h.frames(3);
  shot("scene4_show");
  h.frames(10);
  shot("scene4_end");
  // Exactly one entry: the wrong tap and the scenes merely passed through have added none.
  EXPECT_EQ(host->treasures, std::vector<int>{4});
}

// Uses a bare harness, because the Module3 fixture jumps past the start page during its set-up.
TEST(Module3Screens, TheStartPage) {
  rt::test::Harness h;
  auto root = h.loadRoot(kPackage);
  ASSERT_TRUE(root);
  auto dir = std::filesystem::path(TAMORELO_APP_DIR).parent_path() / "shots" / "module3";
  std::filesystem::create_directories(dir);
  std::string err;
  EXPECT_TRUE(platform::saveStagePng(h.stage(), (dir / "start_page.png").string(), err)) << err;
}

}  // namespace
}  // namespace m3test
