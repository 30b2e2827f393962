#pragma once
// What the first bytes of a picture file say, told by the content alone (never by a name):
// a bitmap format the app takes and its size, read before any pixel is decoded.
#include <cstddef>
#include <cstdint>

namespace platform {

// PNG, JPEG, GIF, BMP or WebP and the size in pixels the decoder will allocate (for a GIF the
// largest of its screen and its frames, each side on its own); anything else (vector pictures,
// scripts, unknown or broken headers) has no format.
struct PictureHeader {
  const char* format = nullptr;  // "PNG", "JPEG", "GIF", "BMP", "WEBP" or nullptr
  int width = 0, height = 0;
};
PictureHeader readPictureHeader(const uint8_t* data, size_t size);

}  // namespace platform
