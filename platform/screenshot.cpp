/*
 * Saves the stage as a PNG at its own size, dropping fractions of a pixel, and words the error on
 * failure.
 */
#include "platform/screenshot.hpp"

#include "render/cairo_renderer.hpp"

namespace platform {

bool saveStagePng(const rt::Stage& stage, const std::string& path, std::string& error) {
  int w = static_cast<int>(stage.stageWidth()), h = static_cast<int>(stage.stageHeight());
  if (!render::savePng(stage, path, w, h)) {
    error = "cannot write the screenshot " + path;
    return false;
  }
  return true;
}

}  // namespace platform
