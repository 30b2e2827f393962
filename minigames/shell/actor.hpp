#pragma once
// The actor protocol: an actor drives one artwork clip (its skin) and reaches the controller
// through the same role references as the pages. A wrapping actor takes the skin's place in
// the display list and holds the skin as its child; a plain one only keeps it.
#include <memory>

#include "runtime/clip.hpp"
#include "runtime/display.hpp"

namespace shell {

class MV_4;

class Actor : public rt::Container {
 public:
  explicit Actor(bool wrapsSkin = false) : wraps_(wrapsSkin) {}
  void initObj(MV_4& controller) { ctl_ = &controller; }
  // Keeps the skin (wrapping it when this actor wraps), sets the role references, then init.
  virtual void sInit(MV_4& controller, rt::ClipPtr skin);
  virtual void init() {}
  const rt::ClipPtr& content() const { return _mc_skin; }

  MV_4* MainBaseData() const { return ctl_; }
  MV_4* StaticData() const { return ctl_; }
  MV_4* SoundPlayer() const { return ctl_; }
  MV_4* ChildModel() const { return ctl_; }
  MV_4* MCControl() const { return ctl_; }
  MV_4* main() const { return ctl_; }

 protected:
  rt::ClipPtr _mc_skin;
  MV_4* ctl_ = nullptr;

 private:
  bool wraps_;
};

}  // namespace shell
