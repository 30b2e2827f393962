// Real output through SDL_mixer on the dummy audio driver: it plays in real time, so the
// sounds here are short (or started near their end) to keep every test well under a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <thread>

#include "platform/sdl_audio.hpp"
#include "runtime/log.hpp"

namespace platform {
namespace {

using rt::VoiceId;
using Clock = std::chrono::steady_clock;
using Bytes = std::vector<uint8_t>;

std::shared_ptr<const rt::SoundData> fixture(const std::string& file) {
  std::ifstream f(std::string(TAMORELO_SOURCE_DIR) + "/tests/runtime/data/" + file,
                  std::ios::binary);
  Bytes b{std::istreambuf_iterator<char>(f), {}};
  return rt::SoundData::fromBytes(file, "", b.data(), b.size(), true);
}

struct LogCapture {
  std::vector<std::string> lines;
  rt::LogSink previous;
  LogCapture() {
    previous = rt::setLogSink([this](rt::LogLevel l, std::string_view m) {
      if (l >= rt::LogLevel::Info) lines.emplace_back(m);
    });
  }
  ~LogCapture() { rt::setLogSink(std::move(previous)); }
};

class SdlMixerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { setenv("SDL_AUDIODRIVER", "dummy", 0); }
  void SetUp() override {
    mixer_ = SdlMixer::create();
    ASSERT_TRUE(mixer_) << "the dummy audio driver should always open";
  }
  void TearDown() override { mixer_.reset(); }

