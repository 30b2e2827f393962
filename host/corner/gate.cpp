/*
 * Guards the parents' corner with a long press followed by a run of questions. pressed() starts a
 * timer and a ring that fills; letGo() cancels both, and if the timer runs out, open() starts the
 * questions. answered() either asks the next one, closes on a wrong tap, or after the last right
 * answer closes and calls passed_. setUp() has to run first, as it creates the button and the ring
 * the other methods draw on.
 */
#include "host/corner/gate.hpp"

#include <algorithm>
#include <cmath>

#include "runtime/random.hpp"
#include "runtime/runtime.hpp"

namespace host {

namespace {
constexpr double kButtonX = 990, kButtonY = 734, kButtonR = 22;
constexpr double kPi = 3.14159265358979323846;
}  // namespace

void Gate::setUp() {
  button_ = std::make_shared<rt::Container>();
  button_->setName("Corner_btn");
  button_->setPosition(kButtonX, kButtonY);
  button_->setMouseChildren(false);
  auto& g = button_->graphics();
  g.beginFill(ui::kWhite, 0.55);
  g.drawCircle(0, 0, kButtonR);
  g.endFill();
  g.beginFill(ui::kSkyDark, 0.7);  // a grown-up's figure, quiet
  g.drawCircle(0, -7, 6);
  g.drawRoundRect(-9, 1, 18, 12, 6);
  g.endFill();
  holdRing_ = std::make_shared<rt::Shape>();
  button_->addChild(holdRing_);
  // Stays hidden until showButton(true).
  button_->setVisible(false);
  button_->on(rt::Ev::PointerDown, "gateHold", host_, [this](rt::Clip&) { pressed(); });
  // Listened for on the stage, since the finger may have slid off the button by the time it lifts
  // or moves.
  auto& stage = rt::stage();
  stage.on(rt::Ev::PointerUp, "gateLetGo", host_, [this](rt::Clip&) { letGo(); });
  stage.on(rt::Ev::PointerMove, "gateSlide", host_, [this](rt::Clip&, rt::Event& e) {
    if (!holdTimer_ || !button_) return;
    auto p = button_->globalToLocal({e.stageX, e.stageY});
    // Some slack for an unsteady finger: the hold ends beyond 44 from the centre, twice the drawn
    // radius.
    if (std::hypot(p.x, p.y) > kButtonR * 2) letGo();
  });
}

void Gate::showButton(bool shown) {
  if (!button_) return;
  // Hiding the button ends a hold in progress, so the questions cannot come up after the map has
  // gone.
  if (!shown) letGo();
  button_->setVisible(shown);
  if (shown) onMap_(button_);
}

void Gate::pressed() {
  if (questionUp()) return;
  // Drops an earlier hold, so two presses do not leave two timers running.
  rt::clearTimeout(holdTimer_);
  heldSince_ = rt::getTimer();
  holdTimer_ = rt::setTimeout(host_, kHoldMs, [this](rt::Clip&) { open(); });
  button_->on(rt::Ev::EnterFrame, "gateHoldRing", host_, [this](rt::Clip&) {
    drawHold(std::min(1.0, (rt::getTimer() - heldSince_) / kHoldMs));
  });
}

void Gate::letGo() {
  rt::clearTimeout(holdTimer_);
  if (button_) button_->off(rt::Ev::EnterFrame, "gateHoldRing");
  drawHold(0);
}

void Gate::drawHold(double part) {
  auto& g = holdRing_->graphics();
  g.clear();
  if (part <= 0) return;
  g.lineStyle(5, ui::kOrange);
  // More segments as the ring grows: half full uses 16, and a short arc at least 2. The angle
  // starts at -90 degrees, the top, and runs clockwise because y points down.
  int steps = std::max(2, static_cast<int>(part * 32));
  for (int i = 0; i <= steps; ++i) {
    double a = -kPi / 2 + 2 * kPi * part * i / steps;
    double x = (kButtonR + 4) * std::cos(a), y = (kButtonR + 4) * std::sin(a);
    if (i == 0) g.moveTo(x, y); else g.lineTo(x, y);
  }
}

void Gate::open() {
  letGo();
  ++openings_;
  asked_ = 0;
  ask();
}

void Gate::ask() {
  if (question_) host_.removeChild(question_.get());
  question_ = ui::screen("Gate_mc", "", 760, 560);
  // Six different numbers 11..99; the one asked for among them.
  auto& r = rt::rng();
  std::vector<int> pool;
  for (int n = 11; n <= 99; ++n) pool.push_back(n);
  std::vector<int> choices;
  for (int i = 0; i < kChoices; ++i) choices.push_back(rt::takeRandom(pool, r));
  wanted_ = choices[r.index(choices.size())];
  auto prompt = ui::label("Tap " + numberInWords(wanted_), 512, 190, 640, 44, ui::kOrangeDark);
  prompt->setName("Prompt_txt");
  question_->addChild(prompt);
  for (int i = 0; i < kChoices; ++i) {
    // Three columns, two rows: button 5 (i = 4) stands at x = 512 - 285 + 190 + 10 = 427, y = 440.
    double x = 512 - 3 * 190 / 2.0 + (i % 3) * 190 + 10, y = 270 + (i / 3) * 170;
    auto b = ui::button("Num" + std::to_string(i + 1) + "_btn", std::to_string(choices[i]), x, y, 170, 140,
                        ui::kSky, 56);
    b->setProp("Value", static_cast<double>(choices[i]));
    int value = choices[i];
    b->on(rt::Ev::Tap, "gateAnswer", host_, [this, value](rt::Clip&) { answered(value); });
    question_->addChild(b);
  }
  // A tap beside the numerals is a wrong answer too.
  question_->on(rt::Ev::Tap, "gateMiss", host_, [this](rt::Clip&, rt::Event& e) {
    if (e.target == question_.get()) close();
  });
  raise_(question_);
  // Each question gets the full time, so the previous one's timer must go first.
  rt::clearTimeout(answerTimer_);
  answerTimer_ = rt::setTimeout(host_, kAnswerMs, [this](rt::Clip&) { close(); });
}

void Gate::answered(int value) {
  if (!questionUp()) return;
  if (value != wanted_) return close();
  // Two right answers lead to another question; the third makes asked_ 3, equal to kQuestions, and
  // falls through to the pass.
  if (++asked_ < kQuestions) return ask();
  // Closed before passed_ runs, so the question and its timer are gone when the callback opens
  // something else.
  close();
  ++passes_;
  passed_();
}

void Gate::close() {
  rt::clearTimeout(answerTimer_);
  if (question_) {
    question_->offAll();
    host_.removeChild(question_.get());
  }
  question_.reset();
  // 0 lies outside 11..99, so it marks that nothing is being asked.
  wanted_ = 0;
}

}  // namespace host
