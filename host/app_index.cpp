/*
 * Runs the whole session: the constructor ties the parts together with callbacks, frame 1 sets
 * them up, and from then on taps and timers move between the map and a lesson module. Control goes
 * from setup through LogoLoad to StartSetting, by a timer or a load error, then to beginPlay,
 * directly or by way of the picker. LoadGame and BackHome are the two halves of one crossing, the
 * second undoing what the first hid or paused. child_ is the shared state to watch: the progress
 * the map shows and the record the play time uses must belong to that child, so childPicked and
 * playAs change them together.
 */
#include "host/app_index.hpp"

#include <algorithm>
#include <sstream>

#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace host {

namespace {

// Joins with commas and no spaces: {3, 1, 2} reads "3,1,2", and an empty list gives an empty
// string.
template <class T>
rt::Value joined(const std::vector<T>& v) {
  std::ostringstream s;
  for (size_t i = 0; i < v.size(); ++i) s << (i ? "," : "") << v[i];
  return rt::Value(s.str());
}

rt::Value number(int n) { return rt::Value(static_cast<double>(n)); }

}  // namespace

// Members are built in the order the header declares them, not in the order written here. panels_
// receives slot_, and corner_ receives children_ and playTime_, so those must stay declared first.
// The callbacks capture only this and look the parts up when they run.
AppIndex::AppIndex()
    : quitDialog_(*this, [this] { TimeOff(); }),
      music_(*this),
      map_(*this, {.raise = [this](const rt::DisplayPtr& o) { raise(o); },
                   .openLevel = [this](int level) { LoadGame(level); },
                   // The picture's close starts the music instead, when one is shown.
                   .placed = [this] { if (!promo_.showsPicture()) CallSound(); }}),
      slot_(*this, {.loaded = [this](int level) { map_.unlockUpTo(level); }}),
      panels_(*this, ScrollVisible, slot_, {.home = [this] { BackHome(); }}),
      promo_(*this, {.raise = [this](const rt::DisplayPtr& o) { raise(o); },
                     .closed = [this] { CallSound(); },
                     // Before the map's first frame, its placement starts the music.
                     .undecodable = [this] { if (!map_.placementPending() && !picking_) CallSound(); }}),
      playTime_(*this),
      gate_(*this, [this](const rt::DisplayPtr& o) { placeOnMap(o); },
            [this](const rt::DisplayPtr& o) { raise(o); }, [this] { gatePassed(); }),
      corner_(*this, children_, playTime_,
              {.raise = [this](const rt::DisplayPtr& o) { raise(o); },
               .playingChild = [this] { return child_; },
               .progressReset = [this](int child) { if (child == child_) playAs(child_); },
               .childRemoved =
                   [this](int gone) {
                     // Removing a child moves the later ones down by one. With child 2 playing,
                     // removing child 0 makes the same child number 1, so only the index changes
                     // and the map keeps its store. Removing the playing child hands over to the
                     // first one left.
                     if (gone == child_) {
                       playAs(0);
                     } else if (gone < child_) {
                       --child_;
                     }
                   },
               .closed = [this] { checkPlayTime(); }}),
      picker_(*this, [this](const rt::DisplayPtr& o) { raise(o); }),
      restSign_(*this, [this](const rt::DisplayPtr& o) { placeOnMap(o); }) {
  // What play scripts read, under the names and in the values the lessons know.
  expose("GameNum", [this] { return number(map_.tappedLevel()); });
  expose("NowLevel", [this] { return number(map_.mascotLevel()); });
  expose("LockOpenNum", [this] { return number(map_.lastResult()); });
  expose("LevelTotal", kLevelCount);
  expose("GameFinish", [this] { return yesNo(map_.allDone()); });
  expose("ScrollVisible", ScrollVisible);
  expose("ChannelTurn", [this] { return onOff(music_.switchedOn()); });
  expose("BgSoundString", [this] { return onOff(music_.backgroundStarted()); });
  expose("pausePosition", [this] { return number(music_.pausePosition()); });
  expose("OpeningTime", OpeningTime);
  // Three answers: an empty string while there is nothing to tell, otherwise on or off.
  expose("AdSwitch", [this] {
    auto shown = promo_.pictureShown();
    return shown ? onOff(*shown) : rt::Value(std::string());
  });
  expose("Ad_code", [this] { return rt::Value(promo_.appCode()); });
  expose("Ad_server", [this] { return rt::Value(promo_.server()); });
  expose("GameArray", [this] { return joined(slot_.files()); });
  expose("TreasureRandomArray", [this] { return joined(panels_.treasureOrder()); });
  expose("SoundTime",
         [this] { return rt::Value(rt::Runtime::current().timers().active(music_.startTimer())); });
  expose("moduleRequest", [this] { return rt::Value(slot_.lastRequest()); });
  expose("slotInUse", [this] { return rt::Value(slot_.inUse()); });
  expose("levelTaps", [this] { return rt::Value(map_.tapsEnabled()); });
  // The parents' corner.
  expose("childCount", [this] { return number(children_.count()); });
  // Scripts count children from 1, the code from 0.
  expose("childIndex", [this] { return number(child_ + 1); });
  expose("childName", [this] { return rt::Value(children_.at(child_).name); });
  expose("gateOpenings", [this] { return number(gate_.openings()); });
  expose("gatePasses", [this] { return number(gate_.passes()); });
  expose("gateWanted", [this] { return number(gate_.wanted()); });
  expose("cornerOpen", [this] { return rt::Value(corner_.isOpen()); });
  expose("resting", [this] { return rt::Value(map_.resting()); });
  expose("playedTodayMs", [this] { return number(static_cast<int>(playTime_.playedTodayMs())); });
  expose("today", [this] { return number(static_cast<int>(playTime_.today())); });
  expose("musicVolume", [this] { return number(corner_.musicVolume()); });
  expose("effectsVolume", [this] { return number(corner_.effectsVolume()); });
  expose("fullscreen", [this] { return rt::Value(rt::app().services().fullscreen()); });
  corner_.musicSwitchOn = [this] { return music_.switchedOn(); };
  addFrameScript(1, [this] { setup(); });
}