  // Polls until every voice in `want` has finished or the deadline passes; gives the time.
  double waitFor(std::set<VoiceId> want, double limitMs = 1500) {
    auto t0 = Clock::now();
    for (;;) {
      for (VoiceId v : mixer_->takeFinished(0)) {
        EXPECT_TRUE(want.count(v)) << "unexpected end of voice " << v;
        want.erase(v);
      }
      double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
      if (want.empty() || ms > limitMs) return want.empty() ? ms : -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }

  std::shared_ptr<SdlMixer> mixer_;
};

TEST_F(SdlMixerTest, PlaysAShortSoundToItsEnd) {
  auto snd = fixture("tone_250ms.wav");
  ASSERT_TRUE(snd->valid);
  VoiceId v = mixer_->start(snd, 0, 0, 1);
  ASSERT_GE(v, 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  double pos = mixer_->position(v);
  EXPECT_GT(pos, 50);
  EXPECT_LT(pos, 250);
  double took = waitFor({v});
  EXPECT_GT(took, 80);  // it did play, not end at once
  EXPECT_EQ(mixer_->channelOf(v), -1);
  EXPECT_TRUE(mixer_->takeFinished(0).empty());
}

TEST_F(SdlMixerTest, StartOffsetAndLoops) {
  auto snd = fixture("tone_250ms.wav");
  // From 200 ms: 50 ms left, and each loop replays only those 50 ms.
  auto t0 = Clock::now();
  VoiceId shortOne = mixer_->start(snd, 200, 0, 1);
  VoiceId looped = mixer_->start(snd, 150, 2, 1);  // 3 x 100 ms
  EXPECT_GE(mixer_->position(shortOne), 200);
  ASSERT_GE(waitFor({shortOne}), 0);
  double shortMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  EXPECT_LT(shortMs, 200);  // far less than a whole play
  double pos = mixer_->position(looped);
  EXPECT_GE(pos, 150);
  EXPECT_LE(pos, 250);
  ASSERT_GE(waitFor({looped}), 0);
  double loopedMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  EXPECT_GT(loopedMs, 250);  // three passes, not one

  // Nothing left past the end: it ends at once.
  VoiceId none = mixer_->start(snd, 5000, 0, 1);
  ASSERT_GE(none, 0);
  EXPECT_GE(waitFor({none}, 100), 0);
}

TEST_F(SdlMixerTest, StoppedVoiceNeverReportsAnEnd) {
  auto snd = fixture("tone_250ms.wav");
  VoiceId v = mixer_->start(snd, 0, 0, 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  mixer_->stop(v);
  EXPECT_EQ(mixer_->channelOf(v), -1);
  EXPECT_EQ(mixer_->position(v), 0);
  mixer_->stop(v);  // harmless twice
  // The freed channel is reused; only the new voice ends.
  VoiceId w = mixer_->start(snd, 200, 0, 1);
  EXPECT_GE(waitFor({w}, 400), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(250));
  EXPECT_TRUE(mixer_->takeFinished(0).empty());
}

TEST_F(SdlMixerTest, VoiceVolumeTimesMasterVolume) {
  auto snd = fixture("tone_250ms.wav");
  VoiceId v = mixer_->start(snd, 0, 0, 0.5);
  EXPECT_EQ(mixer_->deviceVolume(v), 64);
  mixer_->setMasterVolume(0.5);
  EXPECT_DOUBLE_EQ(mixer_->masterVolume(), 0.5);
  EXPECT_EQ(mixer_->deviceVolume(v), 32);
  mixer_->setVolume(v, 1);
  EXPECT_EQ(mixer_->deviceVolume(v), 64);
  mixer_->setVolume(v, 7);  // clamped
  EXPECT_EQ(mixer_->deviceVolume(v), 64);
  mixer_->setMasterVolume(0);
  EXPECT_EQ(mixer_->deviceVolume(v), 0);
  VoiceId w = mixer_->start(snd, 0, 0, 1);  // a new voice gets the master too
  EXPECT_EQ(mixer_->deviceVolume(w), 0);
  mixer_->setMasterVolume(1);
  EXPECT_EQ(mixer_->deviceVolume(w), 128);
  mixer_->stop(v);
  mixer_->stop(w);
}

TEST_F(SdlMixerTest, ManySoundsAtOnceAreAllPlayed) {
  auto snd = fixture("tone_250ms.wav");
  std::set<VoiceId> voices;
  std::set<int> channels;
  for (int i = 0; i < 40; ++i) {
    VoiceId v = mixer_->start(snd, 100, 0, 0.1);
    ASSERT_GE(v, 0);
    voices.insert(v);
    channels.insert(mixer_->channelOf(v));
  }
  EXPECT_EQ(channels.size(), 40u);  // each on its own channel
  EXPECT_GE(mixer_->channelCount(), 40);
  EXPECT_GE(waitFor(voices), 0);
  EXPECT_EQ(mixer_->cachedSounds(), 1u);  // decoded once
}

TEST_F(SdlMixerTest, DecodesOggAndMp3) {
  // Started near their ends, so only ~100 ms of each plays.
  std::set<VoiceId> voices;
  for (const char* f : {"tone_1s.ogg", "tone_500ms_id3.mp3", "tone_1s_vbr.mp3"}) {
    SCOPED_TRACE(f);
    auto snd = fixture(f);
    ASSERT_TRUE(snd->valid);
    VoiceId v = mixer_->start(snd, snd->durationMs - 100, 0, 0.2);
    ASSERT_GE(v, 0) << "did not decode";
    voices.insert(v);
  }
  EXPECT_GE(waitFor(voices), 0);
}

TEST_F(SdlMixerTest, UndecodableSoundPlaysNothingAndIsLoggedOnce) {
  // The first page of an Ogg Vorbis file: it probes as Vorbis, but the decoder has no
  // setup header to go on.
  auto ogg = fixture("tone_1s.ogg");
  size_t firstPage = 27 + ogg->bytes[26];
  for (size_t i = 0; i < ogg->bytes[26]; ++i) firstPage += ogg->bytes[27 + i];
  LogCapture log;
  auto head = rt::SoundData::fromBytes("HeadOnly", "", ogg->bytes, firstPage, true);
  ASSERT_TRUE(head->valid);
  log.lines.clear();
  EXPECT_LT(mixer_->start(head, 0, 0, 1), 0);
  EXPECT_LT(mixer_->start(head, 0, 0, 1), 0);
  EXPECT_EQ(log.lines.size(), 1u);
  // Data that did not probe never reaches the decoder.
  Bytes junk(64, 9);
  auto bad = rt::SoundData::fromBytes("Junk", "", junk.data(), junk.size(), true);
  log.lines.clear();
  EXPECT_LT(mixer_->start(bad, 0, 0, 1), 0);
  EXPECT_LT(mixer_->start(nullptr, 0, 0, 1), 0);
  EXPECT_TRUE(log.lines.empty());
}

TEST_F(SdlMixerTest, DecodedSamplesAreDroppedWithTheirSound) {
  {
    auto snd = fixture("tone_250ms.wav");
    mixer_->stop(mixer_->start(snd, 0, 0, 1));
    EXPECT_EQ(mixer_->cachedSounds(), 1u);
  }
  auto other = fixture("tone_stereo8_100ms.wav");
  VoiceId v = mixer_->start(other, 0, 0, 1);
  EXPECT_EQ(mixer_->cachedSounds(), 1u);  // the first one's samples are gone
  EXPECT_GE(waitFor({v}), 0);
}

TEST_F(SdlMixerTest, SoundsBeyondTheBudgetAreDecodedAgainWhenPlayed) {
  auto a = fixture("tone_250ms.wav");
  auto b = fixture("tone_1s.ogg");
  // Room for about one of them; both are long sounds here.
  mixer_->setDecodeBudget(200 << 10, 0);
  VoiceId va = mixer_->start(a, 0, 0, 1);
  VoiceId vb = mixer_->start(b, 900, 0, 1);
  // Over the budget, but both play: neither is let go.
  EXPECT_EQ(mixer_->cachedSounds(), 2u);
  EXPECT_GE(waitFor({va, vb}), 0);
  // The next start lets go of the least recently played that is not playing.
  VoiceId again = mixer_->start(b, 950, 0, 1);
  EXPECT_EQ(mixer_->cachedSounds(), 1u);
  EXPECT_LE(mixer_->decodedBytes(), size_t{200} << 10);
  EXPECT_GE(waitFor({again}), 0);
  // The dropped one decodes again and still plays from its offset and loops.
  VoiceId looped = mixer_->start(a, 200, 2, 1);
  ASSERT_GE(looped, 0);
  EXPECT_GE(mixer_->channelOf(looped), 0);
  EXPECT_NEAR(mixer_->position(looped), 200, 40);
  double ms = waitFor({looped});
  EXPECT_GE(ms, 100);  // three passes of the last 50 ms
  EXPECT_EQ(mixer_->cachedSounds(), 1u);
}

TEST_F(SdlMixerTest, LongSoundsPlayStreamed) {
  mixer_->setStreamFrom(200);  // the fixtures stand in for long sounds
  auto ogg = fixture("tone_1s.ogg");
  auto wav = fixture("tone_250ms.wav");
  // From an offset: it starts there and ends after the rest.
  auto t0 = Clock::now();
  VoiceId tail = mixer_->start(ogg, 800, 0, 1);
  ASSERT_GE(tail, 0);
  EXPECT_TRUE(mixer_->streamed(tail));
  EXPECT_EQ(mixer_->cachedSounds(), 0u);  // nothing decoded whole
  EXPECT_GE(mixer_->position(tail), 800);
  // The stream is taken: a second long sound is decoded and plays beside it.
  VoiceId beside = mixer_->start(wav, 0, 0, 1);
  EXPECT_FALSE(mixer_->streamed(beside));
  EXPECT_GE(waitFor({tail, beside}), 0);
  double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  EXPECT_GT(ms, 150);
  EXPECT_LT(ms, 700);
  // Loops back to the beginning: twice through, not once or three times.
  t0 = Clock::now();
  VoiceId twice = mixer_->start(wav, 0, 1, 1);
  EXPECT_TRUE(mixer_->streamed(twice));
  EXPECT_GE(waitFor({twice}), 0);
  ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
  EXPECT_GT(ms, 420);
  EXPECT_LT(ms, 700);
  // Loops to an offset are decoded whole; a stopped stream never reports an end.
  VoiceId offsetLoop = mixer_->start(ogg, 900, 1, 1);
  EXPECT_FALSE(mixer_->streamed(offsetLoop));
  VoiceId stopped = mixer_->start(ogg, 0, 0, 1);
  EXPECT_TRUE(mixer_->streamed(stopped));
  mixer_->stop(stopped);
  EXPECT_FALSE(mixer_->streamed(stopped));
  EXPECT_GE(waitFor({offsetLoop}), 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(mixer_->takeFinished(0).empty());
  // The stream is free again after a stop.
  VoiceId again = mixer_->start(wav, 200, 0, 1);
  EXPECT_TRUE(mixer_->streamed(again));
  EXPECT_GE(waitFor({again}), 0);
}

TEST_F(SdlMixerTest, OneMixerDrivesTheDevice) {
  EXPECT_EQ(SdlMixer::create(), mixer_);
  LogCapture log;
  mixer_->setAmbient(true);
  EXPECT_TRUE(mixer_->ambient());
  EXPECT_EQ(log.lines.size(), 1u);
}

TEST(SdlMixerCreate, NoDeviceGivesNullAndALogLine) {
  const char* before = std::getenv("SDL_AUDIODRIVER");
  std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  {
    LogCapture log;
    EXPECT_EQ(SdlMixer::create(), nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
  }
  if (before)
    setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else
    unsetenv("SDL_AUDIODRIVER");
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  EXPECT_TRUE(SdlMixer::create());  // and the device opens again afterwards
}

}  // namespace
}  // namespace platform
