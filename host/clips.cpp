#include "host/clips.hpp"

namespace host {

PlayOnceClip::PlayOnceClip() {
  // The frame count is known once the definition is bound, which is before frame 1 runs.
  addFrameScript(1, [this] {
    stop();
    if (totalFrames() > 1) addFrameScript(totalFrames(), [this] { stop(); });
  });
}

namespace {
void arrowTo(rt::Clip& panel, int frame) {
  if (auto a = panel.findAs<rt::Clip>("Panel_mc.Arrow_mc")) a->gotoAndStop(frame);
}
}  // namespace

SlidePanel::SlidePanel(bool resetArrowWhenClosed) {
  addFrameScript(1, [this, resetArrowWhenClosed] {
    stop();
    if (resetArrowWhenClosed) arrowTo(*this, 1);
    addFrameScript(totalFrames(), [this] {
      stop();
      arrowTo(*this, 2);
    });
  });
}

}  // namespace host
