// Picture bytes into the runtime's premultiplied ARGB32 bitmaps.
#include <gtest/gtest.h>

#include <cairo.h>

#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/image_decoder.hpp"
#include "runtime/library.hpp"
#include "runtime/log.hpp"

namespace {

// A PNG of the given premultiplied ARGB32 pixels, made with cairo.
std::vector<uint8_t> png(int w, int h, const std::vector<uint32_t>& pixels) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  // Cairo wants a flush before its pixels are touched directly, and a mark_dirty afterwards so
  // that it takes the new values into account.
  cairo_surface_flush(s);
  auto* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // The stride counts bytes, so it is added to the byte pointer before the cast to 32-bit
      // pixels. The source has no padding: in a 2 x 2 picture, x = 1, y = 1 reads pixels[3].
      reinterpret_cast<uint32_t*>(data + y * stride)[x] = pixels[static_cast<size_t>(y * w + x)];
    }
  }
  cairo_surface_mark_dirty(s);
  std::vector<uint8_t> out;
  // Cairo hands over the encoded file in pieces, so each call appends. The lambda captures
  // nothing, as it must to pass for a C function pointer; the vector reaches it through the
  // closure argument.
  cairo_surface_write_to_png_stream(
      s,
      [](void* closure, const unsigned char* bytes, unsigned int n) {
        auto* v = static_cast<std::vector<uint8_t>*>(closure);
        v->insert(v->end(), bytes, bytes + n);
        return CAIRO_STATUS_SUCCESS;
      },
      &out);
  cairo_surface_destroy(s);
  return out;
}

// Shift 24 gives alpha, 16 red, 8 green and 0 blue: 0x80008000 with shift 8 gives 0x80.
int channel(uint32_t p, int shift) { return static_cast<int>((p >> shift) & 0xff); }

TEST(ImageDecoder, GivesPremultipliedArgbInRowOrder) {
  // Opaque red, half-transparent green, transparent, opaque blue.
  std::vector<uint32_t> px = {0xFFFF0000, 0x80008000, 0x00000000, 0xFF0000FF};
  auto bytes = png(2, 2, px);
  ASSERT_FALSE(bytes.empty());
  auto b = platform::decodeImage(bytes.data(), bytes.size());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->width, 2);
  EXPECT_EQ(b->height, 2);
  ASSERT_EQ(b->pixels.size(), 4u);
  EXPECT_NE(b->id, 0u);
  for (size_t i = 0; i < px.size(); ++i) {
    for (int shift : {24, 16, 8, 0}) {
      // PNG stores colours that are not premultiplied, so the round trip divides by alpha and
      // multiplies again. Rounding may move a half-transparent channel by one step, hence the
      // tolerance of 1.
      EXPECT_NEAR(channel(b->pixels[i], shift), channel(px[i], shift), 1) << "pixel " << i << " shift " << shift;
    }
  }
}

TEST(ImageDecoder, RefusesWhatIsNotAPicture) {
  std::vector<std::string> lines;
  auto previous = rt::setLogSink([&](rt::LogLevel, std::string_view m) { lines.emplace_back(m); });
  const uint8_t junk[] = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g'};
  EXPECT_FALSE(platform::decodeImage(junk, sizeof junk));
  EXPECT_FALSE(platform::decodeImage(nullptr, 0));
  auto bytes = png(4, 4, std::vector<uint32_t>(16, 0xFF102030));
  // The front half still starts with a valid PNG signature, so this case gets past a check of the
  // first bytes alone.
  bytes.resize(bytes.size() / 2);  // cut off in the middle
  EXPECT_FALSE(platform::decodeImage(bytes.data(), bytes.size()));
  rt::setLogSink(previous);
  // One line for each of the three refusals, the null, zero-length input included.
  EXPECT_EQ(lines.size(), 3u);
}

// A w x h picture written by SDL in `format` ("BMP" or "JPEG").
std::vector<uint8_t> sdlPicture(const char* format, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_FillRect(s, nullptr, SDL_MapRGB(s->format, 40, 120, 200));
  // The process id in the name keeps test processes running side by side from overwriting each
  // other's picture.
  auto path = std::filesystem::temp_directory_path() /
              ("tamorelo-picture-" + std::to_string(::getpid()) + "." + format);
  // Any format other than "BMP" is written as JPEG, at quality 90. That is lossy, so callers can
  // rely on the size but not on exact pixel values.
  int rc = std::string(format) == "BMP" ? SDL_SaveBMP(s, path.c_str()) : IMG_SaveJPG(s, path.c_str(), 90);
  SDL_FreeSurface(s);
  std::vector<uint8_t> out;
  // If saving fails the result stays empty, which the table test catches with its ASSERT_FALSE on
  // empty data.
  if (rc == 0) {
    std::ifstream in(path, std::ios::binary);
    out.assign(std::istreambuf_iterator<char>(in), {});
  }
  std::filesystem::remove(path);
  return out;
}

