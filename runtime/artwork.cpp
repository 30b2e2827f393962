// Parses the JSON artwork of a package into immutable definitions. Any error rejects the
// whole file with one message naming the file, the symbol and the field.
//
// An artwork file is outside input: its size, its nesting and how deep its symbols place
// one another are capped, and a symbol that contains itself is refused here, so that
// instantiating what was accepted always ends.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "runtime/library.hpp"

namespace rt {

namespace {

using json = nlohmann::json;

// Real artwork is a few hundred kilobytes, nests about ten levels deep and places symbols
// about five deep; the caps leave ample room above that.
constexpr size_t kMaxArtworkBytes = 16u << 20;
// A shape path's object sits at bracket level 8 (top, symbols, symbol, layers, layer, item, shape,
// path). Each level of parts adds two more, so the 16 allowed by kMaxPartsDepth, plus a final
// number list, reach 41. The parts cap is therefore met before this one and gives the more exact
// message.
constexpr int kMaxJsonDepth = 64;
constexpr int kMaxPartsDepth = 16;
constexpr int kMaxSymbolDepth = 32;
// Counts one object for the instance itself plus everything placed below it, so a few symbols that
// each place the next many times are stopped too.
constexpr uint64_t kMaxObjectsPerSymbol = 200000;

// A field path as a chain of links on the stack, spelled out only for the error message,
// so nesting costs no text.
struct At {
  // Points at the parent link without owning it, so the parent must outlive this one. A link kept
  // in a variable is built from a named link or a reference parameter, not from a temporary that
  // ends with its statement.
  const At* up = nullptr;
  std::string_view key;
  long index = -1;  // "[index]" when >= 0

  At operator()(std::string_view k) const { return At{this, k, -1}; }
  At operator[](size_t i) const { return At{this, {}, static_cast<long>(i)}; }

  // Follows the links up to the root, then writes them root first. The top link has neither key
  // nor index and adds nothing; a dot goes only before a key that follows something. The links
  // layers, 0, 2, keys, 1, frame give "layers[0][2].keys[1].frame".
  std::string text() const {
    std::vector<const At*> chain;
    for (const At* a = this; a; a = a->up) chain.push_back(a);
    std::string out;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      const At* a = *it;
      if (a->index >= 0) {
        out += "[" + std::to_string(a->index) + "]";
      } else if (!a->key.empty()) {
        if (!out.empty()) out += '.';
        out += a->key;
      }
    }
    return out;
  }
};

// Thrown by the helpers and caught in parseArtwork, which turns it into the one message. An empty
// symbol or field is left out of that message.
struct Fail {
  std::string symbol, field, what;
};

[[noreturn]] void fail(const std::string& sym, const At& at, const std::string& what) {
  // The path is turned into text before the throw, because the links live in stack frames that
  // unwinding destroys.
  throw Fail{sym, at.text(), what};
}

// Whole and fractional JSON numbers both pass. The limit is inclusive: 1e9 and -1e9 are accepted.
double num(const json& j, const std::string& sym, const At& at) {
  if (!j.is_number()) fail(sym, at, "expected a number");
  double v = j.get<double>();
  // Later arithmetic (tweens, bounds, casts to pixels) assumes ordinary numbers.
  if (!std::isfinite(v) || std::fabs(v) > 1e9) fail(sym, at, "number out of range");
  return v;
}

// The default stands in only for a missing key. A key that is present with null or a text is an
// error, not a default.
double numOr(const json& o, const char* key, double dflt, const std::string& sym, const At& at) {
  auto it = o.find(key);
  if (it == o.end()) return dflt;
  return num(*it, sym, at(key));
}

bool boolOr(const json& o, const char* key, bool dflt, const std::string& sym, const At& at) {
  auto it = o.find(key);
  if (it == o.end()) return dflt;
  if (!it->is_boolean()) fail(sym, at(key), "expected true or false");
  return it->get<bool>();
}

// Keeps "not stated" apart from false, so a placement that says nothing about a flag can be told
// from one that turns it off.
std::optional<bool> optBool(const json& o, const char* key, const std::string& sym, const At& at) {
  if (!o.contains(key)) return std::nullopt;
  return boolOr(o, key, false, sym, at);
}

std::string str(const json& j, const std::string& sym, const At& at) {
  if (!j.is_string()) fail(sym, at, "expected a text");
  return j.get<std::string>();
}

// A whole number that fits the frame arithmetic.
bool frameNumber(const json& j, int& out) {
  // A number written with a fraction, such as 2.0, is not a whole number here. `out` is written
  // only on success; span relies on this when it tries a single frame first and a pair second.
  if (!j.is_number_integer()) return false;
  auto v = j.get<int64_t>();
  // An unsigned value above the int64 range wraps when read as signed: 18446744073709551615 would
  // become -1 and pass the range test below. It is therefore tested as unsigned too.
  if (j.is_number_unsigned() && j.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max()))
    return false;
  // Half the int range leaves room to add two accepted frame numbers without overflow.
  if (v < std::numeric_limits<int>::min() / 2 || v > std::numeric_limits<int>::max() / 2) return false;
  out = static_cast<int>(v);
  return true;
}

