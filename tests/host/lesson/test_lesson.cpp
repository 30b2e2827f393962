// A lesson module for the host's tests: it offers the module contract, shows a finish
// button on its last frame, plays its own looping tone and ticks a repeating timer, so
// tests can see what TimeOff and unloading stop.
#include <memory>
#include <string>

#include "contract/module_contract.hpp"
#include "runtime/package_abi.hpp"
#include "runtime/runtime.hpp"

#ifndef TEST_LESSON_LEVEL
#error "TEST_LESSON_LEVEL must name the lesson's level"
#endif

namespace host_test {

template <int Level>
class TestLesson : public contract::ModuleTimeline {
 public:
  TestLesson() : ModuleTimeline(Level) {
    expose("timeOffCalls", timeOffCalls_);
    expose("ticks", ticks_);
  }
  ~TestLesson() override { rt::clearInterval(tick_); }

  void TimeOff() override {
    ++timeOffCalls_;
    rt::clearInterval(tick_);
  }

 protected:
  void onLastFrame() override {
    tick_ = rt::setInterval(*this, 100, [](TestLesson& s) { ++s.ticks_; });
    if (auto tone = rt::Sound::fromLibrary("TestLesson" + std::to_string(Level) + "Tone"))
      tone_ = tone->play(0, 1000);
    if (auto b = find("Main_mc.finish_btn")) b->on(rt::Ev::Tap, "finish", *this, &TestLesson::finish);
  }

 private:
  int timeOffCalls_ = 0;
  int ticks_ = 0;
  rt::TimerId tick_ = 0;
  std::shared_ptr<rt::SoundChannel> tone_;
};

}  // namespace host_test

TAMORELO_PACKAGE_CLASSES(reg) {
  reg.bind<host_test::TestLesson<TEST_LESSON_LEVEL>>("TestLesson" + std::to_string(TEST_LESSON_LEVEL));
}
