#pragma once
// Immutable symbol definitions parsed from artwork, and the one symbol namespace.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/display.hpp"
#include "runtime/sound.hpp"

namespace rt {

class Clip;

// A property key of a motion tween: the placement's values at `frame`.
struct TweenKey {
  int frame = 1;
  double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
};

// Something a layer shows over frames [first, last].
struct PlacementDef {
  enum Kind : uint8_t { Instance, Shape, Text, Bitmap } kind = Instance;
  int first = 1, last = 1;
  std::string symbol;  // Instance: symbol name; Bitmap: resource name
  std::string name;    // instance name, may be empty
  double x = 0, y = 0, scaleX = 1, scaleY = 1, rotation = 0, alpha = 1;
  bool visible = true;
  std::optional<bool> buttonMode, mouseEnabled, mouseChildren;
  std::optional<ColorTransform> color;
  FilterList filters;
  std::vector<TweenKey> keys;  // sorted; empty: a still placement
  std::shared_ptr<const Graphics> graphics;  // Shape
  std::string text;                          // Text
  TextFormat format;
  double boxWidth = 100, boxHeight = 30;
  int depth = 0;  // stacking key within the clip: layer order, then item order
};

struct SoundSpan {
  std::string sound;
  int first = 1, last = 1;
};

struct ClipDef {
  std::string name;
  int totalFrames = 1;
  std::vector<std::pair<std::string, int>> labels;  // sorted by frame
  std::vector<PlacementDef> placements;             // sorted by depth
  std::vector<SoundSpan> sounds;
  std::string package;
  bool buttonMode = false;
  bool mouseChildren = true;
  int frameOfLabel(std::string_view label) const;  // 0 when absent
};

// Everything an artwork file defines.
struct PackageDefs {
  std::string file;  // for messages
  std::string root;  // the symbol of the package's main timeline
  std::vector<std::shared_ptr<const ClipDef>> clips;
  std::vector<std::shared_ptr<const SoundData>> sounds;
  std::map<std::string, std::shared_ptr<const BitmapData>> bitmaps;
};

using ClassFactory = std::function<std::shared_ptr<Clip>()>;

// What a package's code registers: classes bound to symbol names.
class ClassRegistry {
 public:
  template <class T>
  void bind(std::string symbol) {
    factories_.emplace_back(std::move(symbol), [] { return std::make_shared<T>(); });
  }
  void bindFactory(std::string symbol, ClassFactory f) {
    factories_.emplace_back(std::move(symbol), std::move(f));
  }
  const std::vector<std::pair<std::string, ClassFactory>>& factories() const { return factories_; }

 private:
  std::vector<std::pair<std::string, ClassFactory>> factories_;
};

class Library {
 public:
  // First definition of a name wins; later ones are ignored. Gives whether it was added.
  bool addClip(std::shared_ptr<const ClipDef> def);
  bool addSound(std::shared_ptr<const SoundData> snd);
  bool addBitmap(const std::string& name, std::shared_ptr<const BitmapData> bmp);
  bool bindClass(const std::string& symbol, ClassFactory f);
  void addPackage(const PackageDefs& defs, const ClassRegistry& classes);

  std::shared_ptr<const ClipDef> clipDef(std::string_view name) const;
  std::shared_ptr<const SoundData> sound(std::string_view name) const;
  std::shared_ptr<const BitmapData> bitmap(std::string_view name) const;
  bool has(std::string_view name) const;

  // A new instance of a clip symbol (its bound class, or a plain clip), built at frame 1
  // with its frame-1 scripts run; nullptr when there is no such symbol. With
  // `logMissing`, a miss writes the missing-symbol debug line.
  std::shared_ptr<Clip> make(std::string_view name, bool logMissing = false);
  template <class T>
  std::shared_ptr<T> makeAs(std::string_view name, bool logMissing = false) {
    return std::dynamic_pointer_cast<T>(make(name, logMissing));
  }
  // As make(), but leaves the frame-1 scripts to the caller's timeline (see Clip).
  std::shared_ptr<Clip> instantiate(std::string_view name);

  size_t size() const { return clips_.size() + sounds_.size(); }

 private:
  std::map<std::string, std::shared_ptr<const ClipDef>, std::less<>> clips_;
  std::map<std::string, std::shared_ptr<const SoundData>, std::less<>> sounds_;
  std::map<std::string, std::shared_ptr<const BitmapData>, std::less<>> bitmaps_;
  std::map<std::string, ClassFactory, std::less<>> classes_;
  std::vector<const ClipDef*> building_;  // the chain of instances being built, outermost first
};

// Parses one artwork file. On any error gives nullptr and one message naming the file,
// the symbol and the field. `resource` looks up the package's embedded files.
using ResourceLookup =
    std::function<bool(std::string_view name, const uint8_t*& data, size_t& size)>;
std::shared_ptr<const PackageDefs> parseArtwork(std::string_view json, std::string_view file,
                                                std::string_view package,
                                                const ResourceLookup& resource,
                                                std::string& error);

// Decodes PNG/JPEG bytes into a bitmap; set by the platform (nullptr: bitmaps unsupported).
using ImageDecoder = std::function<std::shared_ptr<BitmapData>(const uint8_t*, size_t)>;
void setImageDecoder(ImageDecoder d);
std::shared_ptr<BitmapData> decodeImage(const uint8_t* data, size_t size);

}  // namespace rt
