/*
 * Turns a finger drag between two rows of items into a recorded line, and judges the record on
 * request. A press stores the starting item and attaches move and release listeners to the stage;
 * moves redraw a temporary band; the release removes both and, if it lands on an item of the other
 * row, adds a permanent line and one entry to each of two parallel arrays. checkAns compares the
 * frames of the joined items, and Replay may then erase the lines. ShowSubject has to run first,
 * since it wires the presses.
 */
#include "modules/common/line_match.hpp"

#include <algorithm>
#include <charconv>

#include "runtime/clip.hpp"
#include "runtime/log.hpp"
#include "runtime/stage.hpp"

namespace lesson {

namespace {

constexpr const char* kDrawingSlot = "LineMatch.drawing";
constexpr const char* kReleaseSlot = "LineMatch.checkDraw";

// Accepts only a string that is a number throughout: "3" gives 3, while "3a" and "" give 0, which
// is no item's number because items count from 1.
int toNumber(const std::string& s) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() ? v : 0;
}

}  // namespace

LineMatch::LineMatch(rt::Container& scene, Config config)
    : scene_(scene), config_(std::move(config)) {}

// The stage listeners capture this, so they must not stay behind.
LineMatch::~LineMatch() { endFollowing(); }

const std::string& LineMatch::prefix(Row row) const {
  return row == Row::Top ? config_.topPrefix : config_.bottomPrefix;
}

int LineMatch::count(Row row) const {
  return row == Row::Top ? config_.topCount : config_.bottomCount;
}

std::string LineMatch::itemName(Row row, int i) const { return prefix(row) + std::to_string(i); }

rt::DisplayPtr LineMatch::item(Row row, int i) const {
  return scene_.getChildByName(itemName(row, i));
}

rt::DisplayPtr LineMatch::dot(Row row, int i) const {
  const std::string& p = row == Row::Top ? config_.topDotPrefix : config_.bottomDotPrefix;
  return scene_.getChildByName(p + std::to_string(i) + config_.dotSuffix);
}

// Matches direct children of the scene only. Callers test the number for 0; the row means nothing
// then.
std::pair<LineMatch::Row, int> LineMatch::identify(const rt::DisplayObject* obj) const {
  if (!obj || obj->parent() != &scene_) return {Row::Top, 0};
  for (Row row : {Row::Top, Row::Bottom})
    for (int i = 1; i <= count(row); ++i)
      if (item(row, i).get() == obj) return {row, i};
  return {Row::Top, 0};
}

rt::Point LineMatch::dotPoint(Row row, int i) const {
  if (auto d = dot(row, i)) return {d->x(), d->y()};
  // Without its line end the line starts at the item itself rather than nowhere.
  rt::logWarn("LineMatch: no line end for " + itemName(row, i) + " in " + scene_.name());
  if (auto it = item(row, i)) return {it->x(), it->y()};
  return {};
}

void LineMatch::highlight(Row row, int frame) const {
  const std::string& n = row == Row::Top ? config_.topHighlight : config_.bottomHighlight;
  if (auto c = std::dynamic_pointer_cast<rt::Clip>(scene_.getChildByName(n))) c->gotoAndStop(frame);
}

void LineMatch::resetHighlights() {
  highlight(Row::Top, 1);
  highlight(Row::Bottom, 1);
}

void LineMatch::ShowSubject() {
  for (Row row : {Row::Top, Row::Bottom}) {
    for (int i = 1; i <= count(row); ++i) {
      auto it = item(row, i);
      if (!it) {
        rt::logWarn("LineMatch: no item " + itemName(row, i) + " in " + scene_.name());
        continue;
      }
      it->setProp("temp", double(i));
      if (auto c = std::dynamic_pointer_cast<rt::Container>(it)) c->setMouseChildren(false);
      // `this` lives as long as the scene the listener is bound to.
      it->on(rt::Ev::PointerDown, "startDraw", scene_, [this](rt::Container&, rt::Event& e) {
        if (auto* pressed = e.current<rt::DisplayObject>()) startDraw(*pressed);
      });
    }
  }
}

