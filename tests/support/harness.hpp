#pragma once
// A stage on the virtual clock for behaviour tests: load packages from the build, act with
// the pointer on named objects or points, advance time, read what was drawn and heard.
#include <memory>
#include <string>
#include <string_view>

#include "runtime/runtime.hpp"

namespace rt::test {

class Harness {
 public:
  struct Options {
    uint64_t seed = 1;
    std::string appDir = TAMORELO_APP_DIR;  // where assets/ and common/ lie (the build's)
    std::string dataDir;                    // default: a fresh temporary folder
    std::shared_ptr<Files> files;           // default: the real ones
    std::string appId;                      // the runtime's application identifier
    std::shared_ptr<HttpClient> http = nullptr;          // default: no network
    std::shared_ptr<PictureDecoder> pictures = nullptr;  // default: the runtime's
    std::string adServer = {}, adProbe = {};             // promotional-picture settings
  };
  Harness();
  explicit Harness(Options o);
  ~Harness();

  Runtime& runtime() { return *rt_; }
  Stage& stage() { return rt_->stage(); }
  const std::shared_ptr<Stage>& stagePtr() { return rt_->stagePtr(); }
  Library& library() { return rt_->library(); }
  VirtualMixer& mixer() { return *mixer_; }
  HeadlessServices& services() { return *services_; }
  const std::string& dataDir() const { return dataDir_; }
  double now() const { return rt_->now(); }

  // Adds a loader to `parent` (default: the stage), requests `request` and advances until
  // it completes or fails; gives the loader (its content() is null on failure).
  std::shared_ptr<Loader> load(const std::string& request, Container* parent = nullptr);
  // Loads the package and adds its root's instance straight to the stage (no loader).
  std::shared_ptr<Clip> loadRoot(const std::string& request);

  void advance(double ms) { rt_->advanceBy(ms); }
  void frames(int n) { rt_->advanceFrames(n); }

  // Pointer actions at the centre of an object's visible stage bounds, or at a point.
  void tap(const DisplayObject& obj);
  void tap(double x, double y);
  void press(const DisplayObject& obj);
  void press(double x, double y);
  void move(const DisplayObject& obj);
  void move(double x, double y);
  void release(const DisplayObject& obj);
  void release(double x, double y);
  // Press, eight moves one frame apart, release.
  void drag(double x0, double y0, double x1, double y1);
  static Point centerOf(const DisplayObject& obj);

  // A descendant by dot path from `root` (default: the stage); nullptr when missing.
  DisplayPtr find(std::string_view path, const Container* root = nullptr) const;
  template <class T>
  std::shared_ptr<T> findAs(std::string_view path, const Container* root = nullptr) const {
    return std::dynamic_pointer_cast<T>(find(path, root));
  }
  ClipPtr clip(std::string_view path, const Container* root = nullptr) const {
    return findAs<Clip>(path, root);
  }

  // Log lines written since the harness started (or since clearLog()).
  std::vector<std::string> logLines() const;
  void clearLog();

 private:
  std::unique_ptr<Runtime> rt_;
  std::shared_ptr<VirtualMixer> mixer_;
  std::shared_ptr<HeadlessServices> services_;
  std::string dataDir_;
  bool ownsDataDir_ = false;
  struct LogCapture;
  std::unique_ptr<LogCapture> log_;
};

}  // namespace rt::test
