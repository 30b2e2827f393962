#pragma once
// Play scripts: automated play through the real input path. One command a line; the
// parser checks every line before anything runs, the runner drives a runtime on the
// virtual clock. The language is described in docs/play-scripts.md.
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "runtime/events.hpp"
#include "runtime/runtime.hpp"
#include "runtime/value.hpp"

namespace render {
class RedrawCheck;
}

namespace platform::play {

enum class Op { Eq, Ne, Lt, Le, Gt, Ge };
const char* opText(Op op);

struct PropRef;

// A literal, or a property read at the moment it is needed (`module.Main_mc.currentFrame`).
struct Operand {
  rt::Value literal;  // number, bool or text when `ref` is null
  std::shared_ptr<const PropRef> ref;
};

// One dot-separated step: instance names with `*` wildcards, optionally `[PROP=VALUE]`.
struct Segment {
  std::string text;  // as written
  std::string pattern;
  std::string filterProp;  // "" when there is no filter
  Operand filterValue;
};

struct Path {
  enum class Root { Host, Module, Stage };
  Root root = Root::Host;
  std::vector<Segment> segments;  // below the root
  std::string text;               // as written
};

// PATH.PROP: a display property (exists, visible, x, ...), else an exposed field, else a
// dynamic property of the object.
struct PropRef {
  Path path;
  std::string prop;
  std::string text;
};

struct Cond {
  enum class Kind { Prop, Store, SoundState, SoundValue, Quit, Link };
  Kind kind = Kind::Quit;
  PropRef ref;             // Prop
  std::string store, key;  // Store
  std::string sound;       // SoundState, SoundValue
  std::string what;        // playing|stopped|played, position|volume
  std::string url;         // Link
  Op op = Op::Eq;
  Operand value;
  std::string text;  // as written
};

struct Target {
  bool point = false;
  double x = 0, y = 0;
  Path path;
};

struct Command {
  enum class Kind {
    Seed, Store, Wait, Frames, WaitUntil, Tap, Press, Move, Release, Drag,
    Key, Background, Foreground, Shot, Expect, Log, Tapping, Type, Clock
  };
  Kind kind = Kind::Wait;
  int line = 0;
  std::string text;  // the line as written, trimmed
  double number = 0;  // Wait: ms, Frames: count, WaitUntil: limit in ms, Tapping: ms (0: off)
  uint64_t seed = 0;
  std::string store, storeKey;  // Store
  std::variant<int64_t, std::string> storeValue;
  Target a, b;  // pointer targets; Drag: from a to b
  rt::Key key = rt::Key::Unknown;
  std::string name;  // Shot; Type: the text typed
  double wallMs = 0;  // Clock: the local wall time set, ms since 1970-01-01 00:00
  Cond cond;         // Expect, WaitUntil
  Path path;         // Log
};

struct Diagnostic {
  int line = 0;
  std::string lineText;
  std::string message;
  // "FILE:LINE: <the line>: <message>"
  std::string format(const std::string& file) const;
};

struct Script {
  std::string file;
  std::vector<Command> commands;  // seed and store lines first, then the rest
  std::optional<uint64_t> seed;
  std::vector<const Command*> stores() const;
};

inline constexpr double kDefaultWaitLimitMs = 60000;

// Parses a whole script. Every malformed line gives one diagnostic; the script is only
// usable when there are none.
Script parseScript(std::string_view source, std::string file, std::vector<Diagnostic>& errors);
// Parses a single line (for tests): nullopt and `message` for a malformed or unknown line,
// nullopt with an empty message for a blank or comment line.
std::optional<Command> parseLine(std::string_view line, std::string& message);

// A store of a script: NAME in the data folder, or FOLDER/NAME in a folder of it (a child's).
bool isStoreName(std::string_view s);
// The folder and the file name of store `store` of `dataDir`.
std::pair<std::string, std::string> storeLocation(const std::string& dataDir, const std::string& store);
// "YYYY-MM-DD HH:MM" as a local wall time in ms since 1970-01-01 00:00.
std::optional<double> parseWallTime(std::string_view text);

// Writes the script's `store` presets into `dataDir` (before the root package loads).
bool applyStorePresets(const Script& s, const std::string& dataDir, std::string& error);

// Drives a runtime on the virtual clock through a script.
class Runner {
 public:
  struct Options {
    std::string shotsDir;  // "" : `shot` lines are skipped with a note
    std::string dataDir;   // where `store.` conditions read
    std::ostream* out = nullptr;  // `log` output and notes (default: standard output)
    // 0: off. N: every displayed frame is drawn as the window draws it (damage only, into
    // one picture kept from frame to frame), every Nth draw and every `shot` is compared
    // with a full redraw, and `shot` saves the window's picture. A difference fails the run.
    int checkRedraw = 0;
    int windowWidth = 1024, windowHeight = 768;  // the window the check draws for
  };
  // Counts the sounds played from now on for `played`.
  Runner(rt::Runtime& rt, rt::VirtualMixer& mixer, rt::HeadlessServices& services, Options o);
  ~Runner();

