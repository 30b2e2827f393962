#pragma once
// Picture decoding with SDL_image, for the runtime's bitmaps (artwork pictures and the
// promotional picture that arrives over the network).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/display.hpp"

namespace platform {

// PNG/JPEG/... bytes to a premultiplied ARGB32 bitmap; nullptr (and a log line) when the
// bytes are not a picture or it is unreasonably large.
std::shared_ptr<rt::BitmapData> decodeImage(const uint8_t* data, size_t size);

// Makes decodeImage the runtime's decoder.
void installImageDecoder();

}  // namespace platform
