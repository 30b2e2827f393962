// Display effects: colour tints, filters and their pointer-input variants. Each touches only
// the object given and does nothing for an empty one.
#include "minigames/shell/effects.hpp"

namespace shell {

namespace {

// Each colour channel becomes channel * mul + offset: with 0.4 and 30, a channel of 200 becomes
// 110. The whole transform is set, so a new tint replaces the last one instead of adding to it.
void tint(rt::DisplayObject* obj, double mul, double offset) {
  if (!obj) return;
  // Alpha is never touched: multiplier 1, offset 0.
  obj->setColorTransform({mul, mul, mul, 1, offset, offset, offset, 0});
}

// Works on a copy of the list and sets it back whole. Nothing looks for a filter of the same kind,
// so repeated calls stack up.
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

}  // namespace

// -------------------------------------------------------------------------------- tints

void DisplayEffects::reMoveColor(rt::DisplayObject* obj) {
  if (obj) obj->setColorTransform({});
}
// Dims and flattens: channels from 0 to 255 end up between 30 and 132.
void DisplayEffects::changeColor1(rt::DisplayObject* obj) { tint(obj, 0.4, 30); }
// Multiplier 0 drops the picture's own colours, leaving a flat grey of 153 in the object's shape.
void DisplayEffects::changeColor2(rt::DisplayObject* obj) { tint(obj, 0, 153); }
// Same as above with no offset: a black silhouette.
void DisplayEffects::changeShadow(rt::DisplayObject* obj) { tint(obj, 0, 0); }
void DisplayEffects::changeRed(rt::DisplayObject* obj) {
  // Green and blue are multiplied away, and red plus 255 is at its limit whatever it was, so the
  // shape turns plain red with its alpha kept.
  if (obj) obj->setColorTransform({1, 0, 0, 1, 255, 0, 0, 0});
}

// ------------------------------------------------------------------------------ filters

void DisplayEffects::changeLight(rt::DisplayObject* obj, double blurX, double blurY, uint32_t color,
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
  // Replaces the whole list, unlike the appending effects: a blur, shadow or greyscale set before
  // is lost. To combine them, the glow has to be set first.
  obj->setFilters({glow});
}

void DisplayEffects::changeMatrix(rt::DisplayObject* obj) {
  appendFilter(obj, rt::ColorMatrixFilter::grayscale());
}

void DisplayEffects::changeBlur(rt::DisplayObject* obj, double blurX, double blurY, int quality) {
  appendFilter(obj, rt::BlurFilter{blurX, blurY, quality});
}

void DisplayEffects::changeShadowFilter(rt::DisplayObject* obj, double distance, double angle,
                              uint32_t color, double alpha, double blurX, double blurY,
                              double strength, int quality, bool inner, bool knockout,
                              bool hideObject) {
  // Filled by position, so the order here must match the filter's own fields.
  appendFilter(obj, rt::DropShadowFilter{distance, angle, color, alpha, blurX, blurY, strength,
                                         quality, inner, knockout, hideObject});
}

void DisplayEffects::reMoveLight(rt::DisplayObject* obj) {
  // Clears every filter, not just the glow.
  if (obj) obj->setFilters({});
}

void DisplayEffects::reMoveMatrix(rt::DisplayObject* obj) {
  if (!obj) return;
  auto list = obj->filters();
  // Takes out all colour matrix filters, so one call undoes several changeMatrix calls. The other
  // filters stay, in their order.
  std::erase_if(list, [](const rt::Filter& f) {
    return std::holds_alternative<rt::ColorMatrixFilter>(f);
  });
  obj->setFilters(std::move(list));
}

// Undoes both kinds of effect, since tints and filters are stored apart and neither reset touches
// the other.
void DisplayEffects::reMoveFilters(rt::DisplayObject* obj) {
  reMoveColor(obj);
  reMoveLight(obj);
}

// ---------------------------------------------------------- with the pointer off or on

void DisplayEffects::changeColorEnabled1(rt::DisplayObject* obj) {
  // The pointer setting and the tint are independent: plain reMoveColor would bring the colours
  // back but leave the pointer off, so this call pairs with reMoveColorEnabled.
  setPointerInput(obj, false);
  changeColor1(obj);
}
void DisplayEffects::changeColorEnabled2(rt::DisplayObject* obj) {
  setPointerInput(obj, false);
  changeColor2(obj);
}
void DisplayEffects::changeLightEnabled(rt::DisplayObject* obj, double blurX, double blurY,
                              uint32_t color, int quality, double strength) {
  setPointerInput(obj, false);
  changeLight(obj, blurX, blurY, color, quality, strength);
}
void DisplayEffects::changeMatrixEnabled(rt::DisplayObject* obj) {
  setPointerInput(obj, false);
  changeMatrix(obj);
}
void DisplayEffects::reMoveColorEnabled(rt::DisplayObject* obj) {
  // Switches the pointer on whatever it was before the effect; no earlier setting is remembered.
  setPointerInput(obj, true);
  reMoveColor(obj);
}
void DisplayEffects::reMoveLightEnabled(rt::DisplayObject* obj) {
  setPointerInput(obj, true);
  reMoveLight(obj);
}
void DisplayEffects::reMoveMatrixEnabled(rt::DisplayObject* obj) {
  setPointerInput(obj, true);
  // Only the greyscale goes; a glow or blur stays while the object takes the pointer again.
  reMoveMatrix(obj);
}
void DisplayEffects::reMoveFiltersEnabled(rt::DisplayObject* obj) {
  setPointerInput(obj, true);
  reMoveFilters(obj);
}

}  // namespace shell
