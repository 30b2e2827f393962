/*
 * Helpers that tolerate null: a missing library sound is logged and returned as null, which
 * playSound passes on and setShown likewise ignores.
 */
#include "modules/common/kit.hpp"

namespace lesson {

std::shared_ptr<rt::Sound> librarySound(std::string_view name) {
  auto s = rt::Sound::fromLibrary(name);
  if (!s) rt::logMissingSymbol("sound \"" + std::string(name) + "\"");
  return s;
}

std::shared_ptr<rt::SoundChannel> playSound(const std::shared_ptr<rt::Sound>& s) {
  return s ? s->play() : nullptr;
}

void setShown(const rt::DisplayPtr& obj, bool on) {
  if (obj) obj->setVisible(on);
}

}  // namespace lesson
