// Game_mc: the how-to page and the quiz. Each question shows a prompt and four pictures,
// one of them the prompt's own; the child drags one onto the area and checks.
#include <algorithm>
#include <numeric>
#include <string>
#include <type_traits>

#include "modules/common/kit.hpp"
#include "modules/module5/module5.hpp"
#include "runtime/random.hpp"
#include "runtime/stage.hpp"

namespace module5 {

namespace {

// Runs a drag-and-check quiz in which a slot's current frame is the number of the picture it
// shows. The how-to page leads to setUpQuiz, which loads the sounds and deals the first question
// through Play. A press starts Drag; the release ends either in Dragstop and then Kiss on the
// slot, or in releaseMissed on the stage, and both ways reach drop. CheackAns2 compares the
// picture on the area with ans and plays the judge, whose frame 5 calls LevelGo. That offers the
// next question, dealt by Gonext, or at stage 5 the ending.
constexpr const char* kReleaseSlot = "module5.releaseMissed";

template <class C>
std::string joined(const C& items) {
  std::string s;
  for (const auto& v : items) {
    if (!s.empty()) s += ",";
    // Has to be decided at compile time: std::to_string takes no std::string, so an ordinary if
    // would not compile for DTemp.
    if constexpr (std::is_same_v<typename C::value_type, std::string>) {
      s += v;
    } else {
      s += std::to_string(v);
    }
  }
  return s;
}

std::vector<int> oneTo(int count) {
  // A negative count is raised to 0 and gives an empty list; 6 gives 1 to 6.
  std::vector<int> v(static_cast<size_t>(std::max(count, 0)));
  std::iota(v.begin(), v.end(), 1);
  return v;
}

}  // namespace

Game::Game() {
  expose("myStage", myStage);
  expose("Checksound", Checksound);
  expose("ans", ans);
  expose("ckans", ckans);
  expose("SideNum1", SideNum1);
  expose("ARNum", ARNum);
  expose("QNum", QNum);
  expose("RNum", RNum);
  expose("right_arr", [this] { return rt::Value(joined(right_arr)); });
  expose("m", [this] { return rt::Value(joined(m)); });
  expose("DTemp", [this] { return rt::Value(joined(DTemp)); });
  expose("channelPS", [this] {
    return rt::Value(channelPS && channelPS->data() ? channelPS->data()->name : std::string());
  });
  addFrameScript(1, [this] { howToPage(); });
  addFrameScript(2, [this] { setUpQuiz(); });
}

rt::ClipPtr Game::slot(int i) const { return child<rt::Clip>("itm" + std::to_string(i) + "_mc"); }

rt::ClipPtr Game::area() const { return child<rt::Clip>("area1_mc"); }

// --------------------------------------------------------------------------- how-to page

void Game::howToPage() {
  // No music on this page, and with 0 here stopMusic does nothing.
  Checksound = 0;
  stop();
  if (auto b = getChildByName("startBtn")) {
    b->setButtonMode(true);
    b->on(rt::Ev::Tap, "startGameFunc", *this, &Game::startGameFunc);
  }
  if (auto s = child<rt::Clip>("howToSound")) s->gotoAndPlay(2);
}

void Game::startGameFunc() {
  if (auto s = child<rt::Clip>("howToSound")) s->gotoAndStop(1);
  gotoAndStop("game");
}

// ----------------------------------------------------------------------------- the flow

void Game::setUpQuiz() {
  stop();
  SideNum1 = 4;
  ARNum = 6;
  QNum = 21;
  RNum = 1;
  right_arr.clear();
  q_arr.clear();
  n.clear();
  m.clear();
  DTemp.clear();
  myStage = 0;

  // Set even when the music is missing from the library, which is why stopMusic tests the channel
  // as well.
  Checksound = 1;
  if (auto bgm = lesson::librarySound("R826005bgm")) WBchannel = bgm->play(0, 99, {0.7});

  Qsnd.clear();
  for (int k = 1; k <= QNum; ++k) Qsnd.push_back(lesson::librarySound("R826005s" + std::to_string(k)));
  promptVoices.clear();
  for (int k = 1; k <= ARNum; ++k) promptVoices.push_back(lesson::librarySound("R826005q" + std::to_string(k)));

  Play();
  LevelGo();

  if (auto b = getChildByName("yesno_btn")) b->on(rt::Ev::Tap, "CheackAns2", *this, &Game::CheackAns2);
  if (auto b = getChildByName("Again_btn")) b->on(rt::Ev::Tap, "replay", *this, &Game::replay);
  if (auto b = getChildByName("nxst_btn")) b->on(rt::Ev::Tap, "Gonext", *this, &Game::Gonext);
}

void Game::LevelGo() {
  auto marks = child<rt::Container>("levelMc");
  auto mark = marks ? marks->child<rt::Clip>("lev" + std::to_string(myStage)) : nullptr;
  if (mark) mark->gotoAndStop(1);
  if (myStage == 5) {
    // Cleared along with stopping the music, so a later stopMusic leaves the channel alone.
    Checksound = 0;
    if (WBchannel) {
      WBchannel->setVolume(0);
      WBchannel->stop();
    }
    lesson::setShown(getChildByName("nxst_btn"), false);
    if (mark) mark->gotoAndPlay(2);
    if (auto judge = child<rt::Clip>("RabbitMAN_mc")) judge->gotoAndPlay("SHOW");
  } else if (myStage > 0) {
    lesson::setShown(getChildByName("nxst_btn"), true);
    if (mark) mark->gotoAndPlay(2);
  }
}

void Game::stopMusic() {
  if (Checksound == 1 && WBchannel) WBchannel->stop();
}

// ------------------------------------------------------------------------- the questions

void Game::Play() {
  lesson::setShown(getChildByName("yesno_btn"), true);
  lesson::setShown(getChildByName("Again_btn"), true);
  lesson::setShown(getChildByName("nxst_btn"), false);

  // A prompt leaves this list when it is asked, so none returns until all six have been used.
  if (right_arr.empty()) right_arr = oneTo(ARNum);
  q_arr = oneTo(QNum);
  n.clear();
  m.clear();

  ans = rt::takeRandom(right_arr);
  n.push_back(ans);
  if (auto prompt = child<rt::Clip>("st_mc")) prompt->gotoAndStop(ans);
  // Heard, not read: each question is spoken as it is dealt, cutting the last one short.
  if (promptChannel) promptChannel->stop();
  const bool spoken = ans >= 1 && ans <= static_cast<int>(promptVoices.size());
  promptChannel = spoken ? lesson::playSound(promptVoices[static_cast<size_t>(ans - 1)]) : nullptr;
  // The right picture is already in n, so it is taken out before the others are drawn and cannot
  // appear twice. That leaves 20 of 21; drawing down to 21 - 4 = 17 adds three more, and the
  // second loop shuffles the four into m.
  q_arr.erase(std::remove(q_arr.begin(), q_arr.end(), ans), q_arr.end());
  while (static_cast<int>(q_arr.size()) > QNum - SideNum1) n.push_back(rt::takeRandom(q_arr));
  while (!n.empty()) m.push_back(rt::takeRandom(n));

  for (int i = 1; i <= SideNum1 && i <= static_cast<int>(m.size()) && i < static_cast<int>(BX.size()); ++i) {
    auto s = slot(i);
    if (!s) continue;
    s->setButtonMode(true);
    s->on(rt::Ev::PointerDown, "Drag", *this, &Game::Drag);
    s->on(rt::Ev::PointerUp, "Dragstop", *this, &Game::Dragstop);
    s->on(rt::Ev::PointerUp, "Kiss", *this, &Game::Kiss);
    s->gotoAndStop(m[static_cast<size_t>(i - 1)]);
    // Home is wherever the slot stands now, so the slots must be back in place before Play runs;
    // Gonext sees to that by calling replay first.
    BX[static_cast<size_t>(i)] = s->x();
    BY[static_cast<size_t>(i)] = s->y();
    s->setProp("NowIteam", rt::Value(double(i)));
  }
}

void Game::Drag(rt::Event& e) {
  auto* s = e.current<rt::Clip>();
  if (!s) return;
  s->startDrag(false);
  dragged_ = s->selfAs<rt::Clip>();
  // Directly below the judge, above the other slots.
  if (auto judge = getChildByName("RabbitMAN_mc")) {
    int j = getChildIndex(judge.get());
    int i = getChildIndex(s);
    // Taking the slot out shifts whatever lies above it down by one. With the slot at 3 and the
    // judge at 8, the target is 7 and the judge stays at 8; with the slot at 9, it takes 8 and
    // pushes the judge to 9.
    if (j >= 0 && i >= 0) setChildIndex(s, i < j ? j - 1 : j);
  }
  // The count of overlaps in drop must start from nothing for each drag.
  DTemp.clear();
  if (channelPS) channelPS->stop();
  int k = s->currentFrame();
  if (k >= 1 && k <= static_cast<int>(Qsnd.size()) && Qsnd[static_cast<size_t>(k - 1)])
    channelPS = Qsnd[static_cast<size_t>(k - 1)]->play();
  // The picture follows the pointer, so the release lands on it; one that does not (the
  // pointer let go just off its edge) must still drop it rather than leave it stuck.
  if (auto* st = stage()) st->on(rt::Ev::PointerUp, kReleaseSlot, *this, &Game::releaseMissed);
}

rt::Clip* Game::draggedSlot(const rt::Event& e) const {
  auto* s = e.current<rt::Clip>();
  // The first test matters when nothing is being dragged: a null target would otherwise equal the
  // empty pointer.
  return s && s == dragged_.lock().get() ? s : nullptr;
}

void Game::Dragstop(rt::Event& e) {
  // Only the release that ends this slot's drag: one that merely passes over a picture
  // (pressed elsewhere) moves nothing.
  auto* s = draggedSlot(e);
  if (!s) return;
  s->stopDrag();
  // The stage listener is only a fallback; removed here, it does not handle this release as a
  // second drop. dragged_ stays set, because Kiss still needs it for the same release.
  if (auto* st = stage()) st->off(rt::Ev::PointerUp, kReleaseSlot);
}

void Game::Kiss(rt::Event& e) {
  auto* s = draggedSlot(e);
  if (!s) return;
  // Forgotten before the drop, so a further release over this slot is no longer taken for the end
  // of a drag.
  dragged_.reset();
  drop(*s);
}

void Game::releaseMissed(rt::Event&) {
  if (auto* st = stage()) st->off(rt::Ev::PointerUp, kReleaseSlot);
  auto s = dragged_.lock();
  dragged_.reset();
  // dragged_ is a weak pointer, so the slot may have gone by the time of the release.
  if (!s) return;
  s->stopDrag();
  drop(*s);
}

// The area holds one picture: a second one dropped on it goes home; one that overlaps it
// is snapped onto it.
void Game::drop(rt::Clip& s) {
  auto a = area();
  if (!a) return;
  for (int i = 1; i <= SideNum1; ++i) {
    auto other = slot(i);
    // The loop includes the dropped slot itself, so one overlap is normal and two mean the area
    // was taken. With slot 2 on the area and slot 4 dropped there, the second entry comes at i = 4
    // and slot 4 goes home. A slot dropped clear of the area stays where it was let go.
    if (!other || !other->hitTestObject(*a)) continue;
    DTemp.push_back(a->name());
    if (DTemp.size() >= 2) sendHome(s);
  }
  // Tested again after the loop, since a slot just sent home has normally left the area and must
  // not be snapped back.
  if (s.hitTestObject(*a)) s.setPosition(a->x(), a->y());
}

void Game::sendHome(rt::DisplayObject& s) const {
  int i = static_cast<int>(rt::toNumber(s.prop("NowIteam")));
  // Index 0 of BX and BY is unused, so only 1 to 4 name a home.
  if (i < 1 || i >= static_cast<int>(BX.size())) return;
  s.setPosition(BX[static_cast<size_t>(i)], BY[static_cast<size_t>(i)]);
}

void Game::allHome(bool handCursor) {
  for (int i = 1; i <= SideNum1; ++i) {
    auto s = slot(i);
    if (!s) continue;
    sendHome(*s);
    if (handCursor) {
      s->setVisible(true);
      s->setButtonMode(true);
    }
  }
}

// Holds the answered question still until Play attaches the same three listeners again.
void Game::freezeSlots() {
  for (int i = 1; i <= SideNum1; ++i) {
    auto s = slot(i);
    if (!s) continue;
    s->setButtonMode(false);
    s->off(rt::Ev::PointerDown, "Drag");
    s->off(rt::Ev::PointerUp, "Dragstop");
    s->off(rt::Ev::PointerUp, "Kiss");
  }
}

void Game::CheackAns2() {
  ckans = 0;
  if (auto a = area()) {
    for (int i = 1; i <= SideNum1; ++i) {
      auto s = slot(i);
      if (s && s->hitTestObject(*a)) {
        // The first overlapping slot in slot order is the one judged.
        ckans = s->currentFrame();
        break;
      }
    }
  }
  auto judge = child<rt::Clip>("RabbitMAN_mc");
  // With nothing on the area ckans is 0, which no prompt uses, so an empty check counts as wrong.
  if (ckans == ans) {
    ++myStage;
    if (judge) judge->gotoAndPlay("YES");
    lesson::setShown(getChildByName("yesno_btn"), false);
    lesson::setShown(getChildByName("Again_btn"), false);
    freezeSlots();
  } else {
    if (judge) judge->gotoAndPlay("NO");
    ckans = 0;
    // After a wrong answer the same question stays, with its slots back home and their listeners
    // still attached.
    allHome(false);
  }
}

void Game::replay() {
  ckans = 0;
  DTemp.clear();
  allHome(true);
}

void Game::Gonext() {
  replay();
  Play();
}

}  // namespace module5
