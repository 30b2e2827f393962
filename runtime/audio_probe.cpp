// Format sniffing and duration of encoded sound data. The bytes come from packages and
// files and may be truncated or hostile: every read is bounds-checked against `size`, and
// every length read from the data is checked before it is added to an offset.
#include <array>
#include <cstdint>
#include <cstring>

#include "runtime/sound.hpp"

namespace rt {
namespace {

uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint64_t le64(const uint8_t* p) {
  return static_cast<uint64_t>(le32(p)) | (static_cast<uint64_t>(le32(p + 4)) << 32);
}
uint32_t be32(const uint8_t* p) {
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

// ---------------------------------------------------------------------------- WAV

bool probeWav(const uint8_t* b, size_t size, double& ms) {
  if (size < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0)
    return false;
  bool haveFmt = false, haveData = false;
  uint32_t rate = 0;
  uint32_t blockAlign = 0;
  uint64_t dataBytes = 0;
  size_t pos = 12;
  while (size - pos >= 8) {
    const uint8_t* c = b + pos;
    uint64_t len = le32(c + 4);
    size_t body = pos + 8;
    size_t avail = size - body;
    if (std::memcmp(c, "fmt ", 4) == 0 && !haveFmt) {
      if (len < 16 || avail < 16) return false;
      uint16_t tag = le16(b + body);
      uint16_t channels = le16(b + body + 2);
      rate = le32(b + body + 4);
      uint16_t align = le16(b + body + 12);
      uint16_t bits = le16(b + body + 14);
      // 1: integer PCM, 3: float PCM, 0xFFFE: extensible (its sub-format says which).
      if (tag == 0xFFFE) {
        if (len < 40 || avail < 40) return false;
        tag = le16(b + body + 24);
      }
      if (tag != 1 && tag != 3) return false;
      if (channels == 0 || rate == 0 || bits == 0 || bits > 64) return false;
      uint32_t computed = channels * ((bits + 7u) / 8u);
      blockAlign = align != 0 ? align : computed;
      if (blockAlign < computed) return false;
      haveFmt = true;
    } else if (std::memcmp(c, "data", 4) == 0 && !haveData) {
      // A truncated file (or a streamed one with a placeholder size) holds what is there.
      dataBytes = len < avail ? len : avail;
      haveData = true;
    }
    if (haveFmt && haveData) break;
    uint64_t skip = len + (len & 1);  // chunks are padded to even sizes
    if (skip >= avail) break;
    pos = body + static_cast<size_t>(skip);
  }
  if (!haveFmt || !haveData) return false;
  uint64_t frames = dataBytes / blockAlign;
  ms = static_cast<double>(frames) * 1000.0 / rate;
  return true;
}

// ---------------------------------------------------------------------------- Ogg

// The Ogg page checksum: CRC-32, polynomial 0x04C11DB7, not reflected, initial 0.
const std::array<uint32_t, 256>& oggCrcTable() {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : (r << 1);
      t[i] = r;
    }
    return t;
  }();
  return table;
}

uint32_t oggCrc(const uint8_t* p, size_t n) {
  const auto& t = oggCrcTable();
  uint32_t crc = 0;
  for (size_t i = 0; i < n; ++i) {
    uint8_t byte = p[i];
    if (i >= 22 && i < 26) byte = 0;  // the checksum field counts as zero
    crc = (crc << 8) ^ t[((crc >> 24) ^ byte) & 0xFF];
  }
  return crc;
}

struct OggPage {
  size_t headerLen;
  size_t bodyLen;
  uint8_t flags;
  uint64_t granule;
  uint32_t serial;
};

// A whole, checksummed page at `pos`, or false.
bool readOggPage(const uint8_t* b, size_t size, size_t pos, OggPage& pg) {
  if (size - pos < 27) return false;
  const uint8_t* p = b + pos;
  if (std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return false;
  size_t segs = p[26];
  if (size - pos < 27 + segs) return false;
  size_t body = 0;
  for (size_t i = 0; i < segs; ++i) body += p[27 + i];
  size_t total = 27 + segs + body;
  if (size - pos < total) return false;
  if (oggCrc(p, total) != le32(p + 22)) return false;
  pg.headerLen = 27 + segs;
  pg.bodyLen = body;
  pg.flags = p[5];
  pg.granule = le64(p + 6);
  pg.serial = le32(p + 14);
  return true;
}

bool probeOgg(const uint8_t* b, size_t size, double& ms) {
  if (size < 4 || std::memcmp(b, "OggS", 4) != 0) return false;
  OggPage first{};
  if (!readOggPage(b, size, 0, first)) return false;
  // The identification header opens the first page: type 1, "vorbis", version 0.
  const uint8_t* id = b + first.headerLen;
  if (!(first.flags & 0x02) || first.bodyLen < 30 || id[0] != 1 ||
      std::memcmp(id + 1, "vorbis", 6) != 0 || le32(id + 7) != 0)
    return false;
  uint8_t channels = id[11];
  uint32_t rate = le32(id + 12);
  if (channels == 0 || rate == 0) return false;
  uint32_t serial = first.serial;

  // The last granule position of the stream is its length in samples. Walk the pages,
  // skipping damage by resynchronising on the next capture pattern.
  uint64_t samples = 0;
  size_t pos = first.headerLen + first.bodyLen;
  while (pos < size) {
    OggPage pg{};
    if (readOggPage(b, size, pos, pg)) {
      if (pg.serial == serial && pg.granule != ~uint64_t{0}) samples = pg.granule;
      pos += pg.headerLen + pg.bodyLen;
      continue;
    }
    const void* next = size - pos > 1 ? std::memchr(b + pos + 1, 'O', size - pos - 1) : nullptr;
    if (!next) break;
    pos = static_cast<size_t>(static_cast<const uint8_t*>(next) - b);
  }
  // A granule of 2^63 or more is no real length; read it as none.
  if (samples >> 63) samples = 0;
  ms = static_cast<double>(samples) * 1000.0 / rate;
  return true;
}

// ---------------------------------------------------------------------------- MP3

struct MpegFrame {
  int version;  // 1: MPEG-1, 2: MPEG-2, 25: MPEG-2.5
  int layer;    // 1..3
  uint32_t rate;
  uint32_t samples;  // per frame
  size_t length;     // bytes, header included
  bool mono;
};

bool parseMpegHeader(const uint8_t* p, MpegFrame& f) {
  if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0) return false;
  int ver = (p[1] >> 3) & 3;   // 0: 2.5, 1: reserved, 2: 2, 3: 1
  int lay = (p[1] >> 1) & 3;   // 1: III, 2: II, 3: I, 0: reserved
  int bri = (p[2] >> 4) & 15;  // 0: free format, 15: bad
  int sri = (p[2] >> 2) & 3;   // 3: reserved
  int pad = (p[2] >> 1) & 1;
  if (ver == 1 || lay == 0 || bri == 0 || bri == 15 || sri == 3) return false;
  static const int kBitrates[2][3][15] = {
      {{0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448},
       {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384},
       {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320}},
      {{0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
       {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160}}};
  static const uint32_t kRates[3] = {44100, 48000, 32000};
  f.version = ver == 3 ? 1 : ver == 2 ? 2 : 25;
  f.layer = 4 - lay;
  bool v1 = f.version == 1;
  f.rate = kRates[sri] >> (v1 ? 0 : f.version == 2 ? 1 : 2);
  uint32_t br = static_cast<uint32_t>(kBitrates[v1 ? 0 : 1][f.layer - 1][bri]) * 1000;
  if (f.layer == 1) {
    f.samples = 384;
    f.length = (12 * br / f.rate + pad) * 4;
  } else if (f.layer == 2 || v1) {
    f.samples = 1152;
    f.length = 144 * br / f.rate + pad;
  } else {
    f.samples = 576;
    f.length = 72 * br / f.rate + pad;
  }
  f.mono = ((p[3] >> 6) & 3) == 3;
  return f.length >= 4;
}

bool sameStream(const MpegFrame& a, const MpegFrame& b) {
  return a.version == b.version && a.layer == b.layer && a.rate == b.rate;
}

// A frame at `pos` that is followed by a like frame, or that ends the data exactly: a lone
// sync pattern inside other bytes rarely passes both.
bool confirmedFrame(const uint8_t* b, size_t size, size_t pos, MpegFrame& f) {
  if (size - pos < 4 || !parseMpegHeader(b + pos, f)) return false;
  if (f.length > size - pos) return false;
  size_t next = pos + f.length;
  if (next == size) return true;
  MpegFrame g{};
  return size - next >= 4 && parseMpegHeader(b + next, g) && sameStream(f, g);
}

// A Xing/Info or VBRI header in the first frame: that frame holds no audio, and it may
// announce the stream's frame count (0 when it does not).
bool vbrHeader(const uint8_t* frame, const MpegFrame& f, uint32_t& frames) {
  frames = 0;
  size_t side = f.version == 1 ? (f.mono ? 17 : 32) : (f.mono ? 9 : 17);
  size_t x = 4 + side;
  if (f.layer == 3 && f.length >= x + 12 &&
      (std::memcmp(frame + x, "Xing", 4) == 0 || std::memcmp(frame + x, "Info", 4) == 0)) {
    if (be32(frame + x + 4) & 1) frames = be32(frame + x + 8);
    return true;
  }
  if (f.length >= 36 + 18 && std::memcmp(frame + 36, "VBRI", 4) == 0) {
    frames = be32(frame + 36 + 14);
    return true;
  }
  return false;
}

bool probeMp3(const uint8_t* b, size_t size, double& ms) {
  size_t pos = 0;
  bool tagged = false;
  // ID3v2 tags (there may be more than one) come before the audio.
  while (size - pos >= 10 && std::memcmp(b + pos, "ID3", 3) == 0) {
    const uint8_t* h = b + pos;
    if ((h[6] | h[7] | h[8] | h[9]) & 0x80) return false;
    size_t len = (static_cast<size_t>(h[6]) << 21) | (static_cast<size_t>(h[7]) << 14) |
                 (static_cast<size_t>(h[8]) << 7) | h[9];
    len += 10 + ((h[5] & 0x10) ? 10 : 0);
    if (len > size - pos) return false;
    pos += len;
    tagged = true;
  }
  // Untagged data must start with audio soon; a tag may be followed by some padding.
  const size_t searchLimit = tagged ? 64 * 1024 : 4 * 1024;
  MpegFrame first{};
  size_t start = pos;
  while (!confirmedFrame(b, size, pos, first)) {
    if (++pos >= size || pos - start > searchLimit) return false;
  }

  uint32_t announced = 0;
  bool headerFrame = vbrHeader(b + pos, first, announced);
  uint64_t frames = 0;
  uint64_t samples = 0;
  // The Xing/Info frame holds no audio; decoders skip it.
  size_t p = pos + (headerFrame ? first.length : 0);
  while (size - p >= 4) {
    MpegFrame f{};
    if (parseMpegHeader(b + p, f) && sameStream(f, first) && f.length <= size - p) {
      ++frames;
      samples += f.samples;
      p += f.length;
      continue;
    }
    // Damage or a trailing tag: look for the next confirmed frame.
    size_t q = p + 1;
    while (q < size && !(b[q] == 0xFF && confirmedFrame(b, size, q, f) && sameStream(f, first)))
      ++q;
    if (q >= size) break;
    p = q;
  }
  // A header's count is the encoder's own; trust it unless the data holds fewer frames
  // (a truncated file plays only what is there).
  if (announced > 0 && announced <= frames) samples = uint64_t{announced} * first.samples;
  ms = static_cast<double>(samples) * 1000.0 / first.rate;
  return true;
}

}  // namespace

bool probeAudio(const uint8_t* bytes, size_t size, AudioFormat& format, double& durationMs) {
  format = AudioFormat::Unknown;
  durationMs = 0;
  if (!bytes || size == 0) return false;
  double ms = 0;
  if (size >= 4 && std::memcmp(bytes, "RIFF", 4) == 0) {
    if (!probeWav(bytes, size, ms)) return false;
    format = AudioFormat::Wav;
  } else if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0) {
    if (!probeOgg(bytes, size, ms)) return false;
    format = AudioFormat::Ogg;
  } else if (probeMp3(bytes, size, ms)) {
    format = AudioFormat::Mp3;
  } else {
    return false;
  }
  durationMs = ms;
  return true;
}

}  // namespace rt
