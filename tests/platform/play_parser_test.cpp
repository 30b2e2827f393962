// The play-script parser: what each good line means, and the exact message a malformed
// line gets, before anything runs.
#include <gtest/gtest.h>

#include <sstream>

#include "platform/play_script.hpp"

namespace {

using namespace platform::play;

// Lets the overloads below print a literal by the same name. `describe` puts texts in quotes, so
// `"ON"` and a bare number can't be mistaken for each other in the tables.
std::string show(const rt::Value& v) { return describe(v); }

// Writes the root word first, then a slash and the pattern for each segment: `tap Row_mc.b1` would
// read as host/Row_mc/b1. A root with no segments stays one word, so `log module` gives just
// "module". A filter may compare with a property of another object, whose path is printed by
// calling this function again.
std::string show(const Path& p) {
  std::string s = p.root == Path::Root::Host ? "host" : p.root == Path::Root::Module ? "module" : "stage";
  for (auto& seg : p.segments) {
    s += "/" + seg.pattern;
    // An empty property name marks a segment without a filter. It can't stand for a real one,
    // because the parser refuses `a[=1]`.
    if (!seg.filterProp.empty()) {
      // A set `ref` means the value is read from another object when the filter is tried;
      // otherwise `literal` counts. The form is the one the Operand overload gives, which is
      // declared further down and so can't be called here.
      s += "[" + seg.filterProp + "=" +
           (seg.filterValue.ref ? "ref:" + show(seg.filterValue.ref->path) + ":" + seg.filterValue.ref->prop
                                : show(seg.filterValue.literal)) +
           "]";
    }
  }
  return s;
}

// The "ref:" mark and the colon before the property keep a reference apart from a text: `b.x`
// gives ref:host/b:x, while the quoted text "b.x" keeps its quotes.
std::string show(const Operand& o) {
  return o.ref ? "ref:" + show(o.ref->path) + ":" + o.ref->prop : show(o.literal);
}

// A target is either a point or a path, and `point` tells which of the two sets of fields holds.
// The stream drops needless zeros, so `tap -5 10.25` gives "-5,10.25".
std::string show(const Target& t) {
  std::ostringstream s;
  if (t.point) {
    s << t.x << "," << t.y;
  } else {
    s << show(t.path);
  }
  return s.str();
}

// Reads just the fields that belong to the condition's kind. The colon shows where the parser cut
// the dotted word: `store.S.key.with.dots` gives S:key.with.dots, so the store name ends at the
// first dot and the key keeps the rest.
std::string show(const Cond& c) {
  switch (c.kind) {
    case Cond::Kind::Prop:
      return "prop " + show(c.ref.path) + ":" + c.ref.prop + " " + opText(c.op) + " " + show(c.value);
    case Cond::Kind::Store:
      return "store " + c.store + ":" + c.key + " " + opText(c.op) + " " + show(c.value);
    // Both sound kinds keep their word in `what`. A state (playing, stopped, played) stands alone,
    // while position and volume also need an operator and a value.
    case Cond::Kind::SoundState:
      return "sound " + c.sound + " " + c.what;
    case Cond::Kind::SoundValue:
      return "sound " + c.sound + " " + c.what + " " + opText(c.op) + " " + show(c.value);
    case Cond::Kind::Quit:
      return "quit";
    case Cond::Kind::Link:
      return "link " + c.url;
  }
  // Reached only if `kind` holds a value that has no case. The switch has no default, so a
  // compiler that checks enum switches can point out a newly added kind.
  return "?";
}

// A compact reading of a parsed command, to compare against the table.
std::string show(const Command& c) {
  using K = Command::Kind;
  std::ostringstream s;
  // Several commands share a field: `number` holds milliseconds for wait, the time limit for wait
  // until, a count for frames and the interval for tapping, and `name` holds the shot's name or
  // the typed text. The leading word in the output is what tells them apart.
  switch (c.kind) {
    case K::Seed: s << "seed " << c.seed; break;
    case K::Store:
      s << "store " << c.store << ":" << c.storeKey << " = ";
      // The words int and text show which alternative the parser chose, so a bare 3 and a quoted
      // "3" would read differently. `get_if` gives null for a text, and only then is the string
      // taken.
      if (auto* i = std::get_if<int64_t>(&c.storeValue)) {
        s << "int " << *i;
      } else {
        s << "text " << std::get<std::string>(c.storeValue);
      }
      break;
    case K::Wait: s << "wait " << c.number; break;
    case K::Frames: s << "frames " << c.number; break;
    // The limit is printed even when the line names none, so the table also pins the default of
    // 60000 ms.
    case K::WaitUntil: s << "until " << show(c.cond) << " within " << c.number; break;
    case K::Tap: s << "tap " << show(c.a); break;
    case K::Press: s << "press " << show(c.a); break;
    case K::Move: s << "move " << show(c.a); break;
    case K::Release: s << "release " << show(c.a); break;
    case K::Drag: s << "drag " << show(c.a) << " to " << show(c.b); break;
    case K::Key: s << "key " << (c.key == rt::Key::Back ? "back" : "home"); break;
    case K::Background: s << "background"; break;
    case K::Foreground: s << "foreground"; break;
    case K::Shot: s << "shot " << c.name; break;
    case K::Expect: s << "expect " << show(c.cond); break;
    case K::Log: s << "log " << show(c.path); break;
    // `tapping off` is stored as an interval of 0. That leaves 0 no other meaning, and `tapping
    // every 0` is refused.
    case K::Tapping: s << "tapping " << c.number; break;
    case K::Type: s << "type " << c.name; break;
    // The cast prints every digit. A floating value of this size would come out of the stream in
    // six significant digits, as 1.79911e+12, and different minutes would look alike.
    case K::Clock: s << "clock " << static_cast<int64_t>(c.wallMs); break;
  }
  return s.str();
}

// Parses each line by itself and compares its compact reading with the table, so a wrong default,
// root or split shows up as a differing text.
TEST(PlayParser, GoodLinesMeanWhatTheySay) {
  struct Case {
    const char* line;
    const char* meaning;
  };
  // A path without a root word starts at the host, as `tap PageUI_mc...` shows. Clock texts are
  // read as UTC: 2027-01-04 is day 20822 after 1970-01-01, which makes 1799020800000 ms, and 23:50
  // adds 85800000 to give 1799106600000. A time before 1970 is negative: one hour before it gives
  // -3600000.
  const Case cases[] = {
      {"seed 42", "seed 42"},
      {"store tamoreloT826SC TextPass 3", "store tamoreloT826SC:TextPass = int 3"},
      {"store SavedImg url \"http://a b\"", "store SavedImg:url = text http://a b"},
      {"store S \"odd key\" -7", "store S:odd key = int -7"},
      {"wait 1500", "wait 1500"},
      {"wait 0.5", "wait 0.5"},
      {"frames 3", "frames 3"},
      {"wait until Cover_mc.visible == false", "until prop host/Cover_mc:visible == false within 60000"},
      {"wait until quit within 250", "until quit within 250"},
      {"tap 512 384", "tap 512,384"},
      {"tap -5 10.25", "tap -5,10.25"},
      {"tap PageUI_mc.Panel_mc.Home_mc", "tap host/PageUI_mc/Panel_mc/Home_mc"},
      {"press level*_mc", "press host/level*_mc"},
      {"move stage.Foo", "move stage/Foo"},
      {"release module.Main_mc", "release module/Main_mc"},
      {"drag Drag_mc to 600 300", "drag host/Drag_mc to 600,300"},
      {"drag 1 2 to module.Target_mc", "drag 1,2 to module/Target_mc"},
      {"key back", "key back"},
      {"key home", "key home"},
      {"background", "background"},
      {"foreground", "foreground"},
      {"shot map-01.start", "shot map-01.start"},
      {"expect host.GameNum == 3", "expect prop host:GameNum == 3"},
      {"expect module.LockOpenNum >= 2", "expect prop module:LockOpenNum >= 2"},
      {"expect module.currentFrame != 1", "expect prop module:currentFrame != 1"},
      {"expect host.ChannelTurn == \"ON\"", "expect prop host:ChannelTurn == \"ON\""},
      {"expect Mask_mc.alpha < 0.5", "expect prop host/Mask_mc:alpha < 0.5"},
      {"expect stage.numChildren > 0", "expect prop stage:numChildren > 0"},
      {"expect a.x <= b.x", "expect prop host/a:x <= ref:host/b:x"},
      {"expect store.tamoreloT826SC.TextPass == 4", "expect store tamoreloT826SC:TextPass == 4"},
      {"expect store.S.key.with.dots != \"x\"", "expect store S:key.with.dots != \"x\""},
      {"expect sound common/BgSound.mp3 playing", "expect sound common/BgSound.mp3 playing"},
      {"expect sound \"Title\" stopped", "expect sound Title stopped"},
      {"expect sound RSod played", "expect sound RSod played"},
      {"expect sound RSod position > 100", "expect sound RSod position > 100"},
      {"expect sound RSod volume == 0.5", "expect sound RSod volume == 0.5"},
      {"expect quit", "expect quit"},
      {"expect link https://example.org/#top", "expect link https://example.org/#top"},
      {"expect link \"https://example.org/a b\"", "expect link https://example.org/a b"},
      {"log PageUI_mc", "log host/PageUI_mc"},
      {"log module", "log module"},
      {"type \"Mia Rose\"", "type Mia Rose"},
      {"clock \"2027-01-04 23:50\"", "clock 1799106600000"},
      {"clock \"1969-12-31 23:00\"", "clock -3600000"},
      {"store child-2/tamoreloT826SC TextPass 3", "store child-2/tamoreloT826SC:TextPass = int 3"},
      {"tapping every 80", "tapping 80"},
      {"tapping off", "tapping 0"},
      // Filters, with literal and read-at-the-moment values.
      {"tap Row_mc.b*[currentFrame=2]", "tap host/Row_mc/b*[currentFrame=2]"},
      {"tap b*[currentFrame=module.Main_mc.GameGroup_mc.Game_mc.r1.currentFrame]",
       "tap host/b*[currentFrame=ref:module/Main_mc/GameGroup_mc/Game_mc/r1:currentFrame]"},
      {"tap x[text=\"a b. c\"].y", "tap host/x[text=\"a b. c\"]/y"},
      {"expect Row_mc.*[visible=true].x == 0", "expect prop host/Row_mc/*[visible=true]:x == 0"},
      // Comments: a whole line, or a word that starts with #.
      {"tap 1 2   # the corner", "tap 1,2"},
      {"  wait 10\t", "wait 10"},
  };
  for (const Case& c : cases) {
    std::string err;
    auto cmd = parseLine(c.line, err);
    // This has to stop the test, because the next line reads the command out of the result, and
    // there is none when parsing failed.
    ASSERT_TRUE(cmd) << c.line << ": " << err;
    EXPECT_EQ(show(*cmd), c.meaning) << c.line;
  }
}

// Compares the whole message, so a change of wording in the parser needs the same change in this
// table.
TEST(PlayParser, MalformedLinesGetExactMessages) {
  struct Case {
    const char* line;
    const char* message;
  };
  // Similar mistakes get different messages depending on how far the line was understood. `wait
  // 1e12` is a valid number but more than the 86400000 ms of a day, while `wait soon` is no number
  // at all. In `wait until quit within` nothing follows the last word, so it counts as part of the
  // condition and the answer is the usage of quit. The nested path has nine filters inside one
  // another.
  const Case cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"Tap 1 2", "unknown command 'Tap'"},
      {"seed", "usage: seed N"},
      {"seed -1", "'-1' is not a whole number"},
      {"seed 1.5", "'1.5' is not a whole number"},
      {"store S K", "usage: store STORE KEY VALUE"},
      {"store ../x K 1", "'../x' is not a store name"},
      {"store S K ON", "'ON' is not an integer or a quoted text"},
      {"store S K 1.5", "'1.5' is not an integer or a quoted text"},
      {"wait", "usage: wait MS, or wait until COND [within MS]"},
      {"wait soon", "'soon' is not a time in ms"},
      {"wait -5", "'-5' is not a time in ms"},
      {"tapping", "usage: tapping every MS, or tapping off"},
      {"tapping 80", "usage: tapping every MS, or tapping off"},
      {"tapping every 0", "'0' is not a time of 1 ms or more"},
      {"tapping every soon", "'soon' is not a time in ms"},
      {"wait 1 2", "usage: wait MS, or wait until COND [within MS]"},
      {"wait 1e12", "'1e12' ms is more than a day"},
      {"wait until quit within 99999999999", "'99999999999' ms is more than a day"},
      {"frames 9999999", "'9999999' frames are more than a day"},
      {"frames 99999999999", "'99999999999' is not a number of frames (1 or more)"},
      {"tap a[x=b[x=c[x=d[x=e[x=f[x=g[x=h[x=i[x=1].x].x].x].x].x].x].x].x]", "filters nested too deep"},
      {"wait until", "usage: wait until COND [within MS]"},
      {"wait until quit within", "usage: quit"},
      {"wait until quit within x", "'x' is not a time in ms"},
      {"frames 0", "'0' is not a number of frames (1 or more)"},
      {"frames", "usage: frames N"},
      {"tap", "usage: tap X Y, or tap PATH"},
      {"tap 12", "usage: tap X Y, or tap PATH"},
      {"tap 1 two", "a point is two numbers X Y, found '1 two'"},
      {"tap a b c", "usage: tap X Y, or tap PATH"},
      {"press a..b", "empty name in 'a..b'"},
      {"tap a[x=1]b", "the filter must end its segment in 'a[x=1]b'"},
      {"tap a[x]", "a filter is [PROP=VALUE], found '[x]'"},
      {"tap a[=1]", "'' is not a property name"},
      {"tap a[x=ON]", "'ON' is not a value (a number, true, false, a quoted \"text\" or PATH.PROP)"},
      {"tap a[x=1", "'[' without ']'"},
      {"tap a]", "']' without '['"},
      {"tap \"Button_mc\"", "'\"Button_mc\"' is not a path"},
      {"drag a b", "usage: drag TARGET to TARGET (a TARGET is X Y or a PATH)"},
      {"drag a to", "usage: drag TARGET to TARGET (a TARGET is X Y or a PATH)"},
      {"key menu", "unknown key 'menu' (back or home)"},
      {"key", "usage: key back, or key home"},
      {"background now", "usage: background"},
      {"shot", "usage: shot NAME"},
      {"shot ../x", "'../x' is not a plain file name"},
      {"shot a/b", "'a/b' is not a plain file name"},
      {"expect", "expected PATH.PROP OP VALUE, store.STORE.KEY OP VALUE, sound NAME STATE, quit or link URL"},
      {"expect Cover_mc.visible", "expected PATH.PROP OP VALUE, store.STORE.KEY OP VALUE, sound NAME STATE, quit or link URL"},
      {"expect Cover_mc.visible = false", "'=' is not an operator (== != < <= > >=)"},
      {"expect host.ChannelTurn == ON", "'ON' is not a value (a number, true, false, a quoted \"text\" or PATH.PROP)"},
      {"expect Cover_mc == 1", "expected PATH.PROP, found 'Cover_mc'"},
      {"expect a.b* == 1", "'b*' is not a property name in 'a.b*'"},
      {"expect a.\"x\" == 1", "'\"x\"' is not a property name in 'a.\"x\"'"},
      {"expect store.S == 1", "usage: store.STORE.KEY OP VALUE"},
      {"expect store.a/b/c.K == 1", "'a/b/c' is not a store name"},
      {"expect sound X", "usage: sound NAME playing|stopped|played, or sound NAME position|volume OP VALUE"},
      {"expect sound X loud", "'loud' is not playing, stopped, played, position or volume"},
      {"expect sound X playing now", "usage: sound NAME playing"},
      {"expect sound X volume 1", "usage: sound NAME volume OP VALUE"},
      {"expect quit now", "usage: quit"},
      {"expect link", "usage: link URL"},
      {"expect x.text == \"open", "unterminated quote"},
      {"expect x.text == \"a\"b", "'\"a\"b' is not a value (a number, true, false, a quoted \"text\" or PATH.PROP)"},
      {"log", "usage: log PATH"},
      {"log a b", "usage: log PATH"},
      {"type Mia", "usage: type \"TEXT\""},
      {"clock \"2027-13-01 10:00\"", "usage: clock \"YYYY-MM-DD HH:MM\""},
      {"clock \"2027-01-04\"", "usage: clock \"YYYY-MM-DD HH:MM\""},
      {"store a/b/c K 1", "'a/b/c' is not a store name"},
      {"store child-2/../x K 1", "'child-2/../x' is not a store name"},
  };
  for (const Case& c : cases) {
    std::string err;
    auto cmd = parseLine(c.line, err);
    // Does not stop the test, so one line that wrongly parses still leaves the rest of the table
    // checked.
    EXPECT_FALSE(cmd) << c.line;
    EXPECT_EQ(err, c.message) << c.line;
  }
}

