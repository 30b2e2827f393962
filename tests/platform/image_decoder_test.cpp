// Picture bytes into the runtime's premultiplied ARGB32 bitmaps.
#include <gtest/gtest.h>

#include <cairo.h>

#include <vector>

#include "platform/image_decoder.hpp"
#include "runtime/library.hpp"
#include "runtime/log.hpp"

namespace {

// A PNG of the given premultiplied ARGB32 pixels, made with cairo.
std::vector<uint8_t> png(int w, int h, const std::vector<uint32_t>& pixels) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_flush(s);
  auto* data = cairo_image_surface_get_data(s);
  int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      reinterpret_cast<uint32_t*>(data + y * stride)[x] = pixels[static_cast<size_t>(y * w + x)];
    }
  }
  cairo_surface_mark_dirty(s);
  std::vector<uint8_t> out;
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
  bytes.resize(bytes.size() / 2);  // cut off in the middle
  EXPECT_FALSE(platform::decodeImage(bytes.data(), bytes.size()));
  rt::setLogSink(previous);
  EXPECT_EQ(lines.size(), 3u);
}

TEST(ImageDecoder, BecomesTheRuntimesDecoder) {
  platform::installImageDecoder();
  auto bytes = png(3, 1, {0xFF000000, 0xFFFFFFFF, 0xFF000000});
  auto b = rt::decodeImage(bytes.data(), bytes.size());
  ASSERT_TRUE(b);
  EXPECT_EQ(b->width, 3);
  EXPECT_EQ(b->pixels[1], 0xFFFFFFFFu);
  rt::setImageDecoder(nullptr);
}

}  // namespace