uint32_t color(const json& j, const std::string& sym, const At& at) {
  std::string s = str(j, sym, at);
  // The length and digits are checked first because strtoul alone would accept spaces, a sign or a
  // short number. "#FF8000" gives 0xFF8000; the top byte stays 0, and fill and stroke opacity are
  // separate fields.
  if (s.size() != 7 || s[0] != '#' ||
      !std::all_of(s.begin() + 1, s.end(), [](unsigned char ch) { return std::isxdigit(ch); }))
    fail(sym, at, "expected a colour \"#RRGGBB\"");
  return static_cast<uint32_t>(std::strtoul(s.c_str() + 1, nullptr, 16));
}

// The list must hold exactly `n` numbers, or `n` and more with `atLeast`. Callers index the result
// up to n - 1 without checking again. An error names the list's field, not the element.
std::vector<double> numbers(const json& j, const std::string& sym, const At& at, size_t n,
                            bool atLeast = false) {
  if (!j.is_array() || (atLeast ? j.size() < n : j.size() != n))
    fail(sym, at, "expected " + std::string(atLeast ? "at least " : "") + std::to_string(n) +
                      " numbers");
  std::vector<double> v;
  v.reserve(j.size());
  for (auto& e : j) {
    if (!e.is_number()) fail(sym, at, "expected numbers");
    v.push_back(num(e, sym, at));
  }
  return v;
}