// No command together with an empty error is how a caller tells a line with nothing to do from a
// malformed one, which gives no command but a message.
TEST(PlayParser, BlankAndCommentLinesAreNothing) {
  for (const char* line : {"", "   ", "# a comment", "\t# indented comment"}) {
    // Starts with old text on purpose: parseLine must clear it, or a caller that reuses one string
    // would take the last line's error for this one's.
    std::string err = "stale";
    EXPECT_FALSE(parseLine(line, err)) << line;
    EXPECT_EQ(err, "") << line;
  }
}

TEST(PlayParser, ScriptCollectsEveryBadLineWithItsNumber) {
  std::vector<Diagnostic> errors;
  Script s = parseScript("seed 3\n"
                         "store S K 1\r\n"
                         "\n"
                         "tap 1 2\n"
                         "fly away\n"
                         "store S K 2\n"
                         "seed 4\n"
                         "  expect quit   \n",
                         "x.play", errors);
  // Stops here on a wrong count, since the lines below index into the list.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].format("x.play"), "x.play:5: fly away: unknown command 'fly'");
  EXPECT_EQ(errors[1].format("x.play"), "x.play:6: store S K 2: store must come before every other command");
  EXPECT_EQ(errors[2].format("x.play"), "x.play:7: seed 4: seed must come before every other command");
  ASSERT_TRUE(s.seed);
  EXPECT_EQ(*s.seed, 3u);
  ASSERT_EQ(s.commands.size(), 4u);
  // The seed and the store are commands too, so index 2 is the tap. Its number is 4 because blank
  // lines count, and the last command keeps 8 although three lines before it were refused.
  EXPECT_EQ(s.commands[2].line, 4);
  EXPECT_EQ(s.commands[3].line, 8);
  // The kept text has lost the blanks around it, so messages quote the bare command.
  EXPECT_EQ(s.commands[3].text, "expect quit");
  // Holds the accepted preset only; the store line that came after the tap is left out.
  ASSERT_EQ(s.stores().size(), 1u);
  EXPECT_EQ(s.stores()[0]->store, "S");
}

