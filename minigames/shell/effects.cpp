// The controller's display effects: colour tints, filters and their pointer-input variants,
// the clip-playing pair, and the time text.
#include <charconv>
#include <cmath>
#include <string>

#include "minigames/shell/controller.hpp"

namespace shell {

namespace {

void tint(rt::DisplayObject* obj, double mul, double offset) {
  if (!obj) return;
  // Alpha is never touched: multiplier 1, offset 0.
  obj->setColorTransform({mul, mul, mul, 1, offset, offset, offset, 0});
}

void appendFilter(rt::DisplayObject* obj, rt::Filter f) {
  if (!obj) return;
  auto list = obj->filters();
  list.push_back(std::move(f));
  obj->setFilters(std::move(list));
}

// Shapes and bitmaps are drawn leaves, not interactive objects: they have no pointer
// setting of their own, and the variants leave them as they are.
void setPointerInput(rt::DisplayObject* obj, bool on) {
  if (!obj) return;
  if (obj->isContainer() || dynamic_cast<rt::TextField*>(obj)) obj->setMouseEnabled(on);
}

// A number as the clock writes it: integers without a point, fractions as short as they
// can be written and read back.
std::string number(double v) {
  if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15)
    return std::to_string(static_cast<long long>(v));
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string twoDigits(double v) { return (v < 10 ? "0" : "") + number(v); }

}  // namespace

// -------------------------------------------------------------------------------- tints

void MV_4::reMoveColor(rt::DisplayObject* obj) {
  if (obj) obj->setColorTransform({});
}
void MV_4::changeColor1(rt::DisplayObject* obj) { tint(obj, 0.4, 30); }
void MV_4::changeColor2(rt::DisplayObject* obj) { tint(obj, 0, 153); }
void MV_4::changeShadow(rt::DisplayObject* obj) { tint(obj, 0, 0); }
void MV_4::changeRed(rt::DisplayObject* obj) {
  if (obj) obj->setColorTransform({1, 0, 0, 1, 255, 0, 0, 0});
}

// ------------------------------------------------------------------------------ filters

void MV_4::changeLight(rt::DisplayObject* obj, double blurX, double blurY, uint32_t color,
                       int quality, double strength) {
  if (!obj) return;
  rt::GlowFilter glow;
  glow.color = color;
  glow.alpha = 1;
  glow.blurX = blurX;
  glow.blurY = blurY;
  glow.strength = strength;
  glow.quality = quality;
  glow.inner = false;
  glow.knockout = false;
  obj->setFilters({glow});
}

void MV_4::changeMatrix(rt::DisplayObject* obj) {
  appendFilter(obj, rt::ColorMatrixFilter::grayscale());
}

void MV_4::changeBlur(rt::DisplayObject* obj, double blurX, double blurY, int quality) {
  appendFilter(obj, rt::BlurFilter{blurX, blurY, quality});
}

void MV_4::changeShadowFilter(rt::DisplayObject* obj, double distance, double angle,
                              uint32_t color, double alpha, double blurX, double blurY,
                              double strength, int quality, bool inner, bool knockout,
                              bool hideObject) {
  appendFilter(obj, rt::DropShadowFilter{distance, angle, color, alpha, blurX, blurY, strength,
                                         quality, inner, knockout, hideObject});
}

void MV_4::reMoveLight(rt::DisplayObject* obj) {
  if (obj) obj->setFilters({});
}

void MV_4::reMoveMatrix(rt::DisplayObject* obj) {
  if (!obj) return;
  auto list = obj->filters();
  std::erase_if(list, [](const rt::Filter& f) {
    return std::holds_alternative<rt::ColorMatrixFilter>(f);
  });
  obj->setFilters(std::move(list));
}

void MV_4::reMoveFilters(rt::DisplayObject* obj) {
  reMoveColor(obj);
  reMoveLight(obj);
}

// ---------------------------------------------------------- with the pointer off or on

void MV_4::changeColorEnabled1(rt::DisplayObject* obj) {
  setPointerInput(obj, false);
  changeColor1(obj);
}
void MV_4::changeColorEnabled2(rt::DisplayObject* obj) {
  setPointerInput(obj, false);
  changeColor2(obj);
}
void MV_4::changeLightEnabled(rt::DisplayObject* obj, double blurX, double blurY,
                              uint32_t color, int quality, double strength) {
  setPointerInput(obj, false);
  changeLight(obj, blurX, blurY, color, quality, strength);
}
void MV_4::changeMatrixEnabled(rt::DisplayObject* obj) {
  setPointerInput(obj, false);
  changeMatrix(obj);
}
void MV_4::reMoveColorEnabled(rt::DisplayObject* obj) {
  setPointerInput(obj, true);
  reMoveColor(obj);
}
void MV_4::reMoveLightEnabled(rt::DisplayObject* obj) {
  setPointerInput(obj, true);
  reMoveLight(obj);
}
void MV_4::reMoveMatrixEnabled(rt::DisplayObject* obj) {
  setPointerInput(obj, true);
  reMoveMatrix(obj);
}
void MV_4::reMoveFiltersEnabled(rt::DisplayObject* obj) {
  setPointerInput(obj, true);
  reMoveFilters(obj);
}

// ------------------------------------------------------------------------- clip playing

void MV_4::playClip(const rt::ClipPtr& clip, std::function<void()> fun, int startFrame) {
  if (!clip) return;
  _pmc_fun = std::move(fun);
  addChild(clip);
  clip->on(rt::Ev::EnterFrame, "playClip", *this, [](MV_4& self, rt::Event& e) {
    auto* c = dynamic_cast<rt::Clip*>(e.currentTarget);
    if (!c || c->currentFrame() != c->totalFrames()) return;
    c->off(rt::Ev::EnterFrame, "playClip");
    // The slot is read now: a later call's callback serves every run still going.
    if (auto fn = self._pmc_fun) fn();
  });
  if (startFrame != 0)
    clip->gotoAndPlay(startFrame);
  else
    clip->play();
}

void MV_4::backPlayClip(const rt::ClipPtr& clip, std::function<void()> fun) {
  if (!clip) return;
  _pmc_fun = std::move(fun);
  clip->on(rt::Ev::EnterFrame, "backPlayClip", *this, [](MV_4& self, rt::Event& e) {
    auto* c = dynamic_cast<rt::Clip*>(e.currentTarget);
    if (!c) return;
    if (c->currentFrame() == 1) {
      c->off(rt::Ev::EnterFrame, "backPlayClip");
      if (auto fn = self._pmc_fun) fn();
    } else {
      c->prevFrame();
    }
  });
}

// ---------------------------------------------------------------------------- time text

std::string MV_4::getTimer(double seconds, bool showHours, int style, bool showSeconds) {
  const double h = std::floor(seconds / 3600);
  const double inHour = std::fmod(seconds, 3600);
  const double m = std::floor(inHour / 60);
  const double x = std::fmod(inHour, 60);  // a fraction of a second stays here
  std::string text;
  if (style == 2) {
    if (showHours) text += number(h) + "时";
    text += number(m) + "分";
    if (showSeconds) text += number(x) + "秒";
  } else if (style == 3) {
    if (h > 0) text += number(h) + "时";
    if (m > 0) text += number(m) + "分";
    if (showSeconds) text += number(x) + "秒";
  } else {
    if (showHours) text += twoDigits(h) + ":";
    text += twoDigits(m);
    if (showSeconds) text += ":" + twoDigits(x);
  }
  return text;
}

}  // namespace shell
