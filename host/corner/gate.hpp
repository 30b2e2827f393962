#pragma once
// The gate to the parents' corner: a small, quiet button in the map's corner that opens only
// when held for two seconds, then three questions a reader answers at once and a small child
// does not: "Tap forty-two", written in words, among six numerals. A wrong tap,
// a finger let go early or an answer that takes too long goes back to the map, without a
// word or a hint.
#include <functional>
#include <string>
#include <vector>

#include "host/corner/ui_kit.hpp"
#include "host/host_part.hpp"
#include "host/number_words.hpp"
#include "runtime/time.hpp"

namespace host {

class Gate {
 public:
  // `onMap` puts the corner button among the map's own children; `raise` puts the question
  // over everything.
  Gate(rt::Clip& host, Raise onMap, Raise raise, std::function<void()> passed)
      : host_(host), onMap_(std::move(onMap)), raise_(std::move(raise)), passed_(std::move(passed)) {}

  void setUp();
  // The corner button is on the map only.
  void showButton(bool shown);
  bool questionUp() const { return question_ && question_->parent(); }
  int wanted() const { return wanted_; }
  int openings() const { return openings_; }
  int passes() const { return passes_; }

  static constexpr double kHoldMs = 2000;
  static constexpr double kAnswerMs = 10000;  // per question
  static constexpr int kChoices = 6;
  static constexpr int kQuestions = 3;

 private:
  void pressed();
  void letGo();
  void drawHold(double part);
  void open();
  void ask();
  void answered(int value);
  void close();

  rt::Clip& host_;
  Raise onMap_, raise_;
  std::function<void()> passed_;
  ui::Ptr button_, question_;
  std::shared_ptr<rt::Shape> holdRing_;
  rt::TimerId holdTimer_ = 0, answerTimer_ = 0;
  double heldSince_ = 0;
  int wanted_ = 0, asked_ = 0;
  int openings_ = 0, passes_ = 0;
};

}  // namespace host
