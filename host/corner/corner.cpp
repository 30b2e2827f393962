/*
 * Draws the parents' page and the dialogs over it, and carries out what is tapped there. There are
 * two layers: screen_, the page itself, and overlay_, which holds one dialog at a time (name
 * entry, a yes/no question or the play record). A handler changes the children, the play time, the
 * volumes or the full screen state and then calls build(), which throws the page away and draws it
 * anew, so widgets need no updating by hand. The right half of the page is about the child at
 * shown_, which has to stay a valid index into children_. setUp() comes before open(), or the page
 * shows the default volumes instead of the kept ones.
 */
#include "host/corner/corner.hpp"

#include <algorithm>
#include <cstdio>

#include "host/levels.hpp"
#include "runtime/runtime.hpp"
#include "runtime/store.hpp"

namespace host {

namespace {

constexpr const char* kSettingsStore = "tamoreloSettings";  // this machine's, not a child's
// Left edges of the two columns: the list of children, and the settings of the child shown.
constexpr double kLeft = 60, kRight = 470;

// Rounds to the nearest minute: 90000 ms gives (90000 + 30000) / 60000 = "2 min", and 29999 ms
// gives "0 min". From 60 minutes on the hours are split off, so 3570000 ms already reads "1 h 0
// min".
std::string minutesText(int64_t ms) {
  int64_t m = (ms + 30000) / 60000;
  if (m < 60) return std::to_string(m) + " min";
  return std::to_string(m / 60) + " h " + std::to_string(m % 60) + " min";
}

// Days since 1970-01-01 to a calendar date.
void civil(int64_t z, int& y, unsigned& m, unsigned& d) {
  // Shifts day 0 to 1 March of year 0, so that a leap day falls at the end of a counted year and
  // the month arithmetic needs no special case for it. Traced for z = 0: 719468 is era 4, day
  // 135080 of the era, year 369, day 306 of that year, mp 10, which comes out as 1 January 1970.
  z += 719468;
  // Rounds down for negative days as well, which keeps doe within 0..146096; plain division would
  // round towards zero.
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = static_cast<unsigned>(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  // Months counted from March: 0 is March, 10 is January, 11 is February. Five of them in a row
  // from March take 153 days.
  unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  // January and February close a counted year that began the March before, so they belong to the
  // next calendar year.
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

std::string dateText(int64_t day) {
  static const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                  "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  int y;
  unsigned m, d;
  civil(day, y, m, d);
  return std::to_string(d) + " " + kMonths[(m - 1) % 12] + " " + std::to_string(y);
}

// The index counts from 0 and the title from 1: an unnamed child at index 0 is "Child 1".
std::string childTitle(const profiles::Child& c, int i) {
  return c.name.empty() ? "Child " + std::to_string(i + 1) : c.name;
}

std::shared_ptr<rt::Store> settingsStore() { return rt::Store::open(kSettingsStore); }

}  // namespace

void Corner::setUp() {
  auto s = settingsStore();
  // A missing key means full volume, and a kept value out of range is pulled in: 14 becomes 10, -3
  // becomes 0. The clamp comes before the cast, so a huge 64-bit value cannot wrap around in int.
  auto steps = [&](const char* key) {
    return static_cast<int>(std::clamp<int64_t>(s->getInt(key).value_or(kVolumeSteps), 0, kVolumeSteps));
  };
  musicSteps_ = steps("musicVolume");
  effectsSteps_ = steps("effectsVolume");
  auto& sounds = rt::Runtime::current().sounds();
  sounds.setMusicVolume(musicSteps_ / double(kVolumeSteps));
  sounds.setEffectsVolume(effectsSteps_ / double(kVolumeSteps));
}

// The callbacks passed in here capture this, so the Corner has to outlive the buttons it wires up.
void Corner::tapped(const ui::Ptr& b, std::function<void()> fn) {
  b->on(rt::Ev::Tap, "corner", host_, [fn = std::move(fn)](rt::Clip&) { fn(); });
}

// Does nothing while the page is up. The playing child's index is clamped, so 5 with two children
// shows index 1; this needs at least one child, as the upper bound would otherwise be -1.
void Corner::open() {
  if (isOpen()) return;
  shown_ = std::clamp(links_.playingChild ? links_.playingChild() : 0, 0, children_.count() - 1);
  // Books the play time up to this moment, then stops the count, so time spent in the corner is
  // not charged to the child. close() does not start it again itself.
  playTime_.setCounting(false);
  build();
}

// Both layers are gone before links_.closed runs, so isOpen() is already false inside that
// callback.
void Corner::close() {
  dismiss(overlay_);
  dismiss(screen_);
  if (links_.closed) links_.closed();
}

// Takes the member by reference so as to null it as well: isOpen() and typed() judge by the
// pointers. An empty one is left as it is.
void Corner::dismiss(ui::Ptr& overlay) {
  if (!overlay) return;
  host_.removeChild(overlay.get());
  overlay.reset();
}

// Handlers with a dialog up dismiss it before calling this, because the new page is raised at the
// end.
void Corner::build() {
  dismiss(screen_);
  screen_ = ui::screen("ParentCorner_mc", "Parents' corner");
  auto done = ui::button("Close_btn", "Done", 800, 40, 180, 64, ui::kGreen, 28);
  tapped(done, [this] { close(); });
  screen_->addChild(done);

  screen_->addChild(ui::label("Children", kLeft + 190, 125, 380, 26));
  // Rows are 72 apart, so the third starts at 150 + 2 * 72 = 294. Button names count from 1 while
  // the handler keeps the index from 0.
  for (int i = 0; i < children_.count(); ++i) {
    const auto& c = children_.at(i);
    auto row = ui::button("Child" + std::to_string(i + 1) + "_btn", "", kLeft, 150 + i * 72, 380, 62,
                          ui::kWhite);
    auto pic = std::make_shared<rt::Shape>();
    ui::drawPicture(pic->graphics(), c.picture, 24);
    pic->setPosition(36, 31);
    row->addChild(pic);
    row->addChild(ui::label(childTitle(c, i), 215, 31, 290, 26, ui::kInk, true, rt::TextFormat::Left));
    ui::setChosen(*row, i == shown_);
    tapped(row, [this, i] { showChild(i); });
    screen_->addChild(row);
  }
  // The add button takes the place of the next row, 8 lower: y = 302 with two children. With the
  // list full it is left out.
  if (children_.count() < profiles::kMaxChildren) {
    auto add = ui::button("AddChild_btn", "+ Add a child", kLeft, 150 + children_.count() * 72 + 8, 380,
                          62, ui::kSky, 26);
    tapped(add, [this] { askName(-1); });
    screen_->addChild(add);
  }

  const auto& c = children_.at(shown_);
  screen_->addChild(ui::label(childTitle(c, shown_), kRight + 240, 125, 480, 28, ui::kOrangeDark));
  auto rename = ui::button("Rename_btn", "Name", kRight, 152, 150, 62, ui::kSky, 24);
  tapped(rename, [this] { askName(shown_); });
  screen_->addChild(rename);
  auto reset = ui::button("Reset_btn", "Reset levels", kRight + 165, 152, 165, 62, ui::kOrange, 22);
  // The child is looked up through shown_ when tapped; capturing c would tie the handler to a
  // reference into children_ that a later change to the list could leave dangling.
  tapped(reset, [this] {
    confirm("Reset the levels of " + childTitle(children_.at(shown_), shown_) + "?", [this] {
      children_.resetProgress(shown_);
      if (links_.progressReset) links_.progressReset(shown_);
    });
  });
  screen_->addChild(reset);
  // The last child gets no Remove button, which keeps a child for shown_ to point at.
  if (children_.count() > 1) {
    auto remove = ui::button("Remove_btn", "Remove", kRight + 345, 152, 135, 62, ui::kRed, 24);
    tapped(remove, [this] {
      confirm("Remove " + childTitle(children_.at(shown_), shown_) + " and all their levels?", [this] {
        // The index is copied because shown_ goes back to 0 before childRemoved is told which one
        // left. If remove() refuses, the selection stays and nobody is told; confirm() redraws the
        // page in either case.
        int gone = shown_;
        if (!children_.remove(gone)) return;
        shown_ = 0;
        if (links_.childRemoved) links_.childRemoved(gone);
      });
    });
    screen_->addChild(remove);
  }

  screen_->addChild(ui::label("Play time a day", kRight + 240, 250, 480, 24));
  int i = 0;
  // i is the column, 98 wide, so the third choice stands at 470 + 2 * 98 = 666. A limit of 0 means
  // no limit and reads "Off".
  for (int minutes : profiles::kLimitChoices) {
    auto b = ui::button("Limit" + std::to_string(minutes) + "_btn", minutes ? std::to_string(minutes) : "Off",
                        kRight + i++ * 98, 275, 88, 62, ui::kSky, 26);
    ui::setChosen(*b, c.limitMinutes == minutes);
    // The limit is stored for the child shown, but the running PlayTime belongs to the child
    // playing, so it is changed only when the two are the same.
    tapped(b, [this, minutes] {
      children_.setLimit(shown_, minutes);
      if (links_.playingChild && links_.playingChild() == shown_) playTime_.setLimit(minutes);
      build();
    });
    screen_->addChild(b);
  }
  auto record = ui::button("Record_btn", "What they played", kRight, 360, 480, 62, ui::kOrange, 26);
  tapped(record, [this] { showRecord(); });
  screen_->addChild(record);

  // This machine's sound.
  struct Row { bool music; const char* title; const char* name; double y; };
  // One pass per volume. Title and name differ because the name goes into the button names, such
  // as EffectsDown_btn, and the title is what the parent reads.
  for (const Row& r : {Row{true, "Music", "Music", 445}, Row{false, "Voices and sounds", "Effects", 545}}) {
    int steps = r.music ? musicSteps_ : effectsSteps_;
    std::string title = r.title;
    // The suffix appears only when musicSwitchOn has been set; calling an empty std::function
    // would throw.
    if (r.music && musicSwitchOn) title += musicSwitchOn() ? " (on)" : " (switched off)";
    screen_->addChild(ui::label(title, kRight + 240, r.y, 480, 22));
    auto down = ui::button(std::string(r.name) + "Down_btn", "-", kRight, r.y + 18, 70, 56, ui::kSky, 34);
    auto up = ui::button(std::string(r.name) + "Up_btn", "+", kRight + 410, r.y + 18, 70, 56, ui::kSky, 34);
    auto bar = std::make_shared<rt::Shape>();
    bar->setName(std::string(r.name) + "Level_mc");
    bar->setPosition(kRight + 85, r.y + 22);
    ui::drawLevel(bar->graphics(), steps, kVolumeSteps, 310, 48);
    // Copied out of r, whose list is gone after the loop, long before a tap comes.
    bool music = r.music;
    // The level is read at the tap. One step too far is harmless here since setVolume() clamps:
    // "-" at 0 asks for -1 and stays at 0.
    tapped(down, [this, music] { setVolume(music, (music ? musicSteps_ : effectsSteps_) - 1); });
    tapped(up, [this, music] { setVolume(music, (music ? musicSteps_ : effectsSteps_) + 1); });
    screen_->addChild(down);
    screen_->addChild(bar);
    screen_->addChild(up);
  }
  // Asked from the service at each build, so the label follows the real state and no copy of it is
  // held here.
  bool full = rt::app().services().fullscreen();
  auto fullBtn = ui::button("FullScreen_btn", full ? "Full screen: on" : "Full screen: off", kRight, 648, 480,
                            62, ui::kSky, 26);
  tapped(fullBtn, [this] { toggleFullscreen(); });
  screen_->addChild(fullBtn);
  links_.raise(screen_);
}

void Corner::showChild(int i) {
  shown_ = std::clamp(i, 0, children_.count() - 1);
  build();
}

// Clamps first, so the field, the sound and the store get the same value. The sounds take a
// fraction: 7 of 10 steps is 0.7.
void Corner::setVolume(bool music, int steps) {
  steps = std::clamp(steps, 0, kVolumeSteps);
  (music ? musicSteps_ : effectsSteps_) = steps;
  auto& sounds = rt::Runtime::current().sounds();
  if (music)
    sounds.setMusicVolume(steps / double(kVolumeSteps));
  else
    sounds.setEffectsVolume(steps / double(kVolumeSteps));
  int64_t v = steps;
  // Sets just the key of the volume that changed, leaving the other one in the store alone.
  settingsStore()->update([music, v](rt::Store& s) { s.setInt(music ? "musicVolume" : "effectsVolume", v); });
  build();
}

void Corner::toggleFullscreen() {
  auto& services = rt::app().services();
  services.setFullscreen(!services.fullscreen());
  build();
}

// Edits the child at that index, or a new one for -1. Name and picture are worked on as drafts in
// name_ and picture_, so Cancel leaves the child as it was.
void Corner::askName(int child) {
  dismiss(overlay_);
  name_ = child >= 0 ? children_.at(child).name : "";
  picture_ = child >= 0 ? children_.at(child).picture : children_.freePicture();
  overlay_ = ui::screen("NameEntry_mc", child >= 0 ? "The child's name and picture" : "A new child", 860, 640);
  auto box = std::make_shared<rt::Shape>();
  box->graphics().lineStyle(4, ui::kSkyDark);
  box->graphics().beginFill(ui::kWhite);
  box->graphics().drawRoundRect(162, 150, 560, 80, 20);
  box->graphics().endFill();
  overlay_->addChild(box);
  nameText_ = ui::label("", 442, 190, 520, 40, ui::kInk, true);
  nameText_->setName("Name_txt");
  overlay_->addChild(nameText_);
  // Sends a backspace through typed(), so the button and the keyboard erase by the same rule.
  auto erase = ui::button("Erase_btn", "<", 736, 154, 100, 72, ui::kOrange, 36);
  tapped(erase, [this] { typed("\b"); });
  overlay_->addChild(erase);
  overlay_->addChild(ui::label("Type the first name, then choose a picture", 512, 262, 760, 22, ui::kInk, false));
  // Four pictures to a row, centred on 512: picture 1 is at 512 - 1.5 * 150 = 287, y 350. The
  // integer division moves picture 5 back to x 287, one row down at y 485.
  for (int p = 1; p <= profiles::kPictureCount; ++p) {
    auto b = ui::pictureButton("Picture" + std::to_string(p) + "_btn", p, 512 + ((p - 1) % 4 - 1.5) * 150,
                               350 + (p - 1) / 4 * 135, 55);
    ui::setChosen(*b, p == picture_);
    // Moves the mark among the buttons already there; the dialog stays up with the name typed so
    // far.
    tapped(b, [this, p] {
      picture_ = p;
      for (int q = 1; q <= profiles::kPictureCount; ++q)
        if (auto o = overlay_->child<rt::Container>("Picture" + std::to_string(q) + "_btn"))
          ui::setChosen(*o, q == p);
    });
    overlay_->addChild(b);
  }
  auto cancel = ui::button("Cancel_btn", "Cancel", 212, 600, 260, 70, ui::kGrey, 28);
  tapped(cancel, [this] {
    // The typing listener sits on the app and not on the overlay, so it has to be taken off
    // separately, here and after a successful OK.
    rt::app().off(rt::Ev::Change, "cornerTyping");
    dismiss(overlay_);
  });
  auto ok = ui::button("Ok_btn", "OK", 552, 600, 260, 70, ui::kGreen, 30);
  tapped(ok, [this, child] {
    // When refused, the dialog stays and name_ is untouched. The notice is only text in the box:
    // the next key redraws it from name_, so "(taken)" does not end up in the name.
    bool done = child >= 0 ? children_.rename(child, name_, picture_) : children_.add(name_, picture_);
    if (!done) {
      // Empty or taken: the box says so and the parent types on.
      nameText_->setText(name_.empty() ? "…" : name_ + " (taken)");
      return;
    }
    rt::app().off(rt::Ev::Change, "cornerTyping");
    // A new child is taken to be the last in the list, so the page opens on them: index 2 when
    // there were two before.
    if (child < 0) shown_ = children_.count() - 1;
    dismiss(overlay_);
    build();
  });
  overlay_->addChild(cancel);
  overlay_->addChild(ok);
  rt::app().on(rt::Ev::Change, "cornerTyping", host_, [this](rt::Clip&, rt::Event& e) { typed(e.text); });
  // Types nothing, but puts the starting name and the cursor mark into the box.
  typed("");
  links_.raise(overlay_);
}

// Takes keyboard text and the erase button's "\b" alike, byte by byte, and redraws the box.
// Without a dialog the input is dropped.
void Corner::typed(const std::string& text) {
  if (!overlay_ || !nameText_) return;
  for (char ch : text) {
    // In UTF-8 the bytes after a character's first have 10 as their top bits. For "é", C3 A9, the
    // loop removes A9 and the line after it removes C3. An empty name stays empty.
    if (ch == '\b') {
      // One character, however many bytes it takes.
      while (!name_.empty() && (static_cast<unsigned char>(name_.back()) & 0xC0) == 0x80) name_.pop_back();
      if (!name_.empty()) name_.pop_back();
    } else if (static_cast<unsigned char>(ch) >= 0x20 && name_.size() < profiles::kMaxNameBytes) {
      name_ += ch;
    }
  }
  // The bar is a cursor for the eye; it is not part of name_.
  nameText_->setText(name_ + "|");
}

// Puts a yes/no question in the overlay. Yes closes it, runs the action and redraws the page; No
// just closes it, leaving everything unchanged.
void Corner::confirm(const std::string& question, std::function<void()> yes) {
  dismiss(overlay_);
  overlay_ = ui::screen("Confirm_mc", "", 720, 380);
  auto q = ui::label(question, 512, 300, 640, 30, ui::kInk);
  q->setName("Question_txt");
  overlay_->addChild(q);
  auto no = ui::button("No_btn", "No", 222, 400, 260, 90, ui::kSky, 34);
  auto ok = ui::button("Yes_btn", "Yes", 542, 400, 260, 90, ui::kRed, 34);
  tapped(no, [this] { dismiss(overlay_); });
  tapped(ok, [this, yes = std::move(yes)] {
    // Dismissing the overlay can free the button that holds yes, so a copy on the stack is what
    // gets called.
    auto keep = yes;
    dismiss(overlay_);
    keep();
    build();
  });
  overlay_->addChild(no);
  overlay_->addChild(ok);
  links_.raise(overlay_);
}

// Lists each level with its state, then charts the last two weeks, for the child at shown_. It
// only reads, apart from saving the running record first.
void Corner::showRecord() {
  dismiss(overlay_);
  const auto& c = children_.at(shown_);
  overlay_ = ui::screen("Record_mc", "What " + childTitle(c, shown_) + " played");
  auto back = ui::button("Back_btn", "Back", 800, 40, 180, 64, ui::kGreen, 28);
  tapped(back, [this] { dismiss(overlay_); });
  overlay_->addChild(back);
  // The child playing now has the freshest record; any other is read from their store.
  bool playing = links_.playingChild && links_.playingChild() == shown_;
  // Has to come before the record is opened below, so that time booked but not yet written is in
  // the store by then.
  if (playing) playTime_.save();
  PlayRecord record(children_.record(shown_), children_.progress(shown_));
  for (int k = 1; k <= kLevelCount; ++k) {
    LevelRecord r = record.level(k);
    double y = 130 + (k - 1) * 44;
    std::string line = r.finished ? "finished" : "not yet";
    // A level can be finished without a date, when only the child's progress shows that it was
    // passed.
    if (r.firstFinishedAt) line += " " + dateText(rt::dayOf(*r.firstFinishedAt));
    auto row = std::make_shared<rt::Container>();
    row->setName("Level" + std::to_string(k) + "_mc");
    row->setProp("finished", r.finished);
    row->setProp("plays", static_cast<double>(r.plays));
    // Whole minutes, cut off: 90000 ms is 1 here, while the label from minutesText() rounds it to
    // 2.
    row->setProp("minutes", static_cast<double>(r.playedMs / 60000));
    row->graphics().beginFill(k % 2 ? ui::kWhite : ui::kCream);
    row->graphics().drawRoundRect(60, y - 20, 904, 40, 10);
    row->graphics().endFill();
    row->addChild(ui::label("Level " + std::to_string(k), 130, y, 140, 22));
    row->addChild(ui::label(line, 370, y, 330, 22, r.finished ? ui::kGreen : ui::kGrey));
    row->addChild(ui::label("played " + std::to_string(r.plays) + (r.plays == 1 ? " time" : " times"), 640,
                            y, 220, 22, ui::kInk, false));
    row->addChild(ui::label(minutesText(r.playedMs), 850, y, 200, 22, ui::kInk, false));
    overlay_->addChild(row);
  }

  // Play time a day, the last fourteen days, today on the right.
  int64_t today = record.dayFor(rt::Runtime::current().clock().localWallMs());
  auto days = record.lastDays(today);
  // The scale tops out at 15 minutes or more, so a quiet fortnight does not look busy: with 3
  // minutes as the longest day, its bar is 180 * 3 / 15 = 36 high.
  int64_t most = std::max<int64_t>(15 * 60000, *std::max_element(days.begin(), days.end()));
  auto chart = std::make_shared<rt::Container>();
  chart->setName("Chart_mc");
  chart->setPosition(90, 470);
  constexpr double kChartW = 844, kChartH = 180;
  chart->graphics().lineStyle(3, ui::kInk);
  chart->graphics().moveTo(0, kChartH);
  chart->graphics().lineTo(kChartW, kChartH);
  chart->addChild(ui::label("minutes a day, the last two weeks", kChartW / 2, -20, 600, 20, ui::kInk, false));
  double slot = kChartW / kRecordDays;
  for (int i = 0; i < kRecordDays; ++i) {
    auto bar = std::make_shared<rt::Shape>();
    bar->setName("Bar" + std::to_string(i + 1) + "_mc");
    // A day with any play gets a bar at least 4 high. One minute against a two-hour day would be
    // 1.5 and hard to see; no play has no height.
    double h = days[i] > 0 ? std::max(4.0, kChartH * double(days[i]) / double(most)) : 0;
    bar->setProp("minutes", static_cast<double>(days[i] / 60000));
    auto& g = bar->graphics();
    g.beginFill(i == kRecordDays - 1 ? ui::kOrange : ui::kSky);
    g.drawRoundRect(i * slot + 8, kChartH - h, slot - 16, h, 6);
    g.endFill();
    chart->addChild(bar);
    if (days[i] > 0)
      chart->addChild(ui::label(std::to_string((days[i] + 30000) / 60000), i * slot + slot / 2,
                                kChartH - h - 14, slot, 18, ui::kInk, false));
    int y;
    unsigned m, d;
    // Bar 0 is today - 13 and bar 13 is today, the order in which lastDays() returns them.
    civil(today - kRecordDays + 1 + i, y, m, d);
    chart->addChild(ui::label(std::to_string(d), i * slot + slot / 2, kChartH + 16, slot, 18, ui::kInk, false));
  }
  overlay_->addChild(chart);
  // The last entry is today. With no limit set, the "of ... min" part is left out.
  auto total = ui::label("Today: " + minutesText(days.back()) +
                             (c.limitMinutes ? " of " + std::to_string(c.limitMinutes) + " min" : ""),
                         512, 700, 600, 24, ui::kOrangeDark);
  total->setName("Today_txt");
  overlay_->addChild(total);
  links_.raise(overlay_);
}

}  // namespace host
