/*
 * Both layers work by child order: adding a child again moves it to the top, so set() adds the
 * rectangle, then the usable button, then the frame, and a change of that order changes what takes
 * a tap. The lock has no flag of its own; having a parent is the locked state. Without an attached
 * clip, locking does nothing.
 */
#include "minigames/shell/input_lock.hpp"

#include "runtime/runtime.hpp"

namespace shell {

void coverStage(rt::Sprite& rect) {
  const auto& s = rt::Runtime::current().stage();
  if (rect.width() == s.stageWidth() && rect.height() == s.stageHeight()) return;
  auto& g = rect.graphics();
  g.clear();
  g.beginFill(0x000000, 0);
  g.drawRect(0, 0, s.stageWidth(), s.stageHeight());
  g.endFill();
}

std::shared_ptr<rt::Sprite> InputLock::rect() {
  if (!lock_) {
    lock_ = std::make_shared<rt::Sprite>();
    lock_->setName("mc_lock");
  }
  coverStage(*lock_);
  return lock_;
}

bool InputLock::locked() const { return lock_ && lock_->parent(); }

void InputLock::set(bool on, const rt::DisplayPtr& usable) {
  if (!on) {
    if (lock_ && lock_->parent()) lock_->removeFromParent();
    return;
  }
  if (!skin_) return;
  skin_->addChild(rect());
  // The music can still be switched while everything else is locked.
  if (usable && usable->parent() == skin_) skin_->addChild(usable);
  raiseFrame();
}

// The even-odd fill turns the overlap of the two rectangles into a hole. On an 800 x 600 stage the
// outer one is 2400 x 1800 with the hole at (800, 600), and the shift by (-800, -600) lays that
// hole exactly over the stage.
std::shared_ptr<rt::Shape> InputLock::frame() {
  if (!mask_) {
    const auto& s = rt::Runtime::current().stage();
    const double w = s.stageWidth(), h = s.stageHeight();
    mask_ = std::make_shared<rt::Shape>();
    mask_->setName("mc_mask");
    auto& g = mask_->graphics();
    g.beginFill(0x000000, 1);
    g.setEvenOdd(true);
    g.drawRect(0, 0, 3 * w, 3 * h);
    g.drawRect(w, h, w, h);
    g.endFill();
    mask_->setPosition(-w, -h);
  }
  return mask_;
}

void InputLock::raiseFrame() {
  // Raising the frame is itself an addition inside the skin: no second run.
  if (raising_ || !skin_ || !mask_) return;
  raising_ = true;
  skin_->addChild(mask_);
  raising_ = false;
}

}  // namespace shell