// The small path language of "d": M, L, Q, C, Z with absolute coordinates.
void parseD(const std::string& d, Graphics& g, const std::string& sym, const At& at) {
  std::vector<double> args;
  char cmd = 0;
  bool open = false;  // a command is waiting for its numbers
  // Draws the pending command and empties `args`. It runs when a command has its full count, when
  // the next letter arrives, or at the end of the text; the last two catch a command left short of
  // numbers. An unknown letter wants 0 numbers, so it reaches the default case if it has none and
  // fails the count test otherwise.
  auto flush = [&] {
    size_t want = cmd == 'M' || cmd == 'L' ? 2 : cmd == 'Q' ? 4 : cmd == 'C' ? 6 : 0;
    if (args.size() != want)
      fail(sym, at, std::string("command ") + cmd + " takes " + std::to_string(want) + " numbers");
    switch (cmd) {
      case 'M': g.moveTo(args[0], args[1]); break;
      case 'L': g.lineTo(args[0], args[1]); break;
      case 'Q': g.curveTo(args[0], args[1], args[2], args[3]); break;
      case 'C': g.cubicCurveTo(args[0], args[1], args[2], args[3], args[4], args[5]); break;
      case 'Z': g.closePath(); break;
      default: fail(sym, at, std::string("unknown path command ") + cmd);
    }
    args.clear();
    open = false;
  };
  size_t pos = 0;
  while (pos < d.size()) {
    char ch = d[pos];
    if (std::isspace(static_cast<unsigned char>(ch)) || ch == ',') {
      ++pos;
      continue;
    }
    if (std::isalpha(static_cast<unsigned char>(ch))) {
      // A command that already had its numbers was drawn in the number branch and cleared `open`,
      // so it is not drawn twice. Z takes no numbers and is drawn here or after the loop.
      if (open) flush();
      // Lower-case letters mean the same as capitals, so "l 5 5" draws to the absolute point 5, 5.
      cmd = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      open = true;
      ++pos;
      continue;
    }
    const char* start = d.c_str() + pos;
    char* end = nullptr;
    double v = std::strtod(start, &end);
    if (end == start) fail(sym, at, "bad number in path");
    if (cmd == 0 || cmd == 'Z') fail(sym, at, "numbers without a command");
    // The same limits as num(). Infinity can get this far: in "-inf" the sign keeps the letter
    // test from seeing a command, and strtod reads the whole word.
    if (!std::isfinite(v) || std::fabs(v) > 1e9) fail(sym, at, "number out of range");
    pos += static_cast<size_t>(end - start);
    args.push_back(v);
    open = true;
    size_t want = cmd == 'M' || cmd == 'L' ? 2 : cmd == 'Q' ? 4 : 6;
    if (args.size() == want) {
      flush();
      // The command stays in force after its numbers, so further groups repeat it, except that M
      // turns into L. "M0 0 10 0 10 10Z" gives a move to 0, 0, lines to 10, 0 and 10, 10, then a
      // close.
      if (cmd == 'M') cmd = 'L';  // more pairs after a move draw lines
    }
  }
  if (open) flush();
}

// Adds one path's outline to `g` under the style shape() has set. The first key found in the order
// tested decides, and the others are not read. `depth` counts the enclosing parts lists, starting
// at 0.
void geometry(const json& p, Graphics& g, const std::string& sym, const At& at, int depth) {
  if (p.contains("rect")) {
    auto v = numbers(p["rect"], sym, at("rect"), 4);
    g.drawRect(v[0], v[1], v[2], v[3]);
  } else if (p.contains("roundRect")) {
    auto v = numbers(p["roundRect"], sym, at("roundRect"), 5);
    g.drawRoundRect(v[0], v[1], v[2], v[3], v[4]);
  } else if (p.contains("ellipse")) {
    auto v = numbers(p["ellipse"], sym, at("ellipse"), 4);
    g.drawEllipse(v[0], v[1], v[2], v[3]);
  } else if (p.contains("circle")) {
    auto v = numbers(p["circle"], sym, at("circle"), 3);
    g.drawCircle(v[0], v[1], v[2]);
  } else if (p.contains("poly") || p.contains("line")) {
    bool closed = p.contains("poly");
    const char* key = closed ? "poly" : "line";
    auto v = numbers(p[key], sym, at(key), 4, true);
    // At least two points are required, and an odd count would leave an x without its y.
    if (v.size() % 2) fail(sym, at(key), "expected x, y pairs");
    g.moveTo(v[0], v[1]);
    for (size_t i = 2; i + 1 < v.size(); i += 2) g.lineTo(v[i], v[i + 1]);
    if (closed) g.closePath();
  } else if (p.contains("d")) {
    parseD(str(p["d"], sym, at("d")), g, sym, at("d"));
  } else if (p.contains("parts")) {
    const json& parts = p["parts"];
    const At partsAt = at("parts");
    if (!parts.is_array()) fail(sym, partsAt, "expected a list");
    if (depth >= kMaxPartsDepth)
      fail(sym, partsAt, "parts nest deeper than " + std::to_string(kMaxPartsDepth) + " levels");
    for (size_t i = 0; i < parts.size(); ++i) {
      if (!parts[i].is_object()) fail(sym, partsAt[i], "expected an object");
      // Parts draw into the same Graphics, so all of them share the fill, stroke and fill rule of
      // the path that holds them. A part's own style fields are not read.
      geometry(parts[i], g, sym, partsAt[i], depth + 1);
    }
  } else {
    fail(sym, at, "no geometry (rect, roundRect, ellipse, circle, poly, line, d or parts)");
  }
}

