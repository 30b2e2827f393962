// The play-script parser. Every line is checked before anything runs, so a typo on the
// last line never wastes a long run.
#include "platform/play_script.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <filesystem>

#include "platform/posix_files.hpp"
#include "runtime/store.hpp"
#include "runtime/time.hpp"

namespace platform::play {

namespace {

// Nested filters (a filter whose value is a path with a filter...) are read recursively.
constexpr int kMaxFilterDepth = 8;
// A script that waits longer than a day of virtual time has a typo, not a plan.
constexpr double kMaxWaitMs = 24.0 * 3600 * 1000;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The result is a view into the same characters, so it lives only as long as the caller's text.
// All-whitespace input gives an empty view.
std::string_view trim(std::string_view s) {
  while (!s.empty() && isSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && isSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool isIdentifier(std::string_view s) {
  // The cast matters because passing a negative char to the cctype functions is undefined
  // behaviour, and bytes above 127 can be negative.
  if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_')) return false;
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
  }
  return true;
}

// Store names and screenshot names become file names: keep them plain.
bool isPlainFileName(std::string_view s) {
  // Refusing a leading dot rules out "." and ".." as well as hidden files. A slash is not in the
  // accepted set below, so a name can't step into another folder.
  if (s.empty() || s[0] == '.') return false;
  for (char c : s) {
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) {
      return false;
    }
  }
  return true;
}

}  // namespace

// At most one folder level is accepted. "a/b" checks "a" and "b", while "a/b/c" splits at the
// first slash and fails because "b/c" still holds one.
bool isStoreName(std::string_view s) {
  size_t slash = s.find('/');
  if (slash == std::string_view::npos) return isPlainFileName(s);
  return isPlainFileName(s.substr(0, slash)) && isPlainFileName(s.substr(slash + 1));
}

// With dataDir "d", the store "a/b" gives {"d/a", "b"} and plain "b" gives {"d", "b"}. Nothing is
// validated here; preset names have already passed isStoreName in parseStore.
std::pair<std::string, std::string> storeLocation(const std::string& dataDir, const std::string& store) {
  size_t slash = store.find('/');
  if (slash == std::string::npos) return {dataDir, store};
  return {dataDir + "/" + store.substr(0, slash), store.substr(slash + 1)};
}

// Turns "YYYY-MM-DD HH:MM" into milliseconds since 1970-01-01 00:00, reading the time as written
// with no zone applied. "1970-01-02 00:01" gives 86400000 + 60000 = 86460000.
std::optional<double> parseWallTime(std::string_view t) {
  int y, mo, d, h, mi;
  auto num = [&](size_t at, size_t len, int& v) {
    if (at + len > t.size()) return false;
    // from_chars stops at the first character it can't use and still reports success, so the end
    // pointer must also match or a field like "1x" would pass as 1.
    auto [p, ec] = std::from_chars(t.data() + at, t.data() + at + len, v);
    return ec == std::errc() && p == t.data() + at + len;
  };
  // The length test has to come first: it makes the fixed indexes valid. The num calls likewise
  // must precede the range tests, since they fill the variables being compared.
  if (t.size() != 16 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' || !num(0, 4, y) ||
      !num(5, 2, mo) || !num(8, 2, d) || !num(11, 2, h) || !num(14, 2, mi) || mo < 1 || mo > 12 ||
      d < 1 || d > 31 || h > 23 || mi > 59)
    return std::nullopt;
  // Days from the civil date.
  y -= mo <= 2;
  // January and February now count towards the previous year, so years start in March and a leap
  // day falls at the very end. An era is 400 years, or 146097 days. The y - 399 makes the division
  // round down for negative years.
  int era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = static_cast<unsigned>(y - era * 400);
  // (153 * m + 2) / 5 is the number of days before month m counted from March: 0, 31, 61 and so
  // on. For 1970-01-01, y is 1969, era 4, yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 -
  // 719468 is 0, the epoch.
  unsigned doy = (153 * (mo + (mo > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  double days = double(era) * 146097 + double(doe) - 719468;
  return days * 86400000.0 + h * 3600000.0 + mi * 60000.0;
}

namespace {

// Words of a line. Whitespace separates words except inside quotes and brackets; a `#` at
// the start of a word begins a comment (so a URL fragment stays part of its word).
bool splitWords(std::string_view line, std::vector<std::string>& words, std::string& err) {
  size_t i = 0, n = line.size();
  while (i < n) {
    while (i < n && isSpace(line[i])) ++i;
    // Checked only where a word would start, so a `#` later in a word is an ordinary character.
    if (i >= n || line[i] == '#') break;
    std::string w;
    int depth = 0;
    bool quoted = false;
    while (i < n) {
      char c = line[i];
      if (quoted) {
        w += c;
        // The backslash and the character after it are both kept as written. This only stops an
        // escaped quote from ending the text; unquote does the decoding later.
        if (c == '\\' && i + 1 < n) {
          w += line[++i];
        } else if (c == '"') {
          quoted = false;
        }
        ++i;
        continue;
      }
      if (c == '"') {
        quoted = true;
      } else if (c == '[') {
        // Eight open brackets are allowed and the ninth fails. This also bounds the recursion from
        // parseSegment through parseOperand and parsePropRef back to parseSegment.
        if (++depth > kMaxFilterDepth) {
          err = "filters nested too deep";
          return false;
        }
      } else if (c == ']') {
        if (depth == 0) {
          err = "']' without '['";
          return false;
        }
        --depth;
      } else if (isSpace(c) && depth == 0) {
        // The separator is left unread for the outer loop to skip. Inside brackets it is kept, so
        // `a[b = 1].c` stays one word.
        break;
      }
      w += c;
      ++i;
    }
    // Tested before the brackets because an open quote swallows any later ']'. For `a[b="x]` both
    // conditions hold, and the quote is the real cause.
    if (quoted) {
      err = "unterminated quote";
      return false;
    }
    if (depth > 0) {
      err = "'[' without ']'";
      return false;
    }
    words.push_back(std::move(w));
  }
  return true;
}

// A word that is exactly one quoted text.
bool unquote(std::string_view w, std::string& out) {
  // A word that doesn't start with a quote returns before `out` is touched. Later failures can
  // leave partial text in it.
  if (w.size() < 2 || w.front() != '"') return false;
  out.clear();
  for (size_t i = 1; i < w.size(); ++i) {
    char c = w[i];
    if (c == '\\' && i + 1 < w.size()) {
      char e = w[++i];
      out += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'b' ? '\b' : e;
    } else if (c == '"') {
      // The first unescaped quote must be the last character, so `"a"b` is refused.
      return i + 1 == w.size();
    } else {
      out += c;
    }
  }
  return false;
}

// from_chars doesn't accept a leading plus, so it is removed first. It does accept "inf" and
// "nan", which the isfinite test turns away. `v` may have been written even when the result is
// false, as with "5x".
bool parseNumber(std::string_view w, double& v) {
  if (w.empty()) return false;
  if (w.front() == '+') w.remove_prefix(1);
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  return ec == std::errc() && p == w.data() + w.size() && std::isfinite(v);
}

// The whole word must be consumed, so "1.5" fails at the dot. A value too large for Int fails
// through `ec` instead of wrapping.
template <class Int>
bool parseInt(std::string_view w, Int& v) {
  if (w.empty()) return false;
  auto [p, ec] = std::from_chars(w.data(), w.data() + w.size(), v);
  return ec == std::errc() && p == w.data() + w.size();
}

std::string quoteWord(std::string_view w) { return "'" + std::string(w) + "'"; }

// Splits at dots outside brackets and quotes.
std::vector<std::string> splitDots(std::string_view w) {
  // Starting with one empty part means back() is always valid. An empty word gives one empty part
  // and "a..b" gives an empty middle part, which parseSegment then rejects.
  std::vector<std::string> parts(1);
  int depth = 0;
  bool quoted = false;
  for (size_t i = 0; i < w.size(); ++i) {
    char c = w[i];
    if (quoted) {
      if (c == '\\' && i + 1 < w.size()) {
        // The backslash is added here and the escaped character by the shared append below.
        // Everything but the separating dots is preserved, and parsePropRef counts on that when it
        // computes lengths.
        parts.back() += c;
        c = w[++i];
      } else if (c == '"') {
        quoted = false;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == '[') {
      ++depth;
    } else if (c == ']') {
      --depth;
    } else if (c == '.' && depth == 0) {
      parts.emplace_back();
      continue;
    }
    parts.back() += c;
  }
  return parts;
}

// Declared early because the grammar is circular: a segment's filter holds an operand, an operand
// may be a property reference, and its path is made of segments.
bool parseOperand(std::string_view w, Operand& out, std::string& err);
bool parsePropRef(std::string_view w, PropRef& out, std::string& err);

// Reads NAME or NAME[PROP=VALUE]. `s` is the one segment being read; `whole` is the full path and
// is used only in messages.
bool parseSegment(std::string_view s, std::string_view whole, Segment& seg, std::string& err) {
  size_t open = s.find('[');
  seg.text = std::string(s);
  // Without a bracket `open` is npos, and substr then takes the entire segment.
  seg.pattern = std::string(s.substr(0, open));
  if (seg.pattern.empty()) {
    err = "empty name in " + quoteWord(whole);
    return false;
  }
  for (char c : seg.pattern) {
    if (c == ']' || c == '"' || c == '=' || c == '#') {
      err = quoteWord(seg.pattern) + " is not an instance name";
      return false;
    }
  }
  if (open == std::string_view::npos) return true;
  // Text after the filter, as in `a[b=1]c`, is refused here. `s` can't be empty because its
  // pattern wasn't.
  if (s.back() != ']') {
    err = "the filter must end its segment in " + quoteWord(whole);
    return false;
  }
  // Drops the name and both brackets. For `row[id=3]`, open is 3 and the size 9, so 4 characters
  // from index 4 are taken: "id=3".
  std::string_view inside = s.substr(open + 1, s.size() - open - 2);
  // The first '=' separates the two sides, so a quoted value may contain more of them.
  size_t eq = inside.find('=');
  if (eq == std::string_view::npos) {
    err = "a filter is [PROP=VALUE], found " + quoteWord(s.substr(open));
    return false;
  }
  std::string_view prop = trim(inside.substr(0, eq));
  if (!isIdentifier(prop)) {
    err = quoteWord(prop) + " is not a property name";
    return false;
  }
  seg.filterProp = std::string(prop);
  return parseOperand(trim(inside.substr(eq + 1)), seg.filterValue, err);
}

// A root word counts only as the first part and only when it stands alone; elsewhere, or with a
// filter attached, it is an ordinary segment. A path that is just a root word succeeds with no
// segments.
bool parsePathParts(const std::vector<std::string>& parts, std::string_view whole, Path& p,
                    std::string& err) {
  p.text = std::string(whole);
  size_t first = 0;
  if (!parts.empty()) {
    if (parts[0] == "host") {
      p.root = Path::Root::Host, first = 1;
    } else if (parts[0] == "module") {
      p.root = Path::Root::Module, first = 1;
    } else if (parts[0] == "stage") {
      p.root = Path::Root::Stage, first = 1;
    }
  }
  for (size_t i = first; i < parts.size(); ++i) {
    Segment seg;
    if (!parseSegment(parts[i], whole, seg, err)) return false;
    p.segments.push_back(std::move(seg));
  }
  return true;
}

bool parsePath(std::string_view w, Path& p, std::string& err) {
  if (w.empty() || w.front() == '"') {
    err = quoteWord(w) + " is not a path";
    return false;
  }
  return parsePathParts(splitDots(w), w, p, err);
}

bool parsePropRef(std::string_view w, PropRef& out, std::string& err) {
  auto parts = splitDots(w);
  // A property needs at least one part before it. For `a.b[c=1.5].d` the parts are `a`, `b[c=1.5]`
  // and `d`, the last being the property.
  if (parts.size() < 2) {
    err = "expected PATH.PROP, found " + quoteWord(w);
    return false;
  }
  out.prop = parts.back();
  if (!isIdentifier(out.prop)) {
    err = quoteWord(out.prop) + " is not a property name in " + quoteWord(w);
    return false;
  }
  parts.pop_back();
  out.text = std::string(w);
  // Cuts the final dot and property off the original text, to give the path its own text. For
  // "stage.score" that is 11 - 5 - 1 = 5, leaving "stage".
  size_t cut = w.size() - out.prop.size() - 1;
  return parsePathParts(parts, w.substr(0, cut), out.path, err);
}

bool parseOperand(std::string_view w, Operand& out, std::string& err) {
  double d;
  std::string text;
  // The order of these tests matters. Numbers come before references, or 1.5 would be read as a
  // path with a dot, and quoted text comes before them because it may contain dots too.
  if (parseNumber(w, d)) {
    out.literal = d;
  } else if (w == "true" || w == "false") {
    out.literal = w == "true";
  } else if (unquote(w, text)) {
    out.literal = std::move(text);
  } else if (!w.empty() && w.front() != '"' && w.find('.') != std::string_view::npos) {
    auto ref = std::make_shared<PropRef>();
    if (!parsePropRef(w, *ref, err)) return false;
    // Attached only once fully parsed, so a failed reference leaves `out.ref` as it was.
    out.ref = std::move(ref);
  } else {
    err = quoteWord(w) + " is not a value (a number, true, false, a quoted \"text\" or PATH.PROP)";
    return false;
  }
  return true;
}

bool parseOp(std::string_view w, Op& op, std::string& err) {
  static const std::pair<const char*, Op> ops[] = {{"==", Op::Eq}, {"!=", Op::Ne},
                                                   {"<=", Op::Le}, {">=", Op::Ge},
                                                   {"<", Op::Lt},  {">", Op::Gt}};
  // The entire word is compared, so "<" can't match the start of "<=" and the table order is free.
  // It also means a script must put spaces around the operator.
  for (auto& [t, o] : ops) {
    if (w == t) {
      op = o;
      return true;
    }
  }
  err = quoteWord(w) + " is not an operator (== != < <= > >=)";
  return false;
}

bool parseMs(std::string_view w, double& ms, std::string& err) {
  if (!parseNumber(w, ms) || ms < 0) {
    err = quoteWord(w) + " is not a time in ms";
    return false;
  }
  // Exactly one day, 86400000 ms, is still accepted.
  if (ms > kMaxWaitMs) {
    err = quoteWord(w) + " ms is more than a day";
    return false;
  }
  return true;
}

// Takes a bare word as it is or a quoted one decoded. A word that opens with a quote but isn't one
// complete quoted text fails, instead of keeping its quote marks.
bool parseName(std::string_view w, std::string& out) {
  if (unquote(w, out)) return true;
  if (w.empty() || w.front() == '"') return false;
  out = std::string(w);
  return true;
}

const char* kCondUsage =
    "expected PATH.PROP OP VALUE, store.STORE.KEY OP VALUE, sound NAME STATE, quit or link URL";

// Reads the words from `from` up to but not including `to`, which lets parseWaitUntil leave out
// its trailing `within MS`. On failure `c` may be partly filled.
bool parseCond(const std::vector<std::string>& w, size_t from, size_t to, Cond& c,
               std::string& err) {
  size_t n = to - from;
  auto at = [&](size_t i) -> const std::string& { return w[from + i]; };
  if (n == 0) {
    err = kCondUsage;
    return false;
  }
  for (size_t i = from; i < to; ++i) c.text += (i > from ? " " : "") + w[i];
  // The keyword forms are tried first. They can't hide a property condition, whose left side must
  // contain a dot.
  if (at(0) == "quit") {
    if (n != 1) {
      err = "usage: quit";
      return false;
    }
    c.kind = Cond::Kind::Quit;
    return true;
  }
  if (at(0) == "link") {
    if (n != 2 || !parseName(at(1), c.url)) {
      err = "usage: link URL";
      return false;
    }
    c.kind = Cond::Kind::Link;
    return true;
  }
  if (at(0) == "sound") {
    // Testing for three words first is what makes at(1) and at(2) valid below; the exact count
    // depends on which state or value is named.
    if (n < 3 || !parseName(at(1), c.sound)) {
      err = "usage: sound NAME playing|stopped|played, or sound NAME position|volume OP VALUE";
      return false;
    }
    c.what = at(2);
    if (c.what == "playing" || c.what == "stopped" || c.what == "played") {
      if (n != 3) {
        err = "usage: sound NAME " + c.what;
        return false;
      }
      c.kind = Cond::Kind::SoundState;
      return true;
    }
    if (c.what != "position" && c.what != "volume") {
      err = quoteWord(c.what) + " is not playing, stopped, played, position or volume";
      return false;
    }
    if (n != 5) {
      err = "usage: sound NAME " + c.what + " OP VALUE";
      return false;
    }
    c.kind = Cond::Kind::SoundValue;
    return parseOp(at(3), c.op, err) && parseOperand(at(4), c.value, err);
  }
  if (n != 3) {
    err = kCondUsage;
    return false;
  }
  // Operator and value are read before the left side, so with several mistakes in one condition
  // theirs is the one reported.
  if (!parseOp(at(1), c.op, err) || !parseOperand(at(2), c.value, err)) return false;
  const std::string& lhs = at(0);
  // rfind with position 0 is a prefix test. Any left side starting with "store." is taken as a
  // store key and never as a path.
  if (lhs.rfind("store.", 0) == 0) {
    std::string_view rest = std::string_view(lhs).substr(6);
    size_t dot = rest.find('.');
    // The store ends at the first dot and the key is all the rest, so `store.save.a.b` means key
    // "a.b" in store "save". Neither side may be empty.
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == rest.size()) {
      err = "usage: store.STORE.KEY OP VALUE";
      return false;
    }
    c.store = std::string(rest.substr(0, dot));
    c.key = std::string(rest.substr(dot + 1));
    if (!isStoreName(c.store)) {
      err = quoteWord(c.store) + " is not a store name";
      return false;
    }
    c.kind = Cond::Kind::Store;
    return true;
  }
  c.kind = Cond::Kind::Prop;
  return parsePropRef(lhs, c.ref, err);
}

bool parseTarget(const std::vector<std::string>& w, size_t from, size_t to, Target& t,
                 std::string& err, const std::string& usage) {
  size_t n = to - from;
  // The number of words decides the form: two are a point, one is a path.
  if (n == 2) {
    if (!parseNumber(w[from], t.x) || !parseNumber(w[from + 1], t.y)) {
      err = "a point is two numbers X Y, found " + quoteWord(w[from] + " " + w[from + 1]);
      return false;
    }
    t.point = true;
    return true;
  }
  double d;
  // A lone number is half a point, so it gets the usage text; otherwise 1.5 would be split into a
  // path. The count is tested first because the range may be empty, as in `drag to a.b`, and
  // w[from] would then be the wrong word or past the end.
  if (n != 1 || parseNumber(w[from], d)) {
    err = usage;
    return false;
  }
  return parsePath(w[from], t.path, err);
}

}  // namespace

const char* opText(Op op) {
  switch (op) {
    case Op::Eq: return "==";
    case Op::Ne: return "!=";
    case Op::Lt: return "<";
    case Op::Le: return "<=";
    case Op::Gt: return ">";
    case Op::Ge: return ">=";
  }
  return "?";
}

std::string Diagnostic::format(const std::string& file) const {
  return file + ":" + std::to_string(line) + ": " + lineText + ": " + message;
}

// The pointers refer into `commands`, so they hold only while this Script exists and that vector
// isn't changed. Script order is kept.
std::vector<const Command*> Script::stores() const {
  std::vector<const Command*> out;
  for (auto& c : commands) {
    if (c.kind == Command::Kind::Store) out.push_back(&c);
  }
  return out;
}

namespace {

using Words = std::vector<std::string>;
using K = Command::Kind;

// Each parser reads the words of one command (w[0] is its name) into `c`, or sets `err`.
void parseSeed(const Words& w, Command& c, std::string& err) {
  // The kind is set before the checks, here and in the parsers below. A half-filled command does
  // no harm, since parseLine discards it whenever `err` is set.
  c.kind = K::Seed;
  if (w.size() != 2) {
    err = "usage: seed N";
  } else if (!parseInt(w[1], c.seed)) {
    err = quoteWord(w[1]) + " is not a whole number";
  }
}

void parseStore(const Words& w, Command& c, std::string& err) {
  c.kind = K::Store;
  int64_t iv;
  std::string tv;
  if (w.size() != 4) {
    err = "usage: store STORE KEY VALUE";
  } else if (!isStoreName(w[1])) {
    err = quoteWord(w[1]) + " is not a store name";
  } else if (!parseName(w[2], c.storeKey) || c.storeKey.empty()) {
    // The integer test comes first, yet a quoted "5" stays text because the quote mark stops it
    // from parsing as a number. An unquoted 5.0 is neither and is refused.
    err = quoteWord(w[2]) + " is not a key";
  } else if (parseInt(w[3], iv)) {
    c.store = w[1], c.storeValue = iv;
  } else if (unquote(w[3], tv)) {
    c.store = w[1], c.storeValue = std::move(tv);
  } else {
    err = quoteWord(w[3]) + " is not an integer or a quoted text";
  }
}

void parseWaitUntil(const Words& w, Command& c, std::string& err) {
  size_t n = w.size();
  c.kind = K::WaitUntil;
  c.number = kDefaultWaitLimitMs;
  size_t end = n;
  // Requiring four words keeps `end` at 2 or more. `wait until within 5` gives end = 2, so it gets
  // the usage message for its missing condition.
  if (n >= 4 && w[n - 2] == "within") {
    end = n - 2;
    if (!parseMs(w[n - 1], c.number, err)) return;
  }
  if (end <= 2) {
    err = "usage: wait until COND [within MS]";
  } else {
    parseCond(w, 2, end, c.cond, err);
  }
}

void parseWait(const Words& w, Command& c, std::string& err) {
  if (w.size() >= 2 && w[1] == "until") return parseWaitUntil(w, c, err);
  c.kind = K::Wait;
  if (w.size() != 2) {
    err = "usage: wait MS, or wait until COND [within MS]";
  } else {
    parseMs(w[1], c.number, err);
  }
}

void parseFrames(const Words& w, Command& c, std::string& err) {
  c.kind = K::Frames;
  // Starts at 0 because it is copied to `c.number` even when parsing failed.
  int f = 0;
  if (w.size() != 2) {
    err = "usage: frames N";
  } else if (!parseInt(w[1], f) || f < 1) {
    err = quoteWord(w[1]) + " is not a number of frames (1 or more)";
  } else if (f > kMaxWaitMs / 1000 * rt::kFrameRate) {
    err = quoteWord(w[1]) + " frames are more than a day";
  }
  c.number = f;
}

// tap, press, move, release: one target.
void parsePointer(const Words& w, Command& c, std::string& err) {
  const std::string& cmd = w[0];
  // One parser serves four commands, so the name picks the kind. The last case stands for release
  // without testing it; another name mapped here in kCommands would be taken for release.
  c.kind = cmd == "tap" ? K::Tap : cmd == "press" ? K::Press : cmd == "move" ? K::Move
                                                                             : K::Release;
  parseTarget(w, 1, w.size(), c.a, err, "usage: " + cmd + " X Y, or " + cmd + " PATH");
}

void parseTapping(const Words& w, Command& c, std::string& err) {
  c.kind = K::Tapping;
  const char* usage = "usage: tapping every MS, or tapping off";
  if (w.size() == 2 && w[1] == "off") {
    // Zero stands for off, which is why a period below 1 ms is refused further down.
    c.number = 0;
  } else if (w.size() != 3 || w[1] != "every") {
    err = usage;
  } else if (parseMs(w[2], c.number, err) && c.number < 1) {
    err = quoteWord(w[2]) + " is not a time of 1 ms or more";
  }
}

void parseDrag(const Words& w, Command& c, std::string& err) {
  c.kind = K::Drag;
  size_t to = 0;
  for (size_t i = 1; i < w.size(); ++i) {
    // The last "to" wins, and 0 means none was found because w[0] is the command name. In `drag 10
    // 20 to a.b` it is 3, leaving two words for a point before it and one for a path after it.
    if (w[i] == "to") to = i;
  }
  const std::string usage = "usage: drag TARGET to TARGET (a TARGET is X Y or a PATH)";
  if (to == 0) {
    err = usage;
  } else if (parseTarget(w, 1, to, c.a, err, usage)) {
    parseTarget(w, to + 1, w.size(), c.b, err, usage);
  }
}

void parseKey(const Words& w, Command& c, std::string& err) {
  c.kind = K::Key;
  if (w.size() != 2) {
    err = "usage: key back, or key home";
  } else if (w[1] == "back") {
    c.key = rt::Key::Back;
  } else if (w[1] == "home") {
    c.key = rt::Key::Home;
  } else {
    err = "unknown key " + quoteWord(w[1]) + " (back or home)";
  }
}

// background, foreground: no arguments.
void parseLifecycle(const Words& w, Command& c, std::string& err) {
  c.kind = w[0] == "background" ? K::Background : K::Foreground;
  if (w.size() != 1) err = "usage: " + w[0];
}

void parseType(const Words& w, Command& c, std::string& err) {
  c.kind = K::Type;
  // Quotes are required even for a single word, while an empty quoted text is accepted.
  if (w.size() != 2 || !unquote(w[1], c.name)) err = "usage: type \"TEXT\"";
}

void parseClock(const Words& w, Command& c, std::string& err) {
  c.kind = K::Clock;
  std::string when;
  std::optional<double> ms;
  // The tests run left to right: `when` is filled before it is parsed, and `ms` holds a value once
  // all three pass.
  if (w.size() != 2 || !unquote(w[1], when) || !(ms = parseWallTime(when))) {
    err = "usage: clock \"YYYY-MM-DD HH:MM\"";
    return;
  }
  c.wallMs = *ms;
}

void parseShot(const Words& w, Command& c, std::string& err) {
  c.kind = K::Shot;
  if (w.size() != 2) {
    err = "usage: shot NAME";
  } else if (!isPlainFileName(w[1])) {
    err = quoteWord(w[1]) + " is not a plain file name";
  } else {
    c.name = w[1];
  }
}

void parseExpect(const Words& w, Command& c, std::string& err) {
  c.kind = K::Expect;
  parseCond(w, 1, w.size(), c.cond, err);
}

void parseLog(const Words& w, Command& c, std::string& err) {
  c.kind = K::Log;
  if (w.size() != 2) {
    err = "usage: log PATH";
  } else {
    // The word is read as a path throughout, so its last part is a segment here and not a
    // property.
    parsePath(w[1], c.path, err);
  }
}

using CommandParser = void (*)(const Words&, Command&, std::string&);

// A new command needs an entry here, and its parser must report failure through `err`, the only
// result parseLine looks at. Parsers listed more than once tell their commands apart by w[0].
const std::pair<std::string_view, CommandParser> kCommands[] = {
    {"seed", parseSeed},
    {"store", parseStore},
    {"wait", parseWait},
    {"frames", parseFrames},
    {"tap", parsePointer},
    {"press", parsePointer},
    {"move", parsePointer},
    {"release", parsePointer},
    {"drag", parseDrag},
    {"tapping", parseTapping},
    {"key", parseKey},
    {"background", parseLifecycle},
    {"foreground", parseLifecycle},
    {"shot", parseShot},
    {"expect", parseExpect},
    {"log", parseLog},
    {"type", parseType},
    {"clock", parseClock},
};

}  // namespace

// An empty result has two meanings: with `err` empty the line was blank or a comment, and with
// `err` set it was wrong. Callers have to look at both.
std::optional<Command> parseLine(std::string_view line, std::string& err) {
  err.clear();
  Words w;
  if (!splitWords(line, w, err)) return std::nullopt;
  if (w.empty()) return std::nullopt;
  Command c;
  // This is the line as typed, including any trailing comment, for use in messages.
  c.text = std::string(trim(line));
  auto it = std::find_if(std::begin(kCommands), std::end(kCommands),
                         [&](const auto& entry) { return entry.first == w[0]; });
  if (it == std::end(kCommands)) {
    err = "unknown command " + quoteWord(w[0]);
  } else {
    it->second(w, c, err);
  }
  if (!err.empty()) return std::nullopt;
  return c;
}

// Errors are collected instead of stopping at the first, so one pass reports every bad line. The
// returned script holds only the accepted commands, so the caller must check `errors` before
// running it.
Script parseScript(std::string_view source, std::string file, std::vector<Diagnostic>& errors) {
  Script s;
  s.file = std::move(file);
  bool pastPreamble = false;
  int lineNo = 0;
  // The loop ends after the line that has no newline, so a last line without one is still read.
  // Text ending in a newline yields one more empty line, which parses to nothing.
  for (size_t pos = 0;;) {
    size_t nl = source.find('\n', pos);
    std::string_view line = source.substr(pos, nl == std::string_view::npos ? nl : nl - pos);
    ++lineNo;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::string err;
    auto c = parseLine(line, err);
    if (!c && !err.empty()) errors.push_back({lineNo, std::string(trim(line)), err});
    if (c) {
      c->line = lineNo;
      bool preamble = c->kind == Command::Kind::Seed || c->kind == Command::Kind::Store;
      // Presets must form the head of the script. A late one is reported and left out of
      // `commands`.
      if (preamble && pastPreamble) {
        errors.push_back({lineNo, c->text,
                          std::string(c->kind == Command::Kind::Seed ? "seed" : "store") +
                              " must come before every other command"});
      } else if (c->kind == Command::Kind::Seed && s.seed) {
        errors.push_back({lineNo, c->text, "the seed is already set"});
      } else {
        if (c->kind == Command::Kind::Seed) s.seed = c->seed;
        // Only accepted commands end the preamble. A mistyped line before a seed therefore gives
        // one error and not a second one about order.
        pastPreamble = pastPreamble || !preamble;
        // The move comes last because it empties `c`, whose kind and seed are read above.
        s.commands.push_back(std::move(*c));
      }
    }
    if (nl == std::string_view::npos) break;
    pos = nl + 1;
  }
  return s;
}

bool applyStorePresets(const Script& s, const std::string& dataDir, std::string& error) {
  auto stores = s.stores();
  // A script without presets leaves the disk alone; not even the data folder is created.
  if (stores.empty()) return true;
  std::error_code ec;
  // The error_code overload doesn't throw on a file system error. `ec` isn't read; what gets
  // reported is a failed open or flush below.
  std::filesystem::create_directories(dataDir, ec);
  for (const Command* c : stores) {
    auto [dir, name] = storeLocation(dataDir, c->store);
    // Each preset opens its store, writes and flushes before the next one starts, so for a
    // repeated key the later line is written last. A failure stops the loop, and presets already
    // flushed are not undone.
    auto store = rt::Store::open(posixFiles(), dir, name);
    if (!store) {
      error = Diagnostic{c->line, c->text, "cannot open the store in " + dataDir}.format(s.file);
      return false;
    }
    // parseStore puts either an int64_t or a text here, so when this isn't an integer the std::get
    // below finds a string.
    if (auto* i = std::get_if<int64_t>(&c->storeValue)) {
      store->setInt(c->storeKey, *i);
    } else {
      store->setText(c->storeKey, std::get<std::string>(c->storeValue));
    }
    if (!store->flush()) {
      error = Diagnostic{c->line, c->text, "cannot write the store in " + dataDir}.format(s.file);
      return false;
    }
  }
  return true;
}

}  // namespace platform::play
