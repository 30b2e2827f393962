#include "host/module_slot.hpp"

#include "host/levels.hpp"
#include "runtime/runtime.hpp"

namespace host {

namespace {
constexpr const char* kPackageExtension = ".so";
}

void ModuleSlot::setUp() {
  files_.assign(kLevelModules.begin(), kLevelModules.end());
  badge_ = namedClip(host_, "levelNum_mc");
  loader_ = std::make_shared<rt::Loader>();
  loader_->setName("ldr");
}

void ModuleSlot::hideBadge() {
  if (badge_) badge_->setVisible(false);
}

rt::ClipPtr ModuleSlot::moduleClip() const { return loader_ ? loader_->contentAs<rt::Clip>() : nullptr; }

contract::Module* ModuleSlot::module() const {
  auto c = loader_ ? loader_->content() : nullptr;
  return dynamic_cast<contract::Module*>(c.get());
}

void ModuleSlot::open(int level) {
  inUse_ = true;
  loader_->on(rt::Ev::Complete, "onLoaderComplete", host_, [this](rt::Clip&) { onLoaded(); });
  loader_->on(rt::Ev::Error, "onLoaderError", [](rt::Event& e) {
    // The page panel stays up; its home button leads back with result 0.
    rt::logWarn("host: the module could not be loaded: " + e.text);
  });
  if (level >= 1 && level <= static_cast<int>(files_.size())) {
    auto ms = static_cast<long long>(rt::getTimer());
    request_ = "assets/" + files_[level - 1] + kPackageExtension + "?nf=" + std::to_string(ms);
    loader_->load(request_);
  } else {
    rt::logWarn("host: no module file for level " + std::to_string(level));
  }
  rt::setTimeout(host_, 500, [this](rt::Clip&) { showBadge(); });
  if (badge_) badge_->gotoAndStop(level);
}

void ModuleSlot::onLoaded() {
  auto root = moduleClip();
  if (!root) return;
  root->gotoAndStop(root->totalFrames());
  auto* m = module();
  if (!m) {
    rt::logWarn("host: " + loader_->packageName() + " does not offer the module contract");
    return;
  }
  m->LockLevel();
  if (links_.loaded) links_.loaded(m->LockOpenNum);
}

// The badge's timer always fires; once the child is back on the map it leaves it hidden.
void ModuleSlot::showBadge() {
  if (inUse_ && badge_) badge_->setVisible(true);
}

int ModuleSlot::leave() {
  // First, so that whatever the module calls on the host from here on changes nothing.
  inUse_ = false;
  int result = 0;
  if (auto* m = module()) {
    m->LockLevelPass();
    m->TimeOff();
    result = m->LockOpenNum;
  }
  // Only 0 and the levels 2 to kLevelCount + 1 are results; anything else must not reach
  // the store.
  if (result < 0 || result > kLevelCount + 1) {
    rt::logWarn("host: module result " + std::to_string(result) + " is not a level; taking 0");
    result = 0;
  }
  return result;
}

void ModuleSlot::unload() {
  loader_->off(rt::Ev::Complete, "onLoaderComplete");
  loader_->off(rt::Ev::Error, "onLoaderError");
  loader_->unloadAndStop();  // also drops a load still under way
  hideBadge();
}

}  // namespace host