  // The host's main timeline; default: the stage's first child.
  void setHost(rt::DisplayPtr host) { host_ = host; }

  // Runs every command after the seed and store lines. Stops at the first failure other
  // than an `expect` (whose failures are all collected); false when anything failed.
  bool run(const Script& s);
  // One command; false (and an error) when it failed.
  bool step(const Command& c, std::string& error);
  const std::vector<Diagnostic>& failures() const { return failures_; }

  // Look-ups, usable by tests. `why` says what was missing.
  rt::DisplayPtr host() const;
  rt::DisplayPtr module() const;
  rt::DisplayPtr resolve(const Path& p, std::string& why) const;
  std::optional<rt::Value> read(const PropRef& r, std::string& why) const;
  // Whether the condition holds now; `found` describes what was there.
  bool holds(const Cond& c, std::string& found) const;
  // Where a pointer action at the target goes, in stage coordinates.
  std::optional<rt::Point> point(const Target& t, std::string& why) const;
  bool quitRequested() const;

 private:
  bool runStep(const Command& c, std::string& error);
  // The commands that take more than a line.
  bool waitUntil(const Command& c, std::string& error);
  bool pointer(const Command& c, std::string& error);
  bool drag(const Command& c, std::string& error);
  void key(rt::Key k);
  bool shot(const std::string& name, std::string& error);
  // The kinds of condition that take more than a line.
  bool holdsProp(const Cond& c, std::string& found) const;
  bool holdsStore(const Cond& c, std::string& found) const;
  bool holdsSoundState(const Cond& c, std::string& found) const;
  bool holdsSoundValue(const Cond& c, std::string& found) const;
  bool holdsLink(const Cond& c, std::string& found) const;
  void advanceTo(double t);
  void frames(int n);
  // `tapping`: the taps due by now, at the last point a pointer command went to. None while
  // the pointer is held down (the finger is busy) or before any pointer command.
  void repeatTapsDue();
  void remember(rt::Point p, bool held);
  // The window's drawing: after the clock moved (a new frame), after a pointer event that
  // asked for it, and for a shot (`compareNow`).
  void displayed();
  void redrawRequested();
  // A frame went by while waiting: drawn, then the taps of `tapping` due by now.
  void frameShown();
  void present(bool compareNow);
  std::optional<rt::Value> operand(const Operand& o, std::string& why) const;
  // Where a playback is (or was when it stopped), in ms into the sound.
  double soundPosition(const rt::VirtualMixer::Record& r) const;
  std::ostream& out() const;

  rt::Runtime& rt_;
  rt::VirtualMixer& mixer_;
  rt::HeadlessServices& services_;
  Options opts_;
  std::weak_ptr<rt::DisplayObject> host_;
  size_t firstRecord_;
  std::vector<Diagnostic> failures_;
  std::unique_ptr<render::RedrawCheck> check_;
  uint64_t drawnFrame_ = UINT64_MAX;
  uint64_t draws_ = 0;
  std::string redrawError_;  // the first difference found; it ends the run
  double tapEveryMs_ = 0;    // `tapping`: 0 when off
  double nextTapAt_ = 0;
  std::optional<rt::Point> lastPoint_;
  bool pointerHeld_ = false;
};

// What `log` prints: the object's properties, fields and children.
std::string describeObject(const rt::DisplayObject& o, const std::string& path);

// Text of a value as messages show it: numbers without trailing zeros, texts quoted.
std::string describe(const rt::Value& v);
// The comparison `found OP want`; numbers compare with a small tolerance.
bool compare(const rt::Value& found, Op op, const rt::Value& want);

}  // namespace platform::play
