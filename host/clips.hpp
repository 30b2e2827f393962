#pragma once
// Timeline scripts of the host's artwork clips.
#include "runtime/clip.hpp"

namespace host {

// Stands still on frame 1 until told otherwise; played, it runs once to its last frame and
// stops there (level buttons, the chest, the notices, badges and icon clips).
class PlayOnceClip : public rt::Clip {
 public:
  PlayOnceClip();
};

// The 12-frame sliding panels: frame 1 closed, the last frame open; both stop.
class SlidePanel : public rt::Clip {
 public:
  // `resetArrowWhenClosed`: the map panel puts its arrow back on frame 1 itself.
  explicit SlidePanel(bool resetArrowWhenClosed);
};

class MainUIPanel : public SlidePanel {
 public:
  MainUIPanel() : SlidePanel(true) {}
};

class PageUIPanel : public SlidePanel {
 public:
  PageUIPanel() : SlidePanel(false) {}
};

}  // namespace host
