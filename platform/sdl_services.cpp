#include "platform/sdl_services.hpp"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "runtime/log.hpp"

namespace platform {

bool isWebLink(const std::string& url) {
  std::string head;
  for (char c : url.substr(0, 8)) head += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  size_t skip = head.rfind("https://", 0) == 0 ? 8 : head.rfind("http://", 0) == 0 ? 7 : 0;
  if (skip == 0 || url.size() <= skip) return false;
  return std::none_of(url.begin(), url.end(), [](char c) {
    auto u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
}

void SdlServices::keepAwake(bool on) {
  awake_ = on;
  if (on) {
    SDL_DisableScreenSaver();
  } else {
    SDL_EnableScreenSaver();
  }
}

void SdlServices::openLink(const std::string& url) {
  if (!isWebLink(url)) {
    rt::logWarn("refused to open a link that is not an http(s) address");
    return;
  }
  if (SDL_OpenURL(url.c_str()) != 0) rt::logWarn(std::string("cannot open the link: ") + SDL_GetError());
}

}  // namespace platform