std::shared_ptr<const Graphics> shape(const json& j, const std::string& sym, const At& at) {
  if (!j.is_array()) fail(sym, at, "expected a list of paths");
  auto g = std::make_shared<Graphics>();
  for (size_t i = 0; i < j.size(); ++i) {
    const At f = at[i];
    const json& p = j[i];
    if (!p.is_object()) fail(sym, f, "expected a path object");
    // Fill rule, fill and stroke are set or cleared for every path, since they live in the one
    // Graphics and would otherwise carry over from the path before.
    g->setEvenOdd(boolOr(p, "evenOdd", false, sym, f));
    if (p.contains("fill")) {
      g->beginFill(color(p["fill"], sym, f("fill")), numOr(p, "fillAlpha", 1, sym, f));
    } else {
      g->endFill();
    }
    if (p.contains("stroke")) {
      g->lineStyle(numOr(p, "strokeWidth", 1, sym, f), color(p["stroke"], sym, f("stroke")),
                   numOr(p, "strokeAlpha", 1, sym, f));
    } else {
      g->noLine();
    }
    geometry(p, *g, sym, f, 0);
  }
  g->endFill();
  g->noLine();
  return g;
}

// Reads "frames" as an inclusive span counted from 1: 5 means 5..5, [3, 8] means 3..8, and no key
// means the whole timeline. With 10 frames in total, [3, 12] is refused, not cut short.
void span(const json& o, int total, int& first, int& last, const std::string& sym, const At& at) {
  first = 1, last = total;
  auto it = o.find("frames");
  if (it == o.end()) return;
  if (frameNumber(*it, first)) {
    last = first;
  } else if (!(it->is_array() && it->size() == 2 && frameNumber((*it)[0], first) &&
               frameNumber((*it)[1], last))) {
    fail(sym, at("frames"), "expected a frame or [first, last]");
  }
  if (first < 1 || last < first || last > total)
    fail(sym, at("frames"),
         "span " + std::to_string(first) + ".." + std::to_string(last) + " outside 1.." +
             std::to_string(total));
}

