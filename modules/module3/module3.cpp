// Module 3's frame: main timeline, navigator, reaction clip and marks; the class bindings.
#include "modules/module3/module3.hpp"

#include "runtime/package_abi.hpp"
#include "runtime/runtime.hpp"

namespace module3 {

// Pages through the lesson's scenes and reports the end of the module. The navigator holds the
// scenes on its frames; its arrows stop all sound, step one frame and put the shared reaction clip
// and marks back to rest. A scene reaches those shared clips through its parent, so it must sit
// directly inside the navigator. When the reaction's "show" stretch ends, the module is finished
// through the main timeline, which is also where leaving stops the scene's current sound.
MainTimeline* mainOf(const rt::DisplayObject& obj) { return lesson::ancestorOf<MainTimeline>(obj); }

// ----------------------------------------------------------------------- main timeline

MainTimeline::MainTimeline() : contract::ModuleTimeline(kLevel) { expose("Checksound", Checksound); }

// With the flag at 0, a later TimeOff no longer looks for a scene.
void MainTimeline::onLastFrame() { Checksound = 0; }

void MainTimeline::TimeOff() {
  if (Checksound == 1) {
    // The lookup and the channel are both tested, because a scene that has played nothing yet has
    // no channel.
    auto scene = findAs<Scene>("Main_mc.GameGroup_mc.Game_mc");
    if (scene && scene->channel) scene->channel->stop();
  } else {
    Checksound = 0;
  }
}

// ------------------------------------------------------------------------------ scenes

Scene::Scene() {
  // The sound in `channel` by name ("" when none) and whether it still sounds.
  expose("channel", [this] {
    return rt::Value(channel && channel->data() ? channel->data()->name : std::string());
  });
  expose("channelPlaying", [this] { return rt::Value(channel && channel->playing()); });
}

rt::ClipPtr Scene::navigatorClip(std::string_view name) const {
  auto* nav = parent();
  return nav ? std::dynamic_pointer_cast<rt::Clip>(nav->getChildByName(name)) : nullptr;
}

// The position is in the navigator's coordinates, since the mark is its child and not the scene's.
// The mark hides itself again on its last frame, so callers need no cleanup.
void Scene::showMark(std::string_view name, double x, double y) const {
  auto mark = navigatorClip(name);
  if (!mark) return;
  mark->setVisible(true);
  mark->setPosition(x, y);
  mark->gotoAndPlay(1);
}

// --------------------------------------------------------------------------- navigator

Navigator::Navigator() {
  // The arrows get their tap handlers here; frames 2 to 4 just choose which of them show.
  addFrameScript(1, [this] {
    stop();
    if (auto* m = mainOf(*this)) m->Checksound = 1;
    rest();
    arrive(false, true);
    if (auto prev = getChildByName("prev")) prev->on(rt::Ev::Tap, "prevgo", *this, &Navigator::prevgo);
    if (auto nex = getChildByName("nex")) nex->on(rt::Ev::Tap, "nexgo", *this, &Navigator::nexgo);
  });
  addFrameScript(2, [this] { arrive(true, true); });
  addFrameScript(3, [this] { arrive(true, true); });
  addFrameScript(4, [this] { arrive(true, false); });
}

void Navigator::arrive(bool prevShown, bool nexShown) {
  stop();
  if (auto b = getChildByName("prev")) b->setVisible(prevShown);
  if (auto b = getChildByName("nex")) b->setVisible(nexShown);
}

// Marks are rewound with gotoAndStop, so their frame 1 script finds them not playing and leaves
// them hidden.
void Navigator::rest() {
  if (auto r = child<rt::Clip>("reaction")) r->gotoAndStop(1);
  if (auto nex = child<rt::Clip>("nex"))
    if (auto pulse = nex->child<rt::Clip>("pulse_mc")) pulse->setVisible(false);
  for (const char* name : {"OO_mc", "XX_mc"}) {
    if (auto m = child<rt::Clip>(name)) {
      m->gotoAndStop(1);
      m->setVisible(false);
    }
  }
}

void Navigator::pulseNext() {
  auto nex = child<rt::Clip>("nex");
  auto pulse = nex ? nex->child<rt::Clip>("pulse_mc") : nullptr;
  if (!pulse) return;
  pulse->setVisible(true);
  pulse->gotoAndPlay(1);
}

void Navigator::prevgo() {
  // Sounds stop before the frame changes, so a sound that the new scene starts on arrival is not
  // cut off.
  rt::stopAllSounds();
  prevFrame();
  rest();
}

void Navigator::nexgo() {
  rt::stopAllSounds();
  nextFrame();
  rest();
}

// ---------------------------------------------------------------------- reaction, marks

Reaction::Reaction() {
  addFrameScript(1, [this] { stop(); });
  // Without this jump the playhead would run on from the "YES" stretch into the frames of "NO".
  addFrameScript(kYesEnd, [this] { gotoAndStop(1); });
  addFrameScript(kNoEnd, [this] { gotoAndStop(1); });
  addFrameScript(kShowEnd, [this] {
    gotoAndStop(1);
    lesson::finishModule(mainOf(*this), kLevel);
  });
}

void Reaction::playStretch(std::string_view label) {
  int show = frameOfLabel("show");
  // On frame 160 and playing, a request is dropped; on frame 100 it restarts the clip at the new
  // label. A label frame of 0 or less switches the guard off, and a clip at rest accepts every
  // request.
  if (isPlaying() && show > 0 && currentFrame() >= show) return;
  gotoAndPlay(label);
}

Mark::Mark(int lastFrame) {
  // Put to rest on frame 1 by the navigator, a mark stays hidden; played, it shows.
  addFrameScript(1, [this] {
    if (isPlaying()) setVisible(true);
  });
  addFrameScript(lastFrame, [this] {
    stop();
    setVisible(false);
  });
}

Celebration::Celebration() {
  addFrameScript(1, [this] {
    stop();
    setVisible(false);
  });
  addFrameScript(kFrames, [this] {
    stop();
    setVisible(false);
  });
}

void Celebration::start() {
  setVisible(true);
  // Starts on frame 2 because the script on frame 1 would stop and hide the clip at once.
  gotoAndPlay(2);
}

}  // namespace module3

TAMORELO_PACKAGE_CLASSES(reg) {
  reg.bind<module3::MainTimeline>("M3_Root");
  reg.bind<module3::Navigator>("movie02_8");
  reg.bind<module3::MatchScene>("s1_9");
  reg.bind<module3::Scene2>("s2_35");
  reg.bind<module3::Scene3>("s3_38");
  reg.bind<module3::Scene4>("s4_41");
  reg.bind<module3::Reaction>("Timeline_44");
  reg.bind<module3::RightMark>("OO_15");
  reg.bind<module3::WrongMark>("M3_Cross");
  reg.bind<module3::Celebration>("M3_Party");
}
