/*
 * Carries out the app's device requests through SDL and logs a link that is refused or fails to
 * open.
 */
#include "platform/sdl_services.hpp"

#include <SDL.h>

#include "runtime/log.hpp"

namespace platform {

bool isWebLink(const std::string& url) { return rt::isWebLink(url); }

void SdlServices::keepAwake(bool on) {
  awake_ = on;
  if (on) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

void SdlServices::openLink(const std::string& url) {
  // Checked before anything else, so a refused address is neither opened nor written to the log.
  if (!isWebLink(url)) {
    rt::logWarn("refused to open a link that is not an http(s) address");
    return;
  }
  rt::logInfo("opening " + url + " in the browser");
  if (SDL_OpenURL(url.c_str()) != 0) rt::logWarn(std::string("cannot open the link: ") + SDL_GetError());
}

}  // namespace platform
