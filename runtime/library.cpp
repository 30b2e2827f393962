/*
 * Keeps clip, sound and bitmap definitions and class factories in separate tables by name, and
 * builds clips from them. The first entry under a name stays; later ones are refused. Building
 * looks up the definition, lets a bound class supply the object or falls back to a plain Clip,
 * then fills it from the definition.
 */
#include "runtime/library.hpp"

#include <algorithm>

#include "runtime/clip.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace rt {

// The first matching label wins; 0 means there is none.
int ClipDef::frameOfLabel(std::string_view label) const {
  for (auto& [l, f] : labels)
    if (l == label) return f;
  return 0;
}

bool Library::addClip(std::shared_ptr<const ClipDef> def) {
  if (!def || clips_.count(def->name)) return false;
  // The name is copied out first because def is moved in the same call that would read it.
  std::string n = def->name;
  clips_.emplace(std::move(n), std::move(def));
  return true;
}

bool Library::addSound(std::shared_ptr<const SoundData> snd) {
  if (!snd || sounds_.count(snd->name)) return false;
  std::string n = snd->name;
  sounds_.emplace(std::move(n), std::move(snd));
  return true;
}

bool Library::addBitmap(const std::string& name, std::shared_ptr<const BitmapData> bmp) {
  if (!bmp || bitmaps_.count(name)) return false;
  bitmaps_.emplace(name, std::move(bmp));
  return true;
}

bool Library::bindClass(const std::string& symbol, ClassFactory f) {
  if (!f || classes_.count(symbol)) return false;
  classes_.emplace(symbol, std::move(f));
  return true;
}

// Refusals are ignored, so a name that an earlier package registered keeps its earlier entry.
void Library::addPackage(const PackageDefs& defs, const ClassRegistry& classes) {
  for (auto& c : defs.clips) addClip(c);
  for (auto& s : defs.sounds) addSound(s);
  for (auto& [n, b] : defs.bitmaps) addBitmap(n, b);
  for (auto& [n, f] : classes.factories()) bindClass(n, f);
}

std::shared_ptr<const ClipDef> Library::clipDef(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

std::shared_ptr<const SoundData> Library::sound(std::string_view name) const {
  auto it = sounds_.find(name);
  return it == sounds_.end() ? nullptr : it->second;
}

std::shared_ptr<const BitmapData> Library::bitmap(std::string_view name) const {
  auto it = bitmaps_.find(name);
  return it == bitmaps_.end() ? nullptr : it->second;
}

bool Library::has(std::string_view name) const {
  return clips_.count(name) || sounds_.count(name) || bitmaps_.count(name);
}

std::shared_ptr<Clip> Library::instantiate(std::string_view name) {
  auto def = clipDef(name);
  if (!def) return nullptr;
  // Each artwork file is refused when its symbols contain themselves, but symbols of two
  // packages can still place each other; the chain being built is checked as well.
  constexpr size_t kMaxBuildDepth = 128;
  // With A placing B and B placing A, the chain is A, B when A is asked for again; it is found
  // there and the inner request gets nullptr.
  if (building_.size() >= kMaxBuildDepth ||
      std::find(building_.begin(), building_.end(), def.get()) != building_.end()) {
    logWarn("symbol \"" + def->name + "\" not built: it would contain itself or nest too deep");
    return nullptr;
  }
  building_.push_back(def.get());
  // Leaves the chain on every exit, exceptions included; a leftover entry would make later builds
  // of this symbol fail as if nested in itself.
  struct Pop {
    std::vector<const ClipDef*>& chain;
    ~Pop() { chain.pop_back(); }
  } pop{building_};
  std::shared_ptr<Clip> c;
  if (auto it = classes_.find(name); it != classes_.end()) c = it->second();
  // Covers both a symbol without a class and a factory that returned null.
  if (!c) c = std::make_shared<Clip>();
  if (auto* r = Runtime::currentOrNull()) c->setBornTick(r->frames());
  c->initFromDef(std::move(def));
  return c;
}

// Unlike instantiate, this also names the clip and runs its initial scripts, in that order, so the
// scripts run on a clip that already has its name.
std::shared_ptr<Clip> Library::make(std::string_view name, bool logMissing) {
  auto c = instantiate(name);
  if (!c) {
    if (logMissing) logMissingSymbol("no symbol named \"" + std::string(name) + "\"");
    return nullptr;
  }
  c->setName(std::string(name));
  c->runInitialScripts();
  return c;
}

namespace {
ImageDecoder& decoder() {
  // Made on first use, so a decoder can be set even during static initialisation.
  static ImageDecoder d;
  return d;
}
}  // namespace

void setImageDecoder(ImageDecoder d) { decoder() = std::move(d); }

std::shared_ptr<BitmapData> decodeImage(const uint8_t* data, size_t size) {
  // Until a decoder is set, every image yields nullptr, as empty input does.
  if (!decoder() || !data || size == 0) return nullptr;
  return decoder()(data, size);
}

}  // namespace rt
