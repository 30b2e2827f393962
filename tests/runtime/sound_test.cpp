// Sounds: format probing, the virtual mixer's timing, and channels on the runtime's loop.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/posix_files.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"
#include "runtime/sound.hpp"

namespace rt {
namespace {

using Bytes = std::vector<uint8_t>;

const std::string kData = std::string(TAMORELO_TEST_DATA) + "/data/";

// A file that cannot be opened gives an empty vector rather than an error, so a caller that
// indexes into the result has to check its size first.
Bytes readFixture(const std::string& name) {
  std::ifstream f(kData + name, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Low byte first, as RIFF stores its numbers: 0xFFFE is written as FE FF.
void put16(Bytes& b, uint16_t v) {
  b.push_back(v & 0xFF);
  b.push_back(v >> 8);
}
void put32(Bytes& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((v >> (8 * i)) & 0xFF);
}
// Copies exactly four characters and no terminator, so shorter chunk names need their padding
// space, as in "fmt ".
void putTag(Bytes& b, const char* t) { b.insert(b.end(), t, t + 4); }

// The defaults describe one second of sound: 1000 one-byte frames at 1000 Hz. A test changes only
// the fields it is about.
struct WavSpec {
  uint32_t rate = 1000;
  uint16_t channels = 1;
  uint16_t bits = 8;
  uint16_t tag = 1;
  uint32_t frames = 1000;
  bool extensible = false;
  bool oddChunkFirst = false;        // a LIST chunk of odd size before fmt
  // Signed and 64 bits wide so that -1 can mean "unset" while 0xFFFFFFFF remains a usable header
  // value.
  int64_t declaredData = -1;         // data size written in the header; -1: the true size
  uint32_t presentFrames = UINT32_MAX;  // frames actually present; default all
};

Bytes makeWav(const WavSpec& s) {
  // Bytes per frame, with each sample rounded up to whole bytes: 24-bit stereo gives 2 * 3 = 6.
  uint16_t align = static_cast<uint16_t>(s.channels * ((s.bits + 7) / 8));
  uint32_t dataLen = s.frames * align;
  // Only the payload shrinks here. With 1000 frames declared and 400 present, the header still
  // promises 1000 frames. The minimum keeps the default UINT32_MAX from asking for more than the
  // declared frames.
  uint32_t present = std::min(s.presentFrames, s.frames) * align;
  Bytes b;
  putTag(b, "RIFF");
  put32(b, 0);  // patched below
  putTag(b, "WAVE");
  if (s.oddChunkFirst) {
    putTag(b, "LIST");
    // The chunk size counts 3 bytes although 4 are written, because RIFF leaves the pad byte out
    // of the size. A reader that skips only 3 bytes would look for the fmt chunk one byte too
    // early.
    put32(b, 3);
    b.insert(b.end(), {'a', 'b', 'c', 0});  // padded to even
  }
  putTag(b, "fmt ");
  // The extensible form adds 24 bytes to the basic 16: a 2-byte extension length, then the 22
  // bytes it announces (2 for valid bits, 4 for the channel mask, 16 for the GUID).
  put32(b, s.extensible ? 40 : 16);
  put16(b, s.extensible ? 0xFFFE : s.tag);
  put16(b, s.channels);
  put32(b, s.rate);
  put32(b, s.rate * align);
  put16(b, align);
  put16(b, s.bits);
  if (s.extensible) {
    put16(b, 22);
    put16(b, s.bits);
    put32(b, 0);
    put16(b, s.tag);  // sub-format GUID starts with the format tag
    b.insert(b.end(), 14, 0);
  }
  putTag(b, "data");
  put32(b, s.declaredData >= 0 ? static_cast<uint32_t>(s.declaredData) : dataLen);
  b.insert(b.end(), present, 0x80);
  // The RIFF size leaves out its own tag and length field, hence the 8. It can be filled in only
  // now that all chunks are written: the default spec gives 1044 bytes in total and a size of
  // 1036.
  uint32_t riff = static_cast<uint32_t>(b.size() - 8);
  std::memcpy(b.data() + 4, &riff, 4);
  return b;
}

// A sound of exactly `ms` milliseconds: 1000 Hz, 8-bit mono, one frame per millisecond.
std::shared_ptr<SoundData> tone(const std::string& name, uint32_t ms,
                                const std::string& pkg = "") {
  // The rate and sample size stay at their defaults, which is what makes the frame count equal the
  // milliseconds. The final true asks for a copy of the bytes, needed because the local buffer
  // dies on return.
  WavSpec s;
  s.frames = ms;
  Bytes b = makeWav(s);
  return SoundData::fromBytes(name, pkg, b.data(), b.size(), true);
}

struct Probe {
  bool ok;
  AudioFormat format;
  double ms;
};
Probe probe(const Bytes& b) {
  Probe p{};
  p.ok = probeAudio(b.data(), b.size(), p.format, p.ms);
  return p;
}

// Log lines while alive.
struct LogCapture {
  std::vector<std::pair<LogLevel, std::string>> lines;
  // setLogSink hands back the sink it replaces, and the destructor puts that one back. Nested
  // captures therefore have to end in reverse order, which scoping does for them. The installed
  // lambda holds this object's address, so a capture must not be copied or moved.
  LogSink previous;
  LogCapture() {
    previous = setLogSink(
        [this](LogLevel l, std::string_view m) { lines.emplace_back(l, std::string(m)); });
  }
  ~LogCapture() { setLogSink(std::move(previous)); }
  // Adds the result of each comparison as 0 or 1. This relies on LogLevel values rising with
  // severity, so that a minimum of Warn leaves out Info lines.
  size_t count(LogLevel min = LogLevel::Info) const {
    size_t n = 0;
    for (auto& [l, m] : lines) n += l >= min;
    return n;
  }
};

// ---------------------------------------------------------------------------- probe: WAV

TEST(ProbeWav, DurationFromFramesForAnyLayout) {
  struct Case {
    const char* what;
    WavSpec spec;
    double ms;
  };
  // Expected lengths are frames / rate, whatever the channel count or sample size: 22050 frames at
  // 44100 Hz last 500 ms.
  auto layout = [](uint32_t rate, uint16_t ch, uint16_t bits, uint32_t frames) {
    WavSpec s;
    s.rate = rate;
    s.channels = ch;
    s.bits = bits;
    s.frames = frames;
    return s;
  };
  std::vector<Case> cases = {
      {"8-bit mono 1 kHz", layout(1000, 1, 8, 1000), 1000},
      {"16-bit stereo 44.1 kHz", layout(44100, 2, 16, 22050), 500},
      {"24-bit stereo 48 kHz", layout(48000, 2, 24, 12000), 250},
      {"6-channel 16-bit 8 kHz", layout(8000, 6, 16, 800), 100},
      {"zero frames", layout(8000, 1, 16, 0), 0},
  };
  {
    WavSpec s = layout(48000, 1, 32, 4800);
    s.tag = 3;
    cases.push_back({"32-bit float", s, 100});
  }
  {
    WavSpec s = layout(22050, 2, 16, 2205);
    // The outer tag becomes 0xFFFE, so the probe can tell that this is PCM only by reading the tag
    // inside the sub-format GUID.
    s.extensible = true;
    cases.push_back({"extensible PCM", s, 100});
  }
  {
    WavSpec s = layout(1000, 1, 8, 300);
    s.oddChunkFirst = true;
    cases.push_back({"odd-sized chunk before fmt", s, 300});
  }
  {
    WavSpec s = layout(1000, 1, 8, 1000);
    // The header announces 1000 one-byte frames but 400 follow, and the expected length is that of
    // the 400.
    s.presentFrames = 400;
    cases.push_back({"truncated data: what is there", s, 400});
  }
  {
    WavSpec s = layout(1000, 1, 8, 700);
    // A writer that cannot seek back leaves such a size in the header. The 700 bytes that follow
    // must decide the length, not the declared 4 GB.
    s.declaredData = 0xFFFFFFFF;
    cases.push_back({"streamed placeholder size", s, 700});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Probe p = probe(makeWav(c.spec));
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.format, AudioFormat::Wav);
    EXPECT_NEAR(p.ms, c.ms, 1e-9);
  }
}

TEST(ProbeWav, RefusesWhatIsNotPlayablePcm) {
  struct Case {
    const char* what;
    Bytes bytes;
  };
  // Applies one edit to an otherwise playable spec, so a refusal can be put down to that edit
  // alone.
  auto with = [](auto edit) {
    WavSpec s;
    edit(s);
    return makeWav(s);
  };
  Bytes noData = makeWav({});
  // Cuts just before the "data" tag: 12 bytes of RIFF header, 8 of chunk header and 16 of fmt
  // body.
  noData.resize(12 + 8 + 16);  // RIFF header and fmt only
  Bytes noFmt;
  putTag(noFmt, "RIFF");
  put32(noFmt, 12);
  putTag(noFmt, "WAVE");
  putTag(noFmt, "data");
  put32(noFmt, 4);
  put32(noFmt, 0);
  Bytes shortFmt = makeWav({});
  // Offset 16 is the low byte of the fmt size, after the 12-byte RIFF header and the 4-byte tag.
  // The 16 body bytes are still there; only the claimed size falls below what the basic format
  // needs.
  shortFmt[16] = 8;  // fmt chunk claims 8 bytes
  std::vector<Case> cases = {
      {"ADPCM", with([](WavSpec& s) { s.tag = 2; })},
      {"zero channels", with([](WavSpec& s) { s.channels = 0; })},
      {"zero rate", with([](WavSpec& s) { s.rate = 0; })},
      {"no data chunk", noData},
      {"no fmt chunk", noFmt},
      {"fmt too short", shortFmt},
      {"RIFF but not WAVE", Bytes{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'A', 'V', 'I', ' '}},
      {"bare RIFF", Bytes{'R', 'I', 'F', 'F'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Probe p = probe(c.bytes);
    EXPECT_FALSE(p.ok);
    // A refusal must not leave partial results behind, even when the container was recognised
    // before the problem was found.
    EXPECT_EQ(p.format, AudioFormat::Unknown);
    EXPECT_EQ(p.ms, 0);
  }
}

// ---------------------------------------------------------------------------- probe: MP3

// MPEG audio frames with empty payloads: header bytes 0xFF, b1, b2, b3.
struct Mpeg {
  uint8_t b1, b2, b3;
  // Must agree with what the header bytes imply, or the next header will not be where a parser
  // expects it. For Layer III at 128 kbit/s and 44.1 kHz that is 144 * 128000 / 44100 = 417.96,
  // cut to 417 without padding.
  size_t length;  // bytes per frame
  double frameMs;
};
// MPEG-1 Layer III 128 kbit/s 44.1 kHz stereo: 417 bytes, 1152 samples.
const Mpeg kMpeg1L3{0xFB, 0x90, 0x00, 417, 1152 * 1000.0 / 44100};
// MPEG-2 Layer III 32 kbit/s 22.05 kHz mono: 104 bytes, 576 samples.
const Mpeg kMpeg2L3{0xF3, 0x40, 0xC0, 104, 576 * 1000.0 / 22050};
// MPEG-1 Layer II 192 kbit/s 48 kHz: 576 bytes, 1152 samples.
const Mpeg kMpeg1L2{0xFD, 0xA4, 0x00, 576, 1152 * 1000.0 / 48000};
// MPEG-1 Layer I 128 kbit/s 32 kHz: 192 bytes, 384 samples.
const Mpeg kMpeg1L1{0xFF, 0x48, 0x00, 192, 384 * 1000.0 / 32000};

void putFrames(Bytes& b, const Mpeg& m, int n) {
  b.reserve(b.size() + static_cast<size_t>(n) * m.length);
  for (int i = 0; i < n; ++i) {
    size_t at = b.size();
    // Resizing fills the frame with zeros, so the payload cannot hold a stray 0xFF that looks like
    // the start of another frame.
    b.resize(at + m.length, 0);
    b[at] = 0xFF;
    b[at + 1] = m.b1;
    b[at + 2] = m.b2;
    b[at + 3] = m.b3;
  }
}

Bytes id3(size_t bodyLen) {
  Bytes b = {'I', 'D', '3', 3, 0, 0};
  // The tag size is sync-safe: four groups of 7 bits, highest first, with the top bit of each byte
  // clear. A body of 300 bytes is stored as 0, 0, 2, 44. The 10 header bytes are not counted in
  // it.
  b.push_back((bodyLen >> 21) & 0x7F);
  b.push_back((bodyLen >> 14) & 0x7F);
  b.push_back((bodyLen >> 7) & 0x7F);
  b.push_back(bodyLen & 0x7F);
  b.insert(b.end(), bodyLen, 0);
  return b;
}

// A first frame carrying a Xing header (MPEG-1 stereo: after 32 bytes of side info).
Bytes xingFrame(uint32_t frames, const char* tag = "Xing") {
  Bytes b;
  putFrames(b, kMpeg1L3, 1);
  // Offset 36 is the 4-byte frame header plus the 32 bytes of side info. The big-endian flags word
  // follows at 40 to 43, which puts its lowest bit in byte 43.
  std::memcpy(b.data() + 36, tag, 4);
  // The frame count is big-endian too, unlike the WAV fields above.
  b[43] = 1;  // flags: frame count present
  b[44] = frames >> 24;
  b[45] = (frames >> 16) & 0xFF;
  b[46] = (frames >> 8) & 0xFF;
  b[47] = frames & 0xFF;
  return b;
}

TEST(ProbeMp3, SumsFrameDurations) {
  struct Case {
    const char* what;
    Bytes bytes;
    double ms;
  };
  std::vector<Case> cases;
  // Covers all three layers and two MPEG versions, since the samples per frame and the frame
  // length formula differ between them.
  for (const Mpeg* m : {&kMpeg1L3, &kMpeg2L3, &kMpeg1L2, &kMpeg1L1}) {
    Bytes b;
    putFrames(b, *m, 20);
    cases.push_back({"plain frames", b, 20 * m->frameMs});
  }
  {
    Bytes b = id3(300);
    putFrames(b, kMpeg1L3, 10);
    cases.push_back({"after an ID3v2 tag", b, 10 * kMpeg1L3.frameMs});
  }
  {
    Bytes b = id3(50);
    Bytes second = id3(20);
    b.insert(b.end(), second.begin(), second.end());
    b.insert(b.end(), 100, 0);  // padding after the tags
    putFrames(b, kMpeg1L3, 10);
    cases.push_back({"two tags and padding", b, 10 * kMpeg1L3.frameMs});
  }
  {
    Bytes b;
    putFrames(b, kMpeg1L3, 5);
    // The 77 bytes contain no 0xFF, so none can pass for a frame header. The probe has to search
    // past them and still count the five frames on the far side.
    b.insert(b.end(), 77, 0x55);  // damage in the middle
    putFrames(b, kMpeg1L3, 5);
    const char tag[] = "TAG";
    b.insert(b.end(), tag, tag + 3);
    // "TAG" and 125 zeros make the fixed 128 bytes of an ID3v1 tag, which must add nothing to the
    // ten frames.
    b.insert(b.end(), 125, 0);  // an ID3v1 tag at the end
    cases.push_back({"damage and a trailing tag", b, 10 * kMpeg1L3.frameMs});
  }
  {
    Bytes b;
    putFrames(b, kMpeg1L3, 10);
    // Leaves 317 of the last frame's 417 bytes. An incomplete frame is not counted, so nine
    // remain.
    b.resize(b.size() - 100);  // the last frame cut short
    cases.push_back({"truncated last frame", b, 9 * kMpeg1L3.frameMs});
  }
  {
    // The header's count of 8 wins over the ten frames that follow it.
    Bytes b = xingFrame(8);
    putFrames(b, kMpeg1L3, 10);
    cases.push_back({"Xing count, fewer than the data holds", b, 8 * kMpeg1L3.frameMs});
  }
  {
    // A count the data cannot hold is dropped in favour of counting frames. The result is 10 and
    // not 11, because the frame carrying the header is not audio.
    Bytes b = xingFrame(1000000);
    putFrames(b, kMpeg1L3, 10);
    cases.push_back({"Xing count beyond the data: what is there", b, 10 * kMpeg1L3.frameMs});
  }
  {
    Bytes b = xingFrame(0);
    // With the flag cleared there is no count to use, so the six frames are summed and the Info
    // frame itself is left out.
    b[43] = 0;  // Info header without a count
    std::memcpy(b.data() + 36, "Info", 4);
    putFrames(b, kMpeg1L3, 6);
    cases.push_back({"Info frame is not audio", b, 6 * kMpeg1L3.frameMs});
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Probe p = probe(c.bytes);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.format, AudioFormat::Mp3);
    EXPECT_NEAR(p.ms, c.ms, 1e-6);
  }
}

TEST(ProbeMp3, RefusesBytesThatMerelyContainASyncPattern) {
  // The fixed seed gives the same noise on every run, so a failure can be repeated.
  std::mt19937 gen(7);
  Bytes noise(8192);
  for (auto& x : noise) x = static_cast<uint8_t>(gen());
  Bytes text(400, 'a');
  // A well-formed header at offset 100, but its 417-byte frame would end at 517 in a 400-byte
  // buffer and no second header follows. One header on its own must not be taken for MP3.
  text[100] = 0xFF;
  text[101] = 0xFB;
  text[102] = 0x90;
  text[103] = 0x00;
  Bytes lateAudio(10000, 0);  // untagged data whose audio starts far in
  putFrames(lateAudio, kMpeg1L3, 5);
  Bytes badTag = id3(10);
  badTag[6] = 0x80;  // not a sync-safe size
  Bytes hugeTag = id3(10);
  // The top group now adds 127 * 2^21 to the size, so the tag claims about 266 MB in a 20-byte
  // buffer.
  hugeTag[6] = 0x7F;  // tag longer than the data
  for (const Bytes* b : {&noise, &text, &lateAudio, &badTag, &hugeTag}) {
    Probe p = probe(*b);
    EXPECT_FALSE(p.ok);
    EXPECT_EQ(p.ms, 0);
  }
}

// ---------------------------------------------------------------------------- probe: files

TEST(ProbeFiles, FixturesFromRealEncoders) {
  struct Case {
    const char* file;
    AudioFormat format;
    double ms;
    double tolerance;
  };
  // Expected lengths follow the encoded frames, not the nominal tone: 1103 frames at 11025 Hz are
  // about 100.05 ms, and 41 MP3 frames of 576 samples at 22050 Hz are about 1071 ms.
  const Case cases[] = {
      {"tone_250ms.wav", AudioFormat::Wav, 250, 1e-9},
      {"tone_stereo8_100ms.wav", AudioFormat::Wav, 1103 * 1000.0 / 11025, 1e-9},
      {"tone_1s.ogg", AudioFormat::Ogg, 1000, 1e-9},           // granule 22050 at 22050 Hz
      {"tone_500ms_id3.mp3", AudioFormat::Mp3, 540, 1e-9},     // Info: 15 frames of 36 ms
      {"tone_1s_vbr.mp3", AudioFormat::Mp3, 41 * 576 * 1000.0 / 22050, 1e-9},  // Xing: 41
      {"tone_1s_cbr.mp3", AudioFormat::Mp3, 41 * 576 * 1000.0 / 22050, 1e-9},  // 41 frames
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Bytes b = readFixture(c.file);
    ASSERT_FALSE(b.empty());
    Probe p = probe(b);
    EXPECT_TRUE(p.ok);
    EXPECT_EQ(p.format, c.format);
    EXPECT_NEAR(p.ms, c.ms, c.tolerance);
  }
}

TEST(ProbeFiles, OggLengthComesFromTheLastIntactPage) {
  Bytes b = readFixture("tone_1s.ogg");
  // Stops the test here if the fixture is missing or tiny, since the edits below use fixed
  // offsets.
  ASSERT_GT(b.size(), 200u);
  // Find the pages.
  std::vector<size_t> pages;
  for (size_t i = 0; i + 4 <= b.size(); ++i)
    if (std::memcmp(b.data() + i, "OggS", 4) == 0) pages.push_back(i);
  // Damaging the last page must leave an earlier one to take a length from, besides the first page
  // with the identification header.
  ASSERT_GE(pages.size(), 3u);
  size_t last = pages.back();

  // One missing byte makes the last page incomplete, so the length has to come from an earlier
  // page and falls short of 1000 ms.
  Bytes cut(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(b.size() - 1));
  Probe truncated = probe(cut);
  EXPECT_TRUE(truncated.ok);
  EXPECT_LT(truncated.ms, 1000);

  Bytes damaged = b;
  damaged[last + 40] ^= 0x5A;  // checksum of the last page no longer matches
  Probe d = probe(damaged);
  EXPECT_TRUE(d.ok);
  EXPECT_LT(d.ms, 1000);

  Bytes badFirst = b;
  badFirst[30] ^= 0xFF;  // inside the identification header
  EXPECT_FALSE(probe(badFirst).ok);

  Bytes opus = b;  // an Ogg stream that is not Vorbis
  // The first packet starts at 28: a 27-byte page header and a segment table with one entry.
  std::memcpy(opus.data() + 28, "OpusHead", 8);
  EXPECT_FALSE(probe(opus).ok);
}

// Every prefix and many random corruptions of every fixture: no read outside the data (the
// sanitizers watch), and an answer that is either a sane duration or a clean refusal.
TEST(ProbeFiles, SurvivesTruncationAndCorruption) {
  std::mt19937 gen(20240601);
  const char* files[] = {"tone_250ms.wav", "tone_stereo8_100ms.wav", "tone_1s.ogg",
                         "tone_500ms_id3.mp3", "tone_1s_vbr.mp3", "tone_1s_cbr.mp3"};
  // An ASSERT inside this lambda returns from the lambda only, so a failing input is reported and
  // the loops go on to the next one.
  auto check = [](const Bytes& b) {
    // Exact-size copies so the sanitizer sees any overread.
    std::unique_ptr<uint8_t[]> exact(new uint8_t[b.size() ? b.size() : 1]);
    if (!b.empty()) std::memcpy(exact.get(), b.data(), b.size());
    AudioFormat f;
    // Starts at an impossible value, so a probe that returns without setting the duration fails
    // the check for a non-negative one.
    double ms = -1;
    bool ok = probeAudio(exact.get(), b.size(), f, ms);
    ASSERT_TRUE(std::isfinite(ms));
    ASSERT_GE(ms, 0);
    if (!ok) {
      ASSERT_EQ(ms, 0);
      ASSERT_EQ(f, AudioFormat::Unknown);
    }
  };
  for (const char* file : files) {
    SCOPED_TRACE(file);
    Bytes full = readFixture(file);
    // Runs from the empty prefix up to and including the whole file.
    for (size_t n = 0; n <= full.size(); ++n)
      check(Bytes(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(n)));
    for (int i = 0; i < 1500; ++i) {
      Bytes b = full;
      int edits = 1 + static_cast<int>(gen() % 4);
      for (int e = 0; e < edits; ++e) {
        // Uses the current size, because an earlier edit of the same round may have shortened the
        // data.
        size_t at = gen() % b.size();
        switch (gen() % 3) {
          case 0: b[at] = static_cast<uint8_t>(gen()); break;
          case 1:  // a hostile length field
            for (size_t k = 0; k < 4 && at + k < b.size(); ++k) b[at + k] = 0xFF;
            break;
          default: b.resize(at); break;
        }
        // Truncating at offset 0 leaves nothing, and the next edit would then take a remainder by
        // zero.
        if (b.empty()) break;
      }
      check(b);
    }
  }
  check(Bytes{});
  AudioFormat f;
  double ms;
  EXPECT_FALSE(probeAudio(nullptr, 100, f, ms));
}

TEST(SoundDataTest, FromBytesCopiesOrBorrowsAndNumbersEachSound) {
  Bytes b = makeWav({});
  auto copied = SoundData::fromBytes("a", "pkg", b.data(), b.size(), true);
  auto borrowed = SoundData::fromBytes("b", "pkg", b.data(), b.size(), false);
  // The last argument decides ownership: true copies the bytes, false keeps the caller's pointer.
  // A borrowed sound therefore needs the source buffer to outlive its use.
  EXPECT_NE(copied->bytes, b.data());
  EXPECT_EQ(borrowed->bytes, b.data());
  EXPECT_TRUE(copied->valid && borrowed->valid);
  EXPECT_DOUBLE_EQ(copied->durationMs, 1000);
  EXPECT_NE(copied->id, borrowed->id);
  // This also wipes the bytes the borrowed sound points at, so only the copy is probed afterwards.
  std::fill(b.begin(), b.end(), 0);  // the copy does not see the source change
  AudioFormat f;
  double ms;
  EXPECT_TRUE(probeAudio(copied->bytes, copied->size, f, ms));

  LogCapture log;
  Bytes junk(100, 0x42);
  // Unreadable bytes still give an object, marked invalid and with zero length, and exactly one
  // warning. Callers test valid rather than the pointer.
  auto bad = SoundData::fromBytes("Junk", "pkg", junk.data(), junk.size(), true);
  EXPECT_FALSE(bad->valid);
  EXPECT_EQ(bad->durationMs, 0);
  EXPECT_EQ(log.count(LogLevel::Warn), 1u);
}

// ---------------------------------------------------------------------------- virtual mixer

TEST(VirtualMixerTest, PassesLoopsAndExactEnds) {
  struct Case {
    uint32_t durationMs;
    double startMs;
    int loops;
    // Relative to the start of the voice, as are the times in positions.
    double endsAt;
    std::vector<std::pair<double, double>> positions;  // (time, position)
  };
  // Each further pass begins again at the start offset, not at 0. From 250 with 2 loops there are
  // three passes of 750 ms, so the end is at 2250, and at 800 the second pass is 50 ms old and
  // stands at 300.
  const Case cases[] = {
      {1000, 0, 0, 1000, {{0, 0}, {1, 1}, {999, 999}, {1000, 1000}}},
      {1000, 250, 0, 750, {{0, 250}, {500, 750}, {749, 999}}},
      {1000, 250, 2, 2250, {{749, 999}, {750, 250}, {800, 300}, {1500, 250}, {2249, 999}}},
      {1000, 0, 1, 2000, {{999, 999}, {1000, 0}, {1999, 999}, {2000, 1000}}},
      {1000, 1000, 3, 0, {{0, 1000}}},     // nothing left to play: ends at once
      {1000, 5000, 0, 0, {{0, 1000}}},     // beyond the end: clamped
      {1000, -40, 0, 1000, {{0, 0}}},      // before the start: clamped
      {1000, 0, -3, 1000, {{500, 500}}},   // negative loops: one pass
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.durationMs << " from " << c.startMs << " loops "
                                    << c.loops);
    VirtualClock clock;
    // A start time other than zero shows whether the mixer mixes up clock times with times since
    // the start.
    clock.set(100);
    VirtualMixer mixer(clock);
    auto snd = tone("t", c.durationMs);
    VoiceId v = mixer.start(snd, c.startMs, c.loops, 1);
    ASSERT_GE(v, 0);
    EXPECT_DOUBLE_EQ(mixer.nextFinish(), 100 + c.endsAt);
    for (auto [t, pos] : c.positions) {
      clock.set(100 + t);
      EXPECT_DOUBLE_EQ(mixer.position(v), pos) << "at " << t;
    }
    // A voice with nothing left to play is already due at its start, so there is no earlier moment
    // to check.
    if (c.endsAt > 0) {
      EXPECT_TRUE(mixer.takeFinished(100 + c.endsAt - 0.5).empty());
      EXPECT_FALSE(mixer.records()[0].completed);
    }
    clock.set(100 + c.endsAt);
    EXPECT_EQ(mixer.takeFinished(100 + c.endsAt), std::vector<VoiceId>{v});
    const auto& r = mixer.records()[0];
    EXPECT_TRUE(r.completed);
    EXPECT_DOUBLE_EQ(r.stoppedAt, 100 + c.endsAt);
    // A finished voice is handed out once. Asking again, however late, returns nothing, and with
    // no voice left the next finish is infinity.
    EXPECT_TRUE(mixer.takeFinished(1e9).empty());
    EXPECT_TRUE(std::isinf(mixer.nextFinish()));
  }
}

TEST(VirtualMixerTest, RecordsWhatPlayedStoppedAndHowLoud) {
  VirtualClock clock;
  VirtualMixer mixer(clock);
  auto a = tone("A", 1000, "pkg1");
  auto b = tone("B", 500, "pkg2");
  VoiceId va = mixer.start(a, 100, 1, 0.5);
  clock.set(50);
  VoiceId vb = mixer.start(b, 0, 0, 1);
  // A would run two passes of 900 ms and end at 1800; B started at 50 and ends at 550. The
  // earliest end is reported.
  EXPECT_DOUBLE_EQ(mixer.nextFinish(), 550);
  EXPECT_TRUE(mixer.isPlaying("A"));
  EXPECT_EQ(mixer.playing().size(), 2u);

  mixer.setVolume(va, 0.25);
  clock.set(300);
  mixer.stop(va);
  EXPECT_FALSE(mixer.isPlaying("A"));
  EXPECT_EQ(mixer.position(va), 0);  // a stopped voice is gone from the mixer
  mixer.stop(va);                    // harmless twice

  clock.set(550);
  EXPECT_EQ(mixer.takeFinished(550), std::vector<VoiceId>{vb});
  ASSERT_EQ(mixer.records().size(), 2u);
  const auto& ra = mixer.records()[0];
  EXPECT_EQ(ra.name, "A");
  EXPECT_EQ(ra.package, "pkg1");
  EXPECT_DOUBLE_EQ(ra.startMs, 100);
  EXPECT_EQ(ra.loops, 1);
  // The record holds the volume last set, not the 0.5 the voice started with.
  EXPECT_DOUBLE_EQ(ra.volume, 0.25);
  EXPECT_DOUBLE_EQ(ra.startedAt, 0);
  EXPECT_DOUBLE_EQ(ra.stoppedAt, 300);
  EXPECT_FALSE(ra.completed);
  EXPECT_TRUE(mixer.records()[1].completed);

  VoiceId again = mixer.start(a, 0, 0, 1);
  // A replay of the same sound gets a new id and a new record, and last() then returns the newest
  // record of that name.
  EXPECT_NE(again, va);
  EXPECT_EQ(mixer.last("A"), &mixer.records()[2]);
  EXPECT_EQ(mixer.last("nothing"), nullptr);

  // Invalid data never starts and leaves no record.
  LogCapture quiet;
  Bytes junk(64, 1);
  auto bad = SoundData::fromBytes("Bad", "", junk.data(), junk.size(), true);
  // A negative id means that nothing was started.
  EXPECT_LT(mixer.start(bad, 0, 0, 1), 0);
  EXPECT_LT(mixer.start(nullptr, 0, 0, 1), 0);
  EXPECT_EQ(mixer.records().size(), 3u);
}

TEST(VirtualMixerTest, VoicesEndingTogetherAreReportedInStartOrder) {
  VirtualClock clock;
  VirtualMixer mixer(clock);
  VoiceId late = mixer.start(tone("x", 900), 0, 0, 1);  // ends at 900
  clock.set(200);
  VoiceId v1 = mixer.start(tone("y", 500), 0, 0, 1);  // ends at 700
  VoiceId v2 = mixer.start(tone("z", 500), 0, 0, 1);  // ends at 700
  clock.set(1000);
  // The voice started first comes last, because voices are ordered by end time (700, 700, 900) and
  // start order only settles the tie at 700.
  EXPECT_EQ(mixer.takeFinished(1000), (std::vector<VoiceId>{v1, v2, late}));
}

// ---------------------------------------------------------------------------- on the runtime

class SoundOnRuntime : public testing::Test {
 protected:
  SoundOnRuntime() : rt_(options()) {}
  // Static because it runs while rt_ is still being constructed.
  static RuntimeOptions options() {
    RuntimeOptions o;
    o.appDir = TAMORELO_TEST_DATA;  // tests/runtime, holding data/
    o.files = platform::posixFiles();
    return o;
  }
  // The cast to a reference throws if the runtime uses another kind of mixer, so a wrong setup
  // fails at once.
  VirtualMixer& mixer() { return dynamic_cast<VirtualMixer&>(rt_.sounds().mixer()); }
  std::shared_ptr<Sound> add(const std::string& name, uint32_t ms, const std::string& pkg = "") {
    rt_.library().addSound(tone(name, ms, pkg));
    return Sound::fromLibrary(name);
  }
  // Times at which the channel reported its end.
  static void listen(SoundChannel& c, std::vector<double>& at) {
    // The handler keeps a reference to the caller's vector, which must stay alive for as long as
    // the runtime may still deliver the event.
    c.on(Ev::SoundComplete, "t", [&at](Event&) { at.push_back(Runtime::current().now()); });
  }
  Runtime rt_;
};

TEST_F(SoundOnRuntime, CompletionArrivesAtTheExactMillisecond) {
  auto s = add("Voice", 1000);
  ASSERT_TRUE(s);
  rt_.advanceBy(10);
  auto c = s->play(200, 1);  // two passes of 800 ms
  std::vector<double> at;
  listen(*c, at);
  EXPECT_TRUE(c->playing());
  rt_.advanceBy(1000);
  // Of the 1000 ms played, 800 went to the first pass; the other 200 count from the start offset
  // of 200.
  EXPECT_DOUBLE_EQ(c->position(), 200 + 200);  // in the second pass
  rt_.advanceBy(5000);
  // Started at 10 and lasting 1600 ms, it ends at 1610. The handler sees that time although the
  // clock was advanced in one step to 6010.
  EXPECT_EQ(at, std::vector<double>{1610});
  EXPECT_FALSE(c->playing());
  EXPECT_DOUBLE_EQ(c->position(), 1000);  // an ended channel stays at the end
}

TEST_F(SoundOnRuntime, ChannelNobodyHoldsStillPlaysToItsEnd) {
  auto s = add("Jingle", 700);
  std::vector<double> at;
  // The temporary pointer lives only to the end of this statement, so the runtime side has to keep
  // the channel and its listener alive until the sound ends.
  listen(*s->play(), at);  // the returned channel is dropped at once
  rt_.advanceBy(2000);
  EXPECT_EQ(at, std::vector<double>{700});
  ASSERT_TRUE(mixer().last("Jingle"));
  EXPECT_TRUE(mixer().last("Jingle")->completed);
}

TEST_F(SoundOnRuntime, StopKeepsThePositionAndNeverCompletes) {
  auto s = add("Music", 3000);
  auto c = s->play(500);
  std::vector<double> at;
  listen(*c, at);
  rt_.advanceBy(1234);
  c->stop();
  EXPECT_FALSE(c->playing());
  rt_.advanceBy(10000);
  // 500 + 1234 = 1734. Unstopped, the sound would have ended at 2500, well within the time
  // advanced here.
  EXPECT_DOUBLE_EQ(c->position(), 1734);
  EXPECT_TRUE(at.empty());
  c->stop();  // harmless twice
  c->setVolume(0.3);  // and on a stopped channel
  EXPECT_DOUBLE_EQ(c->volume(), 0.3);
  EXPECT_DOUBLE_EQ(mixer().last("Music")->stoppedAt, 1234);
}

// The music of the map restarts itself from its completion handler.
TEST_F(SoundOnRuntime, CompletionHandlerCanRestartTheSound) {
  auto s = add("BgSound", 1000);
  std::vector<double> at;
  std::shared_ptr<SoundChannel> channel;
  std::function<void()> playAgain = [&] {
    // Replaces the test's pointer to the very channel whose handler is running, so event delivery
    // must not depend on that pointer.
    channel = s->play(0);
    channel->on(Ev::SoundComplete, "loop", [&](Event&) {
      at.push_back(rt_.now());
      playAgain();
    });
  };
  playAgain();
  rt_.advanceBy(3500);
  EXPECT_EQ(at, (std::vector<double>{1000, 2000, 3000}));
  EXPECT_TRUE(channel->playing());
  EXPECT_DOUBLE_EQ(channel->position(), 500);
  // Starts at 0, 1000, 2000 and 3000, each with its own record; at 3500 the fourth is halfway
  // through.
  EXPECT_EQ(mixer().records().size(), 4u);
  // The handler refers to locals of this test, while rt_ outlives them.
  channel->stop();
}

TEST_F(SoundOnRuntime, StopAllAndStopPackage) {
  auto a1 = add("A1", 5000, "PkgA");
  auto a2 = add("A2", 5000, "PkgA");
  auto b1 = add("B1", 5000, "PkgB");
  auto ca1 = a1->play(), ca2 = a2->play(), cb1 = b1->play();
  std::vector<double> at;
  listen(*ca1, at);
  listen(*cb1, at);
  rt_.advanceBy(100);
  rt_.sounds().stopPackage("PkgA");
  EXPECT_FALSE(ca1->playing());
  EXPECT_FALSE(ca2->playing());
  EXPECT_TRUE(cb1->playing());
  EXPECT_FALSE(mixer().isPlaying("A1"));
  EXPECT_TRUE(mixer().isPlaying("B1"));
  rt_.advanceBy(100);
  stopAllSounds();
  EXPECT_FALSE(cb1->playing());
  EXPECT_DOUBLE_EQ(cb1->position(), 200);
  EXPECT_TRUE(mixer().playing().empty());
  rt_.advanceBy(10000);
  // Neither way of stopping counts as completion, even once the natural end at 5000 has passed.
  EXPECT_TRUE(at.empty());
}

TEST_F(SoundOnRuntime, VolumesAreRecordedAndMasterIsTheMixers) {
  auto s = add("Click", 1000);
  auto c = s->play(0, 0, SoundTransform{0.4, 0});
  EXPECT_DOUBLE_EQ(mixer().last("Click")->volume, 0.4);
  c->setVolume(0.8);
  EXPECT_DOUBLE_EQ(c->volume(), 0.8);
  EXPECT_DOUBLE_EQ(mixer().last("Click")->volume, 0.8);
  rt_.sounds().setMasterVolume(0.5);
  EXPECT_DOUBLE_EQ(mixer().masterVolume(), 0.5);
}

TEST_F(SoundOnRuntime, UnreadableSoundGivesAnInertChannel) {
  LogCapture log;
  Bytes junk(256, 0x33);
  rt_.library().addSound(SoundData::fromBytes("Broken", "Pkg", junk.data(), junk.size(), true));
  auto s = Sound::fromLibrary("Broken");
  ASSERT_TRUE(s);
  EXPECT_FALSE(s->valid());
  EXPECT_EQ(s->length(), 0);
  // Playing an unreadable sound still returns a channel, so callers need no null check; it never
  // plays, completes or leaves a record.
  auto c = s->play(100, 3);
  std::vector<double> at;
  listen(*c, at);
  EXPECT_FALSE(c->playing());
  EXPECT_EQ(c->position(), 0);
  c->stop();
  rt_.advanceBy(60000);
  EXPECT_TRUE(at.empty());
  EXPECT_TRUE(mixer().records().empty());
  // An unknown name gives null, unlike a known sound whose data cannot be read.
  EXPECT_EQ(Sound::fromLibrary("NoSuchSound"), nullptr);
}

TEST_F(SoundOnRuntime, FilesFromTheAppFolder) {
  auto ok = Sound::fromFile("data/tone_250ms.wav");
  EXPECT_TRUE(ok->valid());
  EXPECT_DOUBLE_EQ(ok->length(), 250);
  EXPECT_EQ(ok->name(), "data/tone_250ms.wav");
  std::vector<double> at;
  listen(*ok->play(), at);
  rt_.advanceBy(1000);
  EXPECT_EQ(at, std::vector<double>{250});
  EXPECT_EQ(mixer().last("data/tone_250ms.wav")->package, "");

  // A missing file, a path that climbs out of the app folder and back in, an absolute path and a
  // folder. The second leads to a fixture that exists, so it is the form of the path that gets it
  // refused.
  const char* bad[] = {"data/missing.mp3", "../runtime/data/tone_250ms.wav",
                       "/etc/passwd", "data"};
  for (const char* path : bad) {
    SCOPED_TRACE(path);
    // Created anew for each path so that the count covers this path alone.
    LogCapture log;
    auto s = Sound::fromFile(path);
    // Unlike fromLibrary, a failed load gives an invalid sound and not null.
    ASSERT_TRUE(s);
    EXPECT_FALSE(s->valid());
    EXPECT_EQ(log.count(), 1u);
    auto c = s->play();
    EXPECT_FALSE(c->playing());
    listen(*c, at);
  }
  rt_.advanceBy(10000);
  // The one entry is from the good file above; the four failed sounds add none.
  EXPECT_EQ(at.size(), 1u);
}

TEST(SoundLifetime, ChannelOutlivingItsRuntimeIsHarmless) {
  std::shared_ptr<SoundChannel> c;
  {
    Runtime rt;
    rt.library().addSound(tone("Long", 10000));
    c = Sound::fromLibrary("Long")->play();
    rt.advanceBy(2500);
  }
  EXPECT_FALSE(c->playing());
  // The position reached when the runtime went away is kept. The calls below must then work
  // without a mixer behind the channel.
  EXPECT_DOUBLE_EQ(c->position(), 2500);
  c->stop();
  c->setVolume(0.5);
}

}  // namespace
}  // namespace rt