void LineMatch::startDraw(rt::DisplayObject& pressed) {
  auto [row, n] = identify(&pressed);
  rt::Stage* st = pressed.stage();
  if (n == 0 || !st) return;
  // A release that went unheard (stopped on its way to the stage) ends the old drag here.
  if (dragging_) {
    resetHighlights();
    dropBand();
    endFollowing();
  }

  // Whole pixels: 120.7 becomes 120. Only the band starts here; the finished line runs between the
  // line ends.
  StartX = static_cast<int>(pressed.x());
  StartY = static_cast<int>(pressed.y());
  SaveRB = prefix(row);
  A_ans = std::to_string(n);
  pressedRow_ = row;
  int temp = static_cast<int>(rt::toNumber(pressed.prop("temp")));
  if (temp < 1) temp = n;
  // A drag from the bottom row learns its top item only at the release, where checkDraw sets num.
  if (row == Row::Top) num = A_ans;
  // Frame 1 shows no highlight, so item 2 is on frame 3.
  highlight(row, temp + 1);

  auto stage = st->shared_from_this();
  stage_ = stage;
  dragging_ = true;
  stage->on(rt::Ev::PointerMove, kDrawingSlot, scene_,
            [this](rt::Container&, rt::Event& e) { drawing(e.stageX, e.stageY); });
  stage->on(rt::Ev::PointerUp, kReleaseSlot, scene_,
            [this](rt::Container&, rt::Event& e) { checkDraw(e.stageX, e.stageY); });
}

void LineMatch::drawing(double stageX, double stageY) {
  if (!dragging_) return;
  rt::Point p = scene_.globalToLocal({stageX, stageY});
  if (!band_) {
    band_ = std::make_shared<rt::Shape>();
    band_->setMouseEnabled(false);
  }
  auto& g = band_->graphics();
  // Drop the previous segment, or every move would leave another line in the band.
  g.clear();
  g.lineStyle(config_.lineWidth, config_.lineColor, config_.lineAlpha);
  g.moveTo(StartX, StartY);
  g.lineTo(p.x, p.y);
  // Adding a child again raises it, so the band goes on top first and the items then go over it.
  scene_.addChild(band_);
  // Items stay above every line while a finger is drawing.
  for (Row row : {Row::Top, Row::Bottom})
    for (int i = 1; i <= count(row); ++i)
      if (auto it = item(row, i)) scene_.addChild(it);
}

void LineMatch::dropBand() {
  if (band_ && band_->parent() == &scene_) scene_.removeChild(band_.get());
  band_.reset();
}

void LineMatch::endFollowing() {
  // If the stage is already gone there is nothing to detach from, and only the state is reset.
  if (auto st = stage_.lock()) {
    st->off(rt::Ev::PointerMove, kDrawingSlot);
    st->off(rt::Ev::PointerUp, kReleaseSlot);
  }
  stage_.reset();
  dragging_ = false;
}

void LineMatch::checkDraw(double stageX, double stageY) {
  if (!dragging_) return;
  // Taken before endFollowing(), which resets stage_; the hit test below still needs it.
  auto stage = std::dynamic_pointer_cast<rt::Stage>(stage_.lock());
  resetHighlights();
  // The band goes whatever the release hits, so a failed drag leaves nothing on screen.
  dropBand();
  endFollowing();
  if (!stage) return;

  rt::Point p = scene_.globalToLocal({stageX, stageY});
  bool inside = config_.areaLeft < p.x && p.x < config_.areaRight && config_.areaTop < p.y &&
                p.y < config_.areaBottom;
  if (!inside) return;

  auto [row, n] = identify(stage->hitTarget(stageX, stageY));
  // Released on no item, or on the row the drag began in: no line and no record.
  if (n == 0 || row == pressedRow_) return;

  rt::Point from, to;
  std::string bottom;
  if (pressedRow_ == Row::Top) {
    from = dotPoint(Row::Top, toNumber(A_ans));
    to = dotPoint(Row::Bottom, n);
    bottom = std::to_string(n);
  } else {
    // The record is kept top first. Dragging from bottom 3 to top 1 leaves A_ans "3", sets num to
    // "1", names the line with 1 and records ("1", "3").
    num = std::to_string(n);
    from = dotPoint(Row::Bottom, toNumber(A_ans));
    to = dotPoint(Row::Top, n);
    bottom = A_ans;
  }
  auto line = std::make_shared<rt::Shape>();
  line->setName(config_.linePrefix + num);
  auto& g = line->graphics();
  g.lineStyle(config_.lineWidth, config_.lineColor, config_.lineAlpha);
  g.moveTo(from.x, from.y);
  g.lineTo(to.x, to.y);
  scene_.addChild(line);
  putinAns(num, bottom);
}

