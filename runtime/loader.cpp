/*
 * Swaps one package's main timeline in and out of the display tree, and decides which request
 * paths may be opened. load() only takes a ticket and posts finish(); finish() checks the path,
 * opens the package, registers its symbols and makes the root clip, which becomes a child before
 * its first scripts run. pending_ links the two halves: it holds the newest ticket, or 0 when
 * nothing is awaited.
 */
#include "runtime/loader.hpp"

#include "runtime/clip.hpp"
#include "runtime/log.hpp"
#include "runtime/runtime.hpp"

namespace rt {

std::string requestPath(std::string_view request) {
  auto q = request.find_first_of("?#");
  return std::string(request.substr(0, q));
}

bool isSafeRelativePath(std::string_view path) {
  if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
      path.find('\0') != std::string_view::npos)
    return false;
  size_t start = 0;
  // The <= lets a trailing slash be seen: for "a/" start reaches 2, the size, and the empty last
  // segment is refused. Without a trailing slash start ends one past the size.
  while (start <= path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string_view::npos) end = path.size();
    std::string_view seg = path.substr(start, end - start);
    if (seg.empty() || seg == "." || seg == "..") return false;
    start = end + 1;
  }
  return true;
}

namespace {
void stopTimelines(DisplayObject& o) {
  if (auto* c = dynamic_cast<Clip*>(&o)) c->stop();
  if (o.isContainer())
    for (auto& k : static_cast<Container&>(o).children()) stopTimelines(*k);
}
}  // namespace

Loader::~Loader() = default;

std::shared_ptr<Clip> instantiateMainTimeline(Runtime& rt, const Package& pkg,
                                              std::string& error) {
  if (!pkg.defs || pkg.defs->root.empty()) {
    error = pkg.path + ": the package names no main timeline";
    return nullptr;
  }
  rt.registerPackage(pkg);
  auto root = rt.library().instantiate(pkg.defs->root);
  if (!root)
    error = pkg.path + ": its main timeline \"" + pkg.defs->root + "\" is not in the library";
  return root;
}

void Loader::load(const std::string& request) {
  // Must come before pending_ is set, as unloadAndStop() zeroes it.
  if (content_) unloadAndStop();
  uint64_t ticket = ++tickets_;
  pending_ = ticket;
  Runtime::current().post(bound(*this, [ticket, path = requestPath(request)](Loader& l) {
    l.finish(ticket, path);
  }));
}

void Loader::finish(uint64_t ticket, const std::string& path) {
  if (pending_ != ticket) return;  // replaced or unloaded meanwhile
  pending_ = 0;
  auto& rtm = Runtime::current();
  std::string error;
  std::shared_ptr<const Package> pkg;
  if (!isSafeRelativePath(path))
    error = "refused: \"" + path + "\" is not a path inside the app folder";
  else if (!rtm.packages())
    error = "no package source";
  else
    pkg = rtm.packages()->open(path, error);
  auto root = pkg ? instantiateMainTimeline(rtm, *pkg, error) : nullptr;
  if (!root) {
    logWarn("load failed: " + error);
    Event e;
    e.type = Ev::Error;
    e.text = error;
    emit(e);
    return;
  }
  package_ = pkg->name;
  content_ = root;
  addChild(root);
  root->runInitialScripts();
  emit(Ev::Complete);
}

void Loader::unloadAndStop() {
  pending_ = 0;
  if (!content_) return;
  // Emptying content_ first makes a nested call return early, while c keeps the clip alive until
  // it is stopped and removed.
  DisplayPtr c = std::move(content_);
  content_.reset();
  stopTimelines(*c);
  if (auto* r = Runtime::currentOrNull(); r && !package_.empty()) r->sounds().stopPackage(package_);
  if (c->parent() == this) removeChild(c.get());
  package_.clear();
}

}  // namespace rt
