// Text is laid out up to a cap: one enormous word, which took minutes to lay out, is cut
// where the cap falls (on a character boundary), drawn as the cut text draws, with a log line.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "runtime/graphics.hpp"
#include "runtime/log.hpp"
#include "tests/render/render_util.hpp"

namespace render::test {
namespace {

std::shared_ptr<rt::TextField> field(std::string text) {
  auto t = std::make_shared<rt::TextField>();
  t->setBox(300, 60);
  t->setText(std::move(text));
  return t;
}

TEST(TextLength, AnOverlongWordIsLaidOutOnlyUpToTheCap) {
  std::vector<std::string> lines;
  auto previous = rt::setLogSink([&](rt::LogLevel, std::string_view m) { lines.emplace_back(m); });
  // One word of a million letters, with a two-byte letter where the cap falls.
  std::string start(rt::kMaxTextBytes - 1, 'x');
  std::string word = start + "\xC3\xA9" + std::string(1000000, 'x');
  auto t0 = std::chrono::steady_clock::now();
  auto shown = renderImage(*field(word), 300, 60);
  double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  rt::setLogSink(previous);
  EXPECT_LT(s, 10.0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("longer than " + std::to_string(rt::kMaxTextBytes)), std::string::npos)
      << lines[0];

  auto expected = renderImage(*field(start), 300, 60);  // the whole letters that fit
  int differ = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 300; ++x) differ += shown->at(x, y) != expected->at(x, y);
  EXPECT_EQ(differ, 0);
  EXPECT_GT(shown->alphaSum(), 0);
}

}  // namespace
}  // namespace render::test
