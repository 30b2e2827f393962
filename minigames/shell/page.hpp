#pragma once
// The page protocol: a page object does its work on the artwork the controller shows on the
// page's frame, and moves on only by sending the controller to another frame label.
#include <string>

#include "minigames/shell/role_references.hpp"
#include "runtime/events.hpp"

namespace shell {

class MV_4;

class Page : public rt::EventDispatcher, public RoleReferences {
 public:
  ~Page() override;
  // Stores the controller in every role reference.
  virtual void initObj(MV_4& controller) { ctl_ = &controller; }
  virtual void sInit(MV_4& controller) {
    initObj(controller);
    init();
  }
  // Finds its artwork, attaches its handlers, starts its sounds.
  virtual void init() {}
  // Detaches whatever init or later steps attached and stops what the page started; safe on
  // missing artwork and when called twice.
  virtual void clear() {}
  // The page's class name in its module ("R826006TitleFrame").
  virtual std::string className() const = 0;

  // The controller forgets its pages before it goes.
  void controllerGone() { ctl_ = nullptr; }
};

}  // namespace shell
