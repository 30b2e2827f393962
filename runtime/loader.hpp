#pragma once
// Loading packages into the running app: a Loader is a display object whose content is the
// package's main timeline.
#include <memory>
#include <string>
#include <string_view>

#include "runtime/display.hpp"
#include "runtime/library.hpp"

namespace rt {

// A package as the runtime knows it once opened: its parsed artwork and class bindings.
struct Package {
  std::string name;
  std::string path;  // relative to the app folder, without the query
  std::shared_ptr<const PackageDefs> defs;
  ClassRegistry classes;
};

// Opens packages from the app's own folder. The platform's opens shared objects.
class PackageSource {
 public:
  virtual ~PackageSource() = default;
  // `path` is relative to the app folder, query stripped. nullptr + error on failure.
  virtual std::shared_ptr<const Package> open(const std::string& path, std::string& error) = 0;
};

// The file part of a request: "assets/X.so?nf=12" -> "assets/X.so".
std::string requestPath(std::string_view request);
// A request path may only name a file under the app folder: relative, no "..", no "\0".
bool isSafeRelativePath(std::string_view path);

class Runtime;

// Registers an opened package's symbols and classes and makes an instance of its main
// timeline, whose frame-1 scripts are left to the caller (once it is placed). nullptr and
// `error` when the package has none.
std::shared_ptr<Clip> instantiateMainTimeline(Runtime& rt, const Package& pkg,
                                              std::string& error);

class Loader : public Container {
 public:
  ~Loader() override;
  // Completion (Ev::Complete) or failure (Ev::Error, text set) arrives on a later turn of
  // the loop, never inside this call. A new load replaces the current content.
  void load(const std::string& request);
  DisplayPtr content() const { return content_; }
  template <class T>
  std::shared_ptr<T> contentAs() const {
    return std::dynamic_pointer_cast<T>(content_);
  }
  bool loading() const { return pending_ != 0; }
  const std::string& packageName() const { return package_; }
  // Removes the content, stops its timelines and its package's sounds. Timers are the
  // content's own business.
  void unloadAndStop();
  const char* kind() const override { return "Loader"; }

 private:
  void finish(uint64_t ticket, const std::string& path);
  DisplayPtr content_;
  std::string package_;
  uint64_t pending_ = 0;
  uint64_t tickets_ = 0;
};

}  // namespace rt