// The arrays grow together: index i in both describes the same line.
void LineMatch::putinAns(const std::string& top, const std::string& bottom) {
  A_Array.push_back(top);
  B_Array.push_back(bottom);
}

std::vector<std::pair<std::string, std::string>> LineMatch::distinctPairs() const {
  std::vector<std::pair<std::string, std::string>> out;
  size_t n = std::min(A_Array.size(), B_Array.size());
  for (size_t i = 0; i < n; ++i) {
    std::pair<std::string, std::string> p{A_Array[i], B_Array[i]};
    if (std::find(out.begin(), out.end(), p) == out.end()) out.push_back(std::move(p));
  }
  return out;
}

bool LineMatch::checkAns() {
  if (!config_.raiseBeforeCheck.empty())
    if (auto c = scene_.getChildByName(config_.raiseBeforeCheck)) scene_.addChild(c);
  LineTempArray = A_Array;
  auto pairs = distinctPairs();
  int same = 0;
  for (const auto& [a, b] : pairs) {
    auto top = std::dynamic_pointer_cast<rt::Clip>(item(Row::Top, toNumber(a)));
    auto bot = std::dynamic_pointer_cast<rt::Clip>(item(Row::Bottom, toNumber(b)));
    // Items belong together when their clips stand on the same frame; an item that is not a clip
    // never counts.
    if (top && bot && top->currentFrame() == bot->currentFrame()) ++same;
  }
  // Both tests are needed: with 3 pairs wanted, 3 matching and 1 wrong give same 3 but size 4,
  // which is not right.
  bool right = same == config_.pairs && static_cast<int>(pairs.size()) == config_.pairs;
  if (right) {
    // Set before the callback, so the feedback can already read the verdict.
    checkAnsLick = "YES";
    if (config_.onRight) config_.onRight();
  } else {
    checkAnsLick = "NO";
    LineTempArray.clear();
    if (config_.onWrong) config_.onWrong();
  }
  return right;
}

void LineMatch::removeLines() {
  // One look-up per entry, repeats included: lines from top 1 to bottom 2 and bottom 3 share a
  // name, and each pass removes one of them.
  for (const auto& a : A_Array)
    if (auto line = scene_.getChildByName(config_.linePrefix + a)) scene_.removeChild(line.get());
  A_Array.clear();
  B_Array.clear();
  LineTempArray.clear();
}

void LineMatch::Replay() {
  // checkAnsLick starts as "NO", so lines can also be erased before the first check.
  if (checkAnsLick == "NO" && !A_Array.empty()) removeLines();
  LineTempArray.clear();
}

void LineMatch::exposeOn(rt::DisplayObject& obj) {
  // Joins with commas: "1" and "3" read as "1,3", an empty record as "".
  auto joined = [](const std::vector<std::string>& v) {
    std::string s;
    for (const auto& e : v) s += (s.empty() ? "" : ",") + e;
    return s;
  };
  obj.expose("checkAnsLick", checkAnsLick);
  obj.expose("SaveRB", SaveRB);
  obj.expose("A_ans", A_ans);
  obj.expose("num", num);
  obj.expose("StartX", StartX);
  obj.expose("StartY", StartY);
  // These getters capture this and read the arrays when asked, so they must not be called after
  // the LineMatch is gone.
  obj.expose("A_Array", [this, joined] { return rt::Value(joined(A_Array)); });
  obj.expose("B_Array", [this, joined] { return rt::Value(joined(B_Array)); });
  obj.expose("LineTempArray", [this, joined] { return rt::Value(joined(LineTempArray)); });
  obj.expose("lines", [this] { return rt::Value(double(A_Array.size())); });
  obj.expose("dragging", dragging_);
}

}  // namespace lesson