AppIndex::~AppIndex() = default;

// Frame 1: the whole set-up, once; the timeline never leaves this frame.
void AppIndex::setup() {
  // Frame scripts run whenever their frame is entered, so the flag keeps a second visit from
  // wiring everything twice.
  if (setUp_) return;
  setUp_ = true;
  stop();

  promo_.setUp();
  quitDialog_.setUp();
  auto& a = rt::app();
  a.setAmbientAudio();
  a.on(rt::Ev::Activate, "handleActivate", *this, [](AppIndex&) { rt::app().keepAwake(true); });
  a.keepAwake(true);

  OpeningTime = 0;
  cover_ = namedClip(*this, "Cover_mc");
  mask2_ = namedClip(*this, "Mask2_mc");
  mask_ = namedClip(*this, "Mask_mc");
  map_.setUp();
  slot_.setUp();
  panels_.setUp();

  Openldr = std::make_shared<rt::Loader>();
  Openldr->setName("Openldr");
  music_.load();

  LogoLoad();
  promo_.intStatus();
  children_.open();
  const std::string& named = rt::Runtime::current().options().child;
  // A child named in the options wins. With two children and no name, chosen is -1, so picking_ is
  // set and child_ is 0 for now: the map gets the first child's progress until the picker answers.
  // With a single child nobody is asked.
  int chosen = named.empty() ? -1 : children_.find(named);
  if (!named.empty() && chosen < 0) rt::logWarn("host: no child named \"" + named + "\"; asking who plays");
  picking_ = chosen < 0 && children_.count() > 1;
  child_ = std::max(chosen, 0);
  map_.useProgress(children_.progress(child_));
  map_.startAnimations();
  corner_.setUp();
  gate_.setUp();
}

void AppIndex::LogoLoad() {
  // Both listeners are in place before load is called, so neither outcome can be missed.
  Openldr->on(rt::Ev::Complete, "LogoLoaderComplete", *this, &AppIndex::LogoLoaderComplete);
  // Without an opening the cover would stay for good: go to the map at once instead.
  Openldr->on(rt::Ev::Error, "LogoLoaderError", *this, [](AppIndex& s, rt::Event& e) {
    rt::logWarn("host: the opening could not be loaded (" + e.text + "); starting the map");
    s.StartSetting();
  });
  Openldr->load("common/Opening_mc.so");
  raise(Openldr);

  if (cover_) cover_->setAlpha(1);
  slot_.hideBadge();
  raise(slot_.badge());
  map_.resetForOpening();
  panels_.resetForOpening();
}

void AppIndex::LogoLoaderComplete() {
  auto opening = Openldr->contentAs<rt::Clip>();
  int frames = opening ? opening->totalFrames() : 0;
  // Timed at 24 frames a second, whatever rate the display runs at.
  OpeningTime = frames * 1000 / 24;
  rt::setTimeout(*this, OpeningTime, &AppIndex::StartSetting);
}

void AppIndex::StartSetting() {
  // Both the timer and the error listener lead here; the second arrival must not take the loader
  // down or start play again.
  if (started_) return;
  started_ = true;

  promo_.add_();

  Openldr->off(rt::Ev::Complete, "LogoLoaderComplete");
  Openldr->off(rt::Ev::Error, "LogoLoaderError");
  Openldr->unloadAndStop();
  removeChild(Openldr.get());

  // Each raise goes above the one before, so the badge ends up over the mask.
  raise(mask_);
  if (cover_) cover_->setVisible(false);
  if (mask2_) mask2_->setVisible(false);
  raise(slot_.badge());
  if (picking_)
    picker_.show(children_, [this](int child) { childPicked(child); });
  else
    beginPlay();
  panels_.arm();
  panels_.drawTreasureOrder();
  quitDialog_.keepOnTop();  // over a promotional picture shown meanwhile too
}

