#pragma once
// Screenshots of the whole stage as it is drawn now.
#include <string>

#include "runtime/stage.hpp"

namespace platform {

// Draws the stage at its design size into a PNG file; false and `error` when it could not.
bool saveStagePng(const rt::Stage& stage, const std::string& path, std::string& error);

}  // namespace platform
