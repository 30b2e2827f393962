#pragma once
// The corner's drawing kit: the app's rounded shapes, colours and type, built in code since
// every screen here shows what a parent set (names, numbers, a chart). Every target is big.
#include <functional>
#include <memory>
#include <string>

#include "runtime/display.hpp"

namespace host::ui {

inline constexpr uint32_t kCream = 0xFFF6E5, kOrange = 0xF28C38, kOrangeDark = 0xC2611A,
                          kSky = 0x7EC8F0, kSkyDark = 0x2F86B8, kGreen = 0x2DBE7E,
                          kRed = 0xE4574B, kInk = 0x3B3B4F, kGrey = 0xB9B9C6, kWhite = 0xFFFFFF;

using Ptr = std::shared_ptr<rt::Container>;

// A text box centred on (cx, cy).
std::shared_ptr<rt::TextField> label(const std::string& text, double cx, double cy, double w,
                                     double size, uint32_t color = kInk, bool bold = true,
                                     rt::TextFormat::Align align = rt::TextFormat::Center);
// A whole-stage screen: a backing that takes every tap meant for what lies under it, and a
// cream card with a title.
Ptr screen(const std::string& name, const std::string& title, double cardW = 960, double cardH = 720);
// A rounded button, its top-left at (x, y); the whole button is the tap target.
Ptr button(const std::string& name, const std::string& text, double x, double y, double w, double h,
           uint32_t fill = kOrange, double textSize = 26);
// Shows a button as chosen (a dark ring) or not.
void setChosen(rt::Container& button, bool chosen);
// One of the eight children's pictures, drawn in a circle of radius r about (0, 0).
void drawPicture(rt::Graphics& g, int picture, double r);
Ptr pictureButton(const std::string& name, int picture, double cx, double cy, double r);
// A row of bar segments showing `level` of `steps`.
void drawLevel(rt::Graphics& g, int level, int steps, double w, double h);

}  // namespace host::ui