// Where an item stands and how it shows: position, scale, rotation, alpha, flags.
void placement(const json& o, PlacementDef& p, const std::string& sym, const At& at) {
  if (o.contains("name")) p.name = str(o["name"], sym, at("name"));
  p.x = numOr(o, "x", 0, sym, at);
  p.y = numOr(o, "y", 0, sym, at);
  // "scale" serves as the default for both axes, and a named axis overrides it: scale 2 with
  // scaleX 3 gives 3 across and 2 down.
  double s = numOr(o, "scale", 1, sym, at);
  p.scaleX = numOr(o, "scaleX", s, sym, at);
  p.scaleY = numOr(o, "scaleY", s, sym, at);
  p.rotation = numOr(o, "rotation", 0, sym, at);
  p.alpha = numOr(o, "alpha", 1, sym, at);
  p.visible = boolOr(o, "visible", true, sym, at);
  p.buttonMode = optBool(o, "buttonMode", sym, at);
  p.mouseEnabled = optBool(o, "mouseEnabled", sym, at);
  p.mouseChildren = optBool(o, "mouseChildren", sym, at);
  if (o.contains("colorTransform")) {
    auto v = numbers(o["colorTransform"], sym, at("colorTransform"), 8);
    p.color = ColorTransform{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
  }
}

void textItem(const json& o, PlacementDef& p, const std::string& sym, const At& at) {
  p.kind = PlacementDef::Text;
  p.text = str(o["text"], sym, at("text"));
  // The limit counts bytes of the string, so text beyond plain ASCII reaches it with fewer
  // characters.
  if (p.text.size() > kMaxTextBytes)
    fail(sym, at("text"), "a text longer than " + std::to_string(kMaxTextBytes) + " bytes");
  p.boxWidth = numOr(o, "width", 100, sym, at);
  p.boxHeight = numOr(o, "height", 30, sym, at);
  if (o.contains("font")) p.format.font = str(o["font"], sym, at("font"));
  p.format.size = numOr(o, "size", 24, sym, at);
  if (o.contains("textColor")) p.format.color = color(o["textColor"], sym, at("textColor"));
  p.format.bold = boolOr(o, "bold", false, sym, at);
  if (o.contains("align")) {
    std::string a = str(o["align"], sym, at("align"));
    if (a == "left") p.format.align = TextFormat::Left;
    else if (a == "center") p.format.align = TextFormat::Center;
    else if (a == "right") p.format.align = TextFormat::Right;
    else fail(sym, at("align"), "expected left, center or right");
  }
}

// What the item is: exactly one of a symbol instance, a shape, a text or a bitmap.
void content(const json& o, PlacementDef& p, const std::string& sym, const At& at) {
  int kinds = int(o.contains("symbol")) + int(o.contains("shape")) + int(o.contains("text")) +
              int(o.contains("bitmap"));
  if (kinds != 1) fail(sym, at, "needs exactly one of symbol, shape, text, bitmap");
  if (o.contains("symbol")) {
    p.kind = PlacementDef::Instance;
    // A name that this file does not define is accepted here; checkNesting counts it as a single
    // object.
    p.symbol = str(o["symbol"], sym, at("symbol"));
  } else if (o.contains("shape")) {
    p.kind = PlacementDef::Shape;
    p.graphics = shape(o["shape"], sym, at("shape"));
  } else if (o.contains("text")) {
    textItem(o, p, sym, at);
  } else {
    p.kind = PlacementDef::Bitmap;
    // Bitmaps share the `symbol` field with instances, so `kind` must be looked at before the name
    // is searched for anywhere.
    p.symbol = str(o["bitmap"], sym, at("bitmap"));
  }
}

// Motion keys: each one starts from the one before it, so a key names only what changes.
void tweenKeys(const json& ks, PlacementDef& p, const std::string& sym, const At& keysAt) {
  if (!ks.is_array()) fail(sym, keysAt, "expected a list");
  // The item's own placement acts as the key at its first frame, which is why span() and
  // placement() must have filled `p` already. It is not stored in `keys`.
  TweenKey prev{p.first, p.x, p.y, p.scaleX, p.scaleY, p.rotation, p.alpha};
  for (size_t i = 0; i < ks.size(); ++i) {
    const At kf = keysAt[i];
    const json& k = ks[i];
    TweenKey t = prev;
    if (!k.is_object() || !k.contains("frame") || !frameNumber(k["frame"], t.frame))
      fail(sym, kf, "expected an object with an integer frame");
    // The rise is strict, counted from the item's first frame: for an item on 5..20, a key at 5 is
    // refused, 6 to 20 are allowed, and two keys may not share a frame.
    if (t.frame <= prev.frame || t.frame > p.last)
      fail(sym, kf("frame"), "keys must rise within the item's span");
    t.x = numOr(k, "x", prev.x, sym, kf);
    t.y = numOr(k, "y", prev.y, sym, kf);
    // NaN marks a missing "scale"; num() rejects anything not finite, so the file cannot supply
    // it. With scaleX 1 and scaleY 2 before, a key with only scaleX 3 gives 3 and 2, and one with
    // only scale 4 gives 4 and 4.
    double scale = numOr(k, "scale", std::numeric_limits<double>::quiet_NaN(), sym, kf);
    t.scaleX = numOr(k, "scaleX", std::isnan(scale) ? prev.scaleX : scale, sym, kf);
    t.scaleY = numOr(k, "scaleY", std::isnan(scale) ? prev.scaleY : scale, sym, kf);
    t.rotation = numOr(k, "rotation", prev.rotation, sym, kf);
    t.alpha = numOr(k, "alpha", prev.alpha, sym, kf);
    p.keys.push_back(t);
    prev = t;
  }
}

PlacementDef item(const json& o, int total, int depth, const std::string& sym, const At& at) {
  if (!o.is_object()) fail(sym, at, "expected an item object");
  PlacementDef p;
  span(o, total, p.first, p.last, sym, at);
  p.depth = depth;
  placement(o, p, sym, at);
  content(o, p, sym, at);
  if (o.contains("keys")) tweenKeys(o["keys"], p, sym, at("keys"));
  return p;
}

std::shared_ptr<ClipDef> symbol(const std::string& name, const json& s, std::string_view package) {
  const At top;
  if (!s.is_object()) fail(name, top, "expected a symbol object");
  auto d = std::make_shared<ClipDef>();
  d->name = name;
  d->package = std::string(package);
  // The frame count comes first because labels, sounds and items below are all checked against it.
  if (s.contains("frames")) {
    int n = 0;
    if (!frameNumber(s["frames"], n) || n < 1)
      fail(name, top("frames"), "expected a whole number of frames, at least 1");
    d->totalFrames = n;
  }
  d->buttonMode = boolOr(s, "buttonMode", false, name, top);
  d->mouseChildren = boolOr(s, "mouseChildren", true, name, top);
  if (s.contains("labels")) {
    const At labelsAt = top("labels");
    if (!s["labels"].is_object()) fail(name, labelsAt, "expected label: frame pairs");
    for (auto& [l, f] : s["labels"].items()) {
      int frame = 0;
      if (!frameNumber(f, frame) || frame < 1 || frame > d->totalFrames)
        fail(name, labelsAt(l), "frame outside 1.." + std::to_string(d->totalFrames));
      d->labels.emplace_back(l, frame);
    }
    // The JSON library hands out object members in name order, so labels are put in frame order
    // here. Labels on the same frame keep their name order.
    std::stable_sort(d->labels.begin(), d->labels.end(),
                     [](auto& a, auto& b) { return a.second < b.second; });
  }
  if (s.contains("sounds")) {
    const json& ss = s["sounds"];
    const At soundsAt = top("sounds");
    if (!ss.is_array()) fail(name, soundsAt, "expected a list");
    for (size_t i = 0; i < ss.size(); ++i) {
      const At f = soundsAt[i];
      if (!ss[i].is_object() || !ss[i].contains("sound")) fail(name, f, "expected {sound, frames}");
      SoundSpan sp;
      sp.sound = str(ss[i]["sound"], name, f("sound"));
      // Sound spans follow the same rule as items. Whether the sound exists is checked in
      // parseArtwork, which sees the whole file.
      span(ss[i], d->totalFrames, sp.first, sp.last, name, f);
      d->sounds.push_back(sp);
    }
  }
  if (s.contains("layers")) {
    const json& ls = s["layers"];
    const At layersAt = top("layers");
    if (!ls.is_array()) fail(name, layersAt, "expected a list of layers");
    // One counter runs through all layers, so no two items of a symbol share a depth: layers [[a,
    // b], [c]] give 0, 1 and 2.
    int depth = 0;
    for (size_t li = 0; li < ls.size(); ++li) {
      const At lf = layersAt[li];
      if (!ls[li].is_array()) fail(name, lf, "expected a list of items");
      for (size_t ii = 0; ii < ls[li].size(); ++ii)
        d->placements.push_back(item(ls[li][ii], d->totalFrames, depth++, name, lf[ii]));
    }
  }
  return d;
}

// Nesting depth of the JSON text, found before parsing so that no later step walks an
// unbounded tree.
bool jsonDepthWithin(std::string_view text, int cap) {
  // Brackets inside strings are skipped, with escaped quotes honoured. A surplus closing bracket
  // lowers the count, but the parser refuses such text at that bracket.
  int depth = 0;
  bool inString = false, escaped = false;
  for (char ch : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (ch == '\\') escaped = true;
      else if (ch == '"') inString = false;
    } else if (ch == '"') {
      inString = true;
    } else if (ch == '[' || ch == '{') {
      if (++depth > cap) return false;
    } else if (ch == ']' || ch == '}') {
      --depth;
    }
  }
  return true;
}

