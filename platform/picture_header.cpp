#include "platform/picture_header.hpp"

#include <algorithm>
#include <climits>
#include <cstring>

namespace platform {

namespace {

struct Bytes {
  const uint8_t* p;
  size_t n;
  // Written as a subtraction so that a huge offset or length cannot wrap around. The integer
  // readers below do no checking: callers must ask has() first.
  bool has(size_t off, size_t len) const { return off <= n && len <= n - off; }
  // The length comes from strlen, so a signature must not contain a zero byte.
  bool is(size_t off, const char* magic) const {
    size_t len = std::strlen(magic);
    return has(off, len) && std::memcmp(p + off, magic, len) == 0;
  }
  uint32_t le16(size_t o) const { return p[o] | (p[o + 1] << 8); }
  uint32_t le24(size_t o) const { return le16(o) | (uint32_t{p[o + 2]} << 16); }
  uint32_t le32(size_t o) const { return le24(o) | (uint32_t{p[o + 3]} << 24); }
  uint32_t be16(size_t o) const { return (p[o] << 8) | p[o + 1]; }
  uint32_t be32(size_t o) const { return (be16(o) << 16) | be16(o + 2); }
};

PictureHeader header(const char* format, int64_t w, int64_t h) {
  if (w <= 0 || h <= 0 || w > INT_MAX || h > INT_MAX) return {};
  return {format, static_cast<int>(w), static_cast<int>(h)};
}

// The first frame header (SOFn) gives the size; markers before it are skipped by length.
PictureHeader jpegHeader(const Bytes& b) {
  // Starts after the two bytes FF D8. Each segment's length includes its own two bytes: FF E0 00
  // 10 at offset 2 puts i at 4, and adding 16 leads to the next marker at 20.
  size_t i = 2;
  while (b.has(i, 2)) {
    if (b.p[i] != 0xFF) return {};
    uint8_t m = b.p[i + 1];
    if (m == 0xFF) {  // fill byte
      ++i;
      continue;
    }
    i += 2;
    if (m == 0x01 || (m >= 0xD0 && m <= 0xD8)) continue;  // no length
    if (m == 0xD9 || m == 0xDA || !b.has(i, 2)) return {};  // image data before any frame header
    uint32_t len = b.be16(i);
    if (len < 2) return {};
    // C4, C8 and CC lie inside the SOF range but are not frame headers.
    bool frame = m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC;
    if (frame) return b.has(i, 7) ? header("JPEG", b.be16(i + 5), b.be16(i + 3)) : PictureHeader{};
    i += len;
  }
  return {};
}

// The decoder allocates each frame at the frame's own size, which may be far larger than the
// screen the header announces: the size is the largest of the screen and of every frame.
// Bytes that start no block are skipped one by one, as the decoder skips them; a file cut
// short ends the walk (the decoder cannot take a frame whose descriptor is not there).
PictureHeader gifHeader(const Bytes& b) {
  if (!b.has(6, 7)) return {};
  int64_t w = b.le16(6), h = b.le16(8);
  size_t i = 13;
  if (b.p[10] & 0x80) i += 3u << ((b.p[10] & 7) + 1);  // the global colour table
  auto skipSubBlocks = [&b](size_t& at) {
    while (b.has(at, 1) && b.p[at] != 0) at += 1 + size_t{b.p[at]};
    ++at;  // the terminator
  };
  while (b.has(i, 1)) {
    uint8_t tag = b.p[i];
    if (tag == 0x3B) break;  // trailer
    if (tag == 0x21) {       // extension: its label, then data sub-blocks
      i += 2;
      skipSubBlocks(i);
    } else if (tag == 0x2C) {  // image descriptor
      if (!b.has(i, 10)) break;
      w = std::max<int64_t>(w, b.le16(i + 5));
      h = std::max<int64_t>(h, b.le16(i + 7));
      uint8_t packed = b.p[i + 9];
      i += 10;
      if (packed & 0x80) i += 3u << ((packed & 7) + 1);  // a local colour table
      i += 1;                                              // the LZW code size
      skipSubBlocks(i);
    } else {
      ++i;
    }
  }
  return header("GIF", w, h);
}

PictureHeader webpHeader(const Bytes& b) {
  // Thirty bytes cover the furthest read below, the 24-bit height at offset 27.
  if (!b.has(0, 30)) return {};
  if (b.is(12, "VP8 ")) {
    if (b.p[23] != 0x9d || b.p[24] != 0x01 || b.p[25] != 0x2a) return {};
    return header("WEBP", b.le16(26) & 0x3fff, b.le16(28) & 0x3fff);
  }
  if (b.is(12, "VP8L")) {
    if (b.p[20] != 0x2f) return {};
    // Two 14-bit fields, each holding the size minus one: 99 stands for 100 pixels.
    uint32_t bits = b.le32(21);
    return header("WEBP", (bits & 0x3fff) + 1, ((bits >> 14) & 0x3fff) + 1);
  }
  if (b.is(12, "VP8X")) return header("WEBP", int64_t{b.le24(24)} + 1, int64_t{b.le24(27)} + 1);
  return {};
}

}  // namespace

PictureHeader readPictureHeader(const uint8_t* data, size_t size) {
  if (!data) return {};
  Bytes b{data, size};
  if (b.is(0, "\x89PNG\r\n\x1a\n"))
    return b.is(12, "IHDR") && b.has(16, 8) ? header("PNG", b.be32(16), b.be32(20)) : PictureHeader{};
  if (b.is(0, "\xFF\xD8\xFF")) return jpegHeader(b);
  if (b.is(0, "GIF87a") || b.is(0, "GIF89a")) return gifHeader(b);
  if (b.is(0, "RIFF") && b.is(8, "WEBP")) return webpHeader(b);
  if (b.is(0, "BM") && b.has(14, 4)) {
    uint32_t dib = b.le32(14);
    if (dib == 12 && b.has(18, 4)) return header("BMP", b.le16(18), b.le16(20));
    if (dib >= 40 && b.has(18, 8)) {
      auto h = static_cast<int64_t>(static_cast<int32_t>(b.le32(22)));
      return header("BMP", static_cast<int32_t>(b.le32(18)), h < 0 ? -h : h);  // < 0: top-down
    }
  }
  return {};
}

}  // namespace platform
