/*
 * Puts a wrapping actor at its skin's index and position in the parent before moving the skin
 * inside at 0,0, then sets the controller and calls init.
 */
#include "minigames/shell/actor.hpp"

namespace shell {

void Actor::sInit(MV_4& controller, rt::ClipPtr skin) {
  _mc_skin = std::move(skin);
  if (wraps_ && _mc_skin) {
    if (auto* parent = _mc_skin->parent()) {
      int index = parent->getChildIndex(_mc_skin.get());
      setPosition(_mc_skin->x(), _mc_skin->y());
      _mc_skin->setPosition(0, 0);
      parent->addChildAt(std::static_pointer_cast<rt::DisplayObject>(shared_from_this()), index);
    }
    addChild(_mc_skin);
  }
  initObj(controller);
  init();
}

}  // namespace shell
