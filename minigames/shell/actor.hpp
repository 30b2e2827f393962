#pragma once
// The actor protocol: an actor drives one artwork clip (its skin) and reaches the controller
// through the same role references as the pages. A wrapping actor takes the skin's place in
// the display list and holds the skin as its child; a plain one only keeps it.
#include <memory>

#include "minigames/shell/role_references.hpp"
#include "runtime/clip.hpp"
#include "runtime/display.hpp"

namespace shell {

class MV_4;

class Actor : public rt::Container, public RoleReferences {
 public:
  explicit Actor(bool wrapsSkin = false) : wraps_(wrapsSkin) {}
  void initObj(MV_4& controller) { ctl_ = &controller; }
  // Keeps the skin (wrapping it when this actor wraps), sets the role references, then init.
  virtual void sInit(MV_4& controller, rt::ClipPtr skin);
  virtual void init() {}
  const rt::ClipPtr& content() const { return _mc_skin; }

 protected:
  rt::ClipPtr _mc_skin;

 private:
  bool wraps_;
};

}  // namespace shell
