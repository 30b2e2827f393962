// Scene 1: picture line matching.
#include <algorithm>
#include <numeric>

#include "modules/module3/module3.hpp"
#include "runtime/random.hpp"
#include "runtime/runtime.hpp"

namespace module3 {

namespace {

// Larger than the three items of a row, so the set of pictures dealt can change from puzzle to
// puzzle.
constexpr int kPictures = 5;  // frames of an item

// Three pictures a row, three pairs to join; the rest is the mechanism's defaults.
lesson::LineMatch::Config matchConfig() {
  lesson::LineMatch::Config c;
  c.topCount = 3;
  c.bottomCount = 3;
  c.pairs = 3;
  return c;
}

}  // namespace

// The callbacks are set in the body because they capture this scene. They live in its own member,
// so they cannot outlast it.
MatchScene::MatchScene() : lines(*this, matchConfig()) {
  lines.config().onRight = [this] { right(); };
  lines.config().onWrong = [this] { wrong(); };
  lines.exposeOn(*this);
  expose("SideNum", SideNum);
  expose("SideNum2", SideNum2);
  addFrameScript(1, [this] { enter(); });
}

void MatchScene::enter() {
  stop();
  rt::stopAllSounds();
  channel = playSound(librarySound("R826003main01"));

  SideNum = SideNum2 = 3;
  TopRan.clear();
  BotRanD1.clear();
  BotRan1.clear();
  lines.A_Array.clear();
  lines.B_Array.clear();
  lines.resetHighlights();

  PlayOne();
  lines.LineTempArray.clear();
  lines.checkAnsLick = "NO";

  onTap<MatchScene>("yesno_btn", "checkAns", &MatchScene::checkAns);
  onTap<MatchScene>("Again_btn", "Replay", &MatchScene::Replay);
  onTap<MatchScene>("next_bt", "NXEFrame", &MatchScene::nextPuzzle);
}

// Returns 0 to n - 1 in random order by giving each index a random key and sorting the indices by
// key. Keys 0.7, 0.2, 0.5 give the order 1, 2, 0. Zero or a negative n gives an empty list.
std::vector<int> MatchScene::genRandomArray(int n) {
  std::vector<double> keys;
  keys.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) keys.push_back(rt::random());
  std::vector<int> order(keys.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&keys](int a, int b) {
    return keys[static_cast<size_t>(a)] < keys[static_cast<size_t>(b)];
  });
  return order;
}

void MatchScene::PlayOne() {
  // Puts the buttons back as they are before an answer, since right() hides the check and erase
  // buttons and shows the next one.
  if (auto b = getChildByName("yesno_btn")) b->setVisible(true);
  if (auto b = getChildByName("Again_btn")) b->setVisible(true);
  if (auto b = getChildByName("next_bt")) b->setVisible(false);
  using Row = lesson::LineMatch::Row;
  for (int i = 1; i <= SideNum; ++i)
    if (auto it = lines.item(Row::Top, i)) it->setButtonMode(true);
  for (int i = 1; i <= SideNum2; ++i)
    if (auto it = lines.item(Row::Bottom, i)) it->setButtonMode(true);
  dealPictures();
  ShowSubject();
}

// Deals the same pictures to both rows in different orders, so each top item has one partner on
// the same frame, which is what LineMatch judges by. If TopRan is 3, 0, 4, 1, 2, the top row shows
// frames 4, 1, 5 and the bottom row those three shuffled, perhaps 5, 4, 1.
void MatchScene::dealPictures() {
  using Row = lesson::LineMatch::Row;
  TopRan = genRandomArray(kPictures);
  BotRanD1.clear();
  for (int i = 1; i <= SideNum && i <= static_cast<int>(TopRan.size()); ++i) {
    // The random order counts from 0 and clip frames from 1.
    int frame = TopRan[static_cast<size_t>(i - 1)] + 1;
    if (auto it = std::dynamic_pointer_cast<rt::Clip>(lines.item(Row::Top, i))) it->gotoAndStop(frame);
    // Recorded even when the top item is missing, so the bottom row still gets its full set of
    // frames.
    BotRanD1.push_back(frame);
  }
  BotRan1.clear();
  while (!BotRanD1.empty()) BotRan1.push_back(rt::takeRandom(BotRanD1));
  for (int i = 1; i <= SideNum2 && i <= static_cast<int>(BotRan1.size()); ++i)
    if (auto it = std::dynamic_pointer_cast<rt::Clip>(lines.item(Row::Bottom, i)))
      it->gotoAndStop(BotRan1[static_cast<size_t>(i - 1)]);
}

void MatchScene::ShowSubject() { lines.ShowSubject(); }

void MatchScene::checkAns() { lines.checkAns(); }

void MatchScene::right() {
  channel = playSound(librarySound("RSod"));
  if (auto r = navigatorClip("reaction")) r->gotoAndPlay("YES");
  // Falls back to the runtime's stage when the scene is not on one, so the mark can still be
  // centred.
  auto& st = stage() ? *stage() : rt::stage();
  showMark("OO_mc", st.stageWidth() / 2, st.stageHeight() / 2);
  if (auto b = getChildByName("yesno_btn")) b->setVisible(false);
  if (auto b = getChildByName("Again_btn")) b->setVisible(false);
  if (auto b = getChildByName("next_bt")) {
    b->setVisible(true);
    // Adding a child again moves it to the top. The drawn lines are shapes added above the scene's
    // other children and would otherwise cover the button.
    addChild(b);
  }
}

// Leaves the lines and buttons as they are, so the player can erase with "Again_btn" and check
// again.
void MatchScene::wrong() {
  channel = playSound(librarySound("WSod"));
  if (auto r = navigatorClip("reaction")) r->gotoAndPlay("NO");
  auto& st = stage() ? *stage() : rt::stage();
  showMark("XX_mc", st.stageWidth() / 2, st.stageHeight() / 2);
}

void MatchScene::Replay() { lines.Replay(); }

void MatchScene::nextPuzzle() {
  if (auto r = navigatorClip("reaction")) r->gotoAndStop(1);
  // Uses removeLines and not Replay, because Replay keeps the lines on screen once checkAnsLick is
  // "YES", as it is after a right answer. Setting it back to "NO" lets the new puzzle's lines be
  // erased.
  lines.removeLines();
  lines.checkAnsLick = "NO";
  PlayOne();
}

}  // namespace module3