void AppIndex::placeOnMap(const rt::DisplayPtr& obj) {
  if (!obj) return;
  // Taken out before the mask's index is read, because removal shifts the children above it. With
  // the object at 3 and the mask at 8, the mask drops to 7, and inserting at 7 puts the object
  // right below it. Without a mask among the children it simply goes on top.
  if (obj->parent() == this) removeChild(obj.get());
  int at = mask_ ? getChildIndex(mask_.get()) : -1;
  if (at < 0)
    raise(obj);
  else
    addChildAt(obj, at);
}

void AppIndex::childPicked(int child) {
  picking_ = false;
  // std::clamp needs at least one child in the list; Children::remove keeps to that by refusing to
  // take the last.
  child_ = std::clamp(child, 0, children_.count() - 1);
  map_.useProgress(children_.progress(child_));
  beginPlay();
}

void AppIndex::beginPlay() {
  // Until this is set checkPlayTime returns at once, so no rest can begin during the opening or
  // the picker.
  playing_ = true;
  map_.arm();
  gate_.showButton(true);
  startPlayTime();
}

// Another child's progress, or a reset one: the map shows it afresh, the time is theirs.
void AppIndex::playAs(int child) {
  child_ = std::clamp(child, 0, children_.count() - 1);
  // The time so far is saved while playTime_ still has the previous record; startPlayTime below
  // replaces it.
  playTime_.save();
  map_.showProgressOf(children_.progress(child_));
  startPlayTime();
}

// The chosen child's day: their record, progress and limit.
void AppIndex::startPlayTime() {
  // Reads the progress store back from the map, so callers must have given the map this child's
  // store first.
  playTime_.start(children_.record(child_), map_.progress(), children_.at(child_).limitMinutes,
                  [this] { checkPlayTime(); });
}

void AppIndex::checkPlayTime() {
  // An open corner only postpones the check: its closed callback comes back here.
  if (!playing_ || corner_.isOpen()) return;
  bool over = playTime_.timeUp();
  // A level is not cut short. If the time runs out inside a module, slot_ is in use and nothing
  // happens; the check at the end of BackHome then starts the rest. Testing resting() makes both
  // branches act on a change only, so the sign and its voice do not start again at each check.
  if (over && !map_.resting() && !slot_.inUse() && map_.tapsEnabled()) {
    // Back on the map with the day's time used: the buttons rest, the mascot says goodbye.
    map_.rest(true);
    restSign_.show(map_.mascotPoint());
    // The gate stays reachable during the rest, as passing it is how a parent lifts the limit.
    gate_.showButton(true);
  } else if (!over && map_.resting()) {
    map_.rest(false);
    restSign_.hide();
  }
  // Resting on the map is not play.
  playTime_.setCounting(!map_.resting());
}

void AppIndex::gatePassed() {
  // A parent came by: the day's limit no longer holds today.
  if (playTime_.timeUp()) playTime_.liftForToday();
  // The rest is not ended here. Closing the corner runs checkPlayTime, which then finds the time
  // no longer up and wakes the map.
  corner_.open();
}

void AppIndex::CallSound() {
  // Reached from the map's placement when no picture shows, from the picture's close, or from a
  // picture that could not be decoded once the map is placed and nobody is being asked who plays.
  music_.start(panels_.musicSwitch());
  map_.showReachedLevels();
}

void AppIndex::LoadGame(int level) {
  // Hidden for as long as the module is open; BackHome shows it again.
  gate_.showButton(false);
  playTime_.levelOpened(level);
  music_.pauseForModule();
  panels_.showForModule();
  slot_.open(level);
  // The module under the page panel, the stage mask and the badge; the map below them all.
  raise(slot_.loader());
  raise(panels_.pagePanel());
  raise(mask_);
  raise(slot_.badge());
  // Always fires; once the child is back on the map it leaves the mascot hopping.
  rt::setTimeout(*this, 1000, [](AppIndex& s) {
    if (s.slot_.inUse()) s.map_.stopMascot();
  });
  map_.quietForModule();
}

void AppIndex::BackHome() {
  // A second press on the way home finds the slot free and must not record the result twice.
  if (!slot_.inUse()) return;
  music_.resumeAfterModule();
  // The result is taken before the module is unloaded, and goes both to the map's progress and to
  // the child's play record.
  int result = slot_.leave();
  map_.recordResult(result);
  playTime_.levelLeft(map_.tappedLevel(), result);
  slot_.unload();
  panels_.showMap();
  map_.returnFromModule();
  gate_.showButton(true);
  // Comes last because a rest can begin only with the slot free and the level buttons taking taps
  // again.
  checkPlayTime();
}

void AppIndex::TimeOff() { music_.cancelStart(); }

}  // namespace host
