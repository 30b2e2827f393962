// The play-script runner: looks objects up by instance-name paths, acts through the stage's
// real pointer dispatch and steps the virtual clock.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "contract/module_contract.hpp"
#include "platform/letterbox.hpp"
#include "platform/play_script.hpp"
#include "platform/posix_files.hpp"
#include "platform/screenshot.hpp"
#include "render/redraw_check.hpp"
#include "runtime/store.hpp"

namespace platform::play {

namespace {

// Whole values below 1e15 print without a decimal point, and that bound also keeps the cast inside
// the range of long long. Everything else gets ten significant digits, so 0.1 + 0.2 reads "0.3".
// Infinity and NaN fail the first test and are left to snprintf.
std::string num(double v) {
  if (std::floor(v) == v && std::fabs(v) < 1e15) return std::to_string(static_cast<long long>(v));
  char b[40];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// The text compare() uses when the wanted value is a string. A value that is no number, bool or
// string gives "".
std::string textOf(const rt::Value& v) {
  if (auto* d = std::get_if<double>(&v)) return num(*d);
  if (auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return "";
}

// A bool counts as 1 or 0, and so do the strings "true" and "false". Any other string must be a
// finite number from start to end: "12" gives 12, while "12px" and "" give nothing.
std::optional<double> numberOf(const rt::Value& v) {
  if (auto* d = std::get_if<double>(&v)) return *d;
  if (auto* b = std::get_if<bool>(&v)) return *b ? 1.0 : 0.0;
  if (auto* s = std::get_if<std::string>(&v)) {
    if (*s == "true") return 1.0;
    if (*s == "false") return 0.0;
    char* end = nullptr;
    double d = std::strtod(s->c_str(), &end);
    if (!s->empty() && end == s->c_str() + s->size() && std::isfinite(d)) return d;
  }
  return std::nullopt;
}

// `equal` comes from the caller so that numbers can be equal within a tolerance. Lt and Gt give
// way to it: two numbers compare() takes as equal are neither less nor greater, though they may
// differ in the last digits.
template <class T>
bool ordered(const T& a, Op op, const T& b, bool equal) {
  switch (op) {
    case Op::Eq: return equal;
    case Op::Ne: return !equal;
    case Op::Lt: return !equal && a < b;
    case Op::Le: return equal || a < b;
    case Op::Gt: return !equal && b < a;
    case Op::Ge: return equal || b < a;
  }
  return false;
}

// `*` stands for any run of characters, the empty one included; no other character is special. The
// whole of `s` must match, not a part of it.
bool glob(std::string_view pat, std::string_view s) {
  // Iterative match with backtracking to the last star.
  size_t p = 0, i = 0, star = std::string_view::npos, mark = 0;
  while (i < s.size()) {
    if (p < pat.size() && pat[p] == '*') {
      // Remembers where the star is and lets it take nothing at first. Each later mismatch comes
      // back here and gives the star one character more.
      star = p++, mark = i;
    } else if (p < pat.size() && pat[p] == s[i]) {
      ++p, ++i;
    } else if (star != std::string_view::npos) {
      // For "a*c" against "abcbc" the star takes "b", then "bc", then "bcb" before the last "c"
      // ends both strings.
      p = star + 1, i = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  return p == pat.size();
}

// Children as paths see them: a loader's content counts as its child.
std::vector<rt::DisplayPtr> pathChildren(const rt::DisplayObject& o) {
  std::vector<rt::DisplayPtr> out;
  if (auto* l = dynamic_cast<const rt::Loader*>(&o)) {
    if (auto c = l->content()) out.push_back(c);
  }
  if (auto* c = dynamic_cast<const rt::Container*>(&o)) {
    for (auto& ch : c->children()) {
      // A loader's content is already first in the list, so it is skipped when the loader also
      // lists it among its children; otherwise paths and indexes would meet it twice.
      if (out.empty() || ch != out.front()) out.push_back(ch);
    }
  }
  return out;
}

// For error texts, so the length is limited: 20 named and 2 unnamed children give 16 names, then
// "4 more, 2 unnamed".
std::string childList(const rt::DisplayObject& o) {
  auto kids = pathChildren(o);
  if (kids.empty()) return "no children";
  std::string names;
  int shown = 0, unnamed = 0;
  for (auto& k : kids) {
    if (k->name().empty()) {
      ++unnamed;
    } else if (shown < 16) {
      names += (shown++ ? ", " : "") + k->name();
    }
  }
  int hidden = static_cast<int>(kids.size()) - shown - unnamed;
  if (hidden > 0) names += ", " + std::to_string(hidden) + " more";
  if (unnamed > 0) names += (names.empty() ? "" : ", ") + std::to_string(unnamed) + " unnamed";
  return "children: " + names;
}

std::string fieldList(const rt::DisplayObject& o) {
  auto names = o.fieldNames();
  if (names.empty()) return "no fields";
  std::string s = "fields: ";
  for (size_t i = 0; i < names.size(); ++i) s += (i ? ", " : "") + names[i];
  return s;
}

std::string label(const rt::DisplayObject& o) {
  return o.name().empty() ? std::string("(unnamed ") + o.kind() + ")" : o.name();
}

// Bounds of the visible parts in stage coordinates; nullopt when nothing visible is drawn.
std::optional<rt::Rect> visibleBounds(const rt::DisplayObject& o) {
  // A hidden object hides its whole subtree, so its children are not looked at. Only the object
  // and what is below it are tested: a hidden parent above has to be checked by the caller, as
  // point() does.
  if (!o.visible()) return std::nullopt;
  if (auto* c = dynamic_cast<const rt::Container*>(&o)) {
    std::optional<rt::Rect> acc;
    auto add = [&](const rt::Rect& r) {
      if (!acc) {
        acc = r;
        return;
      }
      double l = std::min(acc->x, r.x), t = std::min(acc->y, r.y);
      double rr = std::max(acc->right(), r.right()), b = std::max(acc->bottom(), r.bottom());
      acc = rt::Rect{l, t, rr - l, b - t};
    };
    // The container's own drawing is in local coordinates and goes through the concatenated
    // matrix. The children's rectangles below come back in stage coordinates already and must not
    // be transformed again.
    if (auto* g = c->graphicsIfAny(); g && !g->isEmpty()) {
      add(o.concatenatedMatrix().applyRect(g->bounds()));
    }
    for (auto& ch : c->children()) {
      if (auto r = visibleBounds(*ch)) add(*r);
    }
    return acc;
  }
  // `has` tells an object with nothing to measure from one whose bounds happen to be zero.
  bool has = false;
  rt::Rect lb = o.localBounds(&has);
  if (!has) return std::nullopt;
  return o.concatenatedMatrix().applyRect(lb);
}

// Names are tried in a fixed order: the built-in ones, then the object's fields, then prop(). A
// field that shares a built-in name, such as "x", is therefore never reached. With no result,
// `why` says what the object is or which fields it has.
std::optional<rt::Value> displayProp(const rt::DisplayObject& o, std::string_view p,
                                     std::string& why) {
  auto* clip = dynamic_cast<const rt::Clip*>(&o);
  auto needClip = [&]() {
    if (!clip) why = label(o) + " is a " + o.kind() + ", not a clip: it has no " + std::string(p);
    return clip != nullptr;
  };
  // There is an object here, so the answer is true; the false case is answered by Runner::read(),
  // when the path finds nothing.
  if (p == "exists") return true;
  if (p == "visible") return o.visible();
  if (p == "x") return o.x();
  if (p == "y") return o.y();
  if (p == "alpha") return o.alpha();
  if (p == "scaleX") return o.scaleX();
  if (p == "scaleY") return o.scaleY();
  if (p == "rotation") return o.rotation();
  if (p == "width") return o.width();
  if (p == "height") return o.height();
  if (p == "currentFrame" || p == "totalFrames" || p == "currentLabel" || p == "playing") {
    if (!needClip()) return std::nullopt;
    if (p == "currentFrame") return static_cast<double>(clip->currentFrame());
    if (p == "totalFrames") return static_cast<double>(clip->totalFrames());
    if (p == "currentLabel") return clip->currentLabel();
    return clip->isPlaying();
  }
  if (p == "numChildren") {
    auto* c = dynamic_cast<const rt::Container*>(&o);
    // An object that cannot hold children counts as having none instead of failing, unlike the
    // clip and text properties.
    return static_cast<double>(c ? c->numChildren() : 0);
  }
  if (p == "text") {
    if (auto* t = dynamic_cast<const rt::TextField*>(&o)) return t->text();
    why = label(o) + " is a " + o.kind() + ", not a text field";
    return std::nullopt;
  }
  if (auto f = o.field(p)) return *f;
  // prop() reports an unknown name as none, so a property whose value really is none also ends in
  // the error below.
  rt::Value v = o.prop(p);
  if (!rt::isNone(v)) return v;
  why = label(o) + " has no property or field '" + std::string(p) + "' (" + fieldList(o) + ")";
  return std::nullopt;
}

// An object as the redraw check names it: its name, else its symbol or its kind.
std::string drawnLabel(const rt::DisplayObject& o) {
  if (!o.name().empty()) return o.name();
  if (auto* c = dynamic_cast<const rt::Clip*>(&o); c && !c->symbolName().empty())
    return "(" + c->symbolName() + ")";
  return std::string("(") + o.kind() + ")";
}

// Objects whose own drawing now overlaps `area` (target pixels under `base`), as paths from
// the stage, topmost last.
void drawnIn(const rt::DisplayObject& o, const rt::Matrix& m, const rt::Rect& area,
             const std::string& path, std::vector<std::string>& out) {
  if (!o.visible()) return;
  // Matrices are multiplied down from `m` and not taken from the stage, because `area` is in
  // target pixels and not in stage coordinates.
  rt::Matrix om = m * o.matrix();
  rt::Rect b = render::ownDrawnBounds(o, om);
  // Only the object's own drawing counts: a container whose children alone touch the area is not
  // listed itself, yet its children are still visited. Parents are added before their children,
  // which gives the order from bottom to top.
  if (!b.empty() && b.intersects(area)) {
    std::string what = path;
    if (auto* t = dynamic_cast<const rt::TextField*>(&o)) what += " " + describe(t->text());
    out.push_back(what);
  }
  if (auto* c = dynamic_cast<const rt::Container*>(&o)) {
    for (auto& k : c->children())
      if (k) drawnIn(*k, om, area, (path.empty() ? "" : path + ".") + drawnLabel(*k), out);
  }
}

}  // namespace

// Strings are quoted, with quotes and backslashes escaped, so that a message tells the text "5"
// from the number 5 and shows an empty string as "".
std::string describe(const rt::Value& v) {
  if (rt::isNone(v)) return "nothing";
  if (auto* s = std::get_if<std::string>(&v)) {
    std::string q = "\"";
    for (char c : *s) {
      if (c == '"' || c == '\\') q += '\\';
      q += c;
    }
    return q + "\"";
  }
  return textOf(v);
}

// The type of `want` decides how the two are compared. Against a string both sides are text, so a
// found 5 equals "5", and "10" comes before "9". Against a number or bool both are turned into
// numbers, so a found "12" equals 12.
bool compare(const rt::Value& found, Op op, const rt::Value& want) {
  // None has no order and equals nothing, not even none: the one comparison that holds is Ne, and
  // only when exactly one side is none.
  if (rt::isNone(found) || rt::isNone(want)) {
    return op == Op::Ne && rt::isNone(found) != rt::isNone(want);
  }
  if (std::holds_alternative<std::string>(want)) {
    std::string a = textOf(found), b = std::get<std::string>(want);
    return ordered(a, op, b, a == b);
  }
  auto a = numberOf(found), b = numberOf(want);
  // A side that is no number is simply different: Ne holds and every other operator fails.
  if (!a || !b) return op == Op::Ne;
  // The tolerance grows with the values: 1e-9 for sizes up to 1, 1e-6 around 1000. Positions that
  // went through arithmetic can then still equal the number written in a script.
  bool eq = std::fabs(*a - *b) <= 1e-9 * std::max({1.0, std::fabs(*a), std::fabs(*b)});
  return ordered(*a, op, *b, eq);
}

// firstRecord_ keeps how many sounds the mixer had recorded by now, so that "played" counts only
// those started during this runner's life.
Runner::Runner(rt::Runtime& rt, rt::VirtualMixer& mixer, rt::HeadlessServices& services,
               Options o)
    : rt_(rt), mixer_(mixer), services_(services), opts_(std::move(o)),
      firstRecord_(mixer.records().size()) {
  if (opts_.dataDir.empty()) opts_.dataDir = rt.options().dataDir;
  if (opts_.checkRedraw > 0) {
    // The picture the window keeps: the stage scaled into its letterbox.
    auto& st = rt.stage();
    auto box = Letterbox::fit(st.stageWidth(), st.stageHeight(), opts_.windowWidth,
                              opts_.windowHeight);
    // The matrix only scales and has no offset: the picture is the letterbox itself, without the
    // bars around it.
    check_ = std::make_unique<render::RedrawCheck>(box.width, box.height,
                                                   rt::Matrix{box.scale, 0, 0, box.scale, 0, 0});
    // The failure is kept in redrawError_ and comes out as the error of the first step.
    if (!check_->picture() || !check_->reference())
      redrawError_ = "redraw check: cannot make pictures of " + std::to_string(box.width) + "x" +
                     std::to_string(box.height);
  }
}

Runner::~Runner() = default;

std::ostream& Runner::out() const { return opts_.out ? *opts_.out : std::cout; }

bool Runner::quitRequested() const { return services_.quitRequested || rt_.app().quitting(); }

// host_ is held weakly; once it is unset or gone, the first child of the stage takes its place.
rt::DisplayPtr Runner::host() const {
  if (auto h = host_.lock()) return h;
  auto& st = rt_.stage();
  return st.numChildren() > 0 ? st.getChildAt(0) : nullptr;
}

// The search starts at the host and goes level by level, so the contract::Module nearest to it
// wins. Only the content of a loader qualifies; a module placed in the tree in some other way is
// not returned.
rt::DisplayPtr Runner::module() const {
  auto h = host();
  if (!h) return nullptr;
  // The module slot is normally a direct child of the host; look deeper breadth first.
  std::vector<rt::DisplayPtr> level{h};
  while (!level.empty()) {
    std::vector<rt::DisplayPtr> next;
    for (auto& o : level) {
      if (auto* l = dynamic_cast<const rt::Loader*>(o.get())) {
        auto c = l->content();
        if (c && dynamic_cast<const contract::Module*>(c.get())) return c;
      }
      for (auto& ch : pathChildren(*o)) next.push_back(ch);
    }
    level = std::move(next);
  }
  return nullptr;
}

// Walks the path one segment at a time and takes the first child that fits, in child order. There
// is no going back: if that child lacks the next segment, the lookup fails even when a later
// sibling has it.
rt::DisplayPtr Runner::resolve(const Path& p, std::string& why) const {
  rt::DisplayPtr cur;
  std::string where;
  switch (p.root) {
    case Path::Root::Host:
      cur = host();
      where = "host";
      if (!cur) why = "there is no host: the stage is empty";
      break;
    case Path::Root::Module:
      cur = module();
      where = "module";
      if (!cur) why = "no module is running";
      break;
    case Path::Root::Stage:
      cur = rt_.stagePtr();
      where = "stage";
      break;
  }
  if (!cur) return nullptr;
  for (const Segment& seg : p.segments) {
    rt::DisplayPtr found;
    for (auto& ch : pathChildren(*cur)) {
      if (!glob(seg.pattern, ch->name())) continue;
      // A child without the filter's property is passed over and its reason dropped. A filter
      // value that cannot be read ends the whole lookup, because no child could be tested against
      // it.
      if (!seg.filterProp.empty()) {
        std::string ignore;
        auto have = displayProp(*ch, seg.filterProp, ignore);
        auto want = operand(seg.filterValue, why);
        if (!want) return nullptr;
        if (!have || !compare(*have, Op::Eq, *want)) continue;
      }
      found = ch;
      break;
    }
    if (!found) {
      // Names the deepest object reached and its children, so the reader sees which segment of the
      // path failed and what could stand there.
      why = "'" + seg.text + "' not found in " + where + " (" + childList(*cur) + ")";
      return nullptr;
    }
    cur = std::move(found);
    where += "." + seg.text;
  }
  return cur;
}

std::optional<rt::Value> Runner::read(const PropRef& r, std::string& why) const {
  std::string missing;
  auto obj = resolve(r.path, missing);
  if (!obj) {
    // For "exists" a path that leads nowhere is an answer, not an error.
    if (r.prop == "exists") return false;
    why = missing;
    return std::nullopt;
  }
  return displayProp(*obj, r.prop, why);
}

// A reference is read anew at each call, so a condition waited on follows both sides as they
// change. Reading it may resolve a path whose filters have operands of their own, which leads back
// here.
std::optional<rt::Value> Runner::operand(const Operand& o, std::string& why) const {
  if (!o.ref) return o.literal;
  return read(*o.ref, why);
}

// The position in the sound in milliseconds, worked out from the record's times on the virtual
// clock.
double Runner::soundPosition(const rt::VirtualMixer::Record& r) const {
  // A negative stoppedAt means the sound has not been stopped, so its time runs up to now.
  double end = r.stoppedAt >= 0 ? r.stoppedAt : rt_.now();
  double elapsed = std::max(0.0, end - r.startedAt);
  double length = 0;
  // The length comes from the library if it knows the name, else from a sound file of that name.
  // With neither, the position below just grows with the elapsed time.
  if (auto d = rt_.library().sound(r.name)) {
    length = d->durationMs;
  } else if (auto s = rt::Sound::fromFile(r.name)) {
    length = s->length();
  }
  if (length <= 0) return r.startMs + elapsed;
  if (r.completed) return length;
  double span = length - r.startMs;
  // A start offset at or past the end leaves nothing to play, and a span of zero would break fmod
  // below.
  if (span <= 0) return length;
  // Each loop plays from the start offset to the end again.
  double played = r.loops > 0 ? std::fmod(elapsed, span) : std::min(elapsed, span);
  // With a 1000 ms sound started at 200 the span is 800. After 1900 ms a looping one is at 200 +
  // 300 = 500; one that does not loop stays at 200 + 800 = 1000.
  return r.startMs + played;
}

bool Runner::holdsProp(const Cond& c, std::string& found) const {
  std::string why;
  auto have = read(c.ref, why);
  // A value that cannot be read fails the condition whatever the operator, Ne included; `found`
  // then carries the reason.
  if (!have) {
    found = why;
    return false;
  }
  auto want = operand(c.value, why);
  if (!want) {
    found = why;
    return false;
  }
  found = c.ref.text + " is " + describe(*have);
  return compare(*have, c.op, *want);
}

bool Runner::holdsStore(const Cond& c, std::string& found) const {
  auto want = operand(c.value, found);
  if (!want) return false;
  auto [dir, name] = storeLocation(opts_.dataDir, c.store);
  // The store is opened again at each check, so nothing read for an earlier check is reused.
  auto store = rt::Store::open(posixFiles(), dir, name);
  const rt::Store::Item* item = store ? store->get(c.key) : nullptr;
  std::string what = "store." + c.store + "." + c.key;
  // A missing key, or a store that did not open, differs from every value, so Ne holds here. This
  // is unlike holdsProp(), where an unreadable property fails Ne too.
  if (!item) {
    found = what + " is missing";
    return c.op == Op::Ne;
  }
  rt::Value have;
  if (auto* i = std::get_if<int64_t>(item)) {
    have = static_cast<double>(*i);
  } else if (auto* t = std::get_if<std::string>(item)) {
    have = *t;
  } else {
    // Raw bytes are compared by their count alone, as text such as "12 bytes".
    have = std::to_string(std::get<rt::Store::Bytes>(*item).size()) + " bytes";
  }
  found = what + " is " + describe(have);
  return compare(have, c.op, *want);
}

// "stopped" means only that the sound is not playing now, so it also holds for one that never
// started. "played" needs a record made since the runner was built and stays true after the sound
// ends.
bool Runner::holdsSoundState(const Cond& c, std::string& found) const {
  bool playing = mixer_.isPlaying(c.sound);
  bool played = false;
  const auto& recs = mixer_.records();
  for (size_t i = firstRecord_; i < recs.size(); ++i) played = played || recs[i].name == c.sound;
  found = "sound " + c.sound + (playing ? " is playing" : played ? " has played and stopped"
                                                                : " has not played");
  // The mixer knows the sound, but from before this runner; "has not played" would mislead.
  if (!playing && !played && mixer_.last(c.sound)) found = "sound " + c.sound + " is stopped";
  if (c.what == "playing") return playing;
  if (c.what == "stopped") return !playing;
  return played;
}

bool Runner::holdsSoundValue(const Cond& c, std::string& found) const {
  const auto& recs = mixer_.records();
  size_t index = recs.size();
  // Goes backwards to the newest record of that name, so a sound started several times is judged
  // by its last start. Records from before the runner count here, unlike for "played".
  for (size_t i = recs.size(); i-- > 0;) {
    if (recs[i].name == c.sound) {
      index = i;
      break;
    }
  }
  if (index == recs.size()) {
    found = "sound " + c.sound + " has not played";
    return false;
  }
  auto want = operand(c.value, found);
  if (!want) return false;
  double have = c.what == "volume" ? recs[index].volume : soundPosition(recs[index]);
  found = "sound " + c.sound + " " + c.what + " is " + num(have);
  return compare(have, c.op, *want);
}

// The whole address must be the same as one opened at any time; on failure `found` lists them all.
bool Runner::holdsLink(const Cond& c, std::string& found) const {
  const auto& links = services_.links;
  for (auto& l : links) {
    if (l == c.url) return true;
  }
  if (links.empty()) {
    found = "no link was opened";
  } else {
    found = "links opened: ";
    for (size_t i = 0; i < links.size(); ++i) found += (i ? ", " : "") + links[i];
  }
  return false;
}

// When the condition fails, `found` describes what was seen instead, and runStep() and waitUntil()
// put it into their error. A link that was opened leaves it untouched.
bool Runner::holds(const Cond& c, std::string& found) const {
  switch (c.kind) {
    case Cond::Kind::Prop: return holdsProp(c, found);
    case Cond::Kind::Store: return holdsStore(c, found);
    case Cond::Kind::SoundState: return holdsSoundState(c, found);
    case Cond::Kind::SoundValue: return holdsSoundValue(c, found);
    case Cond::Kind::Quit:
      found = quitRequested() ? "the app has quit" : "the app has not quit";
      return quitRequested();
    case Cond::Kind::Link: return holdsLink(c, found);
  }
  return false;
}

std::optional<rt::Point> Runner::point(const Target& t, std::string& why) const {
  // Coordinates written in the script are used as they are, without the checks below.
  if (t.point) return rt::Point{t.x, t.y};
  auto obj = resolve(t.path, why);
  if (!obj) return std::nullopt;
  if (!obj->onStage()) {
    why = t.path.text + " is not on the stage";
    return std::nullopt;
  }
  // visibleBounds() looks only downwards, so hidden parents have to be found here; the message
  // names the one that hides the target.
  for (const rt::DisplayObject* o = obj.get(); o; o = o->parent()) {
    if (!o->visible()) {
      why = t.path.text + " is invisible" + (o == obj.get() ? "" : " (" + label(*o) + " is hidden)");
      return std::nullopt;
    }
  }
  auto b = visibleBounds(*obj);
  if (!b) {
    why = t.path.text + " has nothing visible to point at";
    return std::nullopt;
  }
  // A finger reaches only the stage: aim at the middle of the part that lies on it.
  const auto& st = rt_.stage();
  // An object from x = -40 to 60 is cut to 0 to 60 and aimed at 30, not at its own middle of 10.
  double l = std::max(b->x, 0.0), top = std::max(b->y, 0.0);
  double r = std::min(b->right(), st.stageWidth()), bottom = std::min(b->bottom(), st.stageHeight());
  if (r <= l || bottom <= top) {
    why = t.path.text + " lies off the stage (" + num(b->x) + "," + num(b->y) + " " + num(b->width) + "x" +
          num(b->height) + ")";
    return std::nullopt;
  }
  return rt::Point{(l + r) / 2, (top + bottom) / 2};
}

void Runner::advanceTo(double t) {
  // Frame by frame, so the run stops where the app quit.
  while (rt_.now() < t && !quitRequested()) {
    // Stops at whichever comes first: the target time, the next frame or the next repeated tap.
    // Repeated taps thus fall at their own time and not at the following frame.
    double next = std::min(t, rt_.nextFrameDue());
    if (tapEveryMs_ > 0 && lastPoint_ && nextTapAt_ > rt_.now()) next = std::min(next, nextTapAt_);
    // A next stop that is not ahead of the clock would keep the loop in place forever, so it goes
    // straight to the target.
    if (next <= rt_.now()) next = t;
    rt_.advanceTo(next);
    frameShown();
  }
}

void Runner::frames(int n) {
  for (int i = 0; i < n && !quitRequested(); ++i) {
    rt_.advanceFrames(1);
    frameShown();
  }
}

// The rhythm of `tapping` starts again from each pointer command.
void Runner::remember(rt::Point p, bool held) {
  lastPoint_ = p;
  // While the pointer is held, repeatTapsDue() sends no taps, as they would release a press the
  // script still wants.
  pointerHeld_ = held;
  nextTapAt_ = rt_.now() + tapEveryMs_;
}

void Runner::repeatTapsDue() {
  if (tapEveryMs_ <= 0 || !lastPoint_) return;
  // Several taps may be due after one long frame, and each next time is counted from the last due
  // time, not from now, which keeps the rhythm. With 100 ms between taps, the next due at 1000 and
  // the clock at 1250, three taps go out and the next is due at 1300.
  while (nextTapAt_ <= rt_.now() && !quitRequested() && redrawError_.empty()) {
    nextTapAt_ += tapEveryMs_;
    if (pointerHeld_) continue;
    auto& stage = rt_.stage();
    stage.pointerDown(lastPoint_->x, lastPoint_->y);
    // Drawn between down and up as well, so that the redraw check also sees the pressed look.
    redrawRequested();
    stage.pointerUp(lastPoint_->x, lastPoint_->y);
    redrawRequested();
  }
}

// The frame is drawn before the taps due at it, as a finger can only answer a picture already
// shown.
void Runner::frameShown() {
  displayed();
  repeatTapsDue();
}

// Time can advance without a new frame, for example to a repeated tap; the same frame is then not
// drawn twice.
void Runner::displayed() {
  if (check_ && rt_.frames() != drawnFrame_) present(false);
}

void Runner::redrawRequested() {
  // takeRedrawRequest() stands first so that it is called even without a redraw check.
  if (rt_.stage().takeRedrawRequest() && check_) present(false);
}

// Updates the window's picture and compares it with a full redraw at every checkRedraw-th draw, or
// at once with `compareNow`. The first difference is kept in redrawError_, and from then on
// nothing more is drawn, so picture and message stay those of the first fault.
void Runner::present(bool compareNow) {
  if (!check_ || !redrawError_.empty()) return;
  auto& st = rt_.stage();
  check_->draw(st);
  drawnFrame_ = rt_.frames();
  ++draws_;
  // With checkRedraw at 10, draws 10, 20 and so on are compared. The divisor cannot be zero:
  // check_ is only made when checkRedraw is above 0.
  if (!compareNow && draws_ % static_cast<uint64_t>(opts_.checkRedraw) != 0) return;
  auto d = check_->compare(st);
  if (!d) return;
  std::error_code ec;
  // The pictures go to the shots folder, else to the system's temporary folder, else to /tmp. If
  // saving fails, the difference is still reported.
  std::string dir = opts_.shotsDir;
  if (dir.empty()) {
    auto tmp = std::filesystem::temp_directory_path(ec);
    dir = ec ? "/tmp" : tmp.string();
  }
  std::filesystem::create_directories(dir, ec);
  std::string stem = dir + "/redraw-frame" + std::to_string(rt_.frames());
  std::string window = stem + "-window.png", full = stem + "-full.png";
  bool saved = cairo_surface_write_to_png(check_->picture(), window.c_str()) == CAIRO_STATUS_SUCCESS &&
               cairo_surface_write_to_png(check_->reference(), full.c_str()) == CAIRO_STATUS_SUCCESS;
  std::vector<std::string> there;
  drawnIn(st, check_->base(), d->area, "", there);
  std::string drawn;
  // Names only the six topmost objects, which are at the end of the list: of nine, the text starts
  // with "3 more below".
  size_t from = there.size() > 6 ? there.size() - 6 : 0;
  for (size_t i = from; i < there.size(); ++i) drawn += (drawn.empty() ? "" : ", ") + there[i];
  if (from > 0) drawn = std::to_string(from) + " more below, " + drawn;
  redrawError_ = "redraw check: at frame " + std::to_string(rt_.frames()) +
                 " the window's picture differs from a full redraw in " + num(d->area.x) + "," +
                 num(d->area.y) + " " + num(d->area.width) + "x" + num(d->area.height) + " (" +
                 std::to_string(d->pixels) + " pixels, up to " + std::to_string(d->maxDelta) +
                 " apart in a channel); " +
                 (saved ? "the window's picture is " + window + ", the full redraw " + full
                        : "the pictures could not be saved in " + dir) +
                 "; drawn there now (topmost last): " + (drawn.empty() ? "nothing" : drawn);
}

bool Runner::step(const Command& c, std::string& error) {
  bool ok = runStep(c, error);
  // A redraw difference fails the command even when the command itself went well; if both failed,
  // both texts are given. Nothing here clears redrawError_, so each later step fails as well.
  if (!redrawError_.empty()) {
    error = ok || error.empty() ? redrawError_ : error + "; " + redrawError_;
    return false;
  }
  return ok;
}

bool Runner::waitUntil(const Command& c, std::string& error) {
  double deadline = rt_.now() + c.number;
  std::string found;
  // The condition is tested before the quit and the deadline. One that is true already takes no
  // time, and one that becomes true in the very frame that quits or reaches the deadline still
  // passes.
  while (!holds(c.cond, found)) {
    if (quitRequested()) {
      error = "the app quit while waiting; " + found;
      return false;
    }
    if (rt_.now() >= deadline) {
      error = "not true within " + num(c.number) + " ms; " + found;
      return false;
    }
    rt_.advanceFrames(1);
    frameShown();
    // `error` stays empty here; step() fills in the redraw text.
    if (!redrawError_.empty()) return false;
  }
  return true;
}

// tap, press, move and release at one target.
bool Runner::pointer(const Command& c, std::string& error) {
  using K = Command::Kind;
  // The point is worked out once, so the up of a tap lands where its down did, even if the press
  // moved or hid the target.
  auto p = point(c.a, error);
  if (!p) return false;
  auto& stage = rt_.stage();
  if (c.kind == K::Tap || c.kind == K::Press) {
    stage.pointerDown(p->x, p->y);
    redrawRequested();
  }
  if (c.kind == K::Move) {
    stage.pointerMove(p->x, p->y);
    redrawRequested();
  }
  if (c.kind == K::Tap || c.kind == K::Release) {
    stage.pointerUp(p->x, p->y);
    redrawRequested();
  }
  // A move keeps the pointer as it was, held or not; a tap or a release leaves it up.
  remember(*p, c.kind == K::Press || (c.kind == K::Move && pointerHeld_));
  return true;
}

bool Runner::drag(const Command& c, std::string& error) {
  // Both ends are fixed before the pointer goes down, so an end that moves along with the drag
  // does not shift the path.
  auto from = point(c.a, error);
  if (!from) return false;
  auto to = point(c.b, error);
  if (!to) return false;
  auto& stage = rt_.stage();
  stage.pointerDown(from->x, from->y);
  redrawRequested();
  // Eight moves, one frame apart: from x 100 to 180 they go to 110, 120 and so on, and the eighth
  // lands on the end itself. displayed() is used in place of frameShown() so that no repeated tap
  // breaks into the drag.
  for (int i = 1; i <= 8 && !quitRequested(); ++i) {
    rt_.advanceFrames(1);
    displayed();
    double f = i / 8.0;
    stage.pointerMove(from->x + (to->x - from->x) * f, from->y + (to->y - from->y) * f);
    redrawRequested();
  }
  if (!quitRequested()) stage.pointerUp(to->x, to->y);
  redrawRequested();
  remember(*to, false);
  return true;
}

void Runner::key(rt::Key k) {
  // A true result means the app dealt with the key itself, and the default action below is left
  // out.
  bool suppressed = rt_.app().keyDown(k);
  if (!suppressed) {
    // The device's default actions: Back closes the app, Home sends it away.
    if (k == rt::Key::Back) {
      rt_.app().quit();
    } else {
      rt_.app().deactivate();
    }
  }
  redrawRequested();
}

bool Runner::shot(const std::string& name, std::string& error) {
  // Without a folder the command still succeeds, so the same script can run with or without
  // pictures.
  if (opts_.shotsDir.empty()) {
    out() << "shot " << name << " skipped: no --shots folder\n";
    return true;
  }
  std::error_code ec;
  std::filesystem::create_directories(opts_.shotsDir, ec);
  std::string path = opts_.shotsDir + "/" + name + ".png";
  // Without the redraw check there is no window picture to keep, so the stage itself is written
  // out.
  if (!check_) return saveStagePng(rt_.stage(), path, error);
  // The window's picture, once it is known to match a full redraw.
  present(true);
  if (!redrawError_.empty()) return false;
  if (cairo_surface_write_to_png(check_->picture(), path.c_str()) != CAIRO_STATUS_SUCCESS) {
    error = "cannot write the screenshot " + path;
    return false;
  }
  return true;
}

bool Runner::runStep(const Command& c, std::string& error) {
  using K = Command::Kind;
  // After a quit there is nothing left to act on; the one command still allowed is an expectation
  // about the quit itself.
  if (quitRequested() && !(c.kind == K::Expect && c.cond.kind == Cond::Kind::Quit)) {
    error = "the app has quit";
    return false;
  }
  switch (c.kind) {
    case K::Seed:
    case K::Store:
      return true;  // applied before the root package loaded
    case K::Wait:
      advanceTo(rt_.now() + c.number);
      return true;
    case K::Frames:
      frames(static_cast<int>(c.number));
      return true;
    case K::WaitUntil:
      return waitUntil(c, error);
    case K::Tap:
    case K::Press:
    case K::Move:
    case K::Release:
      return pointer(c, error);
    case K::Drag:
      return drag(c, error);
    case K::Tapping:
      // Zero turns the repeated taps off. Until some pointer command has set a point, no taps are
      // sent.
      tapEveryMs_ = c.number;
      nextTapAt_ = rt_.now() + c.number;
      return true;
    case K::Key:
      key(c.key);
      return true;
    // The whole text goes to the app as one Change event, not letter by letter and not to a chosen
    // text field.
    case K::Type: {
      rt::Event typed;
      typed.type = rt::Ev::Change;
      typed.text = c.name;
      rt_.app().emit(typed);
      return true;
    }
    case K::Clock:
      // Does nothing when the runtime has no virtual clock.
      if (auto* clock = rt_.virtualClock()) clock->setLocalWall(c.wallMs);
      return true;
    case K::Background:
      rt_.app().deactivate();
      return true;
    case K::Foreground:
      rt_.app().activate();
      return true;
    case K::Shot:
      return shot(c.name, error);
    case K::Expect: {
      std::string found;
      if (holds(c.cond, found)) return true;
      error = found;
      return false;
    }
    case K::Log: {
      auto obj = resolve(c.path, error);
      if (!obj) return false;
      out() << describeObject(*obj, c.path.text);
      return true;
    }
  }
  return true;
}

bool Runner::run(const Script& s) {
  // The window draws the stage once before the first frame.
  present(false);
  bool ok = true;
  for (const Command& c : s.commands) {
    std::string error;
    if (step(c, error)) continue;
    failures_.push_back({c.line, c.text, error});
    ok = false;
    // A failed expectation is noted and the script goes on, so one run can report several. Any
    // other failure ends it, because the later commands would act on a state that was never
    // reached.
    if (c.kind != Command::Kind::Expect) break;
  }
  return ok;
}

std::string describeObject(const rt::DisplayObject& o, const std::string& path) {
  std::ostringstream s;
  // Scale and rotation are printed only when they differ from 1 and 0, to keep the line short.
  auto line = [](const rt::DisplayObject& d) {
    std::ostringstream l;
    l << d.kind() << " x=" << num(d.x()) << " y=" << num(d.y());
    if (d.scaleX() != 1 || d.scaleY() != 1) l << " scale=" << num(d.scaleX()) << "," << num(d.scaleY());
    if (d.rotation() != 0) l << " rotation=" << num(d.rotation());
    l << " alpha=" << num(d.alpha()) << " visible=" << (d.visible() ? "true" : "false");
    if (auto* c = dynamic_cast<const rt::Clip*>(&d)) {
      l << " frame " << c->currentFrame() << "/" << c->totalFrames();
      if (!c->currentLabel().empty()) l << " label " << describe(c->currentLabel());
      l << (c->isPlaying() ? " playing" : " stopped");
    }
    if (auto* t = dynamic_cast<const rt::TextField*>(&d)) l << " text " << describe(t->text());
    return l.str();
  };
  s << path << ": " << line(o) << "\n";
  // Left out when the object is hidden or draws nothing. Parents are not looked at, so bounds can
  // appear for an object inside a hidden one.
  if (auto b = visibleBounds(o)) {
    s << "  visible bounds on the stage: " << num(b->x) << "," << num(b->y) << " "
      << num(b->width) << "x" << num(b->height) << "\n";
  }
  auto fields = o.fieldNames();
  if (!fields.empty()) {
    s << "  fields:";
    for (auto& f : fields) {
      auto v = o.field(f);
      s << " " << f << "=" << (v ? describe(*v) : std::string("nothing"));
    }
    s << "\n";
  }
  // The same list that paths search, so a loader's content stands here too, as number 0.
  auto kids = pathChildren(o);
  s << "  children (" << kids.size() << ")" << (kids.empty() ? "" : ":") << "\n";
  for (size_t i = 0; i < kids.size(); ++i) {
    s << "    [" << i << "] " << label(*kids[i]) << ": " << line(*kids[i]) << "\n";
  }
  return s.str();
}

}  // namespace platform::play
