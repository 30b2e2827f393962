/*
 * Builds the corner's screens, labels, buttons and pictures from containers, shapes and text
 * fields drawn in code. The makers hand back objects with no parent, so nothing shows until the
 * caller adds them to the display list. Both kinds of button are a tappable container holding a
 * face and a hidden ring, and setChosen finds that ring again by its child name, so the name must
 * stay the same in all three places. drawPicture and drawLevel instead draw into graphics the
 * caller supplies.
 */
#include "host/corner/ui_kit.hpp"

#include <cmath>

namespace host::ui {

namespace {
constexpr double kStageW = 1024, kStageH = 768;
constexpr double kPi = 3.14159265358979323846;

// Alternates between the two radii at evenly spaced angles, starting straight up: 5 points give 10
// corners, 36 degrees apart. It only lays the path, so the caller must wrap it in beginFill and
// endFill.
void starPath(rt::Graphics& g, double cx, double cy, double outer, double inner, int points) {
  for (int i = 0; i < points * 2; ++i) {
    double a = -kPi / 2 + i * kPi / points, r = i % 2 ? inner : outer;
    double x = cx + r * std::cos(a), y = cy + r * std::sin(a);
    if (i == 0) g.moveTo(x, y); else g.lineTo(x, y);
  }
  g.closePath();
}
// A tap target: the whole container takes the tap, whatever part of it is touched.
Ptr target(const std::string& name, double x, double y) {
  auto b = std::make_shared<rt::Container>();
  b->setName(name);
  b->setPosition(x, y);
  b->setButtonMode(true);
  b->setMouseChildren(false);
  return b;
}

}  // namespace

std::shared_ptr<rt::TextField> label(const std::string& text, double cx, double cy, double w,
                                     double size, uint32_t color, bool bold,
                                     rt::TextFormat::Align align) {
  auto t = std::make_shared<rt::TextField>();
  rt::TextFormat f;
  f.size = size;
  f.color = color;
  f.bold = bold;
  f.align = align;
  t->setFormat(f);
  // The box is half again as high as the type, and centring works on the box: size 34 gives a
  // height of 51, so its top lies 25.5 above cy.
  double h = size * 1.5;
  t->setBox(w, h);
  t->setPosition(cx - w / 2, cy - h / 2);
  t->setText(text);
  t->setMouseEnabled(false);
  return t;
}

Ptr screen(const std::string& name, const std::string& title, double cardW, double cardH) {
  auto s = std::make_shared<rt::Container>();
  s->setName(name);
  auto& g = s->graphics();
  g.beginFill(0x1E3A5F, 0.55);
  g.drawRect(0, 0, kStageW, kStageH);
  g.endFill();
  // The default 960 by 720 card lands at (32, 24), which puts the title's centre at y = 68.
  double x = (kStageW - cardW) / 2, y = (kStageH - cardH) / 2;
  g.lineStyle(6, kOrange);
  g.beginFill(kCream);
  g.drawRoundRect(x, y, cardW, cardH, 36);
  g.endFill();
  if (!title.empty()) {
    auto t = label(title, kStageW / 2, y + 44, cardW - 200, 34, kOrangeDark);
    t->setName("Title_txt");
    s->addChild(t);
  }
  return s;
}

Ptr button(const std::string& name, const std::string& text, double x, double y, double w, double h,
           uint32_t fill, double textSize) {
  auto b = target(name, x, y);
  auto face = std::make_shared<rt::Shape>();
  face->setName("Face");
  auto& g = face->graphics();
  // A faint shadow, drawn first so the face covers all but its lowest 5 units; it reaches that far
  // below h.
  g.beginFill(0x000000, 0.15);
  g.drawRoundRect(0, 5, w, h, 22);
  g.endFill();
  g.beginFill(fill);
  g.drawRoundRect(0, 0, w, h, 22);
  g.endFill();
  b->addChild(face);
  auto ring = std::make_shared<rt::Shape>();
  ring->setName("Ring");
  ring->graphics().lineStyle(6, kInk);
  ring->graphics().drawRoundRect(-4, -4, w + 8, h + 8, 26);
  ring->setVisible(false);
  b->addChild(ring);
  if (!text.empty()) {
    // Dark text on the two pale fills, white on any other colour.
    auto t = label(text, w / 2, h / 2, w - 12, textSize, fill == kCream || fill == kWhite ? kInk : kWhite);
    t->setName("Label_txt");
    b->addChild(t);
  }
  return b;
}

void setChosen(rt::Container& button, bool chosen) {
  if (auto ring = button.getChildByName("Ring")) ring->setVisible(chosen);
}

void drawPicture(rt::Graphics& g, int picture, double r) {
  static constexpr uint32_t kBacks[] = {0xFFD166, 0xFF8FAB, 0x9BDEAC, 0x8EC5FF,
                                        0xC3A6FF, 0xFFB570, 0x7FD8D4, 0xF7A1A1};
  // Wraps the 1-based number into the table: 1 gives 0, 8 gives 7, 9 gives 0 again. Adding 8 keeps
  // picture 0 from going negative; it gives 7.
  int p = (picture - 1 + 8) % 8;
  g.lineStyle(4, kWhite);
  g.beginFill(kBacks[p]);
  g.drawCircle(0, 0, r);
  g.endFill();
  g.noLine();
  // The motifs are laid out for a radius of 60, so r = 30 halves every measure below.
  double s = r / 60;
  switch (p) {
    case 0:  // sun
      g.beginFill(0xF28C38);
      starPath(g, 0, 0, 46 * s, 30 * s, 12);
      g.endFill();
      g.beginFill(0xFFE45C);
      g.drawCircle(0, 0, 28 * s);
      g.endFill();
      break;
    case 1:  // heart
      g.beginFill(0xD7263D);
      g.moveTo(0, 38 * s);
      g.cubicCurveTo(-60 * s, -2 * s, -30 * s, -50 * s, 0, -18 * s);
      g.cubicCurveTo(30 * s, -50 * s, 60 * s, -2 * s, 0, 38 * s);
      g.closePath();
      g.endFill();
      break;
    case 2:  // tree
      g.beginFill(0x8B5A2B);
      g.drawRect(-8 * s, 10 * s, 16 * s, 34 * s);
      g.endFill();
      g.beginFill(0x2E8B57);
      g.drawCircle(0, -10 * s, 32 * s);
      g.endFill();
      break;
    case 3:  // fish
      g.beginFill(0xF28C38);
      g.drawEllipse(-36 * s, -20 * s, 56 * s, 40 * s);
      g.moveTo(14 * s, 0);
      g.lineTo(42 * s, -22 * s);
      g.lineTo(42 * s, 22 * s);
      g.closePath();
      g.endFill();
      g.beginFill(kInk);
      g.drawCircle(-20 * s, -5 * s, 5 * s);
      g.endFill();
      break;
    case 4:  // star
      g.beginFill(0xFFD400);
      starPath(g, 0, 4 * s, 44 * s, 20 * s, 5);
      g.endFill();
      break;
    case 5:  // moon
      g.beginFill(0xFFF3B0);
      // Even-odd filling leaves the overlap of the two circles empty, which cuts the crescent. It
      // is switched back afterwards so later fills on g are not affected.
      g.setEvenOdd(true);
      g.drawCircle(0, 0, 38 * s);
      g.drawCircle(18 * s, -12 * s, 32 * s);
      g.endFill();
      g.setEvenOdd(false);
      break;
    case 6:  // boat
      g.beginFill(0xFFFFFF);
      g.moveTo(2 * s, -44 * s);
      g.lineTo(2 * s, 8 * s);
      g.lineTo(36 * s, 8 * s);
      g.closePath();
      g.endFill();
      g.beginFill(0xC2611A);
      g.moveTo(-42 * s, 16 * s);
      g.lineTo(42 * s, 16 * s);
      g.lineTo(26 * s, 38 * s);
      g.lineTo(-26 * s, 38 * s);
      g.closePath();
      g.endFill();
      break;
    default:  // flower
      g.beginFill(0xFFFFFF);
      for (int i = 0; i < 5; ++i) {
        double a = -kPi / 2 + i * 2 * kPi / 5;
        g.drawCircle(24 * s * std::cos(a), 24 * s * std::sin(a), 17 * s);
      }
      g.endFill();
      g.beginFill(0xF4B400);
      g.drawCircle(0, 0, 16 * s);
      g.endFill();
      break;
  }
}

Ptr pictureButton(const std::string& name, int picture, double cx, double cy, double r) {
  auto b = target(name, cx, cy);
  auto face = std::make_shared<rt::Shape>();
  face->setName("Face");
  drawPicture(face->graphics(), picture, r);
  b->addChild(face);
  auto ring = std::make_shared<rt::Shape>();
  ring->setName("Ring");
  ring->graphics().lineStyle(7, kInk);
  ring->graphics().drawCircle(0, 0, r + 7);
  ring->setVisible(false);
  b->addChild(ring);
  // Keeps the number as passed in, not wrapped, so it can be read back from the button.
  b->setProp("Picture", static_cast<double>(picture));
  return b;
}

void drawLevel(rt::Graphics& g, int level, int steps, double w, double h) {
  // Clearing first lets the same graphics be redrawn when the level changes.
  g.clear();
  double gap = 6, seg = (w - gap * (steps - 1)) / steps;
  for (int i = 0; i < steps; ++i) {
    g.beginFill(i < level ? kGreen : kGrey);
    // Segments rise to the right and share a bottom edge at h: with 5 steps the first is 0.48 of h
    // and the last is full height.
    double sh = h * (0.35 + 0.65 * (i + 1) / steps);
    g.drawRoundRect(i * (seg + gap), h - sh, seg, sh, 6);
    g.endFill();
  }
}

}  // namespace host::ui
