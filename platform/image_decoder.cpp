/*
 * Turns encoded picture bytes into premultiplied bitmaps and registers that function with the
 * runtime. The header alone gives format and size, so oversized pictures are turned away before
 * SDL_image sees them; the decoded surface is then converted to one pixel layout and copied row by
 * row. One mutex covers both decoding and library set-up, because pictures may be decoded on
 * several threads.
 */
#include "platform/image_decoder.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <climits>
#include <mutex>
#include <string>

#include "runtime/library.hpp"
#include "runtime/log.hpp"

namespace platform {

namespace {
// A picture from the network must not be able to exhaust memory.
constexpr int kMaxSide = 8192;
// Both limits apply: 8192x2048 is exactly 16777216 pixels and passes, 8192x2049 does not.
constexpr int64_t kMaxPixels = int64_t{4096} * 4096;

// Adding 127 before the division rounds to nearest: alpha 128 with channel 200 gives (25600 + 127)
// / 255 = 100. Alpha 0 clears the colour channels.
uint32_t premultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  auto ch = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (ch((p >> 16) & 0xff) << 16) | (ch((p >> 8) & 0xff) << 8) | ch(p & 0xff);
}

// The loader is chosen by the format the header reader found, so SDL_image does no guessing of its
// own. The caller keeps ownership of rw.
SDL_Surface* load(const char* format, SDL_RWops* rw) {
  std::string f = format;
  if (f == "PNG") return IMG_LoadPNG_RW(rw);
  if (f == "JPEG") return IMG_LoadJPG_RW(rw);
  if (f == "GIF") return IMG_LoadGIF_RW(rw);
  if (f == "BMP") return IMG_LoadBMP_RW(rw);
  if (f == "WEBP") return IMG_LoadWEBP_RW(rw);
  return nullptr;
}

// The image libraries' set-up inside SDL_image is not made for two threads at once.
std::mutex& decodeMutex() {
  static std::mutex m;
  return m;
}
}  // namespace

std::shared_ptr<rt::BitmapData> decodeImage(const uint8_t* data, size_t size) {
  if (!data || size == 0 || size > static_cast<size_t>(INT_MAX)) {
    rt::logWarn("picture: no data to decode");
    return nullptr;
  }
  PictureHeader head = readPictureHeader(data, size);
  if (!head.format) {
    rt::logWarn("picture: not a bitmap picture of a known kind (PNG, JPEG, GIF, BMP, WebP)");
    return nullptr;
  }
  if (head.width > kMaxSide || head.height > kMaxSide ||
      int64_t{head.width} * head.height > kMaxPixels) {
    rt::logWarn("picture of " + std::to_string(head.width) + "x" + std::to_string(head.height) +
                " pixels refused");
    return nullptr;
  }
  std::lock_guard lock(decodeMutex());
  // The stream reads the caller's bytes without copying them, so it is closed before returning.
  // The int cast holds because of the INT_MAX check above.
  SDL_RWops* rw = SDL_RWFromConstMem(data, static_cast<int>(size));
  SDL_Surface* src = rw ? load(head.format, rw) : nullptr;
  if (rw) SDL_RWclose(rw);
  if (!src) {
    rt::logWarn(std::string("picture could not be decoded: ") + IMG_GetError());
    return nullptr;
  }
  // The decoder may report another size than the header did, so the limits are applied again to
  // the real surface.
  if (src->w <= 0 || src->h <= 0 || src->w > kMaxSide || src->h > kMaxSide ||
      int64_t{src->w} * src->h > kMaxPixels) {
    rt::logWarn("picture of " + std::to_string(src->w) + "x" + std::to_string(src->h) +
                " pixels refused");
    SDL_FreeSurface(src);
    return nullptr;
  }
  SDL_Surface* s = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
  SDL_FreeSurface(src);
  if (!s) {
    rt::logWarn(std::string("picture could not be converted: ") + SDL_GetError());
    return nullptr;
  }
  auto bmp = rt::BitmapData::create(s->w, s->h);
  SDL_LockSurface(s);
  for (int y = 0; y < s->h; ++y) {
    // Rows are found through pitch, which may be larger than four bytes per pixel; the output rows
    // are packed with no gap.
    auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) +
                                                  static_cast<ptrdiff_t>(y) * s->pitch);
    uint32_t* out = bmp->pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(s->w);
    for (int x = 0; x < s->w; ++x) out[x] = premultiply(row[x]);
  }
  SDL_UnlockSurface(s);
  SDL_FreeSurface(s);
  return bmp;
}

void installImageDecoder() {
  {
    std::lock_guard lock(decodeMutex());
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP);
  }
  rt::setImageDecoder(&decodeImage);
}

}  // namespace platform
