#include "platform/image_decoder.hpp"

#include <SDL.h>
#include <SDL_image.h>
#include <zlib.h>

#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <string>

#include "runtime/library.hpp"
#include "runtime/log.hpp"
#include "runtime/picture.hpp"

namespace platform {

namespace {
// A picture from the network must not be able to exhaust memory.
constexpr int kMaxSide = 8192;
constexpr int64_t kMaxPixels = int64_t{4096} * 4096;
// What a PNG's image data may inflate to beyond the rows its header needs: a little slack
// for encoders that leave a few bytes over, never the gigabytes a hostile file holds.
constexpr uint64_t kInflateSlack = 1u << 20;

// Adding 127 before the division rounds to nearest: alpha 128 with channel 200 gives (25600 + 127)
// / 255 = 100. Alpha 0 clears the colour channels.
uint32_t premultiply(uint32_t p) {
  uint32_t a = p >> 24;
  if (a == 255) return p;
  auto ch = [a](uint32_t c) { return (c * a + 127) / 255; };
  return (a << 24) | (ch((p >> 16) & 0xff) << 16) | (ch((p >> 8) & 0xff) << 8) | ch(p & 0xff);
}

uint32_t be32(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// The bytes a PNG's rows inflate to: one filter byte per row and the row's packed samples,
// for each of the seven interlace passes when interlaced. 0 for a header it cannot take.
uint64_t pngRowBytes(const uint8_t* data, size_t size) {
  if (size < 33) return 0;
  uint64_t w = be32(data + 16), h = be32(data + 20);
  int depth = data[24], colour = data[25], interlace = data[28];
  int channels = colour == 0 || colour == 3 ? 1 : colour == 2 ? 3 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
  if (channels == 0 || depth == 0 || depth > 16) return 0;
  uint64_t bits = uint64_t(channels) * uint64_t(depth);
  auto pass = [bits](uint64_t pw, uint64_t ph) { return pw && ph ? ph * (1 + (pw * bits + 7) / 8) : 0; };
  if (interlace == 0) return pass(w, h);
  static const int adam7[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                  {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
  uint64_t total = 0;
  for (const auto& p : adam7) {
    uint64_t pw = w > uint64_t(p[0]) ? (w - p[0] + p[2] - 1) / p[2] : 0;
    uint64_t ph = h > uint64_t(p[1]) ? (h - p[1] + p[3] - 1) / p[3] : 0;
    total += pass(pw, ph);
  }
  return total;
}

enum class Inflated { Within, OverBudget, Abandoned };

// Inflates a PNG's image data (the IDAT chunks) into a small scratch buffer, counting, before
// the decoder sees it: the decoder inflates every byte of the stream, also what follows the
// last row, so a few megabytes can cost it seconds. A stream that is broken or cut short is
// left to the decoder to refuse.
Inflated inflatePng(const uint8_t* data, size_t size, uint64_t budget) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return Inflated::Within;
  static thread_local uint8_t scratch[64 * 1024];
  uint64_t total = 0;
  Inflated result = Inflated::Within;
  bool ended = false;
  for (size_t at = 8; !ended && size - at >= 12;) {
    uint32_t len = be32(data + at);
    bool idat = std::memcmp(data + at + 4, "IDAT", 4) == 0;
    size_t avail = std::min<size_t>(len, size - at - 8);
    if (idat) {
      z.next_in = const_cast<Bytef*>(data + at + 8);
      z.avail_in = static_cast<uInt>(avail);
      while (z.avail_in > 0 && !ended) {
        if (rt::decodeAbandoned()) {
          result = Inflated::Abandoned;
          ended = true;
          break;
        }
        z.next_out = scratch;
        z.avail_out = sizeof scratch;
        int rc = inflate(&z, Z_NO_FLUSH);
        total += sizeof scratch - z.avail_out;
        if (total > budget) {
          result = Inflated::OverBudget;
          ended = true;
        } else if (rc != Z_OK) {
          ended = true;  // the end of the stream, or an error the decoder reports
        }
      }
    } else if (std::memcmp(data + at + 4, "IEND", 4) == 0) {
      break;
    }
    if (avail < len || size - at - 8 - avail < 4) break;  // cut short
    at += 12 + size_t{len};
  }
  inflateEnd(&z);
  return result;
}

// The picture's bytes for the decoder, read through a stream that fails once the decode is
// abandoned, so the decoder gives up at its next read.
struct Source {
  const uint8_t* data;
  Sint64 size, pos = 0;
};

Sint64 sourceSize(SDL_RWops* rw) { return static_cast<Source*>(rw->hidden.unknown.data1)->size; }

Sint64 sourceSeek(SDL_RWops* rw, Sint64 offset, int whence) {
  auto* s = static_cast<Source*>(rw->hidden.unknown.data1);
  Sint64 base = whence == RW_SEEK_SET ? 0 : whence == RW_SEEK_CUR ? s->pos : s->size;
  Sint64 to = base + offset;
  if (to < 0) return SDL_SetError("seek before the start");
  s->pos = std::min(to, s->size);
  return s->pos;
}

size_t sourceRead(SDL_RWops* rw, void* out, size_t one, size_t n) {
  auto* s = static_cast<Source*>(rw->hidden.unknown.data1);
  if (one == 0 || n == 0) return 0;
  if (rt::decodeAbandoned()) {
    SDL_SetError("decoding given up");
    return 0;
  }
  size_t left = static_cast<size_t>(s->size - s->pos);
  size_t count = std::min(n, left / one);
  std::memcpy(out, s->data + s->pos, count * one);
  s->pos += static_cast<Sint64>(count * one);
  return count;
}

size_t sourceWrite(SDL_RWops*, const void*, size_t, size_t) { return 0; }
int sourceClose(SDL_RWops* rw) {
  SDL_FreeRW(rw);
  return 0;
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

bool tooLarge(int64_t w, int64_t h) { return w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide || w * h > kMaxPixels; }

// SDL keeps an error text per thread and frees it only for threads it started itself; a
// decoding thread of ours lets it go when it ends. Not on the main thread, which SDL may use
// up to the very end.
std::atomic<SDL_threadID> mainThread{0};
struct SdlThreadState {
  ~SdlThreadState() { SDL_TLSCleanup(); }
};
void freeSdlStateAtThreadEnd() {
  static thread_local SdlThreadState state;
  (void)state;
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
  // Before any pixel memory is taken: the size the decoder will allocate.
  if (tooLarge(head.width, head.height)) {
    rt::logWarn("picture of " + std::to_string(head.width) + "x" + std::to_string(head.height) +
                " pixels refused");
    return nullptr;
  }
  if (std::strcmp(head.format, "PNG") == 0) {
    uint64_t rows = pngRowBytes(data, size);
    switch (inflatePng(data, size, rows + kInflateSlack)) {
      case Inflated::Within:
        break;
      case Inflated::OverBudget:
        rt::logWarn("picture refused: its image data inflates to more than the " +
                    std::to_string(rows) + " bytes its rows need");
        return nullptr;
      case Inflated::Abandoned:
        return nullptr;
    }
  }
  if (SDL_ThreadID() != mainThread) freeSdlStateAtThreadEnd();
  std::lock_guard lock(decodeMutex());
  SDL_Surface* src = nullptr;
  if (SDL_RWops* rw = SDL_AllocRW()) {
    Source source{data, static_cast<Sint64>(size)};
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = &sourceSize;
    rw->seek = &sourceSeek;
    rw->read = &sourceRead;
    rw->write = &sourceWrite;
    rw->close = &sourceClose;
    rw->hidden.unknown.data1 = &source;
    src = load(head.format, rw);
    SDL_RWclose(rw);
  }
  if (!src) {
    if (!rt::decodeAbandoned()) rt::logWarn(std::string("picture could not be decoded: ") + IMG_GetError());
    return nullptr;
  }
  if (rt::decodeAbandoned()) {  // a decoder that reads all first (WebP) learns it only now
    SDL_FreeSurface(src);
    return nullptr;
  }
  if (tooLarge(src->w, src->h)) {
    rt::logWarn("picture of " + std::to_string(src->w) + "x" + std::to_string(src->h) +
                " pixels refused");
    SDL_FreeSurface(src);
    return nullptr;
  }
  // Palette pictures and those with a transparent colour through a 32-bit copy first (only
  // a surface conversion reads palettes and colour keys); the others straight into the
  // bitmap's own pixels, so no third copy of a large picture is held.
  if (SDL_ISPIXELFORMAT_INDEXED(src->format->format) || SDL_HasColorKey(src)) {
    SDL_Surface* full = SDL_ConvertSurfaceFormat(src, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(src);
    if (!full) {
      rt::logWarn(std::string("picture could not be converted: ") + SDL_GetError());
      return nullptr;
    }
    src = full;
  }
  auto bmp = rt::BitmapData::create(src->w, src->h);
  SDL_LockSurface(src);
  int rc = SDL_ConvertPixels(src->w, src->h, src->format->format, src->pixels, src->pitch,
                             SDL_PIXELFORMAT_ARGB8888, bmp->pixels.data(), src->w * 4);
  SDL_UnlockSurface(src);
  SDL_FreeSurface(src);
  if (rc != 0) {
    rt::logWarn(std::string("picture could not be converted: ") + SDL_GetError());
    return nullptr;
  }
  for (uint32_t& p : bmp->pixels) p = premultiply(p);
  return bmp;
}

void installImageDecoder() {
  {
    std::lock_guard lock(decodeMutex());
    mainThread = SDL_ThreadID();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG | IMG_INIT_WEBP);
  }
  rt::setImageDecoder(&decodeImage);
}

}  // namespace platform
