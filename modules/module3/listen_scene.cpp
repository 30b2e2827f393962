// Scenes 2 to 4: listen to the options and tap the right picture.
#include "modules/module3/module3.hpp"
#include "runtime/random.hpp"
#include "runtime/runtime.hpp"

namespace module3 {

ListenScene::ListenScene(Setup s) : setup_(std::move(s)) {
  expose("SideNum1", SideNum1);
  expose("RNum", RNum);
  // Adds up the 0/1 flags in RNum_arr, so it gives the number of different right options tapped so
  // far.
  expose("found", [this] {
    int f = 0;
    for (int v : RNum_arr) f += v;
    return rt::Value(double(f));
  });
  addFrameScript(1, [this] { enter(); });
}

void ListenScene::enter() {
  stop();
  rt::stopAllSounds();
  channel = playSound(librarySound(setup_.narration));

  SideNum1 = setup_.options;
  // Options numbered 1 to RNum are the right ones. With RNum at 1, only the picture resting on
  // frame 1 is right.
  RNum = 1;
  Qsound.clear();
  // Option k's sound sits at index k - 1. A sound that is not found is stored as null, so the
  // later ones keep their places.
  for (int k = 1; k <= SideNum1; ++k) Qsound.push_back(librarySound(setup_.optionSound + std::to_string(k)));
  RSod = librarySound("RSod");
  WSod = librarySound("WSod");
  RAfter3 = librarySound("RAfter3");
  WAfter = librarySound("WAfter");

  // Fills right_arr with 1 to SideNum1, then draws it empty into n, which gives a random order
  // without repeats. With three options n may be 2, 3, 1: the third picture then shows frame 1 and
  // is the right one.
  right_arr.clear();
  for (int k = 1; k <= SideNum1; ++k) right_arr.push_back(k);
  RNum_arr.assign(static_cast<size_t>(RNum), 0);
  n.clear();
  while (!right_arr.empty()) n.push_back(rt::takeRandom(right_arr));

  for (int i = 1; i <= SideNum1; ++i) {
    // Picture i and sound button i go to the same frame. That frame is the only record of which
    // option they stand for, and gosound and answer read it back, so nothing else may move these
    // clips.
    int option = n[static_cast<size_t>(i - 1)];
    auto pic = ownClip("itm" + std::to_string(i) + "_mc");
    auto snd = ownClip("snd" + std::to_string(i) + "_mc");
    // The tapped picture or button is the event's own object.
    if (pic) {
      pic->gotoAndStop(option);
      pic->setButtonMode(true);
      pic->on(rt::Ev::Tap, "ANSER", *this, [](ListenScene& s, rt::Event& e) {
        if (auto* p = e.current<rt::Clip>()) s.answer(*p);
      });
    }
    if (snd) {
      snd->gotoAndStop(option);
      snd->setButtonMode(true);
      snd->on(rt::Ev::Tap, "gosound", *this, [](ListenScene& s, rt::Event& e) {
        if (auto* b = e.current<rt::Clip>()) s.gosound(*b);
      });
    }
  }
}

void ListenScene::gosound(rt::Clip& button) {
  rt::stopAllSounds();
  int k = button.currentFrame();
  // The range check guards the index, and an option whose sound was not found stays silent because
  // playSound accepts null.
  if (k >= 1 && k <= static_cast<int>(Qsound.size())) playSound(Qsound[static_cast<size_t>(k - 1)]);
}

void ListenScene::answer(rt::Clip& picture) {
  rt::stopAllSounds();
  int k = picture.currentFrame();
  if (k <= RNum) {
    // Tapping the same right picture again sets a flag that is already 1, so it is not counted
    // twice.
    RNum_arr[static_cast<size_t>(k - 1)] = 1;
    react("YES");
    channel = playSound(RSod);
    // A right sound cut short never completes, so its follow-up never comes.
    if (channel) channel->on(rt::Ev::SoundComplete, "SCR", *this, &ListenScene::playRightFollowUp);
    showMark("OO_mc", picture.x(), picture.y());
    bool allFound = true;
    for (int v : RNum_arr) allFound = allFound && v == 1;
    // Two endings for a right tap: without showAfterRight the navigator's next button pulses; with
    // it the scene's "party_mc" starts, if there is one, and the closing show follows after a
    // delay once all right options are found.
    if (!setup_.showAfterRight) {
      if (auto* nav = dynamic_cast<Navigator*>(parent())) nav->pulseNext();
    } else if (auto party = std::dynamic_pointer_cast<Celebration>(getChildByName("party_mc"))) {
      party->start();  // from the first frame: the owl's cheer is shorter than the wait
    }
    if (setup_.showAfterRight && allFound) {
      // Not cancelled by paging: a scene left by then does nothing.
      rt::setTimeout(*this, kShowDelayMs, [](ListenScene& s) {
        if (s.onStage()) s.GoShow();
      });
    }
  } else {
    react("NO");
    channel = playSound(WSod);
    if (channel) channel->on(rt::Ev::SoundComplete, "SCW", *this, &ListenScene::playWrongFollowUp);
    showMark("XX_mc", picture.x(), picture.y());
  }
}

// Does nothing when the navigator has no "reaction" clip or it is not a Reaction, so answering
// works without it.
void ListenScene::react(std::string_view label) {
  if (auto r = std::dynamic_pointer_cast<Reaction>(navigatorClip("reaction"))) r->playStretch(label);
}

void ListenScene::playRightFollowUp() { playSound(RAfter3); }

void ListenScene::playWrongFollowUp() { playSound(WAfter); }

void ListenScene::GoShow() { react("show"); }

}  // namespace module3
