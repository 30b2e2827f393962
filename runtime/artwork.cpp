// Parses the JSON artwork of a package into immutable definitions. Any error rejects the
// whole file with one message naming the file, the symbol and the field.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <cstdlib>
#include <set>

#include <nlohmann/json.hpp>

#include "runtime/library.hpp"

namespace rt {

namespace {

using json = nlohmann::json;

struct Fail {
  std::string symbol, field, what;
};

[[noreturn]] void fail(const std::string& sym, const std::string& field, const std::string& what) {
  throw Fail{sym, field, what};
}

struct Ctx {
  std::string sym;
  std::string at;  // field path
};

double num(const json& j, const Ctx& c, const std::string& key) {
  if (!j.is_number()) fail(c.sym, c.at + key, "expected a number");
  return j.get<double>();
}

double numOr(const json& o, const char* key, double dflt, const Ctx& c) {
  auto it = o.find(key);
  if (it == o.end()) return dflt;
  return num(*it, c, std::string(c.at.empty() ? "" : ".") + key);
}

bool boolOr(const json& o, const char* key, bool dflt, const Ctx& c) {
  auto it = o.find(key);
  if (it == o.end()) return dflt;
  if (!it->is_boolean()) fail(c.sym, c.at + "." + key, "expected true or false");
  return it->get<bool>();
}

std::optional<bool> optBool(const json& o, const char* key, const Ctx& c) {
  if (!o.contains(key)) return std::nullopt;
  return boolOr(o, key, false, c);
}

std::string str(const json& j, const Ctx& c, const std::string& field) {
  if (!j.is_string()) fail(c.sym, field, "expected a text");
  return j.get<std::string>();
}

uint32_t color(const json& j, const Ctx& c, const std::string& field) {
  std::string s = str(j, c, field);
  if (s.size() != 7 || s[0] != '#' ||
      !std::all_of(s.begin() + 1, s.end(), [](unsigned char ch) { return std::isxdigit(ch); }))
    fail(c.sym, field, "expected a colour \"#RRGGBB\"");
  return static_cast<uint32_t>(std::strtoul(s.c_str() + 1, nullptr, 16));
}

std::vector<double> numbers(const json& j, const Ctx& c, const std::string& field, size_t n,
                            bool atLeast = false) {
  if (!j.is_array() || (atLeast ? j.size() < n : j.size() != n))
    fail(c.sym, field, "expected " + std::string(atLeast ? "at least " : "") + std::to_string(n) +
                           " numbers");
  std::vector<double> v;
  for (auto& e : j) {
    if (!e.is_number()) fail(c.sym, field, "expected numbers");
    v.push_back(e.get<double>());
  }
  return v;
}

// The small path language of "d": M, L, Q, C, Z with absolute coordinates.
void parseD(const std::string& d, Graphics& g, const Ctx& c, const std::string& field) {
  std::vector<double> args;
  char cmd = 0;
  bool open = false;  // a command is waiting for its numbers
  auto flush = [&] {
    size_t want = cmd == 'M' || cmd == 'L' ? 2 : cmd == 'Q' ? 4 : cmd == 'C' ? 6 : 0;
    if (args.size() != want)
      fail(c.sym, field, std::string("command ") + cmd + " takes " + std::to_string(want) + " numbers");
    switch (cmd) {
      case 'M': g.moveTo(args[0], args[1]); break;
      case 'L': g.lineTo(args[0], args[1]); break;
      case 'Q': g.curveTo(args[0], args[1], args[2], args[3]); break;
      case 'C': g.cubicCurveTo(args[0], args[1], args[2], args[3], args[4], args[5]); break;
      case 'Z': g.closePath(); break;
      default: fail(c.sym, field, std::string("unknown path command ") + cmd);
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
      if (open) flush();
      cmd = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
      open = true;
      ++pos;
      continue;
    }
    const char* start = d.c_str() + pos;
    char* end = nullptr;
    double v = std::strtod(start, &end);
    if (end == start) fail(c.sym, field, "bad number in path");
    if (cmd == 0 || cmd == 'Z') fail(c.sym, field, "numbers without a command");
    pos += static_cast<size_t>(end - start);
    args.push_back(v);
    open = true;
    size_t want = cmd == 'M' || cmd == 'L' ? 2 : cmd == 'Q' ? 4 : 6;
    if (args.size() == want) {
      flush();
      if (cmd == 'M') cmd = 'L';  // more pairs after a move draw lines
    }
  }
  if (open) flush();
}

void geometry(const json& p, Graphics& g, const Ctx& c, const std::string& field) {
  if (p.contains("rect")) {
    auto v = numbers(p["rect"], c, field + ".rect", 4);
    g.drawRect(v[0], v[1], v[2], v[3]);
  } else if (p.contains("roundRect")) {
    auto v = numbers(p["roundRect"], c, field + ".roundRect", 5);
    g.drawRoundRect(v[0], v[1], v[2], v[3], v[4]);
  } else if (p.contains("ellipse")) {
    auto v = numbers(p["ellipse"], c, field + ".ellipse", 4);
    g.drawEllipse(v[0], v[1], v[2], v[3]);
  } else if (p.contains("circle")) {
    auto v = numbers(p["circle"], c, field + ".circle", 3);
    g.drawCircle(v[0], v[1], v[2]);
  } else if (p.contains("poly") || p.contains("line")) {
    bool closed = p.contains("poly");
    const char* key = closed ? "poly" : "line";
    auto v = numbers(p[key], c, field + "." + key, 4, true);
    if (v.size() % 2) fail(c.sym, field + "." + key, "expected x, y pairs");
    g.moveTo(v[0], v[1]);
    for (size_t i = 2; i + 1 < v.size(); i += 2) g.lineTo(v[i], v[i + 1]);
    if (closed) g.closePath();
  } else if (p.contains("d")) {
    parseD(str(p["d"], c, field + ".d"), g, c, field + ".d");
  } else if (p.contains("parts")) {
    const json& parts = p["parts"];
    if (!parts.is_array()) fail(c.sym, field + ".parts", "expected a list");
    for (size_t i = 0; i < parts.size(); ++i) {
      if (!parts[i].is_object()) fail(c.sym, field + ".parts[" + std::to_string(i) + "]", "expected an object");
      geometry(parts[i], g, c, field + ".parts[" + std::to_string(i) + "]");
    }
  } else {
    fail(c.sym, field, "no geometry (rect, roundRect, ellipse, circle, poly, line, d or parts)");
  }
}

std::shared_ptr<const Graphics> shape(const json& j, const Ctx& c, const std::string& field) {
  if (!j.is_array()) fail(c.sym, field, "expected a list of paths");
  auto g = std::make_shared<Graphics>();
  for (size_t i = 0; i < j.size(); ++i) {
    std::string f = field + "[" + std::to_string(i) + "]";
    const json& p = j[i];
    if (!p.is_object()) fail(c.sym, f, "expected a path object");
    Ctx pc{c.sym, f};
    g->setEvenOdd(boolOr(p, "evenOdd", false, pc));
    if (p.contains("fill")) {
      g->beginFill(color(p["fill"], c, f + ".fill"), numOr(p, "fillAlpha", 1, pc));
    } else {
      g->endFill();
    }
    if (p.contains("stroke")) {
      g->lineStyle(numOr(p, "strokeWidth", 1, pc), color(p["stroke"], c, f + ".stroke"),
                   numOr(p, "strokeAlpha", 1, pc));
    } else {
      g->noLine();
    }
    geometry(p, *g, c, f);
  }
  g->endFill();
  g->noLine();
  return g;
}

void span(const json& o, int total, int& first, int& last, const Ctx& c, const std::string& field) {
  first = 1, last = total;
  auto it = o.find("frames");
  if (it == o.end()) return;
  if (it->is_number_integer()) {
    first = last = it->get<int>();
  } else if (it->is_array() && it->size() == 2 && (*it)[0].is_number_integer() &&
             (*it)[1].is_number_integer()) {
    first = (*it)[0].get<int>();
    last = (*it)[1].get<int>();
  } else {
    fail(c.sym, field + ".frames", "expected a frame or [first, last]");
  }
  if (first < 1 || last < first || last > total)
    fail(c.sym, field + ".frames",
         "span " + std::to_string(first) + ".." + std::to_string(last) + " outside 1.." +
             std::to_string(total));
}

PlacementDef item(const json& o, int total, int depth, const Ctx& c, const std::string& field) {
  if (!o.is_object()) fail(c.sym, field, "expected an item object");
  PlacementDef p;
  Ctx ic{c.sym, field};
  span(o, total, p.first, p.last, c, field);
  p.depth = depth;
  if (o.contains("name")) p.name = str(o["name"], c, field + ".name");
  p.x = numOr(o, "x", 0, ic);
  p.y = numOr(o, "y", 0, ic);
  double s = numOr(o, "scale", 1, ic);
  p.scaleX = numOr(o, "scaleX", s, ic);
  p.scaleY = numOr(o, "scaleY", s, ic);
  p.rotation = numOr(o, "rotation", 0, ic);
  p.alpha = numOr(o, "alpha", 1, ic);
  p.visible = boolOr(o, "visible", true, ic);
  p.buttonMode = optBool(o, "buttonMode", ic);
  p.mouseEnabled = optBool(o, "mouseEnabled", ic);
  p.mouseChildren = optBool(o, "mouseChildren", ic);
  if (o.contains("colorTransform")) {
    auto v = numbers(o["colorTransform"], c, field + ".colorTransform", 8);
    p.color = ColorTransform{v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]};
  }
  int kinds = int(o.contains("symbol")) + int(o.contains("shape")) + int(o.contains("text")) +
              int(o.contains("bitmap"));
  if (kinds != 1) fail(c.sym, field, "needs exactly one of symbol, shape, text, bitmap");
  if (o.contains("symbol")) {
    p.kind = PlacementDef::Instance;
    p.symbol = str(o["symbol"], c, field + ".symbol");
  } else if (o.contains("shape")) {
    p.kind = PlacementDef::Shape;
    p.graphics = shape(o["shape"], c, field + ".shape");
  } else if (o.contains("text")) {
    p.kind = PlacementDef::Text;
    p.text = str(o["text"], c, field + ".text");
    p.boxWidth = numOr(o, "width", 100, ic);
    p.boxHeight = numOr(o, "height", 30, ic);
    if (o.contains("font")) p.format.font = str(o["font"], c, field + ".font");
    p.format.size = numOr(o, "size", 24, ic);
    if (o.contains("textColor")) p.format.color = color(o["textColor"], c, field + ".textColor");
    p.format.bold = boolOr(o, "bold", false, ic);
    if (o.contains("align")) {
      std::string a = str(o["align"], c, field + ".align");
      if (a == "left") p.format.align = TextFormat::Left;
      else if (a == "center") p.format.align = TextFormat::Center;
      else if (a == "right") p.format.align = TextFormat::Right;
      else fail(c.sym, field + ".align", "expected left, center or right");
    }
  } else {
    p.kind = PlacementDef::Bitmap;
    p.symbol = str(o["bitmap"], c, field + ".bitmap");
  }
  if (o.contains("keys")) {
    const json& ks = o["keys"];
    if (!ks.is_array()) fail(c.sym, field + ".keys", "expected a list");
    TweenKey prev{p.first, p.x, p.y, p.scaleX, p.scaleY, p.rotation, p.alpha};
    for (size_t i = 0; i < ks.size(); ++i) {
      std::string kf = field + ".keys[" + std::to_string(i) + "]";
      const json& k = ks[i];
      if (!k.is_object() || !k.contains("frame") || !k["frame"].is_number_integer())
        fail(c.sym, kf, "expected an object with an integer frame");
      Ctx kc{c.sym, kf};
      TweenKey t = prev;
      t.frame = k["frame"].get<int>();
      if (t.frame <= prev.frame || t.frame > p.last)
        fail(c.sym, kf + ".frame", "keys must rise within the item's span");
      t.x = numOr(k, "x", prev.x, kc);
      t.y = numOr(k, "y", prev.y, kc);
      double ks2 = numOr(k, "scale", std::numeric_limits<double>::quiet_NaN(), kc);
      t.scaleX = numOr(k, "scaleX", std::isnan(ks2) ? prev.scaleX : ks2, kc);
      t.scaleY = numOr(k, "scaleY", std::isnan(ks2) ? prev.scaleY : ks2, kc);
      t.rotation = numOr(k, "rotation", prev.rotation, kc);
      t.alpha = numOr(k, "alpha", prev.alpha, kc);
      p.keys.push_back(t);
      prev = t;
    }
  }
  return p;
}

std::shared_ptr<ClipDef> symbol(const std::string& name, const json& s, std::string_view package) {
  Ctx c{name, ""};
  if (!s.is_object()) fail(name, "", "expected a symbol object");
  auto d = std::make_shared<ClipDef>();
  d->name = name;
  d->package = std::string(package);
  if (s.contains("frames")) {
    if (!s["frames"].is_number_integer() || s["frames"].get<int>() < 1)
      fail(name, "frames", "expected a whole number of frames, at least 1");
    d->totalFrames = s["frames"].get<int>();
  }
  d->buttonMode = boolOr(s, "buttonMode", false, c);
  d->mouseChildren = boolOr(s, "mouseChildren", true, c);
  if (s.contains("labels")) {
    if (!s["labels"].is_object()) fail(name, "labels", "expected label: frame pairs");
    for (auto& [l, f] : s["labels"].items()) {
      if (!f.is_number_integer() || f.get<int>() < 1 || f.get<int>() > d->totalFrames)
        fail(name, "labels." + l, "frame outside 1.." + std::to_string(d->totalFrames));
      d->labels.emplace_back(l, f.get<int>());
    }
    std::stable_sort(d->labels.begin(), d->labels.end(),
                     [](auto& a, auto& b) { return a.second < b.second; });
  }
  if (s.contains("sounds")) {
    const json& ss = s["sounds"];
    if (!ss.is_array()) fail(name, "sounds", "expected a list");
    for (size_t i = 0; i < ss.size(); ++i) {
      std::string f = "sounds[" + std::to_string(i) + "]";
      if (!ss[i].is_object() || !ss[i].contains("sound")) fail(name, f, "expected {sound, frames}");
      SoundSpan sp;
      sp.sound = str(ss[i]["sound"], c, f + ".sound");
      span(ss[i], d->totalFrames, sp.first, sp.last, c, f);
      d->sounds.push_back(sp);
    }
  }
  if (s.contains("layers")) {
    const json& ls = s["layers"];
    if (!ls.is_array()) fail(name, "layers", "expected a list of layers");
    int depth = 0;
    for (size_t li = 0; li < ls.size(); ++li) {
      std::string lf = "layers[" + std::to_string(li) + "]";
      if (!ls[li].is_array()) fail(name, lf, "expected a list of items");
      for (size_t ii = 0; ii < ls[li].size(); ++ii) {
        d->placements.push_back(item(ls[li][ii], d->totalFrames, depth++, c,
                                     lf + "[" + std::to_string(ii) + "]"));
      }
    }
  }
  return d;
}

}  // namespace

