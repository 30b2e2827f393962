#pragma once
// What the app asks of the device, on SDL: quitting, keeping the screen awake, opening
// links in the system browser, full screen.
#include <optional>
#include <string>
#include <utility>

#include "runtime/runtime.hpp"

namespace platform {

// The runtime's test: http or https with a host, printable ASCII only.
bool isWebLink(const std::string& url);

class SdlServices : public rt::AppServices {
 public:
  // The loop ends after the event being handled.
  void quit() override { quit_ = true; }
  void keepAwake(bool on) override;
  // Hands the address to the system as data (SDL_OpenURL), never through a shell.
  void openLink(const std::string& url) override;
  // Full screen from the app: the window applies the request and tells the state back.
  void setFullscreen(bool on) override { request_ = on; }
  bool fullscreen() const override { return request_.value_or(full_); }
  std::optional<bool> takeFullscreenRequest() { return std::exchange(request_, std::nullopt); }
  void fullscreenIs(bool on) { full_ = on; }
  bool quitRequested() const { return quit_; }
  bool awake() const { return awake_; }

 private:
  bool quit_ = false;
  bool awake_ = false;
  bool full_ = false;
  std::optional<bool> request_;
};

}  // namespace platform
