#include "host/corner/child_screens.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/runtime.hpp"

namespace host {

namespace {
constexpr const char* kPickerVoice = "HostWhoPlays";
constexpr const char* kGoodbyeVoice = "HostGoodbye";

std::shared_ptr<rt::SoundChannel> say(const char* line) {
  auto s = rt::Sound::fromLibrary(line);
  if (!s) {
    rt::logWarn(std::string("host: no sound ") + line);
    return nullptr;
  }
  return s->play();
}
}  // namespace

void Picker::show(const Children& children, std::function<void(int child)> picked) {
  screen_ = std::make_shared<rt::Container>();
  screen_->setName("Picker_mc");
  auto& g = screen_->graphics();
  g.beginFill(0x9ED8F5);
  g.drawRect(0, 0, 1024, 768);
  g.endFill();
  g.beginFill(0x8CCB5E);
  g.drawEllipse(-200, 560, 1424, 420);
  g.endFill();
  int n = children.count();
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
      if (!screen_) return;
      if (voice_) voice_->stop();
      host_.removeChild(screen_.get());
      screen_.reset();
      picked(i);
    });
    screen_->addChild(b);
  }
  raise_(screen_);
  voice_ = say(kPickerVoice);
}

void RestSign::show(rt::Point at) {
  hide();
  sign_ = std::make_shared<rt::Container>();
  sign_->setName("Rest_mc");
  sign_->setMouseChildren(false);
  sign_->setMouseEnabled(false);
  // A speech bubble above the mascot, kept on the stage.
  double w = 330, h = 110;
  double x = std::clamp(at.x - 40, 20.0, 1024 - w - 20), y = std::clamp(at.y - 210, 20.0, 768 - h - 60);
  auto& g = sign_->graphics();
  g.lineStyle(4, ui::kOrange);
  g.beginFill(ui::kWhite);
  g.drawRoundRect(x, y, w, h, 30);
  g.endFill();
  g.noLine();
  g.beginFill(ui::kWhite);
  g.moveTo(at.x - 10, y + h - 2);
  g.lineTo(at.x + 20, y + h - 2);
  g.lineTo(at.x, at.y - 70);
  g.closePath();
  g.endFill();
  // The moon: the day's play is over.
  g.beginFill(0xFFE45C);
  g.setEvenOdd(true);
  g.drawCircle(x + 55, y + h / 2, 32);
  g.drawCircle(x + 70, y + h / 2 - 10, 28);
  g.endFill();
  g.setEvenOdd(false);
  sign_->addChild(ui::label("Bye-bye!", x + 200, y + 38, 220, 30, ui::kOrangeDark));
  sign_->addChild(ui::label("See you tomorrow", x + 200, y + 76, 240, 22, ui::kInk, false));
  raise_(sign_);
  voice_ = say(kGoodbyeVoice);
}

void RestSign::hide() {
  if (!sign_) return;
  if (voice_) voice_->stop();
  host_.removeChild(sign_.get());
  sign_.reset();
}

}  // namespace host