std::shared_ptr<const PackageDefs> parseArtwork(std::string_view text, std::string_view file,
                                                std::string_view package,
                                                const ResourceLookup& resource,
                                                std::string& error) {
  auto defs = std::make_shared<PackageDefs>();
  defs->file = std::string(file);
  try {
    json j = json::parse(text);
    if (!j.is_object()) fail("", "", "expected a JSON object at the top");
    if (j.contains("root")) defs->root = str(j["root"], {"", ""}, "root");
    if (j.contains("symbols")) {
      if (!j["symbols"].is_object()) fail("", "symbols", "expected name: symbol pairs");
      for (auto& [n, s] : j["symbols"].items()) defs->clips.push_back(symbol(n, s, package));
    }
    std::set<std::string> names;
    for (auto& c : defs->clips) names.insert(c->name);
    if (!defs->root.empty() && !names.count(defs->root))
      fail(defs->root, "root", "the root symbol is not defined");
    for (auto& c : defs->clips)
      for (auto& sp : c->sounds)
        if (!j.contains("sounds") || !j["sounds"].contains(sp.sound))
          fail(c->name, "sounds", "timeline sound \"" + sp.sound + "\" is not in the sound list");
    auto resources = [&](const char* key, auto add) {
      if (!j.contains(key)) return;
      if (!j[key].is_object()) fail("", key, "expected name: file pairs");
      for (auto& [n, f] : j[key].items()) {
        std::string res = str(f, {n, ""}, std::string(key) + "." + n);
        const uint8_t* data = nullptr;
        size_t size = 0;
        if (!resource || !resource(res, data, size))
          fail(n, std::string(key) + "." + n, "no embedded file \"" + res + "\"");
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