// A plain literal turns into a string_view only up to its first zero byte. Binary samples
// therefore pass their length explicitly, as the GIF does with 43 and the WebP header with 30.
std::vector<uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// What the content says, whatever the file would be called: bitmap formats with their
// size, and nothing for anything else.
TEST(ImageDecoder, TellsBitmapPicturesByTheirContent) {
  std::vector<uint8_t> hugePng = png(2, 2, std::vector<uint32_t>(4, 0xFF000000));
  // The width is a big-endian number at offset 16, after the 8-byte signature and the chunk's
  // 4-byte length and 4-byte type. 0x000186A0 is 100000; the height stays 2.
  hugePng[16] = 0, hugePng[17] = 1, hugePng[18] = 0x86, hugePng[19] = 0xA0;  // 100000 wide
  struct Case {
    const char* name;
    std::vector<uint8_t> data;
    const char* format;
    int w, h;
    bool decodes;
  };
  // Recognising and decoding are separate results: the WebP header and the oversized PNG report a
  // format and size yet give no bitmap. The WebP header stores each side less one, low byte first:
  // 1f 03 00 is 799, so 800 wide, and 57 02 00 is 599, so 600 high.
  const Case cases[] = {
      {"png", png(5, 3, std::vector<uint32_t>(15, 0xFF102030)), "PNG", 5, 3, true},
      {"bmp", sdlPicture("BMP", 7, 4), "BMP", 7, 4, true},
      {"jpeg", sdlPicture("JPEG", 9, 6), "JPEG", 9, 6, true},
      {"gif", bytes(std::string_view("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                                     "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00"
                                     "\x00\x02\x02" "D\x01\x00;", 43)),
       "GIF", 1, 1, true},
      {"webp_header", bytes(std::string_view("RIFF\x24\x00\x00\x00WEBPVP8X\x0a\x00\x00\x00\x00\x00\x00\x00"
                                             "\x1f\x03\x00\x57\x02\x00", 30)),
       "WEBP", 800, 600, false},
      {"png_too_big", hugePng, "PNG", 100000, 2, false},
      {"svg", bytes("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\"/>"), nullptr, 0, 0, false},
      {"xpm", bytes("/* XPM */\nstatic char *x[] = {\"1 1 1 1\", \"a c #000000\", \"a\"};"), nullptr, 0, 0, false},
      {"text_starting_bm", bytes("BM is not a bitmap here"), nullptr, 0, 0, false},
      {"png_signature_only", bytes("\x89PNG\r\n\x1a\n"), nullptr, 0, 0, false},
  };
  std::vector<std::string> lines;
  auto previous = rt::setLogSink([&](rt::LogLevel, std::string_view m) { lines.emplace_back(m); });
  for (const Case& c : cases) {
    ASSERT_FALSE(c.data.empty()) << c.name;
    auto head = platform::readPictureHeader(c.data.data(), c.data.size());
    // A null format means not recognised. It is mapped to an empty string first, because building
    // a std::string from a null pointer is undefined.
    EXPECT_EQ(head.format ? std::string(head.format) : "", c.format ? std::string(c.format) : "") << c.name;
    EXPECT_EQ(head.width, c.w) << c.name;
    EXPECT_EQ(head.height, c.h) << c.name;
    auto b = platform::decodeImage(c.data.data(), c.data.size());
    EXPECT_EQ(b != nullptr, c.decodes) << c.name;
    if (b) {
      EXPECT_EQ(b->width, c.w) << c.name;
    }
  }
  rt::setLogSink(previous);
}

TEST(ImageDecoder, BecomesTheRuntimesDecoder) {
  platform::installImageDecoder();
  auto bytes = png(3, 1, {0xFF000000, 0xFFFFFFFF, 0xFF000000});
  auto b = rt::decodeImage(bytes.data(), bytes.size());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->width, 3);
  EXPECT_EQ(b->pixels[1], 0xFFFFFFFFu);
  // The decoder is set for the whole process, so it is taken out again to keep later tests from
  // inheriting it.
  rt::setImageDecoder(nullptr);
}

}  // namespace
