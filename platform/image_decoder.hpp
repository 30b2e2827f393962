#pragma once
// Picture decoding with SDL_image, for the runtime's bitmaps (artwork pictures and the
// promotional picture that arrives over the network).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/picture_header.hpp"
#include "runtime/display.hpp"

namespace platform {

// Bitmap bytes to a premultiplied ARGB32 bitmap; nullptr (and a log line) when they are not
// a bitmap picture of a taken format, or it is unreasonably large. The size the decoder will
// allocate is checked from the file (a GIF's every frame) before any pixel is decoded, and a
// PNG's image data may inflate to no more than its rows need. A decode on a thread whose
// worker stops (rt::decodeAbandoned) gives up at its next read. Safe to call from any thread.
std::shared_ptr<rt::BitmapData> decodeImage(const uint8_t* data, size_t size);

// Makes decodeImage the runtime's decoder.
void installImageDecoder();

}  // namespace platform