// Walks the symbols that place one another within this file. A symbol reached again while
// it is still being walked contains itself: the file is refused, naming the cycle. The
// same walk bounds how deep symbols nest and how many objects one instance can build.
void checkNesting(const std::vector<std::shared_ptr<ClipDef>>& clips) {
  // The keys are views of the clips' own names, which stay in place while `clips` is alive. Names
  // not found here add no edge to walk.
  std::map<std::string_view, size_t> index;
  for (size_t i = 0; i < clips.size(); ++i) index.emplace(clips[i]->name, i);
  std::vector<std::vector<size_t>> kids(clips.size());
  for (size_t i = 0; i < clips.size(); ++i)
    for (const auto& p : clips[i]->placements)
      if (p.kind == PlacementDef::Instance)
        if (auto it = index.find(p.symbol); it != index.end()) kids[i].push_back(it->second);

  // Walking means the symbol is on the stack now, Done that its depth and object count are final.
  // Each symbol is pushed once, however often it is placed.
  enum : uint8_t { Fresh, Walking, Done };
  std::vector<uint8_t> state(clips.size(), Fresh);
  std::vector<int> depth(clips.size(), 0);
  std::vector<uint64_t> objects(clips.size(), 0);
  struct Frame {
    size_t sym, next;
  };
  std::vector<Frame> stack;  // explicit, so a long chain of symbols cannot exhaust the stack
  for (size_t start = 0; start < clips.size(); ++start) {
    if (state[start] != Fresh) continue;
    stack.push_back({start, 0});
    state[start] = Walking;
    while (!stack.empty()) {
      Frame& f = stack.back();
      if (f.next < kids[f.sym].size()) {
        size_t k = kids[f.sym][f.next++];
        if (state[k] == Walking) {
          std::string cycle;
          // A Walking symbol is on the stack, so this search ends. It drops the symbols that
          // merely led to the loop: C placing A, A placing B and B placing A reads "A -> B -> A".
          size_t from = 0;
          while (stack[from].sym != k) ++from;
          for (size_t i = from; i < stack.size(); ++i) cycle += clips[stack[i].sym]->name + " -> ";
          cycle += clips[k]->name;
          fail(clips[k]->name, At{}, "the symbol contains itself: " + cycle);
        }
        if (state[k] == Fresh) {
          state[k] = Walking;
          // The push may move the stack's storage and leave `f` dangling, so the loop starts over
          // without touching it again.
          stack.push_back({k, 0});
        }
        continue;
      }
      // All children done: this symbol's depth and object count.
      size_t s = f.sym;
      int d = 1;
      uint64_t n = 1;
      // Every child is Done by now, so its values can be read. A symbol that places no other
      // symbol of this file has depth 1.
      for (size_t k : kids[s]) d = std::max(d, depth[k] + 1);
      for (const auto& p : clips[s]->placements) {
        auto it = p.kind == PlacementDef::Instance ? index.find(p.symbol) : index.end();
        // Each placement counts, including repeats of one symbol. If B holds 3 shapes it counts 4,
        // and A placing B twice counts 1 + 4 + 4 = 9.
        n += it == index.end() ? 1 : objects[it->second];
        // Stopping one above the limit keeps the sum from overflowing and still lets the test
        // below see the excess.
        n = std::min(n, kMaxObjectsPerSymbol + 1);
      }
      if (d > kMaxSymbolDepth)
        fail(clips[s]->name, At{},
             "symbols nest deeper than " + std::to_string(kMaxSymbolDepth) + " levels");
      if (n > kMaxObjectsPerSymbol)
        fail(clips[s]->name, At{},
             "an instance would build more than " + std::to_string(kMaxObjectsPerSymbol) +
                 " objects");
      depth[s] = d;
      objects[s] = n;
      state[s] = Done;
      stack.pop_back();
    }
  }
}

}  // namespace

