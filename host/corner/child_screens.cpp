/*
 * Draws the two spoken screens, the picker and the goodbye, in code on the 1024 by 768 stage. Each
 * builds a container and passes it to SpokenScreen::show, which places it through the host's
 * callback and speaks its line; hide undoes both.
 */
#include "host/corner/child_screens.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/runtime.hpp"

namespace host {

namespace {
constexpr const char* kPickerVoice = "HostWhoPlays";
constexpr const char* kGoodbyeVoice = "HostGoodbye";

}  // namespace

// Hiding first means one screen object never has two pictures or two voices going. A missing sound
// is only logged, and the screen stays up in silence.
void SpokenScreen::show(ui::Ptr screen, const char* line) {
  hide();
  screen_ = std::move(screen);
  raise_(screen_);
  if (auto s = rt::Sound::fromLibrary(line))
    voice_ = s->play();
  else
    rt::logWarn(std::string("host: no sound ") + line);
}

void SpokenScreen::hide() {
  if (voice_) voice_->stop();
  voice_.reset();
  if (screen_) host_.removeChild(screen_.get());
  screen_.reset();
}

void Picker::show(const Children& children, std::function<void(int child)> picked) {
  auto screen = std::make_shared<rt::Container>();
  screen->setName("Picker_mc");
  auto& g = screen->graphics();
  g.beginFill(0x9ED8F5);
  g.drawRect(0, 0, 1024, 768);
  g.endFill();
  g.beginFill(0x8CCB5E);
  g.drawEllipse(-200, 560, 1424, 420);
  g.endFill();
  int n = children.count();
  // Up to three children share one row; more are split over two, the upper taking the odd one.
  // Five give rows of 3 and 2 with radius 110 and centres 280 apart: 232, 512 and 792 above, 372
  // and 652 below.
  int perRow = n <= 3 ? n : (n + 1) / 2;
  int rows = n <= 3 ? 1 : 2;
  double r = rows == 1 ? 130 : 110;
  for (int i = 0; i < n; ++i) {
    int row = i / perRow, col = i % perRow;
    int inRow = std::min(perRow, n - row * perRow);
    double cx = 512 + (col - (inRow - 1) / 2.0) * (2 * r + 60);
    double cy = rows == 1 ? 384 : 230 + row * 300;
    auto b = ui::pictureButton("Pick" + std::to_string(i + 1) + "_btn", children.at(i).picture, cx, cy, r);
    if (!children.at(i).name.empty()) {
      auto name = ui::label(children.at(i).name, 0, r + 30, 2 * r + 40, 28, ui::kInk);
      b->addChild(name);
    }
    b->on(rt::Ev::Tap, "pick", host_, [this, i, picked](rt::Clip&) {
      // Once a choice has hidden the screen, a further tap does nothing, so picked runs once for
      // each showing.
      if (!up()) return;
      hide();
      picked(i);
    });
    screen->addChild(b);
  }
  SpokenScreen::show(screen, kPickerVoice);
}

void RestSign::show(rt::Point at) {
  auto sign = std::make_shared<rt::Container>();
  sign->setName("Rest_mc");
  sign->setMouseChildren(false);
  sign->setMouseEnabled(false);
  // A speech bubble above the mascot, kept on the stage.
  double w = 330, h = 110;
  // The bubble's corner stays within 20 to 674 across and 20 to 598 down. A mascot at (30, 150)
  // would put it at (-10, -60), so it moves to (20, 20).
  double x = std::clamp(at.x - 40, 20.0, 1024 - w - 20), y = std::clamp(at.y - 210, 20.0, 768 - h - 60);
  auto& g = sign->graphics();
  g.lineStyle(4, ui::kOrange);
  g.beginFill(ui::kWhite);
  g.drawRoundRect(x, y, w, h, 30);
  g.endFill();
  g.noLine();
  g.beginFill(ui::kWhite);
  // The tail starts 2 pixels inside the bubble, so its white covers the orange outline there.
  g.moveTo(at.x - 10, y + h - 2);
  g.lineTo(at.x + 20, y + h - 2);
  g.lineTo(at.x, at.y - 70);
  g.closePath();
  g.endFill();
  // The moon: the day's play is over.
  g.beginFill(0xFFE45C);
  // With even-odd filling the overlap of the two circles stays empty, which cuts the crescent.
  g.setEvenOdd(true);
  g.drawCircle(x + 55, y + h / 2, 32);
  g.drawCircle(x + 70, y + h / 2 - 10, 28);
  g.endFill();
  g.setEvenOdd(false);
  sign->addChild(ui::label("Bye-bye!", x + 200, y + 38, 220, 30, ui::kOrangeDark));
  sign->addChild(ui::label("See you tomorrow", x + 200, y + 76, 240, 22, ui::kInk, false));
  SpokenScreen::show(sign, kGoodbyeVoice);
}

}  // namespace host
