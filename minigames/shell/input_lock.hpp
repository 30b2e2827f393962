#pragma once
// The controller's input lock and black frame: an invisible rectangle over the stage that
// takes every tap while the shell is locked (the music button stays above it), and a frame
// that hides whatever lies outside the stage, kept on top of everything the skin adds.
#include <memory>

#include "runtime/clip.hpp"
#include "runtime/display.hpp"

namespace shell {

// Draws the rectangle as an invisible cover of the whole stage, unless it covers it already.
void coverStage(rt::Sprite& rect);

class InputLock {
 public:
  // The clip the lock and the frame go into; nothing is locked or framed before.
  void attach(rt::Clip* skin) { skin_ = skin; }
  // `mc_lock`: made on first use, resized to the stage when needed.
  std::shared_ptr<rt::Sprite> rect();
  // `mc_mask`: made on first use.
  std::shared_ptr<rt::Shape> frame();
  bool locked() const;
  // Locking keeps `usable` (the music button) above the lock when it is the skin's child.
  void set(bool on, const rt::DisplayPtr& usable);
  // Puts the frame back on top.
  void raiseFrame();

 private:
  rt::Clip* skin_ = nullptr;
  std::shared_ptr<rt::Sprite> lock_;
  std::shared_ptr<rt::Shape> mask_;
  bool raising_ = false;
};

}  // namespace shell