// Returns the definitions, or null with `error` set; on success `error` is left untouched. Symbols
// are read and checked first, then sound and bitmap files are looked up through `resource`.
std::shared_ptr<const PackageDefs> parseArtwork(std::string_view text, std::string_view file,
                                                std::string_view package,
                                                const ResourceLookup& resource,
                                                std::string& error) {
  auto defs = std::make_shared<PackageDefs>();
  defs->file = std::string(file);
  const At top;
  try {
    // Size, then depth, then parsing: each test bounds the work of the next.
    if (text.size() > kMaxArtworkBytes)
      fail("", top, "the file is larger than " + std::to_string(kMaxArtworkBytes >> 20) + " MiB");
    if (!jsonDepthWithin(text, kMaxJsonDepth))
      fail("", top, "nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    json j = json::parse(text);
    if (!j.is_object()) fail("", top, "expected a JSON object at the top");
    if (j.contains("root")) defs->root = str(j["root"], "", top("root"));
    std::vector<std::shared_ptr<ClipDef>> clips;
    if (j.contains("symbols")) {
      if (!j["symbols"].is_object()) fail("", top("symbols"), "expected name: symbol pairs");
      for (auto& [n, s] : j["symbols"].items()) clips.push_back(symbol(n, s, package));
    }
    checkNesting(clips);
    defs->clips.assign(clips.begin(), clips.end());
    std::set<std::string> names;
    for (auto& c : defs->clips) names.insert(c->name);
    // A file without a root, or with an empty one, is accepted.
    if (!defs->root.empty() && !names.count(defs->root))
      fail(defs->root, top("root"), "the root symbol is not defined");
    for (auto& c : defs->clips)
      for (auto& sp : c->sounds)
        if (!j.contains("sounds") || !j["sounds"].is_object() || !j["sounds"].contains(sp.sound))
          fail(c->name, top("sounds"), "timeline sound \"" + sp.sound + "\" is not in the sound list");
    auto resources = [&](const char* key, auto add) {
      if (!j.contains(key)) return;
      if (!j[key].is_object()) fail("", top(key), "expected name: file pairs");
      for (auto& [n, f] : j[key].items()) {
        const At keyAt = top(key);
        std::string res = str(f, n, keyAt(n));
        const uint8_t* data = nullptr;
        size_t size = 0;
        // An empty lookup counts as a file not found, so artwork that lists any sound or bitmap
        // needs a lookup to be accepted.
        if (!resource || !resource(res, data, size))
          fail(n, keyAt(n), "no embedded file \"" + res + "\"");
        add(n, data, size);
      }
    };
    resources("sounds", [&](const std::string& n, const uint8_t* data, size_t size) {
      defs->sounds.push_back(SoundData::fromBytes(n, std::string(package), data, size, false));
    });
    resources("bitmaps", [&](const std::string& n, const uint8_t* data, size_t size) {
      auto bmp = decodeImage(data, size);
      if (!bmp) bmp = BitmapData::create(1, 1, 0);  // no decoder here: an empty picture
      defs->bitmaps[n] = bmp;
    });
  } catch (const Fail& f) {
    // A full message looks like: hero.json: symbol "arm": field "layers[0][2].x": number out of
    // range. The definitions built so far are dropped.
    error = std::string(file) + ": ";
    if (!f.symbol.empty()) error += "symbol \"" + f.symbol + "\": ";
    if (!f.field.empty()) error += "field \"" + f.field + "\": ";
    error += f.what;
    return nullptr;
  } catch (const json::exception& e) {
    error = std::string(file) + ": not valid JSON: " + e.what();
    return nullptr;
  }
  return defs;
}

}  // namespace rt
