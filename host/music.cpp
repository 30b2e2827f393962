// The title jingle, the looping background music and its switch, and the pause while a
// module runs.
#include "host/app_index.hpp"
#include "runtime/runtime.hpp"

namespace host {

void AppIndex::attachMusicComplete() {
  if (channel)
    channel->on(rt::Ev::SoundComplete, "FnSoundComplete", *this, &AppIndex::FnSoundComplete);
}

void AppIndex::detachMusicComplete() {
  if (channel) channel->off(rt::Ev::SoundComplete, "FnSoundComplete");
}

void AppIndex::CallSound() {
  SoundTime = rt::setTimeout(*this, 1500, &AppIndex::BgSoundTime);
  rt::setTimeout(*this, 1500, &AppIndex::MusicControlMcTime);
  if (tnd) Titlechannel = tnd->play(0);
  if (GameFinish == "YES" && winEnding_) {
    winEnding_->gotoAndStop(2);
    winEnding_->setVisible(true);
  }
  for (int i = 1; i <= NowLevel; ++i)
    if (auto b = levelButton(i)) b->gotoAndPlay(2);
}

void AppIndex::BgSoundTime() {
  BgSoundString = "ON";
  if (snd) channel = snd->play(0);
  attachMusicComplete();
}

void AppIndex::FnSoundComplete() {
  detachMusicComplete();
  if (snd) channel = snd->play(0);
  attachMusicComplete();
}

void AppIndex::MusicControlMcTime() {
  if (MusicControlMc) MusicControlMc->on(rt::Ev::Tap, "MusicControl", *this, &AppIndex::MusicControl);
}

void AppIndex::MusicControl() {
  if (ChannelTurn == "ON") {
    if (channel) {
      pausePosition = static_cast<int>(channel->position());
      channel->stop();
    }
    detachMusicComplete();
    if (MusicControlMc) MusicControlMc->gotoAndStop(2);
    ChannelTurn = "OFF";
  } else {
    if (snd) channel = snd->play(pausePosition);
    attachMusicComplete();
    if (MusicControlMc) MusicControlMc->gotoAndStop(1);
    ChannelTurn = "ON";
  }
}

void AppIndex::LoadGameBgSound() {
  rt::clearTimeout(SoundTime);
  if (BgSoundString == "ON" && channel) {
    pausePosition = static_cast<int>(channel->position());
    channel->stop();
    detachMusicComplete();
  }
}

// First step of BackHome.
void AppIndex::resumeMusic() {
  BgSoundString = "ON";
  if (ChannelTurn == "ON") {
    if (snd) channel = snd->play(pausePosition);
    attachMusicComplete();
  } else if (channel) {
    pausePosition = static_cast<int>(channel->position());
    channel->stop();
    detachMusicComplete();
  }
}

}  // namespace host
