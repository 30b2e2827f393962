#pragma once
// Fitting the design stage into a window of any size: one uniform scale, centred, with
// bars where the shapes differ.
#include <algorithm>
#include <cmath>

#include "runtime/geom.hpp"

namespace platform {

struct Letterbox {
  double scale = 1;  // output pixels per stage unit
  int x = 0, y = 0;  // where the stage area starts in the output
  int width = 0, height = 0;  // stage area in output pixels

  static Letterbox fit(double stageW, double stageH, int outW, int outH) {
    Letterbox lb;
    if (stageW <= 0 || stageH <= 0 || outW <= 0 || outH <= 0) return lb;
    lb.scale = std::min(outW / stageW, outH / stageH);
    lb.width = std::clamp(static_cast<int>(std::lround(stageW * lb.scale)), 1, outW);
    lb.height = std::clamp(static_cast<int>(std::lround(stageH * lb.scale)), 1, outH);
    lb.x = (outW - lb.width) / 2;
    lb.y = (outH - lb.height) / 2;
    return lb;
  }
  // An output pixel position in stage coordinates (outside the stage over the bars).
  rt::Point toStage(double px, double py) const {
    return {(px - x) / scale, (py - y) / scale};
  }
  rt::Point toOutput(double sx, double sy) const { return {x + sx * scale, y + sy * scale}; }
};

}  // namespace platform
