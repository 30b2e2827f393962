#pragma once
// Picture decoding with SDL_image, for the runtime's bitmaps (artwork pictures and the
// promotional picture that arrives over the network).
#include <cstddef>
#include <cstdint>
#include <memory>

#include "runtime/display.hpp"

namespace platform {

// What the first bytes of a picture file say: a bitmap format taken here (PNG, JPEG, GIF,
// BMP, WebP) and its size in pixels. Told by the content alone, never by a name; anything
// else (vector pictures, scripts, unknown or broken headers) has no format.
struct PictureHeader {
  const char* format = nullptr;  // "PNG", "JPEG", "GIF", "BMP", "WEBP" or nullptr
  int width = 0, height = 0;
};
PictureHeader readPictureHeader(const uint8_t* data, size_t size);

// Bitmap bytes to a premultiplied ARGB32 bitmap; nullptr (and a log line) when they are not
// a bitmap picture of a taken format, or it is unreasonably large. The size is checked from
// the header before any pixel is decoded. Safe to call from any thread.
std::shared_ptr<rt::BitmapData> decodeImage(const uint8_t* data, size_t size);

// Makes decodeImage the runtime's decoder.
void installImageDecoder();

}  // namespace platform
