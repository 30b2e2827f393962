#pragma once
// The controller's display effects: colour tints, filters and their pointer-input variants.
// Each touches only the object given and does nothing for an empty one; the pointer-input
// variants switch the object's own pointer setting off (change*) or on (reMove*).
#include <cstdint>

#include "runtime/display.hpp"

namespace shell {

struct DisplayEffects {
  static void reMoveColor(rt::DisplayObject* obj);
  static void changeColor1(rt::DisplayObject* obj);
  static void changeColor2(rt::DisplayObject* obj);
  static void changeShadow(rt::DisplayObject* obj);
  static void changeRed(rt::DisplayObject* obj);
  static void changeLight(rt::DisplayObject* obj, double blurX, double blurY, uint32_t color,
                          int quality, double strength);
  static void changeMatrix(rt::DisplayObject* obj);
  static void changeBlur(rt::DisplayObject* obj, double blurX = 4, double blurY = 4,
                         int quality = 1);
  static void changeShadowFilter(rt::DisplayObject* obj, double distance = 4, double angle = 45,
                                 uint32_t color = 0, double alpha = 1, double blurX = 4,
                                 double blurY = 4, double strength = 1, int quality = 1,
                                 bool inner = false, bool knockout = false,
                                 bool hideObject = false);
  static void reMoveLight(rt::DisplayObject* obj);
  static void reMoveMatrix(rt::DisplayObject* obj);
  static void reMoveFilters(rt::DisplayObject* obj);
  static void changeColorEnabled1(rt::DisplayObject* obj);
  static void changeColorEnabled2(rt::DisplayObject* obj);
  static void changeLightEnabled(rt::DisplayObject* obj, double blurX, double blurY,
                                 uint32_t color, int quality, double strength);
  static void changeMatrixEnabled(rt::DisplayObject* obj);
  static void reMoveColorEnabled(rt::DisplayObject* obj);
  static void reMoveLightEnabled(rt::DisplayObject* obj);
  static void reMoveMatrixEnabled(rt::DisplayObject* obj);
  static void reMoveFiltersEnabled(rt::DisplayObject* obj);
};

}  // namespace shell