// The second seed still stands before every other kind of command, so the order rule alone would
// let it pass. It gets a message of its own.
TEST(PlayParser, SeedOnlyOnce) {
  std::vector<Diagnostic> errors;
  parseScript("seed 1\nseed 2\n", "s.play", errors);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].format("s.play"), "s.play:2: seed 2: the seed is already set");
}

TEST(PlayParser, LastLineWithoutNewlineCounts) {
  std::vector<Diagnostic> errors;
  Script s = parseScript("wait 1\nwait 2", "t.play", errors);
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(s.commands.size(), 2u);
  EXPECT_EQ(s.commands[1].line, 2);
}

// The kind of the wanted value decides how the found one is read. Wanting the number 4, a found
// text "4" counts as 4; wanting the text "4", a found number 4 counts as that text. A text such as
// "ON" doesn't turn into 0, so it is unequal to 0.
TEST(PlayValues, ComparisonsFollowTheWantedKind) {
  using V = rt::Value;
  struct Case {
    V found;
    Op op;
    V want;
    bool holds;
  };
  // In double arithmetic 0.1 + 0.2 gives 0.30000000000000004, so equality needs a small tolerance.
  // An empty value is unequal even to 0, which lets `!=` hold for something that is missing.
  const Case cases[] = {
      {V(3.0), Op::Eq, V(3.0), true},
      {V(0.1 + 0.2), Op::Eq, V(0.3), true},  // float noise is not a difference
      {V(3.0), Op::Lt, V(3.0), false},
      {V(3.0), Op::Le, V(3.0), true},
      {V(2.0), Op::Gt, V(1.5), true},
      {V(true), Op::Eq, V(true), true},
      {V(true), Op::Eq, V(1.0), true},
      {V(false), Op::Ne, V(true), true},
      {V(std::string("ON")), Op::Eq, V(std::string("ON")), true},
      {V(std::string("ON")), Op::Eq, V(std::string("OFF")), false},
      {V(std::string("4")), Op::Eq, V(4.0), true},   // a text that reads as the number
      {V(std::string("ON")), Op::Eq, V(0.0), false}, // a text that does not
      {V(std::string("ON")), Op::Ne, V(0.0), true},
      {V(4.0), Op::Eq, V(std::string("4")), true},
      {V(std::string("abc")), Op::Lt, V(std::string("abd")), true},
      {V(), Op::Eq, V(0.0), false},  // nothing equals nothing but nothing
      {V(), Op::Ne, V(0.0), true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(compare(c.found, c.op, c.want), c.holds)
        << describe(c.found) << " " << opText(c.op) << " " << describe(c.want);
  }
}

}  // namespace
