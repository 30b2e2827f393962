// Quiz 3: press a word to hear it, draw a line to its picture; three sets end the module.
#include "modules/module4/module4.hpp"
#include "runtime/random.hpp"
#include "runtime/runtime.hpp"

namespace module4 {

namespace {

using Row = lesson::LineMatch::Row;

// Deals a matching question at random, lets the line mechanism judge it, and counts right sets
// until the module ends. enter() resets everything and calls StartSetting, which draws the numbers
// and starts a timer; ShowSubject then puts them on the clips as frame numbers. A check runs
// through the mechanism and comes back as right() or wrong(), which play the feedback clip. On its
// frame 5 that clip calls LevelGo, which marks the stage reached or starts the ending. Replay2
// deals the next set, while reset keeps the one on show.
constexpr double kSettleMs = 1000;
constexpr double kOffScreen = -9999;
constexpr int kStages = 3;

// Six pictures above, three words below; the rest is the mechanism's defaults.
lesson::LineMatch::Config lineConfig() {
  lesson::LineMatch::Config c;
  c.topCount = 6;
  c.bottomCount = 3;
  c.pairs = 3;
  c.raiseBeforeCheck = "conter_mc";
  return c;
}

// The comma goes in only once s has content, so 3 and 10 give "3,10" and an empty vector gives an
// empty string.
std::string joined(const std::vector<int>& v) {
  std::string s;
  for (int e : v) s += (s.empty() ? "" : ",") + std::to_string(e);
  return s;
}

}  // namespace

LineQuiz::LineQuiz() : lines(*this, lineConfig()) {
  // The mechanism decides whether the lines are right; these two callbacks are where the quiz
  // reacts and where the stage count changes.
  lines.config().onRight = [this] { right(); };
  lines.config().onWrong = [this] { wrong(); };
  lines.exposeOn(*this);
  expose("SideNum", SideNum);
  expose("SideNum2", SideNum2);
  expose("RightWordRange", RightWordRange);
  expose("myStage", myStage);
  expose("AnswerRandomArray", [this] { return rt::Value(joined(AnswerRandomArray)); });
  expose("ChooseRandomArray", [this] { return rt::Value(joined(ChooseRandomArray)); });
  expose("channelPS", [this] {
    return rt::Value(channelPS && channelPS->data() ? channelPS->data()->name : std::string());
  });
  addFrameScript(1, [this] { enter(); });
}

// Returns a reference, so setting, clearing and zeroing the timer all act on the same handle: the
// main timeline's when there is one, otherwise the quiz's own.
rt::TimerId& LineQuiz::settleHandle() {
  if (auto* m = main()) return m->ShowSubjectTime;
  return ownSettle_;
}

void LineQuiz::enter() {
  stop();
  // The counts and myStage must be set before the two calls below, since StartSetting draws from
  // the counts and LevelGo picks its mark by the stage.
  SideNum = 6;
  SideNum2 = 3;
  RightWordRange = 7;
  AnswerArray.clear();
  AnswerRandomArray.clear();
  ChooseArray.clear();
  ChooseRandomArray.clear();
  myStage = 0;

  StartSetting();
  LevelGo();

  Wsnd.clear();
  // Word k's sound sits at index k - 1. CallSound relies on that order and skips an empty entry.
  for (int k = 1; k <= RightWordRange; ++k) Wsnd.push_back(librarySound("R826004w" + std::to_string(k)));
  lines.LineTempArray.clear();
  lines.checkAnsLick = "NO";

  lesson::onTap(getChildByName("yesno_btn"), "checkAns", *this, &LineQuiz::checkAns, symbolName());
  lesson::onTap(getChildByName("Again_btn"), "reset", *this, &LineQuiz::reset, symbolName());
  lesson::onTap(getChildByName("replay_btn"), "Replay2", *this, &LineQuiz::Replay2, symbolName());
  if (auto panel = own("instro_mc")) {
    showChild(*panel, "btnxx", false);
    lesson::onTap(panel->getChildByName("ex_btn"), "ShowInstro", *this, &LineQuiz::ShowInstro, symbolName());
    lesson::onTap(panel->getChildByName("btnxx"), "CloseInstro", *this, &LineQuiz::CloseInstro, symbolName());
  }
}

void LineQuiz::StartSetting() {
  AnswerArray.clear();
  AnswerRandomArray.clear();
  ChooseArray.clear();
  ChooseRandomArray.clear();
  lines.A_Array.clear();
  lines.B_Array.clear();
  lines.resetHighlights();

  for (int k = 1; k <= RightWordRange; ++k) AnswerArray.push_back(k);
  // takeRandom removes what it returns, so no word comes twice: seven numbers are drawn down to 7
  // - 3 = 4, leaving three words chosen.
  while (static_cast<int>(AnswerArray.size()) > RightWordRange - SideNum2)
    AnswerRandomArray.push_back(rt::takeRandom(AnswerArray));
  for (int a : AnswerRandomArray) {
    // Each word brings two pictures, its own number and that number plus 7: word 3 adds 3 and 10.
    // Three words thus fill the six places above.
    ChooseArray.push_back(a);
    ChooseArray.push_back(a + RightWordRange);
  }
  while (!ChooseArray.empty()) ChooseRandomArray.push_back(rt::takeRandom(ChooseArray));

  // A deal still waiting is cancelled first, so two quick deals end in one ShowSubject and not
  // two.
  rt::clearTimeout(settleHandle());
  settleHandle() = rt::setTimeout(*this, kSettleMs, &LineQuiz::ShowSubject);

  if (auto c = own("conter_mc")) c->gotoAndStop(1);
  show("yesno_btn", true);
  show("Again_btn", true);
  show("replay_btn", false);
  if (auto r = own("Ranmusic")) r->gotoAndPlay(2);
}

void LineQuiz::ShowSubject() {
  // The timer has fired, so its handle is zeroed and a later clearTimeout has no old id to act on.
  settleHandle() = 0;
  // The frame a word rests on is its number; CallSound later reads it back to choose the sound.
  for (int i = 1; i <= SideNum2 && i <= static_cast<int>(AnswerRandomArray.size()); ++i)
    if (auto b = std::dynamic_pointer_cast<rt::Clip>(lines.item(Row::Bottom, i)))
      b->gotoAndStop(AnswerRandomArray[static_cast<size_t>(i - 1)]);
  for (int i = 1; i <= SideNum && i <= static_cast<int>(ChooseRandomArray.size()); ++i)
    if (auto r = std::dynamic_pointer_cast<rt::Clip>(lines.item(Row::Top, i)))
      r->gotoAndStop(ChooseRandomArray[static_cast<size_t>(i - 1)]);

  lines.ShowSubject();
  for (int i = 1; i <= SideNum2; ++i)
    if (auto b = lines.item(Row::Bottom, i))
      b->on(rt::Ev::PointerDown, "CallSound", *this, [](LineQuiz& q, rt::Event& e) {
        if (auto* item = e.current<rt::DisplayObject>()) q.CallSound(*item);
      });
}

void LineQuiz::CallSound(rt::DisplayObject& answer) {
  auto* c = answer.asClip();
  // Frames count from 1 and Wsnd from 0, so frame 7 plays entry 6. Something that is not a clip
  // gives 0 and stays silent.
  int k = c ? c->currentFrame() : 0;
  if (k < 1 || k > static_cast<int>(Wsnd.size()) || !Wsnd[static_cast<size_t>(k - 1)]) return;
  // Over whatever plays already: nothing is stopped.
  channelPS = Wsnd[static_cast<size_t>(k - 1)]->play();
}

void LineQuiz::LevelGo() {
  show("replay_btn", false);
  auto levels = own("levelMc");
  Lev_mc = levels ? clipIn(*levels, "lev" + std::to_string(myStage)) : nullptr;
  if (Lev_mc) Lev_mc->gotoAndStop(1);
  // At or past the last stage: a next set dealt before frame 5 of a "YES" must not deal
  // sets for ever.
  if (myStage >= kStages) {
    // Moved away rather than hidden, because the stage block below makes the button visible again.
    // The test is "at least" for a reason: if a new set is dealt at stage 3 before frame 5,
    // LevelGo is skipped, and the next right answer brings 4.
    if (auto r = getChildByName("replay_btn")) r->setX(kOffScreen);
    if (auto c = own("conter_mc")) c->gotoAndPlay("SHOW");
  }
  if (myStage > 0) {
    show("replay_btn", true);
    if (Lev_mc) Lev_mc->gotoAndPlay(2);
  }
}

void LineQuiz::checkAns() { lines.checkAns(); }

void LineQuiz::right() {
  // Counted before the feedback plays, because LevelGo reads the new stage on the clip's frame 5.
  // Hiding the check button keeps the same set from being counted twice.
  ++myStage;
  if (auto c = own("conter_mc")) c->gotoAndPlay("YES");
  show("yesno_btn", false);
  show("Again_btn", false);
  show("replay_btn", true);
  raise(*this, "replay_btn");
}

void LineQuiz::wrong() {
  if (auto c = own("conter_mc")) c->gotoAndPlay("NO");
}

void LineQuiz::reset() { lines.Replay(); }

void LineQuiz::Replay2() {
  lines.removeLines();
  lines.checkAnsLick = "NO";
  // Words and pictures run freely from frame 1 until ShowSubject, a second later, stops each on
  // its dealt number.
  for (int i = 1; i <= SideNum2; ++i)
    if (auto b = std::dynamic_pointer_cast<rt::Clip>(lines.item(Row::Bottom, i))) b->gotoAndPlay(1);
  for (int i = 1; i <= SideNum; ++i)
    if (auto r = std::dynamic_pointer_cast<rt::Clip>(lines.item(Row::Top, i))) r->gotoAndPlay(1);
  StartSetting();
  playMusic();
}

void LineQuiz::ShowInstro() {
  auto panel = own("instro_mc");
  if (!panel) return;
  addChild(panel);
  panel->gotoAndPlay(2);
  showChild(*panel, "btnxx", true);
  showChild(*panel, "ex_btn", false);
}

void LineQuiz::CloseInstro() {
  auto panel = own("instro_mc");
  if (!panel) return;
  panel->play();
  showChild(*panel, "btnxx", false);
  showChild(*panel, "ex_btn", true);
}

// --------------------------------------------------------------------------- its clips

LineFeedback::LineFeedback() {
  addFrameScript(1, [this] { stop(); });
  addFrameScript(5, [this] {
    stopQuizMusic();
    if (auto* q = quiz()) q->LevelGo();
  });
  // The clip rests here until the next deal sends it back to frame 1.
  addFrameScript(130, [this] { stop(); });
  addFrameScript(131, [this] { stopQuizMusic(); });
  // Back to rest with the music started again; the stage is untouched and the same set stays in
  // play.
  addFrameScript(216, [this] {
    gotoAndStop(1);
    if (auto* q = parent())
      if (auto m = clipIn(*q, "bgmusic")) m->gotoAndPlay(1);
  });
  addFrameScript(225, [this] { stopQuizMusic(); });
  addFrameScript(kEnd, [this] {
    stop();
    lesson::finishModule(ancestorOf<MainTimeline>(*this), kLevel);
  });
}

void LineFeedback::stopQuizMusic() {
  if (auto* q = parent())
    if (auto m = clipIn(*q, "bgmusic")) m->stop();
}

PictureItem::PictureItem() {
  expose("picture", [this] { return rt::Value(double(currentFrame())); });
}

Instructions::Instructions() {
  addFrameScript(1, [this] {
    stop();
    showChild(*this, "btnxx", false);
    if (auto b = getChildByName("ex_btn")) b->setButtonMode(true);
    lesson::onTap(getChildByName("ex_btn"), "open", *this, &Instructions::open, symbolName());
  });
  addFrameScript(kOpen, [this] {
    stop();
    auto x = getChildByName("btnxx");
    if (!x) return;
    x->setVisible(true);
    x->setButtonMode(true);
    lesson::onTap(x, "close", *this, &Instructions::close, symbolName());
  });
}

void Instructions::open() { play(); }

void Instructions::close() {
  play();
  showChild(*this, "btnxx", false);
}

}  // namespace module4
