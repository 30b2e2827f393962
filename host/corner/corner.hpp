#pragma once
// The parents' corner, behind the gate: the children (add, rename, remove, reset one's
// levels), each child's daily time and what they played, the two volumes, full screen.
// Every change is kept at once; closing the corner goes back to the map.
#include <functional>
#include <string>

#include "host/corner/children.hpp"
#include "host/corner/play_time.hpp"
#include "host/corner/ui_kit.hpp"
#include "host/host_part.hpp"

namespace host {

class Corner {
 public:
  struct Links {
    Raise raise;
    std::function<int()> playingChild;  // the index of the child playing now
    std::function<void(int child)> progressReset;
    std::function<void(int child)> childRemoved;  // the index it had
    std::function<void()> closed;
  };
  Corner(rt::Clip& host, Children& children, PlayTime& playTime, Links links)
      : host_(host), children_(children), playTime_(playTime), links_(std::move(links)) {}

  // The volumes kept on this machine, applied.
  void setUp();
  void open();
  bool isOpen() const { return screen_ != nullptr; }
  int shownChild() const { return shown_; }
  int musicVolume() const { return musicSteps_; }
  int effectsVolume() const { return effectsSteps_; }
  std::function<bool()> musicSwitchOn;  // the map's switch, for the corner to show

  static constexpr int kVolumeSteps = 10;

 private:
  void build();
  void close();
  void showChild(int i);
  void askName(int child);  // -1: a new child
  void typed(const std::string& text);
  void confirm(const std::string& question, std::function<void()> yes);
  void showRecord();
  void setVolume(bool music, int steps);
  void toggleFullscreen();
  void tapped(const ui::Ptr& b, std::function<void()> fn);
  void dismiss(ui::Ptr& overlay);

  rt::Clip& host_;
  Children& children_;
  PlayTime& playTime_;
  Links links_;
  ui::Ptr screen_, overlay_;
  std::shared_ptr<rt::TextField> nameText_;
  std::string name_;
  int picture_ = 1;
  int shown_ = 0;
  int musicSteps_ = kVolumeSteps, effectsSteps_ = kVolumeSteps;
};

}  // namespace host
