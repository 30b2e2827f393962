#pragma once
// Drawing straight lines between the items of two rows with a finger: press on an item,
// stretch a rubber band, release on an item of the other row. Keeps the record of lines,
// judges it and erases it. Module 3's picture matching and module 4's line-drawing quiz
// both run on it; what differs between them (item counts, child names, the play area, the
// feedback) is in Config.
//
// The scene clip owns its LineMatch (as a member), and every listener it attaches is bound
// to the scene: none outlives it. The scene names its children:
//   items      topPrefix + i (1..topCount), bottomPrefix + i (1..bottomCount)
//   line ends  topDotPrefix + i + dotSuffix, bottomDotPrefix + i + dotSuffix
//   highlights topHighlight, bottomHighlight: frame 1 none, frame i + 1 item i
// A line is a Shape added on top of the scene, named linePrefix + the number of its top
// item, whichever row the drag began in.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "runtime/display.hpp"
#include "runtime/geom.hpp"

namespace lesson {

class LineMatch {
 public:
  enum class Row { Top, Bottom };

  struct Config {
    int topCount = 3;     // SideNum
    int bottomCount = 3;  // SideNum2
    std::string topPrefix = "r";
    std::string bottomPrefix = "b";
    std::string topDotPrefix = "ADot";
    std::string bottomDotPrefix = "BDot";
    std::string dotSuffix = "_mc";
    std::string topHighlight = "c1_mc";
    std::string bottomHighlight = "c2_mc";
    std::string linePrefix = "line_";
    // A release makes a line only strictly inside this area, in the scene's coordinates.
    double areaLeft = 100, areaTop = 140, areaRight = 995, areaBottom = 650;
    // Right: exactly this many distinct pairs, each joining two items on the same frame.
    int pairs = 3;
    double lineWidth = 5;
    uint32_t lineColor = 0x00CCFF;
    double lineAlpha = 1;
    // The scene's feedback, run by checkAns after the record has been judged.
    std::function<void()> onRight;
    std::function<void()> onWrong;
    // A child of the scene raised to the top before each judgement, so that the feedback
    // it plays shows over the lines; empty: nothing is raised.
    std::string raiseBeforeCheck;
  };

  LineMatch(rt::Container& scene, Config config);
  ~LineMatch();
  LineMatch(const LineMatch&) = delete;
  LineMatch& operator=(const LineMatch&) = delete;

  const Config& config() const { return config_; }
  Config& config() { return config_; }

  // Names and children by row and number (1-based); nullptr when missing.
  std::string itemName(Row row, int i) const;
  rt::DisplayPtr item(Row row, int i) const;
  rt::DisplayPtr dot(Row row, int i) const;
  // Which of this scene's items `obj` is; {Top, 0} when none.
  std::pair<Row, int> identify(const rt::DisplayObject* obj) const;

  // ShowSubject's wiring: every item gets its position as `temp` and a press that starts
  // a drag. Items take no pointer input in their parts, so a release finds the item itself.
  void ShowSubject();
  // Both highlights to frame 1, stopped.
  void resetHighlights();

  // The drag: a press on an item, moves anywhere, the release anywhere.
  void startDraw(rt::DisplayObject& item);
  void drawing(double stageX, double stageY);
  void checkDraw(double stageX, double stageY);
  bool dragging() const { return dragging_; }
  void putinAns(const std::string& top, const std::string& bottom);

  // Judges the lines (after raising raiseBeforeCheck); sets checkAnsLick and LineTempArray,
  // then runs onRight or onWrong.
  bool checkAns();
  // The distinct pairs of the record, in drawing order.
  std::vector<std::pair<std::string, std::string>> distinctPairs() const;
  // Erasing offered until a right check: every line off the screen and the record emptied
  // while checkAnsLick is "NO"; LineTempArray emptied in any case.
  void Replay();
  // Every recorded line off the screen; record and LineTempArray emptied.
  void removeLines();

  // Makes the drag and record fields readable by name on `obj` (play scripts, debugging).
  void exposeOn(rt::DisplayObject& obj);

  // Drag state.
  int StartX = 0, StartY = 0;  // the pressed item's position
  std::string SaveRB;          // row letter of the pressed item
  std::string A_ans;           // number of the pressed item
  std::string num;             // number of the top item of the line being made
  // Line record: one entry per line drawn, in drawing order; repeats stand.
  std::vector<std::string> A_Array;  // top item numbers
  std::vector<std::string> B_Array;  // bottom item numbers
  std::vector<std::string> LineTempArray;  // A_Array as it was at the last check
  std::string checkAnsLick = "NO";  // "YES" after a right check

 private:
  const std::string& prefix(Row row) const;
  int count(Row row) const;
  rt::Point dotPoint(Row row, int i) const;
  void highlight(Row row, int frame) const;
  void endFollowing();
  void dropBand();

  rt::Container& scene_;
  Config config_;
  std::weak_ptr<rt::EventDispatcher> stage_;  // where moves and the release are followed
  std::shared_ptr<rt::Shape> band_;           // the rubber-band line
  bool dragging_ = false;
  Row pressedRow_ = Row::Top;
};

}  // namespace lesson
